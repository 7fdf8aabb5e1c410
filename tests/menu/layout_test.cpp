// Every screen of the data set's menu script as the screens lay it out: each
// is entered through its state record with the sample data (its texts filled
// and its areas placed as a player sees them), and the widgets of the windows
// it shows are checked: none runs off the 640x480 screen, no two buttons
// meet (the rows of one list aside), no two text areas that show a text
// overlap, a text area that meets a button lies wholly inside it (the
// button's label), and each text stays inside its own area (a wrapped one
// within the lines the area holds).
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/otw.h"
#include "input/inmapfile.h"
#include "menu/front.h"
#include "net/host.h"
#include "menu/loadout.h"
#include "menu/map.h"
#include "menu/multi.h"
#include "menu/newcamp.h"
#include "menu/option.h"
#include "menu/menu_state.h"
#include "mission_fixture.h"
#include "base/settings.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

struct Box {
    std::string what;  // "button NAME", "text NAME" or "image NAME"
    MnuRect r;
    int32_t group;  // a button's group (rows of one list share one)
};

bool Overlap(const MnuRect& a, const MnuRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool Within(const MnuRect& inner, const MnuRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}
std::string Show(const MnuRect& r) {
    std::string s("(");
    s.append(std::to_string(r.left)).append(",").append(std::to_string(r.top)).append(")-(");
    s.append(std::to_string(r.right)).append(",").append(std::to_string(r.bottom)).append(")");
    return s;
}

class Layout : public MissionScreensTest {
protected:
    void SetUp() override {
        MissionScreensTest::SetUp();
        ASSERT_EQ(mkdata_WriteCampScreens("."), 0);
        test_WriteFile("INPUTMAP.BIN", mkdata_InputMapBuild());
        cfg_SettingsDefaults();
        mnu_MissionListReset();
    }
    void TearDown() override {
        if (left) left();
        inmap_MapClose();
        inmap_ResourceFree();
        MissionScreensTest::TearDown();
    }
    void (*left)(void) = nullptr;

    // Enters the screen of the state record (leaving the one before).
    void Enter(const AppStateRecord& screen) {
        if (left) left();
        left = screen.leave;
        menu_Process.mnu_main.mnu_LeaveFlag = 0;
        screen.enter();
        mnu_TransitionFree();
    }

    bool IsScroll(const MnuTextArea& a) {
        for (int32_t i = 0; i < ctx.scrollCount && ctx.scrolls[i].name[0]; i++)
            if (strcasecmp(ctx.scrolls[i].name, a.name) == 0) return true;
        return false;
    }

    // Where the area's text puts ink when the area is drawn alone with its
    // centre at the screen's: the ink's bounds about the area, and the
    // wrapped lines it takes (0 for a single line).
    struct Ink {
        MnuRect bounds;
        int32_t lines;
        int32_t fit;
    };
    Ink InkOf(const MnuWindow& w, const MnuTextArea& a) {
        Ink ink = {{0, 0, 0, 0}, 0, 0};
        const int32_t width = a.right - a.left, height = a.bottom - a.top;
        const int32_t dx = 320 - width / 2 - a.left, dy = 240 - height / 2 - a.top;
        uint8_t* base = otw_LockSurface();
        if (!base) return ink;
        const _DRAW_SURFACE& s = otw_Process.otw_State.screen;
        for (int32_t y = 0; y < 480; y++) memset(s.base + (size_t)y * s.bytesPerRow, 0, 640 * 2);
        MnuRect r = {a.left, a.top, a.right, a.bottom};
        mnu_TextDraw(&ctx, a.text, a.fontName, w.font, &r, dx, dy, a.flags & ~MNU_AREA_CARET, MNU_STATE_NORMAL,
                     a.hotKey, 0, &ink.lines);
        ink.bounds = {640, 480, -1, -1};
        for (int32_t y = 0; y < 480; y++)
            for (int32_t x = 0; x < 640; x++) {
                uint16_t v;
                memcpy(&v, s.base + (size_t)y * s.bytesPerRow + (size_t)x * 2, 2);
                if (!v) continue;
                ink.bounds.left = std::min(ink.bounds.left, x - dx);
                ink.bounds.top = std::min(ink.bounds.top, y - dy);
                ink.bounds.right = std::max(ink.bounds.right, x - dx + 1);
                ink.bounds.bottom = std::max(ink.bounds.bottom, y - dy + 1);
            }
        otw_UnlockSurface();
        int32_t lineHeight = 0;
        mnu_TextMeasure(&ctx, a.fontName, "", nullptr, &lineHeight);
        if (!lineHeight && w.font) lineHeight = w.font->lineHeight;
        ink.fit = lineHeight > 0 ? height / lineHeight : 0;
        if (!(a.flags & MNU_AREA_WRAPPED)) ink.lines = 0;
        return ink;
    }

    // The checks over the windows the screen shows now.
    void Check(const char* screen) {
        SCOPED_TRACE(screen);
        const MnuRect kScreen = {0, 0, 640, 480};
        auto shown = [&](const char* window) -> const MnuWindow* {
            const MnuWindow* w = mnu_WindowFind(&ctx, window);
            return w && (w->flags & MNU_WINDOW_SHOWN) ? w : nullptr;
        };
        std::vector<Box> buttons, texts;
        std::vector<const MnuTextArea*> areas;
        int32_t windows = 0;
        for (int32_t i = 0; i < ctx.windowCount && ctx.windows[i].name[0]; i++) windows += shown(ctx.windows[i].name) != nullptr;
        ASSERT_GT(windows, 0);
        for (int32_t i = 0; i < ctx.buttonCount && ctx.buttons[i].name[0]; i++) {
            const MnuButton& b = ctx.buttons[i];
            const MnuWindow* w = shown(b.window);
            if (!w) continue;
            buttons.push_back({std::string("button ") + b.name,
                               {w->x + b.x, w->y + b.y, w->x + b.x + b.width, w->y + b.y + b.height},
                               b.group});
        }
        for (int32_t i = 0; i < ctx.textAreaCount && ctx.textAreas[i].name[0]; i++) {
            const MnuTextArea& a = ctx.textAreas[i];
            const MnuWindow* w = shown(a.window);
            // An area without a text draws nothing (a value not yet filled in).
            if (!w || !a.text || !a.text[0]) continue;
            texts.push_back(
                {std::string("text ") + a.name, {w->x + a.left, w->y + a.top, w->x + a.right, w->y + a.bottom}, 0});
            areas.push_back(&a);
        }
        std::vector<Box> all = buttons;
        all.insert(all.end(), texts.begin(), texts.end());
        for (int32_t i = 0; i < ctx.imageAreaCount && ctx.imageAreas[i].name[0]; i++) {
            const MnuImageArea& a = ctx.imageAreas[i];
            const MnuWindow* w = shown(a.window);
            if (w && a.framePixels)
                all.push_back({std::string("image ") + a.name,
                               {w->x + a.left, w->y + a.top, w->x + a.right, w->y + a.bottom}, 0});
        }
        for (const Box& b : all) EXPECT_TRUE(Within(b.r, kScreen)) << b.what << " " << Show(b.r) << " leaves the screen";
        // Buttons keep a gap between them (two that touch read as one), but
        // the rows of one list (a group) may lie edge to edge.
        for (size_t i = 0; i < buttons.size(); i++)
            for (size_t j = i + 1; j < buttons.size(); j++) {
                const MnuRect& a = buttons[i].r;
                const int32_t gap = buttons[i].group && buttons[i].group == buttons[j].group ? 0 : 1;
                const MnuRect grown = {a.left - gap, a.top - gap, a.right + gap, a.bottom + gap};
                EXPECT_FALSE(Overlap(grown, buttons[j].r))
                    << buttons[i].what << " " << Show(buttons[i].r) << " meets " << buttons[j].what << " "
                    << Show(buttons[j].r);
            }
        for (size_t i = 0; i < texts.size(); i++)
            for (size_t j = i + 1; j < texts.size(); j++)
                EXPECT_FALSE(Overlap(texts[i].r, texts[j].r)) << texts[i].what << " " << Show(texts[i].r)
                                                               << " overlaps " << texts[j].what << " " << Show(texts[j].r);
        for (const Box& t : texts)
            for (const Box& b : buttons)
                if (Overlap(t.r, b.r)) {
                    EXPECT_TRUE(Within(t.r, b.r))
                        << t.what << " " << Show(t.r) << " runs over the edge of " << b.what << " " << Show(b.r);
                }
        for (const MnuTextArea* a : areas) {
            if (a->flags & MNU_AREA_IMAGE) continue;
            const Ink ink = InkOf(*shown(a->window), *a);
            const MnuRect own = {a->left, a->top, a->right, a->bottom};
            if (ink.bounds.right > ink.bounds.left) {
                EXPECT_TRUE(Within(ink.bounds, own))
                    << "the text of " << a->name << " \"" << a->text << "\" " << Show(ink.bounds) << " leaves its area "
                    << Show(own);
            }
            if (!IsScroll(*a)) {
                EXPECT_LE(ink.lines, ink.fit) << "the text of " << a->name << " \"" << a->text << "\" is cut";
            }
        }
    }
};

// A pilot of slot 1 with long-running statistics.
void Pilot(void) {
    menu_Process.mnu_pilot.mnu_Pilot = MnuPilot{};
    mnu_PilotSet16(MNU_PILOT_SLOT, 1);
    mnu_PilotCallsignSet("Maverick");
    mnu_PilotSet16(MNU_PILOT_CAMPAIGN, 1);
    mnu_PilotSet16(MNU_PILOT_MISSION, 1);
    for (int32_t at : {MNU_PILOT_AIR_KILLS, MNU_PILOT_GROUND_KILLS, MNU_PILOT_LANDINGS, MNU_PILOT_EJECTIONS,
                       MNU_PILOT_CRASHES, MNU_PILOT_SCORE})
        mnu_PilotSet32(at, 9999);
    for (int32_t at : {MNU_PILOT_CANNON, MNU_PILOT_SHORT_RANGE, MNU_PILOT_MEDIUM_RANGE, MNU_PILOT_BOMBS}) {
        mnu_PilotSet32(at, 99999);
        mnu_PilotSet32(at + 4, 9999);
    }
    mnu_PilotSet32(MNU_PILOT_TIME, 99 * 60 + 59);
    mnu_PilotSet32(MNU_PILOT_CAMPAIGNS_DONE, 5);
}

TEST_F(Layout, TheScreensOnTheWayToAFlight) {
    Enter(WndMain);
    Check("main");
    Enter(WndCredits);
    Check("credits");
    Enter(WndQuickMis);
    cbQMSel(0);
    Check("quick missions");
    menu_Process.mnu_quick.mnu_GameMode = 1;
    mnu_MissionSelect(1, 1);
    Enter(WndMisBrief);
    Check("quick mission briefing");
    Enter(WndMap);
    Check("map");
    snprintf(world_Process.level.level_MissionNames.mission, sizeof world_Process.level.level_MissionNames.mission, "%s", "F1M1.ORF");
    Enter(WndLoadOut);
    Check("loadout");
    Enter(WndStats);
    Check("statistics");
    Enter(WndSplash);
    Check("splash");
    Enter(WndLoading);
    Check("loading");
}

TEST_F(Layout, TheOptionPages) {
    Enter(WndOption);
    for (int32_t page = 1; page <= 6; page++) {
        while (menu_Process.mnu_option.mnu_Option.page != page) {
            menu_Process.mnu_option.mnu_Option.pageLock = 0;
            cbOptPageTog(1);
        }
        menu_Process.mnu_option.mnu_Option.pageLock = 0;
        Check(("options page " + std::to_string(page)).c_str());
    }
    cbOptRevert(0);
    Check("options, confirmation dialog");
    cbOptCancel(0);
    cbOptVidQuestion(0);
    Check("options, 3D card dialog");
    cbOptVidOK(0);
}

TEST_F(Layout, TheCampaignScreenItsPagesAndTheBriefing) {
    Enter(WndNewCamp);
    Check("campaign, no pilot");
    Pilot();
    mnu_PilotSave();
    menu_Process.mnu_pilot.mnu_Pilot = MnuPilot{};
    Enter(WndNewCamp);
    cbNCSlot(0);
    Check("campaign, flight statistics");
    cbNCStatTog(1);
    Check("campaign, campaigns");
    cbNCStatTog(1);
    Check("campaign, medals");
    cbNCClear(0);
    Check("campaign, clear dialog");
    cbNCCancel(0);
    menu_Process.mnu_quick.mnu_GameMode = 0;
    Enter(WndMisBrief);
    Check("campaign briefing");
    Enter(WndStats);
    Check("pilot statistics");
}

TEST_F(Layout, TheMultiplayerScreens) {
    for (int32_t provider : {-1, 1, 2, 3, 0}) {
        settings_Process.app_Settings.CURRENT_PROVIDER = provider;
        Enter(WndMulti);
        Check(("multiplayer, connection type " + std::to_string(provider)).c_str());
    }
    // The join's password dialog, shown alone as a join to a closed game
    // shows it.
    mnu_WindowsCloseAll(&ctx);
    mnu_WindowOpen(&ctx, "WndPwDlg");
    mnu_WindowShow(&ctx, "WndPwDlg");
    Check("multiplayer, password dialog");
    mnu_WindowHide(&ctx, "WndPwDlg");
    Enter(WndMultiOption);
    Check("multiplayer options");
    for (int32_t type : {0, 1}) {
        settings_Process.app_Settings.HOST_GAME_TYPE = type;
        Enter(WndHost);
        Check(type ? "host, capture the flag" : "host, deathmatch");
    }
}

}  // namespace
