// The in-flight information pages: the goals page, the debriefing, the
// pause notice, the player-type choice, the player and score lists, the
// result pages, the keys page and the start texts. Pages are laid out on a
// 320 by 240 frame scaled to the screen; their texts are game data items.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/filetable.h"
#include "base/life.h"
#include "cockpit/hud.h"
#include "cockpit/tacmap.h"
#include "display/draw_fill.h"
#include "display/draw_line.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "input/inmap.h"
#include "input/inmapfile.h"
#include "input/input_state.h"
#include "net/client.h"
#include "net/client_screen.h"
#include "net/player.h"
#include "net/net_state.h"
#include "platform/simlog.h"
#include "render/frame_hooks.h"
#include "render/render.h"
#include "render/view.h"
#include "base/runner.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "world/level.h"
#include "world/world_state.h"

TacmapPageFlight tacmap_page_Flight;
LIFE_RECORD(LIFE_FLIGHT, tacmap_page_Flight)

namespace {

void TacmapPageFlightForget(void) { tacmap_page_Flight = {}; }
LIFE_RESET(LIFE_FLIGHT, TacmapPageFlightForget, "tacmap_page")

constexpr int32_t kFontArial11 = 1;
constexpr int32_t kFontKey16 = 3;
constexpr int32_t kFontKey11 = 4;
constexpr uint16_t kEscape = 27;
constexpr uint16_t kPauseKey = 0x13;
// The keys page's last row: which keys scroll the list.
constexpr uint32_t kKeysScrollHint = 484;

const BitmapFont* Font(int32_t n) { return world_Flight.level.level_Fonts[n]; }

const char* Item(uint32_t n) { return level_GameText(n); }


void Text(const char* text, int32_t font, int32_t x, int32_t y, int32_t colour) {
    tacmap_PageText(text, Font(font), x, y, colour);
}

void Centred(const char* text, int32_t font, int32_t y, int32_t colour) {
    const BitmapFont* f = Font(font);
    if (!f || !text) return;
    Text(text, font, font_MeasureCentredX(text, f), y, colour);
}

// A format from the game data is used only when its conversions are the
// expected ones, in order ('d' a number, 's' a text); "%%" is plain text.
bool FormatFits(const char* format, const char* expected) {
    if (!format) return false;
    for (const char* p = format; *p; p++) {
        if (*p != '%') continue;
        p++;
        if (*p == '%') continue;
        while (*p == '-' || *p == ' ' || *p == '0' || *p == '+') p++;
        while (*p >= '0' && *p <= '9') p++;
        if (*expected == 0 || *p != *expected) return false;
        expected++;
    }
    return *expected == 0;
}

// Formats item n with the expected conversions; false (out empty) when the
// item is missing or its conversions differ.
bool ItemFormat(char* out, size_t size, uint32_t n, const char* expected, ...) {
    out[0] = 0;
    const char* format = Item(n);
    if (!FormatFits(format, expected)) return false;
    va_list a;
    va_start(a, expected);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    vsnprintf(out, size, format, a);
#pragma GCC diagnostic pop
    va_end(a);
    return true;
}

const char* Squadron(uint16_t index) { return index == 0xFFFF ? nullptr : tacmap_SquadronName(index); }

const PlayerTableEntry* DisplayRecord(int32_t player) {
    const ClientDisplayRecords& d = net_Process.client_event.Client_PlayerDisplayRecords;
    if (!d.names || player < 0 || player >= d.nameCount || player >= PLAYER_TABLE_SIZE) return nullptr;
    return &d.names[player];
}

}  // namespace

namespace {
void PageText(const char* text, const BitmapFont* font, int32_t x, int32_t y, int32_t colour, bool codes) {
    // The page colours 0..12 in the level's colour slots (1 black, 2 white,
    // 3 red, 4 green, 5 blue, 6 yellow, 7 grey, 15 white). Colour 10, the
    // plain lines of the pages (the debriefing's keys, the player lists),
    // is white: grey letters vanish into the grey page.
    static const uint8_t kSlot[13] = {2, 6, 3, 7, 4, 6, 4, 7, 7, 7, 2, 15, 3};
    if (!font || !text || !dsurf_Process.draw_CurrentSurface.base) return;
    // Only lines that fit the screen are drawn.
    if (y < 0 || y >= dsurf_Process.draw_CurrentSurface.height) return;
    const int32_t slot = colour >= 0 && colour < 13 ? kSlot[colour] : 2;
    // Lines with colour codes ("~n") take their colours from the codes.
    if (codes && strchr(text, '~')) {
        font_State.colourOffset = static_cast<uint8_t>(slot * 8);
        font_DrawShadowedString(text, font, x, y, slot, FONT_MODE_CODED);
    } else {
        font_DrawShadowedString(text, font, x, y, slot, FONT_MODE_ONE_COLOUR);
    }
}
}  // namespace

