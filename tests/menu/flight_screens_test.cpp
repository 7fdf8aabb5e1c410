// The teletype page (loading, typing with word wrap, the end countdown), the
// loading screen's hand-over and the loadout screen's stations, texts and
// preview controls.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bmp.h"
#include "display/font.h"
#include "display/otw.h"
#include "display/pal_hicolor.h"
#include "input/input_state.h"
#include "input/instate.h"
#include "menu/brief.h"
#include "menu/camp.h"
#include "menu/loadout.h"
#include "menu/quick.h"
#include "menu/menu_state.h"
#include "golden_compare.h"
#include "mission_fixture.h"
#include "mission_write.h"
#include "mkdata.h"
#include "pak_write.h"
#include "base/runner.h"
#include "base/settings.h"
#include "sim/ord.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "render/object.h"
#include "render/view.h"
#include "world/world_state.h"

namespace {

// Leaves the loadout screen only if a test entered it. Ending the loadout and freeing the teletype
// page runs every time.
class FlightScreens : public MissionScreensTest {
protected:
    void TearDown() override {
        if (loadout) WndLoadOut.leave();
        ord_LoadoutEnd(0);
        mnu_AnimeFree(&menu_Process.mnu_teletype.mnu_AnimePageRecord);
        MissionScreensTest::TearDown();
    }
    bool loadout = false;
    // A page over the ARIAL12 font with the text as item 0 of PAGE.BIN.
    void Page(const char* text, int32_t lrx, int32_t textId = 0) {
        // The page header sets ULX 10, ULY 20, a rate of 3 ticks per character and 1 per blank.
        // textId picks the item of PAGE.BIN, whose only item is 0.
        char page[512];
        snprintf(page, sizeof page,
                 "[HEADER]\r\nFONT=ARIAL12\r\nSOUND=TYPING\r\nULX=10\r\nULY=20\r\nLRX=%d\r\nLRY=400\r\nRATE=3\r\n"
                 "WHITESPACERATE=1\r\nXSPACER=1\r\nTEXTBIN=PAGE.BIN\r\nTEXTID=%d\r\n",
                 (int)lrx, (int)textId);
        test_WriteText("T.WES", page);
        ASSERT_EQ(mkdata_TableWrite(".", "PAGE.BIN", {{"PAGE", {{"TEXT", text}}}}), 0);
        mnu_AnimeLoad(&menu_Process.mnu_teletype.mnu_AnimePageRecord, "T.WES");
    }
    // Types until the page is done; the pen's y when each character was
    // typed.
    std::string TypeAll() {
        MnuAnimePage& p = menu_Process.mnu_teletype.mnu_AnimePageRecord;
        std::string rows;
        otw_LockSurface();
        // Zeroing the countdown makes every call type. A step that moves one character onto a
        // non-blank records its line as (y - ULY) / line height, so blanks and the multi-character
        // "<CR>" mark add no digit.
        for (int32_t guard = 0; guard < 1000 && !p.done; guard++) {
            p.countdown = 0;
            const char* before = p.current;
            mnu_AnimeType(&p);
            if (p.current == before + 1 && *before != ' ') rows += (char)('0' + (p.y - p.uly) / p.font->lineHeight);
        }
        otw_UnlockSurface();
        return rows;
    }
    void LoadoutEnter(int32_t gameMode) {
        // The mode and the mission name are read when the screen is entered.
        menu_Process.mnu_quick.mnu_GameMode = gameMode;
        snprintf(world_Process.level.level_MissionNames.mission, sizeof world_Process.level.level_MissionNames.mission, "%s", "F2M1.ORF");
        WndLoadOut.enter();
        loadout = true;
        mnu_TransitionFree();
    }
};

TEST_F(FlightScreens, MissingItemShowsTheFailureAndEndsAfterEightyTicks) {
    // Item 5 is not in PAGE.BIN, so the page has length 0 and the pen stays at ULX, ULY.
    Page("ONE TWO", 600, 5);
    MnuAnimePage& p = menu_Process.mnu_teletype.mnu_AnimePageRecord;
    EXPECT_EQ(p.length, 0);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    menu_Process.mnu_teletype.mnu_AnimeEndCountdown = 80;
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    int32_t draws = 0;
    while (!menu_Process.mnu_main.mnu_LeaveFlag && draws < 200) {
        mnu_AnimeType(&p);
        draws++;
    }
    // One draw finds the page empty, 80 more count down.
    EXPECT_EQ(draws, 81);
}

TEST_F(FlightScreens, TypingWrapsWordsAndTakesCrOnlyAsAWord) {
    ASSERT_NE(mnu_FontFind(&ctx, "ARIAL12"), nullptr);
    struct Case {
        const char* text;
        int32_t lrx;
        const char* rows;  // line of every typed character
    } cases[] = {
        {"AB CD", 600, "0000"},
        {"AB <CR> CD", 600, "0011"},
        {"AB<CR>CD", 600, "00000000"},
        {"AB CDEF", 0, "001111"},  // the word starts a line before its first letter
    };
    MnuFont* f = mnu_FontFind(&ctx, "ARIAL12");
    for (const Case& c : cases) {
        // Margin 0: just wide enough for "CDEF" at the line's start.
        int32_t lrx = c.lrx ? c.lrx : 10 + 4 + font_StringWidth("CDEF", f->block.font);
        Page(c.text, lrx);
        ASSERT_NE(menu_Process.mnu_teletype.mnu_AnimePageRecord.font, nullptr);
        EXPECT_EQ(TypeAll(), c.rows) << c.text;
    }
    // The line after a "<CR>" starts at its left edge: the blank after the
    // mark is not typed as the new line's first character.
    Page("AB <CR> CD", 600);
    {
        MnuAnimePage& p = menu_Process.mnu_teletype.mnu_AnimePageRecord;
        otw_LockSurface();
        // Types up to the 'C' after the mark, then checks the pen is back at the left edge.
        for (int32_t guard = 0; guard < 100 && !p.done && *p.current != 'C'; guard++) {
            p.countdown = 0;
            mnu_AnimeType(&p);
        }
        otw_UnlockSurface();
        EXPECT_EQ(*p.current, 'C');
        EXPECT_EQ(p.x, p.ulx);
    }
    // Typed characters wait RATE ticks, blanks WHITESPACERATE.
    Page("A B", 600);
    // 'A' sets the countdown to RATE (3), the blank to WHITESPACERATE (1). Two ticks then take 1
    // down to 0, so ticking stops at 0.
    otw_LockSurface();
    mnu_AnimeType(&menu_Process.mnu_teletype.mnu_AnimePageRecord);
    EXPECT_EQ(menu_Process.mnu_teletype.mnu_AnimePageRecord.countdown, 3);
    menu_Process.mnu_teletype.mnu_AnimePageRecord.countdown = 0;
    mnu_AnimeType(&menu_Process.mnu_teletype.mnu_AnimePageRecord);
    EXPECT_EQ(menu_Process.mnu_teletype.mnu_AnimePageRecord.countdown, 1);
    otw_UnlockSurface();
    mnu_AnimeTick(&menu_Process.mnu_teletype.mnu_AnimePageRecord);
    mnu_AnimeTick(&menu_Process.mnu_teletype.mnu_AnimePageRecord);
    EXPECT_EQ(menu_Process.mnu_teletype.mnu_AnimePageRecord.countdown, 0);
}

TEST_F(FlightScreens, TeletypeSkippedInQuickMissionsTypedInCampaigns) {
    // In quick mode the page is skipped straight to the loading screen.
    menu_Process.mnu_quick.mnu_GameMode = 1;
    mnu_MissionSelect(2, 1);
    WndAnime.enter();
    EXPECT_EQ(menu_Process.mnu_main.mnu_LeaveFlag, 1);
    EXPECT_EQ(runner_Process.app_Runner.nextState, &WndLoading);
    WndAnime.leave();
    menu_Process.mnu_quick.mnu_GameMode = 0;
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    WndAnime.enter();
    EXPECT_EQ(menu_Process.mnu_main.mnu_LeaveFlag, 0);
    EXPECT_GT(menu_Process.mnu_teletype.mnu_AnimePageRecord.length, 0);
    EXPECT_NE(menu_Process.mnu_teletype.mnu_AnimePageRecord.background.pixels, nullptr);
    WndAnime.leave();
    // A mission without a page is skipped.
    mnu_MissionSelect(2, 2);
    WndAnime.enter();
    EXPECT_EQ(menu_Process.mnu_main.mnu_LeaveFlag, 1);
    WndAnime.leave();
}

TEST_F(FlightScreens, LoadingLeaveFreesTheMenusAndHandsOver) {
    // A sentinel marks the menus' heap and one block is allocated after it. Leaving frees back to
    // the mark and clears it.
    ctx.heapMark = mem_AllocEx(0, 4, "Menu Sentinel");
    void* after = mem_AllocEx(64, 4, "after the mark");
    ASSERT_NE(after, nullptr);
    world_Process.level.level_FlightState[100] = 7;
    runner_Process.app_Runner.followOn2 = &WndCredits;
    world_Process.level.level_GameMode.singlePlayer = 1;
    input_Process.actions.inmap_InFlight = 0;
    WndLoading.leave();
    // The next state comes from followOn2, flight input is switched on and flight-state entry 100
    // is cleared.
    EXPECT_EQ(runner_Process.app_Runner.nextState, &WndCredits);
    EXPECT_EQ(input_Process.actions.inmap_InFlight, 1);
    EXPECT_EQ(world_Process.level.level_FlightState[100], 0);
    EXPECT_EQ(ctx.heapMark, nullptr);
    EXPECT_EQ(ctx.windows, nullptr);
    EXPECT_EQ(ctx.callbacks, nullptr);  // the next screen starts the menus again
    input_Process.actions.inmap_InFlight = 0;
    world_Process.level.level_GameMode = GameModeFlags{};
}

TEST_F(FlightScreens, StationCyclesWrapAndThePartnerMirrors) {
    // Quick mode (1). Menu station 3 is HardPoint 2 and its partner is HardPoint 8.
    LoadoutEnter(1);
    ASSERT_NE(sim_ClientLevel.ord.ord_Manager, nullptr);
    const OrdHardpoint* h = ord_HardpointFind("HardPoint 2");
    ASSERT_NE(h, nullptr);
    int32_t options = 0;
    for (const OrdOption* o = h->options; o; o = o->next) options++;
    // From the empty store, one press per option comes back to it, each
    // store shown once, mirrored on the partner.
    ord_HardpointClear("HardPoint 2");
    ord_PartnerHardpointClear("HardPoint 2");
    mnu_LoadoutStationTexts();
    EXPECT_STREQ(AreaText("TxtLOSel4"), "Empty");
    int32_t emptySeen = 0;
    // Starting from the empty store, as many presses as there are options return to it, with the
    // empty store seen exactly once.
    for (int32_t i = 0; i < options; i++) {
        mnu_LoadoutStoreNext(3);
        const OrdOption* mine = ord_HardpointGetStore("HardPoint 2");
        const OrdOption* partner = ord_HardpointGetStore("HardPoint 8");
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(partner, nullptr);
        EXPECT_EQ(partner->type, mine->type);
        EXPECT_EQ(partner->count, mine->count);
        EXPECT_EQ(menu_Process.mnu_loadout.mnu_LoadoutStations[3].type, mine->type);
        emptySeen += mine->type < 0;
    }
    EXPECT_EQ(emptySeen, 1);
    // With the station empty again the weights are those of the start; a
    // store adds its weight to the loaded figure (position 2).
    const std::string emptyWeight = AreaText("TxtLODescPos2");
    mnu_LoadoutStoreNext(3);
    EXPECT_NE(AreaText("TxtLODescPos2"), emptyWeight);
    mnu_LoadoutStorePrev(3);
    EXPECT_EQ(AreaText("TxtLODescPos2"), emptyWeight);
    EXPECT_EQ(menu_Process.mnu_loadout.mnu_LoadoutStations[3].type, -1);
    // A press puts the marker on its station and starts its blink at 8.
    EXPECT_EQ(menu_Process.mnu_loadout.mnu_Loadout.marker, 3);
    EXPECT_EQ(menu_Process.mnu_loadout.mnu_Loadout.markerBlink, 8);
    // Backwards from the empty store: the option before it in the list.
    const OrdOption* before = nullptr;
    // Finds the last option before the first negative type, the option that comes before the empty
    // store in the list.
    for (const OrdOption* o = h->options; o && o->type >= 0; o = o->next) before = o;
    mnu_LoadoutStorePrev(3);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(menu_Process.mnu_loadout.mnu_LoadoutStations[3].type, before->type);
}

TEST_F(FlightScreens, WeaponTextsRangeAndQuantity) {
    int32_t bomb = -1, missile = -1, rangeless = -1, heat = -1, unguided = -1;
    for (int32_t i = 0; i < WEAPON_TYPES; i++) {
        // Picks the first weapon type of each kind by its kind bits and seeker range, and asserts
        // each was found.
        if (heat < 0 && (weapon_Types[i].kind & (WEAPON_IR_MISSILE | 0x3800)) == WEAPON_IR_MISSILE) heat = i;
        if (unguided < 0 && (weapon_Types[i].kind & 0x7F800) == 0) unguided = i;
        if (bomb < 0 && (weapon_Types[i].kind & (WEAPON_BOMB | WEAPON_ANTI_SHIP)) == WEAPON_BOMB) bomb = i;
        if (rangeless < 0 && weapon_Types[i].seekerRange == 0) rangeless = i;
        if (missile < 0 && weapon_Types[i].seekerRange != 0 && (weapon_Types[i].kind & 0x518) == 0x100) missile = i;
    }
    ASSERT_GE(bomb, 0);
    ASSERT_GE(missile, 0);
    ASSERT_GE(rangeless, 0);
    ASSERT_GE(heat, 0);
    ASSERT_GE(unguided, 0);
    LoadoutEnter(1);
    // The guidance line: the row's guidance, or N/A.
    mnu_LoadoutWeaponTexts(0, heat);
    EXPECT_STREQ(AreaText("TxtLOWeapText3"), "Guidance: Infrared");
    mnu_LoadoutWeaponTexts(0, unguided);
    EXPECT_STREQ(AreaText("TxtLOWeapText3"), "Guidance: N/A");
    mnu_LoadoutWeaponTexts(0, bomb);
    EXPECT_STREQ(AreaText("TxtLOWeapText2"), "Bomb");
    mnu_LoadoutWeaponTexts(0, rangeless);
    EXPECT_STREQ(AreaText("TxtLOWeapText4"), "Range: N/A");
    EXPECT_STREQ(AreaText("TxtLOWeapText6"), "");  // quick mission: no stock line
    mnu_LoadoutWeaponTexts(0, missile);
    EXPECT_STREQ(AreaText("TxtLOWeapText2"), "Air to air");
    char range[64];
    // The nautical miles come from seekerRange * 16 * 0.00016420361, cut to an integer.
    snprintf(range, sizeof range, "Range: %d nm", (int)((float)weapon_Types[missile].seekerRange * 16.0f * 0.00016420361f));
    EXPECT_STREQ(AreaText("TxtLOWeapText4"), range);
    char weight[64];
    // Mass plus fuel times 2.2046225 gives pounds.
    snprintf(weight, sizeof weight, "Weight: %d lbs",
             (int)((weapon_Types[missile].mass + weapon_Types[missile].fuel) * 2.2046225f));
    EXPECT_STREQ(AreaText("TxtLOWeapText5"), weight);
    WndLoadOut.leave();
    loadout = false;
    ord_LoadoutEnd(0);
    // A campaign shows its stock.
    mnu_PilotSet16(MNU_PILOT_SLOT, 1);
    // In a campaign with the stock check on, the stock line reads the count of that key from the
    // chosen list.
    LoadoutEnter(0);
    menu_Process.mnu_loadout.mnu_StockCheck = 1;
    menu_Process.mnu_loadout.mnu_CampLoadoutList = &menu_Process.mnu_camp.mnu_CampLoadout.lists[1];
    mnu_CampLoadoutSet(menu_Process.mnu_loadout.mnu_CampLoadoutList, missile, 6);
    mnu_LoadoutWeaponTexts(0, missile);
    EXPECT_STREQ(AreaText("TxtLOWeapText6"), "In stock: 6");
    menu_Process.mnu_loadout.mnu_StockCheck = 0;
    menu_Process.mnu_loadout.mnu_CampLoadoutList = nullptr;
}

TEST_F(FlightScreens, PreviewZoomAfterTheFlyIn) {
    LoadoutEnter(1);
    // The fly-in starts at distance 589824 and ignores control presses until it is over.
    EXPECT_EQ(menu_Process.mnu_loadout.mnu_Loadout.distance, 589824);
    mnu_LoadoutPreviewControl(3);  // ignored during the fly-in
    EXPECT_EQ(menu_Process.mnu_loadout.mnu_Loadout.distance, 589824);
    int32_t pitches = 0;
    while (menu_Process.mnu_loadout.mnu_Loadout.flyIn > 0) {
        mnu_LoadoutPreviewStep();
        pitches++;
    }
    // The fly-in ends 33792 closer, at 556032, with pitch back at 0.
    EXPECT_EQ(menu_Process.mnu_loadout.mnu_Loadout.distance, 589824 - 33792);
    EXPECT_EQ(menu_Process.mnu_loadout.mnu_Loadout.pitch, 0);  // the spin table ran out first
    mnu_LoadoutPreviewControl(3);
    // Control 3 takes 556032 to 393216. Just below 196608, control 2 gives 192512, and control 0
    // turns yaw 0 to 510 * 65536.
    EXPECT_EQ(menu_Process.mnu_loadout.mnu_Loadout.distance, 393216);
    menu_Process.mnu_loadout.mnu_Loadout.distance = 196608 - 1;
    mnu_LoadoutPreviewControl(2);
    EXPECT_EQ(menu_Process.mnu_loadout.mnu_Loadout.distance, 192512);
    menu_Process.mnu_loadout.mnu_Loadout.yaw = 0;
    mnu_LoadoutPreviewControl(0);
    EXPECT_EQ(menu_Process.mnu_loadout.mnu_Loadout.yaw, 510 * 65536);
    EXPECT_GT(pitches, 0);
}

// The aircraft preview drawn through the orbit camera and the object
// renderer into its rectangle of the screen.
class PreviewDraw : public FlightScreens {
protected:
    // The preview rectangle is 609 x 223 from (16, 17); every pixel outside it must keep the fill.
    static constexpr int32_t kLeft = 16, kTop = 17, kWidth = 609, kHeight = 223;
    void SetUp() override {
        FlightScreens::SetUp();
        ASSERT_EQ(mkdata_WritePalettes("."), 0);
        for (const MkModelFile& f : mkdata_ModelFiles(".")) ASSERT_EQ(mkdata_WriteFile(".", f.name, f.data), 0);
    }
    // Draws over a screen filled with one colour; counts the pixels drawn
    // inside the rectangle (neither the fill nor the cleared black) and
    // the pixels changed outside it, and keeps the rectangle as RGB.
    struct Result {
        int32_t drawn = 0, inside = 0, outside = 0;
        std::vector<uint8_t> rgb;
    };
    // The fill 0x1234 differs from the black the preview clears to, so pixels drawn inside can be
    // told from both.
    Result Draw() {
        const uint16_t fill = 0x1234;
        Result n;
        uint8_t* base = otw_LockSurface();
        EXPECT_NE(base, nullptr);
        if (!base) return n;
        const _DRAW_SURFACE& s = otw_Process.otw_State.screen;
        auto at = [&](int32_t x, int32_t y) { return base + (size_t)y * (size_t)s.bytesPerRow + (size_t)x * 2; };
        for (int32_t y = 0; y < 480; y++)
            for (int32_t x = 0; x < 640; x++) memcpy(at(x, y), &fill, 2);
        n.drawn = mnu_LoadoutPreviewDraw(menu_Process.mnu_loadout.mnu_Loadout.model, menu_Process.mnu_loadout.mnu_Loadout.yaw, menu_Process.mnu_loadout.mnu_Loadout.pitch, menu_Process.mnu_loadout.mnu_Loadout.distance);
        for (int32_t y = 0; y < 480; y++)
            for (int32_t x = 0; x < 640; x++) {
                uint16_t v;
                memcpy(&v, at(x, y), 2);
                bool in = x >= kLeft && x < kLeft + kWidth && y >= kTop && y < kTop + kHeight;
                if (in && v != 0 && v != fill) n.inside++;
                if (!in && v != fill) n.outside++;
                if (in) {
                    // Expands 5-6-5 to 8 bits per channel by shifting: 0xFFFF becomes 248, 252,
                    // 248.
                    n.rgb.push_back((uint8_t)((v >> 11) << 3));
                    n.rgb.push_back((uint8_t)(((v >> 5) & 63) << 2));
                    n.rgb.push_back((uint8_t)((v & 31) << 3));
                }
            }
        otw_UnlockSurface();
        return n;
    }
};

TEST_F(PreviewDraw, AircraftWithItsStoresMatchesTheStoredPicture) {
    const int32_t ambient = render_Object.ambient, yaw = view_Process.view_LookYaw;
    LoadoutEnter(1);
    ASSERT_NE(menu_Process.mnu_loadout.mnu_Loadout.model, nullptr);
    EXPECT_STREQ(menu_Process.mnu_loadout.mnu_Loadout.modelName, "loadkrx.pak");
    // A store on a station pair, seen from above and aside after the fly-in.
    for (int32_t i = 0; i < 2; i++) mnu_LoadoutStoreNext(2);
    ASSERT_GE(menu_Process.mnu_loadout.mnu_LoadoutStations[2].type, 0);
    while (menu_Process.mnu_loadout.mnu_Loadout.flyIn > 0) mnu_LoadoutPreviewStep();
    menu_Process.mnu_loadout.mnu_Loadout.yaw = 200 * 65536;
    menu_Process.mnu_loadout.mnu_Loadout.pitch = 40 * 65536;
    Result r = Draw();
    EXPECT_EQ(r.drawn, 1);
    EXPECT_GT(r.inside, 5000);
    EXPECT_EQ(r.outside, 0);
    // The drawing does not move the flight's view yaw, and leaving the screen restores the
    // renderer's ambient light.
    EXPECT_EQ(view_Process.view_LookYaw, yaw);  // the flight's view words are left as they were
    test_GoldenCompare(r.rgb, kWidth, kHeight, "loadout_preview.bmp");
    // Leaving gives the renderer its shading back.
    WndLoadOut.leave();
    loadout = false;
    EXPECT_EQ(render_Object.ambient, ambient);
}

TEST_F(PreviewDraw, StandInModelAndNoModel) {
    struct Case {
        bool preview, standIn;
        const char* name;
    };
    // Without loadkrx.pak the preview uses boo.pak. With both removed there is no model, nothing
    // is drawn and the count is 0. The first removal stays in force for the second case.
    const Case cases[] = {{false, true, "boo.pak"}, {false, false, nullptr}};
    for (const Case& c : cases) {
        if (!c.preview) remove("loadkrx.pak");
        if (!c.standIn) remove("boo.pak");
        LoadoutEnter(1);
        EXPECT_STREQ(menu_Process.mnu_loadout.mnu_Loadout.modelName ? menu_Process.mnu_loadout.mnu_Loadout.modelName : "", c.name ? c.name : "");
        Result r = Draw();
        EXPECT_EQ(r.drawn, c.name ? 1 : 0);
        EXPECT_EQ(r.inside > 0, c.name != nullptr);
        // Either way no pixel outside the rectangle changes.
        EXPECT_EQ(r.outside, 0);
        WndLoadOut.leave();
        loadout = false;
        ord_LoadoutEnd(0);
    }
}

}  // namespace
