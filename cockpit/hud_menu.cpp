// The in-flight command menus: the leave-flight box (screen state 1) and the
// numbered wing command menu (screen state 2), and the distance of a world
// point's projection from the screen centre.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/filetable.h"
#include "base/life.h"
#include "base/math.h"
#include "cockpit/hud.h"
#include "cockpit/tacmap.h"
#include "display/draw_fill.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "input/ekey.h"
#include "input/inmap.h"
#include "input/input_state.h"
#include "net/client.h"
#include "net/client_screen.h"
#include "net/server.h"
#include "net/net_state.h"
#include "platform/simlog.h"
#include "platform/winmsg.h"
#include "render/draw3d.h"
#include "render/render.h"
#include "base/settings.h"
#include "sim/ai.h"
#include "sim/ai_wing.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sound/music.h"
#include "sound/snd.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/world_state.h"

HudMenuFlight hud_menu_Flight;
LIFE_RECORD(LIFE_FLIGHT, hud_menu_Flight)

namespace {
void HudMenuFlightForget(void) { hud_menu_Flight = {}; }
LIFE_RESET(LIFE_FLIGHT, HudMenuFlightForget, "hud_menu")
}  // namespace

void hud_PauseSwitch(int32_t on) {
    hud_menu_Flight.hud_Paused = on ? 1 : 0;
    // The single-player server holds its world step while paused, and the
    // sound output goes silent.
    net_Process.server.Server_Paused = hud_menu_Flight.hud_Paused;
    snd_SetSilence(hud_menu_Flight.hud_Paused);
    plat_SimLog("flight", "pause %s", hud_menu_Flight.hud_Paused ? "on" : "off");
}

namespace {

constexpr HudMenuEntry kLeaveMenu[] = {
    {474, hud_LeaveFlight, 0},
    {0, nullptr, 0},
};

constexpr uint8_t kShadowSlot = 10, kTextSlot = 0;
// The wingman menu's orders: number and text of one that can be given
// (yellow, white), one that cannot (grey).
constexpr int32_t kOrderNumberSlot = 6, kOrderTextSlot = 0, kOrderUnavailableSlot = 7;
constexpr uint32_t kOrderText = 678;
constexpr uint32_t kWingTitle = 688;
constexpr uint32_t kNoWingman = 689;
constexpr int32_t kFontArial11 = 1;
constexpr int32_t kFontKey16 = 3;
constexpr int32_t kFontKey11 = 4;

const BitmapFont* Font(int32_t n) { return world_Flight.level.level_Fonts[n]; }

int32_t Scaled(int32_t v) { return tacmap_Scaled(v); }

ObjectRecord* Player(void) { return net_Process.client.Client_PlayerObject; }

bool Escape(void) { return input_Process.poll.inmap_KeyEvent.keyValue == 27; }

// A menu box: the card draws it with the surface unlocked (rectangle x1, y1
// to x2, y2), software as a bevelled panel (x, y, width, height).
void Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y, int32_t width, int32_t height,
         int32_t style) {
    tacmap_BoxPixels(x1, y1, x2, y2, x, y, width, height, style);
}

}  // namespace

const char* hud_MenuItemText(uint32_t item) {
    const char* text = level_GameText(item);
    if (!text) text = "???";
    snprintf(hud_menu_Flight.hud_MenuText, sizeof hud_menu_Flight.hud_MenuText, "%s", text);
    return hud_menu_Flight.hud_MenuText;
}

// ---- Leave-flight menu ----

void hud_CommandMenuReset(void) { hud_menu_Flight.hud_MenuState.menu = kLeaveMenu; }

int32_t hud_CommandMenuLinesDraw(void) {
    HudMenuState& m = hud_menu_Flight.hud_MenuState;
    m.lines = 0;
    m.x = Scaled(124);
    m.y = Scaled(113);
    m.spacing = Scaled(8);
    const BitmapFont* font = Font(kFontKey16);
    for (const HudMenuEntry* e = m.menu; e && e->item; e++) {
        const char* text = hud_MenuItemText(e->item);
        if (font) {
            // The shadow in colour slot 10, the line in slot 0: each pass
            // starts from its own slot, not from the last colour code some
            // other text drew (the debug text's line of a time compression),
            // and the offset is left as it was found.
            m.x = font_CentredX(text, font);
            const uint8_t offset = font_State.colourOffset;
            font_State.colourOffset = kShadowSlot * 8;
            font_DrawString(text, font, m.x + 1, m.y + 1, kShadowSlot, FONT_MODE_CODED);
            font_State.colourOffset = kTextSlot * 8;
            font_DrawString(text, font, m.x, m.y, kTextSlot, FONT_MODE_CODED);
            font_State.colourOffset = offset;
        }
        m.y += m.spacing;
        m.lines++;
    }
    return m.lines;
}

void hud_CommandMenuDraw(void) {
    const int32_t x = Scaled(95), y = Scaled(108), w = Scaled(130), h = Scaled(24);
    Box(x, y, x + w, y + h, x, y, w, h, 4);
    hud_CommandMenuLinesDraw();
}

// The ejection sequence's screen: Escape opens the command menu, from which
// the pilot may still leave the flight.
void hud_EjectionKeys(void) {
    if (Escape()) render_ScreenStateSet(RENDER_SCREEN_COMMAND_MENU);
}

void hud_CommandMenuKeys(void) {
    const uint16_t c = input_Process.poll.inmap_KeyEvent.character;
    const AppSettings& s = settings_Process.app_Settings;
    if (!c && !Escape()) return;
    if (Escape() || c == s.keyNoUpper || c == s.keyNoLower) {
        Client_ScreenStateBack();
        return;
    }
    if (c == s.keyYesUpper || c == s.keyYesLower) {
        const HudMenuEntry* e = hud_menu_Flight.hud_MenuState.menu;
        if (e && e->action) e->action();
    }
}