void tacmap_PageText(const char* text, const BitmapFont* font, int32_t x, int32_t y, int32_t colour) {
    PageText(text, font, x, y, colour, true);
}

void tacmap_PageTextOneColour(const char* text, const BitmapFont* font, int32_t x, int32_t y, int32_t colour) {
    PageText(text, font, x, y, colour, false);
}

int32_t tacmap_Scaled(int32_t v) { return (int32_t)(((int64_t)v * dsurf_Process.draw_CurrentSurface.widthScale) >> 16); }

void tacmap_BoxPixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y, int32_t width,
                      int32_t height, int32_t style) {
    if (hw3d_Process.hw3d_Active && hw3d_Process.hw3d_Descriptor.shadedRect) {
        // The card darkens by sixteenths taken away, the software shade
        // keeps a share of each pixel (0x1800 + level x 0x1111 of 0x10000,
        // levels 0..15): the card is handed what the software shade takes
        // away, so that a page reads alike on both paths.
        const int32_t level = style < 0 ? 0 : style > 14 ? 14 : style;
        const int32_t kept = (16 * (0x1800 + level * 0x1111) + 0x8000) >> 16;
        otw_UnlockSurface();
        hw3d_Process.hw3d_Descriptor.shadedRect(x1, y1, x2, y2, 16 - kept);
        otw_LockSurface();
        return;
    }
    const _DRAW_SURFACE& d = dsurf_Process.draw_CurrentSurface;
    if (!d.base || d.bytesPerPixel <= 0) return;
    // The fill writes through the blit destination, which a panel draw of
    // this frame may have left on its own pixels.
    draw_SetBlitDest(d.base, d.bytesPerRow / d.bytesPerPixel);
    draw_BevelPanelAt(x, y, width, height, style);
}

void tacmap_PageBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y, int32_t width,
                    int32_t height, int32_t style) {
    tacmap_BoxPixels(tacmap_Scaled(x1), tacmap_Scaled(y1), tacmap_Scaled(x2), tacmap_Scaled(y2), tacmap_Scaled(x),
                     tacmap_Scaled(y), tacmap_Scaled(width), tacmap_Scaled(height), style);
}

int32_t tacmap_StringLineDraw(int32_t y, int32_t colour, uint32_t item, const BitmapFont* font) {
    const char* text = Item(item);
    if (font && text) tacmap_PageText(text, font, font_MeasureCentredX(text, font), y, colour);
    return y + 30;
}

// ---- Goals page ----

void tacmap_GoalsPageDraw(void) {
    static const int32_t kTitle[TACMAP_GOAL_LISTS] = {20, 21, 22, 23};
    static const int32_t kTitleColour[TACMAP_GOAL_LISTS] = {5, 4, 11, 12};
    static const int32_t kDoneColour[TACMAP_GOAL_LISTS] = {6, 6, 6, 2};
    tacmap_PageBox(10, 10, 310, 230, 10, 10, 300, 220, 5);
    Centred(Item(24), kFontKey11, tacmap_Scaled(20), 0);
    int32_t y = tacmap_Scaled(50);
    const int32_t x = tacmap_Scaled(20);
    for (int32_t k = 0; k < TACMAP_GOAL_LISTS; k++) {
        const TacmapGoalList& list = sim_Flight.goals.tacmap_Goals[k];
        if (list.count <= 0) continue;
        Text(Item(kTitle[k]), kFontKey11, x, y, kTitleColour[k]);
        y += tacmap_Scaled(10);
        const char* suffix = Item(k == TACMAP_GOALS_FAIL ? 26 : 25);
        for (int32_t i = 0; i < list.count; i++) {
            const TacmapGoal& g = list.entries[i];
            if (!g.text) continue;
            if (g.done) {
                char line[256];
                snprintf(line, sizeof line, "%s  - %s", g.text, suffix ? suffix : "");
                const BitmapFont* font = Font(kFontArial11);
                if (font && x + font_StringWidth(line, font) > tacmap_Scaled(300)) {
                    // Too long for the page on one line: the word that says
                    // it is done goes on the next, under the goal's end.
                    Text(g.text, kFontArial11, x, y, kDoneColour[k]);
                    y += tacmap_Scaled(10);
                    snprintf(line, sizeof line, "- %s", suffix ? suffix : "");
                    Text(line, kFontArial11, std::max(x, tacmap_Scaled(300) - font_StringWidth(line, font)), y,
                         kDoneColour[k]);
                } else {
                    Text(line, kFontArial11, x, y, kDoneColour[k]);
                }
            } else {
                Text(g.text, kFontArial11, x, y, 0);
            }
            y += tacmap_Scaled(10);
        }
        y += tacmap_Scaled(10);
    }
}

// ---- Debriefing (screen state 4) ----

namespace {

struct DebriefColumns {
    int32_t x0;
    int32_t column[6];
};

DebriefColumns Columns(void) {
    DebriefColumns c{tacmap_Scaled(30), {}};
    for (int32_t i = 0; i < 6; i++) {
        const FileTableEntry* e = world_Flight.level.level_GameData ? file_TableEntryGet(static_cast<const FileTable*>(world_Flight.level.level_GameData),
                                                                      static_cast<uint32_t>(714 + i))
                                                 : nullptr;
        // 2.8 x the number stored with the item + 20, in layout units.
        c.column[i] = e ? tacmap_Scaled(static_cast<int32_t>(e->word1) * 28 / 10 + 20) : -1;
    }
    return c;
}

// What the last debriefing drawn showed, and where: the choice's log lists
// it.
struct DebriefText {
    int32_t x, y, width, height;
    char text[64];
};
constexpr int32_t kDebriefTexts = 256;
DebriefText g_DebriefShown[kDebriefTexts];
LIFE_OBJECT(LIFE_PROCESS, g_DebriefShown)
int32_t g_DebriefShownCount = 0;
LIFE_OBJECT(LIFE_PROCESS, g_DebriefShownCount)

void Shown(const char* text, int32_t font, int32_t x, int32_t y, int32_t colour) {
    const BitmapFont* f = Font(font);
    if (!text || !f) return;
    Text(text, font, x, y, colour);
    if (!text[0] || g_DebriefShownCount >= kDebriefTexts) return;
    DebriefText& t = g_DebriefShown[g_DebriefShownCount++];
    // The shadow lies one pixel right of and below the letters.
    t = {x, y, font_StringWidth(text, f) + 1, font_LineHeight(f) + 1, {}};
    snprintf(t.text, sizeof t.text, "%s", text);
}

void ShownCentred(const char* text, int32_t font, int32_t y, int32_t colour) {
    const BitmapFont* f = Font(font);
    if (f && text) Shown(text, font, font_MeasureCentredX(text, f), y, colour);
}

void Row(const DebriefColumns& c, int32_t flags, uint32_t label, const char* name, const TacmapWeaponRecord& r,
         int32_t y) {
    if (r.count[0] == 0) return;
    char number[24];
    if (flags & 0x80) Shown(Item(label), kFontKey11, c.x0, y, 5);
    if ((flags & 1) && name) Shown(name, kFontKey11, c.x0, y, 5);
    for (int32_t k = 0; k < 4; k++) {
        if (!(flags & (2 << k)) || c.column[k] < 0) continue;
        snprintf(number, sizeof number, "%d", (int)r.count[k]);
        Shown(number, kFontKey11, c.column[k], y, 4);
    }
    if ((flags & 0x40) && c.column[5] >= 0) {
        const int64_t percent = static_cast<int64_t>(r.count[1]) * 100 / r.count[0];
        char line[64];
        if (ItemFormat(line, sizeof line, 720, "d", (int)percent)) Shown(line, kFontKey11, c.column[5], y, 2);
    }
}

// Whether a table's header can be drawn: every one of its items exists.
bool HeaderItems(void) {
    for (uint32_t n = 713; n <= 729; n++)
        if (!Item(n)) return false;
    return true;
}

// The two-line header of a table, the second line `step` below the first.
void Header(const DebriefColumns& c, int32_t flags, int32_t y, int32_t step) {
    struct Pair {
        int32_t bit;
        uint32_t first, second;
        int32_t x;
    };
    const Pair pairs[] = {{0x80, 728, 729, c.x0},       {1, 713, 721, c.x0},          {2, 714, 722, c.column[0]},
                          {4, 715, 723, c.column[1]},   {8, 716, 724, c.column[2]},   {0x10, 717, 725, c.column[3]},
                          {0x40, 719, 727, c.column[5]}};
    for (const Pair& p : pairs) {
        if (!(flags & p.bit) || p.x < 0) continue;
        Shown(Item(p.first), kFontKey11, p.x, y, 0);
        Shown(Item(p.second), kFontKey11, p.x, y + step, 0);
    }
}

// A line of the page below its result: a text, the gap after the result,
// a table's header (two lines) or one row of a table.
enum DebriefKind : int32_t { DEBRIEF_GAP, DEBRIEF_TEXT, DEBRIEF_HEADER, DEBRIEF_ROW };
struct DebriefLine {
    DebriefKind kind;
    int32_t flags;
    uint32_t label;
    const char* name;
    TacmapWeaponRecord record;
    char text[160];
};
// The gap, three goal lists, four counts, two headers, four class rows,
// the total and a row per weapon type.
constexpr int32_t kDebriefLines = 16 + TACMAP_TYPE_RECORDS;

struct DebriefPlan {
    DebriefLine line[kDebriefLines];
    int32_t count = 0;
    void Add(DebriefKind kind, int32_t flags = 0, uint32_t label = 0, const char* name = nullptr,
             const TacmapWeaponRecord* record = nullptr, const char* text = nullptr) {
        if (count >= kDebriefLines) return;
        DebriefLine& l = line[count++];
        l.kind = kind;
        l.flags = flags;
        l.label = label;
        l.name = name;
        l.record = record ? *record : TacmapWeaponRecord{};
        snprintf(l.text, sizeof l.text, "%s", text ? text : "");
    }
};

int32_t Height(const DebriefLine& l) { return l.kind == DEBRIEF_HEADER ? 2 : 1; }

// The page's lines below its result line, in order: only those that are
// drawn (a count whose first value is 0, a list without goals and a table
// row of no shots take no place).
void DebriefPlanMake(DebriefPlan* p, const TacmapStatistics& s) {
    char line[160];
    p->Add(DEBRIEF_GAP);
    static const uint32_t kListItem[3] = {700, 701, 693};
    for (int32_t k = 0; k < 3; k++) {
        const TacmapGoalList& list = sim_Flight.goals.tacmap_Goals[k];
        if (list.count <= 0) continue;
        if (ItemFormat(line, sizeof line, kListItem[k], "dd", (int)(list.visible - list.remaining), (int)list.visible))
            p->Add(DEBRIEF_TEXT, 0, 0, nullptr, nullptr, line);
        else
            p->Add(DEBRIEF_GAP);
    }
    const struct {
        uint32_t item;
        int32_t a, b;
        const char* form;
    } counts[] = {{695, s.counter[0], s.counter[2], "dd"},
                  {696, s.counter[1], s.counter[3], "dd"},
                  {697, s.weapon[0].count[0], 0, "d"},
                  {698, s.weapon[0].count[1], 0, "d"}};
    for (const auto& n : counts)
        if (n.a != 0 && ItemFormat(line, sizeof line, n.item, n.form, (int)n.a, (int)n.b))
            p->Add(DEBRIEF_TEXT, 0, 0, nullptr, nullptr, line);
    bool any = false;
    for (const TacmapWeaponRecord& r : s.weapon) any = any || r.count[0] != 0;
    if (!any) return;
    const bool headers = HeaderItems();
    if (headers) p->Add(DEBRIEF_HEADER, 254);
    for (int32_t r = 1; r <= 4; r++)
        if (s.weapon[r].count[0] != 0) p->Add(DEBRIEF_ROW, 254, static_cast<uint32_t>(729 + r), nullptr, &s.weapon[r]);
    if (s.weapon[0].count[0] != 0) p->Add(DEBRIEF_ROW, 130, 734, nullptr, &s.weapon[0]);
    const int32_t typesFrom = p->count;
    if (headers) p->Add(DEBRIEF_HEADER, 127);
    for (int32_t i = 0; i < s.typeCount; i++) {
        const TacmapWeaponRecord& r = s.types[i];
        if (r.count[0] == 0 || r.type < 0 || r.type >= WEAPON_TYPES) continue;
        const uint32_t flags = weapon_Types[r.type].kind;
        int32_t rowFlags = 0;
        if (flags & (WEAPON_AAM | WEAPON_MISSILE | WEAPON_BOMB))
            rowFlags = 127;
        else if (flags & WEAPON_POD)
            rowFlags = 3;
        else
            continue;
        p->Add(DEBRIEF_ROW, rowFlags, 0, Item(static_cast<uint32_t>(weapon_Types[r.type].shortText)), &r);
    }
    // A weapon table without a row (only the gun fired) has no header.
    if (headers && p->count == typesFrom + 1) p->count = typesFrom;
}

void KeepForFrontEnd(void) {
    if (sim_Process.goals.tacmap_MissionOutcome != 1) return;
    memcpy(world_Process.level.level_MissionOptionsFrontEnd, world_Process.level.level_MissionOptions, sizeof world_Process.level.level_MissionOptionsFrontEnd);
    TacmapStatistics s;
    tacmap_StatisticsGather(&s);
    tacmap_StatisticsImage(&s, tacmap_goal_Process.tacmap_FrontEndStatistics);
}

}  // namespace