void hud_LeaveFlight(void) {
    if (!world_Process.level.level_GameMode.singlePlayer) {
        net_Process.client_screen.Client_ScreenStateCurrent = nullptr;
        hud_menu_Flight.hud_EndOfFlightChoice = CLIENT_FLIGHT_END;
        plat_SimLog("flight", "leave network");
        return;
    }
    // A mission still running is abandoned; one already won or failed
    // keeps its outcome.
    if (sim_Process.goals.tacmap_MissionOutcome == 0) sim_Process.goals.tacmap_MissionOutcome = 3;
    render_ScreenStateSet(RENDER_SCREEN_DEBRIEF);
    plat_SimLog("flight", "leave mission outcome=%d screen=4", sim_Process.goals.tacmap_MissionOutcome);
    if (ObjectRecord* p = Player()) plane_PlayerEject(p);
    if (hud_menu_Flight.hud_Paused) {
        hud_PauseSwitch(0);
        music_MidiLoopCountdown();
    }
}

// ---- Wing command menu ----

bool hud_WingOrderAvailable(ObjectRecord* player, int32_t order) {
    ObjectRecord* w = ai_WingmanOf(player);
    if (!player || !w || order < 0 || order >= AI_WING_ORDERS) return false;
    // The wingman's order flags: bit 0 able to take orders, bit 1 the
    // second state bit (the unit AI's engagement bits).
    const _AI_DCB* unit = ai_Unit(w);
    const uint8_t flags = unit ? unit->engagement : 0;
    const bool able = (flags & 0x01) != 0;
    const bool second = (flags & 0x02) != 0;
    const uint8_t state = ai_OrderByte(w);
    const ObjectRecord* t = player->target;
    switch (order) {
    case 0: return state != 4 && able;
    case 1: return able && ai_NearestAttackerOf(w);
    case 2:
    case 4:
    case 5: return (state == 4 || state == 2) && able && ai_NearestHostileOf(w);
    case 3: return !second && t && (t->category & 0x04);
    case 6: return t && !(t->category & 0x04) && able && ai_NearestAttackerOfTarget(player);
    case 7: return !second && t && !(t->category & 0x04);
    case 8: return able && ai_NearestAttackerOf(player);
    default: return able && state != 2;
    }
}

void hud_WingMenuDraw(void) {
    const BitmapFont* arial = Font(kFontArial11);
    const BitmapFont* title = Font(kFontKey11);
    // An order's number and colour codes with the whole of its text.
    char line[sizeof hud_menu_Flight.hud_MenuText + 16];
    int32_t width = 0;
    for (int32_t i = 0; i < AI_WING_ORDERS; i++) {
        snprintf(line, sizeof line, "~0%d) ~5%s", i, hud_MenuItemText(kOrderText + (uint32_t)i));
        if (arial) width = std::max(width, font_StringWidth(line, arial));
    }
    if (arial) width = std::max(width, font_StringWidth(hud_MenuItemText(kNoWingman), arial));
    width += Scaled(24);
    const int32_t x0 = Scaled(10), y0 = Scaled(15);
    Box(x0, y0, width + 10, y0 + 180, x0, y0, width, 180, 5);
    const char* head = hud_MenuItemText(kWingTitle);
    if (title)
        font_DrawString(head, title, x0 + width / 2 - font_StringWidth(head, title) / 2, y0 + 12, 0,
                        FONT_MODE_ONE_COLOUR);
    int32_t y = y0 + 36;
    ObjectRecord* player = Player();
    if (!ai_WingmanOf(player)) {
        const char* none = hud_MenuItemText(kNoWingman);
        if (arial)
            font_DrawString(none, arial, width / 2 - font_StringWidth(none, arial) / 2 + x0, y, 2, FONT_MODE_ONE_COLOUR);
        return;
    }
    for (int32_t i = 0; i < AI_WING_ORDERS; i++, y += 12) {
        const char* text = hud_MenuItemText(kOrderText + (uint32_t)i);
        if (!arial) continue;
        // An order that can be given: its number yellow, its text white;
        // one that cannot: grey. All stand out from the menu's dark box.
        if (hud_WingOrderAvailable(player, i)) {
            snprintf(line, sizeof line, "~%c%d) ~%c%s", '0' + kOrderNumberSlot, i, '0' + kOrderTextSlot, text);
            font_DrawStringC(line, arial, x0 + 12, y, 0, FONT_MODE_CODED);
        } else {
            snprintf(line, sizeof line, "%d) %s", i, text);
            font_DrawString(line, arial, x0 + 12, y, kOrderUnavailableSlot, FONT_MODE_ONE_COLOUR);
        }
    }
}

void hud_WingMenuKeys(void) {
    const InputKeyEvent& k = input_Process.poll.inmap_KeyEvent;
    if (Escape() || k.keyValue == 87 || k.key == 145) {
        Client_ScreenStateBack();
        return;
    }
    ObjectRecord* player = Player();
    if (!ai_WingmanOf(player) || k.key < '0' || k.key > '9') return;
    // Alt with a digit is the order's own key, which gives it already: the
    // menu takes the plain digits only.
    if (input_Screen.ekey.ekey_StateTable[VK_MENU]) return;
    const int32_t order = k.key - '0';
    if (!hud_WingOrderAvailable(player, order)) return;
    Client_CallSendWingCommand(order);
    Client_ScreenStateBack();
}