void tacmap_DebriefDraw(void) {
    tacmap_page_Flight.tacmap_RecentShown = frame_hooks_Flight.tacmap_GoalsShown = frame_hooks_Flight.tacmap_KeysShown = 0;
    g_DebriefShownCount = 0;
    const DebriefColumns c = Columns();
    tacmap_PageBox(20, 20, 300, 220, 20, 20, 280, 200, 5);
    int32_t y = tacmap_Scaled(20) + tacmap_Scaled(8);
    char line[256];
    ShownCentred(Item(708), kFontKey16, y, 0);
    y += tacmap_Scaled(22);
    const int32_t outcome = sim_Process.goals.tacmap_MissionOutcome >= 0 && sim_Process.goals.tacmap_MissionOutcome <= 3 ? sim_Process.goals.tacmap_MissionOutcome : 0;
    const char* word = Item(static_cast<uint32_t>(704 + outcome));
    if (ItemFormat(line, sizeof line, 703, "s", word ? word : "")) Shown(line, kFontKey11, c.x0, y, 5);
    const int32_t footer = tacmap_Scaled(205);

    TacmapStatistics s;
    tacmap_StatisticsGather(&s);
    DebriefPlan plan;
    DebriefPlanMake(&plan, s);
    // The lines stand 11 apart; where that would take them down to the key
    // line, closer, but never closer than the letters' height, and the rows
    // that still find no room are left out, never drawn over the key line.
    const int32_t height = font_LineHeight(Font(kFontKey11)) + 1;
    const int32_t last = footer - 2 - height;  // the lowest top a line may have
    int32_t units = 0;
    for (int32_t i = 0; i < plan.count; i++) units += Height(plan.line[i]);
    int32_t step = tacmap_Scaled(11);
    if (units > 0 && y + units * step > last) step = std::max(height + 1, (last - y) / units);
    for (int32_t i = 0; i < plan.count; i++) {
        const DebriefLine& l = plan.line[i];
        // A header goes only with a row of its table under it.
        const int32_t lines = Height(l) + (l.kind == DEBRIEF_HEADER ? 1 : 0);
        if (y + lines * step > last) break;
        y += step;
        switch (l.kind) {
        case DEBRIEF_GAP: break;
        case DEBRIEF_TEXT: Shown(l.text, kFontKey11, c.x0, y, 5); break;
        case DEBRIEF_HEADER:
            Header(c, l.flags, y, step);
            y += step;
            break;
        case DEBRIEF_ROW: Row(c, l.flags, l.label, l.name, l.record, y); break;
        }
    }
    const char* a = Item(691);
    const char* b = Item(690);
    snprintf(line, sizeof line, "%s   %s", a ? a : "", b ? b : "");
    ShownCentred(line, kFontKey11, footer, 10);
}

void tacmap_DebriefKeys(void) {
    const uint16_t key = input_Process.poll.inmap_KeyEvent.keyValue;
    const uint8_t ch = input_Process.poll.inmap_KeyEvent.character;
    if (ch == '1') {
        KeepForFrontEnd();
        hud_menu_Flight.hud_EndOfFlightChoice = CLIENT_FLIGHT_RESTART;
    } else if (ch == '2' || key == kEscape) {
        KeepForFrontEnd();
        hud_menu_Flight.hud_EndOfFlightChoice = CLIENT_FLIGHT_END;
    } else {
        return;
    }
    // The page's counts: aircraft and ground targets destroyed, and each
    // class row's shots, hits, air kills and ground kills.
    TacmapStatistics s;
    tacmap_StatisticsGather(&s);
    char rows[160] = "";
    size_t used = 0;
    for (int32_t r = 1; r <= 4; r++) {
        const int32_t* n = s.weapon[r].count;
        const int written = snprintf(rows + used, sizeof rows - used, " %d/%d/%d/%d", n[0], n[1], n[2], n[3]);
        if (written < 0 || (size_t)written >= sizeof rows - used) break;
        used += (size_t)written;
    }
    plat_SimLog("pages", "debrief counts destroyed air=%d ground=%d rows%s", s.counter[0], s.counter[2], rows);
    // What the page showed as the choice was made, each text with its box
    // (x, y, width and height in pixels, its shadow included).
    for (int32_t i = 0; i < g_DebriefShownCount; i++) {
        const DebriefText& t = g_DebriefShown[i];
        plat_SimLog("pages", "debrief text %d %d %d %d %s", t.x, t.y, t.width, t.height, t.text);
    }
    plat_SimLog("pages", "debrief choice=%d outcome=%d landings=%d crashes=%d", hud_menu_Flight.hud_EndOfFlightChoice,
                sim_Process.goals.tacmap_MissionOutcome, sim_Flight.plane_player.plane_Stats.landings, sim_Flight.plane_player.plane_Stats.crashes);
}

// ---- Pause (screen state 6) ----

void tacmap_PausePageDraw(void) { Centred(Item(475), kFontKey16, 236, 5); }

void tacmap_PausePageKeys(void) {
    const uint16_t key = input_Process.poll.inmap_KeyEvent.keyValue;
    if (key == kPauseKey) {
        net_Process.client_screen.Client_ScreenStateCurrent = nullptr;
        const uint64_t now = app_ClockRead();
        // The clock's high word counts 1/120 s; the pause total is in game
        // ticks (40 a second), like the flight time it is taken from.
        if (now > hud_menu_Flight.hud_PauseClock) sim_Flight.goals.tacmap_PausedTicks += static_cast<uint32_t>(((now - hud_menu_Flight.hud_PauseClock) >> 32) / 3);
        // Sound back on, the world running again and the camera moving as
        // it did.
        hud_PauseSwitch(0);
        view_CameraMotionRestore();
        plat_SimLog("pages", "pause off");
    } else if (key == kEscape) {
        render_ScreenStateSet(RENDER_SCREEN_COMMAND_MENU);
    }
}

// ---- Player type (screen state 7) ----

void tacmap_PlayerTypeDraw(void) {
    tacmap_PageBox(50, 140, 270, 200, 50, 140, 220, 60, 5);
    int32_t y = tacmap_StringLineDraw(tacmap_Scaled(150), 5, 764, Font(kFontKey16));
    Text(Item(765), kFontKey11, tacmap_Scaled(70), y, 5);
    Text(Item(766), kFontKey11, tacmap_Scaled(70), y + tacmap_Scaled(12), 5);
    tacmap_PlayerListDraw();
}

void tacmap_PlayerTypeKeys(void) {
    const uint8_t ch = input_Process.poll.inmap_KeyEvent.character;
    if (ch != '1' && ch != '2') return;
    const int32_t type = ch - '1';
    net_Process.player.player_AircraftBlock = net_Process.player.player_Startup.blocks[type];
    Client_ScreenStateBack();
    Client_MapClose();
    view_ModeSelect();
    // The chosen type flies its own stores.
    weapon_CurrentReset();
    plane_StoresSet(&net_Process.player.player_AircraftBlock.loadout);
    plane_HookRestart(0);
    if (net_Process.client.Client_PlayerObject) plane_ReloadStores(net_Process.client.Client_PlayerObject);
    Client_CallSendPlayerType(type);
}

// ---- Player list (screen state 8 and overlay) ----

void tacmap_PlayerListDraw(void) {
    tacmap_PageBox(15, 10, 305, 135, 15, 10, 290, 125, 5);
    char line[160];
    const bool team = tacmap_page_Flight.tacmap_TeamPlay == 2;
    const PlayerTableEntry* own = DisplayRecord(net_Process.client.Client_OwnPlayerNumber);
    if (team) {
        const char* side = Item(static_cast<uint32_t>(27 + tacmap_page_Flight.tacmap_OwnSquadron));
        ItemFormat(line, sizeof line, 772, "s", side ? side : "");
    } else {
        ItemFormat(line, sizeof line, 772, "s", own ? own->aircraft : "");
    }
    Centred(line, kFontKey16, tacmap_Scaled(15), 1);
    const ClientDisplayRecords& d = net_Process.client_event.Client_PlayerDisplayRecords;
    int32_t shown = 0;
    for (int32_t i = 0; d.names && i < d.nameCount && i < PLAYER_TABLE_SIZE; i++) {
        const PlayerTableEntry& p = d.names[i];
        if (!p.name[0] || static_cast<int32_t>(static_cast<int16_t>(p.squadron)) != tacmap_page_Flight.tacmap_OwnSquadron) continue;
        char name[sizeof p.name + 1], second[sizeof p.aircraft + 1];
        snprintf(name, sizeof name, "%.*s", (int)sizeof p.name, p.name);
        snprintf(second, sizeof second, "%.*s", (int)sizeof p.aircraft, p.aircraft);
        if (team) {
            const char* status = p.side == 0 ? Item(773) : (p.side == 1 ? Item(774) : "????");
            if (second[0])
                snprintf(line, sizeof line, "~0%s ~0(%s) (%s~0)", name, second, status ? status : "");
            else
                snprintf(line, sizeof line, "~0%s ~0(%s~0)", name, status ? status : "");
        } else if (second[0]) {
            snprintf(line, sizeof line, "%s ~0(%s)", name, second);
        } else {
            snprintf(line, sizeof line, "%s", name);
        }
        const int32_t x = tacmap_Scaled(shown % 2 ? 155 : 25);
        const int32_t y = tacmap_Scaled(35 + 12 * (shown / 2));
        Text(line, kFontKey11, x, y, 10);
        shown++;
    }
}

void tacmap_PlayerListKeys(void) {
    const uint16_t key = input_Process.poll.inmap_KeyEvent.keyValue;
    if (key == 13 || key == kEscape || key == 'Q') Client_ScreenStateBack();
}

// ---- Scores ----

namespace {

// One score line: the forms with and without a second text and a squadron.
void ScoreLine(char* out, size_t size, const PlayerTableEntry* p, int32_t score, bool result) {
    char name[23], second[17];
    snprintf(name, sizeof name, "%.*s", 22, p->name);
    snprintf(second, sizeof second, "%.*s", 16, p->aircraft);
    const char* squadron = Squadron(p->squadron);
    const char* open = result ? " ~0(" : " (";
    if (squadron) {
        if (second[0])
            snprintf(out, size, "~5%s%s%s) ~0[~4%s~0] ~1- ~0%d", name, open, second, squadron, (int)score);
        else
            snprintf(out, size, "~5%s ~0[~4%s~0] ~1- ~0%d", name, squadron, (int)score);
    } else if (second[0]) {
        snprintf(out, size, "~5%s%s%s) ~1- ~0%d", name, open, second, (int)score);
    } else {
        snprintf(out, size, "~5%s ~1- ~0%d", name, (int)score);
    }
}

// The score list with the player's own entry first.
int32_t ScoreOrder(int32_t* order, int32_t size) {
    const ClientDisplayRecords& d = net_Process.client_event.Client_PlayerDisplayRecords;
    const int32_t count = static_cast<int32_t>(d.scoreCount < EVENT_SCORES_MAX ? d.scoreCount : EVENT_SCORES_MAX);
    int32_t n = 0;
    for (int32_t i = 0; i < count && n < size; i++)
        if (d.scores[i].player == net_Process.client.Client_OwnPlayerNumber) order[n++] = i;
    for (int32_t i = 0; i < count && n < size; i++)
        if (d.scores[i].player != net_Process.client.Client_OwnPlayerNumber) order[n++] = i;
    return n;
}

}  // namespace

void tacmap_PlayerScoresDraw(void) {
    int32_t order[EVENT_SCORES_MAX];
    const int32_t n = ScoreOrder(order, EVENT_SCORES_MAX);
    char line[160];
    for (int32_t i = 0; i < n; i++) {
        const MsgScoreEntry& e = net_Process.client_event.Client_PlayerDisplayRecords.scores[order[i]];
        const PlayerTableEntry* p = DisplayRecord(e.player);
        if (!p) continue;
        ScoreLine(line, sizeof line, p, e.score, false);
        Text(line, kFontKey11, 20, 60 + 12 * i, 10);
    }
}

void tacmap_ResultPageDraw(void) {
    tacmap_PageBox(50, 140, 270, 200, 50, 140, 220, 60, 5);
    const int32_t side = net_Process.client_event.Client_PlayerDisplayRecords.ctfResult;
    const char* name = Item(static_cast<uint32_t>(27 + side));
    const char* word = Item(769);
    char line[160];
    snprintf(line, sizeof line, "%s %s", name ? name : "", word ? word : "");
    const PlayerTableEntry* own = DisplayRecord(net_Process.client.Client_OwnPlayerNumber);
    Centred(line, kFontKey16, tacmap_Scaled(150), own && own->side == side ? 1 : 2);
}

void tacmap_ResultScoresDraw(void) {
    tacmap_PageBox(50, 90, 270, 190, 50, 90, 220, 100, 5);
    int32_t order[EVENT_SCORES_MAX];
    const int32_t n = ScoreOrder(order, EVENT_SCORES_MAX);
    char line[160];
    for (int32_t i = 0; i < n && i < 8; i++) {
        const MsgScoreEntry& e = net_Process.client_event.Client_PlayerDisplayRecords.scores[order[i]];
        const PlayerTableEntry* p = DisplayRecord(e.player);
        if (!p) continue;
        ScoreLine(line, sizeof line, p, e.score, true);
        Centred(line, kFontKey11, tacmap_Scaled(95 + 12 * i), 10);
    }
}

void tacmap_ResultPageKeys(void) {
    if (input_Process.poll.inmap_KeyEvent.keyValue == kEscape) render_ScreenStateSet(RENDER_SCREEN_COMMAND_MENU);
}

// ---- Score page (screen state 12) ----

int32_t tacmap_ScoreScroll(int32_t first, int32_t step, int32_t count) {
    if (step > 0 && first + 32 >= count) return first;
    int32_t next = first + step;
    if (next < 0) next = 0;
    // The clamp compares unsigned: with fewer than 32 players the limit
    // wraps high and only the floor holds.
    const uint32_t limit = static_cast<uint32_t>(count - 32);
    if (static_cast<uint32_t>(next) > limit) next = static_cast<int32_t>(limit);
    return next;
}

void tacmap_ScorePageDraw(void) {
    tacmap_PageBox(80, 10, 240, 220, 80, 10, 160, 210, 3);
    const char* title = Item(483);
    const BitmapFont* key11 = Font(kFontKey11);
    if (title && key11) Text(title, kFontKey11, tacmap_Scaled(160) - font_StringWidth(title, key11) / 2, tacmap_Scaled(10), 0);
    const ClientDisplayRecords& d = net_Process.client_event.Client_PlayerDisplayRecords;
    char line[160];
    for (int32_t i = 0; i < 32; i++) {
        const int32_t n = tacmap_page_Flight.tacmap_ScoreFirst + i;
        if (!d.names || n < 0 || n >= d.nameCount || n >= PLAYER_TABLE_SIZE) break;
        const PlayerTableEntry& p = d.names[n];
        if (!p.name[0]) {
            snprintf(line, sizeof line, "-----");
        } else {
            char name[23], second[17];
            snprintf(name, sizeof name, "%.*s", 22, p.name);
            snprintf(second, sizeof second, "%.*s", 16, p.aircraft);
            const char* squadron = Squadron(p.squadron);
            if (second[0] && squadron)
                snprintf(line, sizeof line, "~0%3d ~5%s ~0(%s) ~0[~4%s~0]", (int)n, name, second, squadron);
            else if (squadron)
                snprintf(line, sizeof line, "~0%3d ~5%s ~0[~4%s~0]", (int)n, name, squadron);
            else if (second[0])
                snprintf(line, sizeof line, "~0%3d ~5%s ~0(%s)", (int)n, name, second);
            else
                snprintf(line, sizeof line, "~0%3d ~5%s", (int)n, name);
        }
        Text(line, kFontKey11, tacmap_Scaled(90), tacmap_Scaled(30 + 11 * i), 10);
    }
}

void tacmap_ScorePageKeys(void) {
    const uint16_t key = input_Process.poll.inmap_KeyEvent.keyValue;
    const int32_t count = net_Process.client_event.Client_PlayerDisplayRecords.nameCount;
    int32_t step = 0;
    switch (key) {
    case 'P':
    case kEscape: Client_ScreenStateBack(); return;
    case 'X': step = 1; break;
    case 'S': step = -1; break;
    case 1112: step = 16; break;
    case 1107: step = -16; break;
    default: return;
    }
    tacmap_page_Flight.tacmap_ScoreFirst = tacmap_ScoreScroll(tacmap_page_Flight.tacmap_ScoreFirst, step, count);
}

// ---- Keys page ----

void tacmap_KeysPageDraw(void) {
    const _INMAP* map = input_Process.inmap.inmap_ActiveMap;
    if (!map) return;
    tacmap_PageBox(60, 10, 260, 230, 60, 10, 200, 220, 3);
    int32_t listed = 0, seen = 0;
    int32_t y = tacmap_Scaled(20);
    const int32_t left = tacmap_Scaled(60), right = tacmap_Scaled(260), textRight = tacmap_Scaled(250);
    const BitmapFont* key11 = Font(kFontKey11);
    // The box's last row tells how to scroll; the lines that would run into
    // it (or past the box) are counted as listed but not drawn.
    const char* hint = Item(kKeysScrollHint);
    if (hint && !*hint) hint = nullptr;
    const int32_t hintY = tacmap_Scaled(230 - 13);
    const int32_t lastY = hint ? hintY - tacmap_Scaled(11) : tacmap_Scaled(230 - 11);
    for (const _INMAP_INPUT* in = map->inputHead; in && listed < TACMAP_KEYS_LINES; in = in->next) {
        const bool current = (in->kind == INMAP_KIND_KEYBOARD && in->layout == input_Process.inmap.inmap_KeyboardLayout) ||
                             (in->kind == INMAP_KIND_JOYSTICK && in->layout == input_Process.inmap.inmap_JoystickLayout);
        if (!current) continue;
        if (seen++ < tacmap_page_Flight.tacmap_KeysScroll) continue;
        if (y <= lastY) {
            // A binding without its names still takes its line.
            char keyText[64], actionText[96];
            inmap_InputDescribe(in, keyText, sizeof keyText, actionText, sizeof actionText);
            if (dsurf_Process.draw_CurrentSurface.base) draw_ClipLineC(left, y + 17, right, y + 17, 10);
            Text(keyText, kFontKey11, left, y, 0);
            if (key11) Text(actionText, kFontKey11, textRight - font_StringWidth(actionText, key11), y, 1);
        }
        y += tacmap_Scaled(11);
        listed++;
    }
    if (hint) Centred(hint, kFontKey11, hintY, 1);
    tacmap_page_Flight.tacmap_KeysListed = listed;
    if (listed == 0 && tacmap_page_Flight.tacmap_KeysScroll > 0) tacmap_page_Flight.tacmap_KeysScroll--;
}

// ---- Start texts ----

void tacmap_StartTextDraw(void) {
    const int32_t bottom = dsurf_Process.draw_CurrentSurface.height;
    if (tacmap_page_Flight.tacmap_StartTextOn) Centred(Item(482), kFontKey16, bottom - 80, 0);
    if (tacmap_page_Flight.tacmap_StartTextSecond) Centred(Item(net_Process.client.Client_GameFlags[1] ? 0x1E9 : 0x1E8), kFontKey16, bottom - 40, 0);
}

void tacmap_StartTextShow(void) {
    // Nothing to show: no extra frame is presented.
    if (!tacmap_page_Flight.tacmap_StartTextOn && !tacmap_page_Flight.tacmap_StartTextSecond) return;
    otw_LockSurface();
    tacmap_StartTextDraw();
    otw_UnlockSurface();
    otw_PresentFrame();
}
