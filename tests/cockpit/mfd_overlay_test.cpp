// The MFD pages drawn over the out-the-window frame in a 16-bit screen: a
// part of a page whose inputs stay is played back from the lines it drew
// instead of being worked out again, over a frame drawn anew; every change
// of what a part is drawn from draws it anew; and a frame with parts played
// back is, pixel for pixel, the frame drawn with nothing kept.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "base/life.h"
#include "cockpit/mfd.h"
#include "cockpit/mfd_sitpage.h"
#include "cockpit/vcp.h"
#include "display/dsurf.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/pal_hicolor.h"
#include "display/stroke.h"
#include "display/vid.h"
#include "fixtures/simcalls.h"
#include "game_text_fixture.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/frame_hooks.h"
#include "render/view.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "world/level.h"
#include "fixtures/scoped.h"
#include "world/world_state.h"

namespace {

// Sized as a 640 by 480 screen of 16-bit pixels, one uint16_t each in the vector below.
constexpr int32_t kScreenW = 640, kScreenH = 480;

// Each test selects the out-the-window screen as the drawing surface, draws the MFD overlay into
// it and compares whole frames, while the ScopedValue members hand every global the tests touch
// back as it was found.
class MfdOverlay : public ::testing::Test {
public:
    std::vector<uint16_t> screen = std::vector<uint16_t>(kScreenW * kScreenH, 0);
    // Game texts looked up by number; SetUp fills the entries the pages use, and tests change them
    // to see labels redrawn.
    TestGameTexts texts{900};
    ObjectRecord own{}, contact{};
    const ScopedValue<_DRAW_SURFACE> keepSurface{dsurf_Process.draw_CurrentSurface};
    const ScopedValue<DisplayState> keepOtw{otw_Process.otw_State};
    const ScopedValue<uint32_t> keepFlags{view_Process.ViewFlags};
    const ScopedValue<int32_t> keepView{frame_hooks_Flight.vcp_CockpitPanel};
    const ScopedValue<ObjectRecord*> keepPlayer{net_Process.client.Client_PlayerObject};
    const ScopedValue<ObjectRecord*> keepPacketObjects{net_Flight.client.Client.packetObjects};
    const ScopedValue<ObjectRecord*> keepKnownObjects{net_Flight.client.Client.knownObjects};
    const ScopedValue<MfdPageRecord*> keepLeft{mfd_LeftPage};
    const ScopedValue<MfdPageRecord*> keepRight{mfd_RightPage};
    const ScopedValue<int32_t> keepSubMode{mfd_SubMode};
    const ScopedValue<int32_t> keepZoom{mfd_MapZoom};
    const ScopedValue<int32_t> keepLink{net_Process.client.avion_LinkFlag};
    const ScopedValue<LevelWaypointList> keepRoute{world_Process.level.level_WaypointList};
    const ScopedValue<ObjCategoryList[OBJ_CATEGORY_LISTS]> keepLists{sim_ServerLevel.obj.obj_CategoryLists};
    const ScopedValue<decltype(vcp_Process.vcp_ColourTable)> keepTable{vcp_Process.vcp_ColourTable};
    const ScopedValue<DrawColourSlot[DRAW_COLOUR_SLOTS]> keepSlots{dsurf_Process.draw_Context.slots};
    const ScopedValue<uint8_t*> keepShade{dsurf_Process.draw_Context.shadeTable};
    const ScopedValue<decltype(pal_Process.pal_Current.palette)> keepPalette{pal_Process.pal_Current.palette};
    const ScopedValue<decltype(vcp_Process.vcp_DisplayScale)> keepScale{vcp_Process.vcp_DisplayScale};
    const ScopedValue<decltype(vcp_Process.vcp_DisplayCentre)> keepCentre{vcp_Process.vcp_DisplayCentre};
    // Not const, and TearDown restores it by hand before the surface masks are derived again.
    ScopedValue<VideoState> keepVideo{vid_Process.vid_State};

    void SetUp() override {
        test_SimCallsSet();  // the object chain the page walks
        // A 5-6-5 layout, set before pal_DeriveSurfaceMasks so that the derived masks match it.
        vid_Process.vid_State.redMask = 0xF800;
        vid_Process.vid_State.greenMask = 0x07E0;
        vid_Process.vid_State.blueMask = 0x001F;
        pal_DeriveSurfaceMasks();
        // Wraps the vector as a surface with 2 bytes per pixel, the byte view of the same memory
        // that Frame returns.
        draw_InitSurfaceDesc(&otw_Process.otw_State.screen, reinterpret_cast<uint8_t*>(screen.data()), kScreenW, kScreenH, 2);
        otw_Process.otw_State.locked = 1;
        draw_SelectSurface(&otw_Process.otw_State.screen);
        view_Process.ViewFlags = VIEW_OPT_PANEL;
        view_Process.view_Words.cockpitToCockpit = 0;
        // 0x0841 is the lowest bit of each 5-6-5 field, so for small i each channel holds i + 1
        // and every slot gives its own pixel value and index, which lets a part drawn with the
        // wrong slot show as a pixel difference.
        for (int32_t i = 0; i < DRAW_COLOUR_SLOTS; i++) {
            dsurf_Process.draw_Context.slots[i].value16 = (uint16_t)(0x0841 * (i + 1));
            dsurf_Process.draw_Context.slots[i].index = (uint8_t)(0x40 + i);
        }
        for (uint8_t& c : vcp_Process.vcp_ColourTable) c = 0x77;
        // Gives cockpit colour 0x77 a nonzero first palette byte; the palette test later changes
        // its second byte.
        pal_Process.pal_Current.palette[0x77 * 3] = 200;
        mfd_LeftPage = &mfd_PageTable[MFD_REC_SITUATION];
        mfd_RightPage = &mfd_PageTable[MFD_REC_STATUS];
        mfd_SubMode = 0;
        mfd_MapZoom = 218234;
        for (int32_t& w : sim_Flight.plane_player.plane_SystemsDamage) w = 0;
        // With every category list empty, the only contact the page can find is the one on the
        // data link's packet list below.
        for (ObjCategoryList& l : sim_ServerLevel.obj.obj_CategoryLists) l.count = 0;
        texts[0x350] = "MODE";
        texts[0x355] = "MENU";
        texts[842] = "DCL";
        texts[434] = "ALT";
        texts[445] = "HDG";
        texts[840] = "SEARCH";
        texts[851] = "AIR";
        texts[859] = "GUN";
        texts[498] = "CHAFF";
        texts[500] = "FLARE";
        // A format text; the readout fills in the number.
        texts[410] = "RNG %d";
        // Own aircraft heading north with a route ahead; a hostile contact
        // straight ahead, seen through the data link, its target.
        own.position = {0x40000000u, 0x100000u, 0x40000000u};
        own.flags = OBJ_FLAG_PLAYER | OBJ_FLAG_ALLIANCE_A;
        own.stateFlags = OBJ_STATE_AIRBORNE;
        net_Process.client.Client_PlayerObject = &own;
        world_Process.level.level_WaypointList = {};
        world_Process.level.level_WaypointList.count = 3;
        // Each waypoint lies 0x5000000 further north than the last, starting north of the own
        // aircraft's z, so the whole route is ahead.
        for (int32_t n = 0; n < 3; n++)
            world_Process.level.level_WaypointList.entries[n] = {(int32_t)0x40000000 + n * 0x2000000, (int32_t)0x40000000 + (n + 1) * 0x5000000, 0};
        contact.stateFlags = OBJ_STATE_AIRBORNE;
        // Same x and height, 0x9000000 further north: dead ahead of a north heading.
        contact.position = {own.position.x, own.position.y, own.position.z + 0x9000000u};
        own.target = &contact;
        // The contact is the whole packet list, and with no known objects and the link flag on it
        // reaches the page only through the data link.
        contact.next = nullptr;
        net_Flight.client.Client.packetObjects = &contact;
        net_Flight.client.Client.knownObjects = nullptr;
        net_Process.client.avion_LinkFlag = 1;
        dsurf_Process.draw_Context.lineShade = 0;
        // Starts each test, and each case of the loop test, from a flight with nothing kept.
        NewFlight();
    }
    // A new flight over the same texts.
    void NewFlight() {
        // Ending and beginning the flight lifetime drops what the previous flight kept; the game
        // data is pointed at the fixture's texts after the new flight has begun, so that lookups
        // still find them.
        life_End(LIFE_FLIGHT);
        life_Begin(LIFE_FLIGHT);
        world_Flight.level.level_GameData = &texts.table;
    }
    void TearDown() override {
        for (int32_t& w : sim_Flight.plane_player.plane_SystemsDamage) w = 0;
        // Resets the picture and starts a clean flight, so nothing kept carries into the next test
        // or case.
        mfd_PictureReset();
        life_End(LIFE_FLIGHT);
        life_Begin(LIFE_FLIGHT);
        draw_SelectSurface(&keepSurface.Saved());
        // The video state is put back first, so the masks derived next come from it again.
        keepVideo.Restore();
        pal_DeriveSurfaceMasks();
        test_SimCallsClear();
    }
    // One frame: the world pass's picture, all of the background colour,
    // then the MFD page of the view over it.
    std::vector<uint16_t> Frame(int32_t view, uint16_t background) {
        // The fill stands for the world pass; a part played back has to land on this new
        // background exactly as a fresh drawing would.
        std::fill(screen.begin(), screen.end(), background);
        frame_hooks_Flight.vcp_CockpitPanel = view;
        vcp_MfdOverlayDraw();
        return screen;
    }
    // The same frame with nothing kept: every part drawn anew.
    std::vector<uint16_t> Fresh(int32_t view, uint16_t background) {
        // Both arguments, 0 and 1, are forgotten, so the frame that follows has every part drawn
        // anew.
        mfd_PartsForget(0);
        mfd_PartsForget(1);
        return Frame(view, background);
    }
    // What another drawing between two frames (the HUD's) leaves in the
    // words a page's parts set.
    static void Disturb() {
        // Overwrites the stroke rotation, the MFD colour slot, the geometry words and the line
        // buffer, so a played-back part that relied on their old values would show in Words or in
        // the pixels.
        font_SetStrokeRotation(0, 77, 99, 5);
        dsurf_Process.draw_Context.slots[MFD_COLOUR_SLOT] = {};
        dsurf_Process.draw_Context.colourSlot = 0;
        mfd_geom_Process = MfdGeomProcess{};
        memset(mfd_picture_Process.mfd_LineBuffer, 0, sizeof mfd_picture_Process.mfd_LineBuffer);
    }
    // Those words as the page left them (the texts up to their ends).
    static std::vector<uint8_t> Words() {
        // Collects the raw bytes of each word, for a byte-for-byte comparison of two frames' end
        // states.
        std::vector<uint8_t> w;
        auto add = [&w](const void* at, size_t n) {
            w.insert(w.end(), static_cast<const uint8_t*>(at), static_cast<const uint8_t*>(at) + n);
        };
        add(&font_StrokeState, sizeof font_StrokeState);
        add(&dsurf_Process.draw_Context.slots[MFD_COLOUR_SLOT], sizeof(DrawColourSlot));
        add(&dsurf_Process.draw_Context.colourSlot, 1);
        for (const int32_t* v : {&mfd_geom_Process.mfd_PointX, &mfd_geom_Process.mfd_PointY, &mfd_geom_Process.mfd_LabelX, &mfd_geom_Process.mfd_LabelY, &mfd_geom_Process.mfd_TextX, &mfd_geom_Process.mfd_TextY, &mfd_picture_Process.mfd_SymbolAngle})
            add(v, sizeof *v);
        add(&mfd_geom_Process.mfd_Colour, 1);
        // Each text is taken up to and including its terminator, so bytes left past the end of a
        // shorter string do not count.
        for (const char* t : {mfd_geom_Process.mfd_LabelText, mfd_picture_Process.mfd_LineBuffer[0], mfd_picture_Process.mfd_LineBuffer[1], mfd_TitleBuffer}) add(t, strlen(t) + 1);
        return w;
    }
    // Counts the pixels that differ from the background, meaning the ones the overlay wrote.
    static int32_t Drawn(const std::vector<uint16_t>& frame, uint16_t background) {
        int32_t n = 0;
        for (uint16_t p : frame) n += p != background;
        return n;
    }
};

TEST_F(MfdOverlay, APageIsPlayedBackWhileItsInputsStay) {
    for (int32_t view : {3, 5}) {
        SCOPED_TRACE(view);
        // The first frame after a new flight draws every part and keeps it, and this is the count
        // the next frame has to play back.
        Frame(view, 0x1111);
        const uint32_t drawn = mfd_Flight.partsDrawn, played = mfd_Flight.partsPlayed;
        // The situation page's route, ladders, what lies over its contacts
        // and its labels; the stores page's body and labels.
        EXPECT_EQ(drawn, view == 3 ? 4u : 2u);
        // Over another picture, after other drawing.
        Disturb();
        const std::vector<uint16_t> second = Frame(view, 0x2222);
        const std::vector<uint8_t> words = Words();
        // No part is drawn again; each one counted as drawn is instead counted as played.
        EXPECT_EQ(mfd_Flight.partsDrawn, drawn);
        EXPECT_EQ(mfd_Flight.partsPlayed, played + drawn);
        // More than 500 pixels must be written, so an empty playback cannot pass the comparisons
        // below.
        EXPECT_GT(Drawn(second, 0x2222), 500);
        // The same pixels and drawing words as a page drawn anew.
        Disturb();
        // Fresh runs after a second Disturb, so both frames start from the same disturbed words,
        // and both the pixels and the words have to match.
        EXPECT_EQ(second, Fresh(view, 0x2222));
        EXPECT_EQ(words, Words());
        // Clears what this view kept before the next view is tried.
        NewFlight();
    }
}

TEST_F(MfdOverlay, EveryChangeOfWhatAPartIsDrawnFromDrawsItAnew) {
    const struct {
        const char* what;
        int32_t view;
        std::function<void(MfdOverlay&)> change;
        // Counts only the kept parts drawn anew. The contacts are drawn on every frame, so a
        // change that touches only them still redraws the target readout kept over them.
        uint32_t drawn;  // kept parts drawn anew (the contacts are drawn each frame,
                         // the target's readout over them)
        bool shows;  // the page's picture changes
    } cases[] = {
        {"the contact moves", 3, [](MfdOverlay& t) { t.contact.position.x += 0x2000000u; }, 1, true},
        {"the target comes nearer", 3, [](MfdOverlay& t) { t.contact.position.z -= 0x2000000u; }, 1, true},
        {"the own aircraft moves", 3, [](MfdOverlay& t) { t.own.position.z += 0x2000000u; }, 2, true},
        {"the aircraft banks", 3, [](MfdOverlay& t) { t.own.angles.roll = 0x200000; }, 2, true},  // the route turns with the display
        {"the target is dropped", 3, [](MfdOverlay& t) { t.own.target = nullptr; }, 1, true},
        {"the range", 3, [](MfdOverlay&) { mfd_MapZoom = 108789; }, 4, true},
        {"the sub-mode", 3, [](MfdOverlay&) { mfd_SubMode = 5; }, 4, true},
        {"the page", 3, [](MfdOverlay&) { mfd_LeftPage = &mfd_PageTable[MFD_REC_STATUS]; }, 2, true},
        {"the panel's place", 3,
         [](MfdOverlay& t) {
             // Narrows the surface to 600 columns while the row stride stays at 640 pixels, which
             // moves the panel's place without moving the memory under it.
             draw_InitSurfaceDesc(&otw_Process.otw_State.screen, reinterpret_cast<uint8_t*>(t.screen.data()), 600, kScreenH, 2);
             otw_Process.otw_State.screen.bytesPerRow = kScreenW * 2;
             draw_SelectSurface(&otw_Process.otw_State.screen);
         },
         4, true},
        {"a cockpit colour", 3, [](MfdOverlay&) { vcp_Process.vcp_ColourTable[3] = 0x78; }, 4, true},
        {"the palette", 3, [](MfdOverlay&) { pal_Process.pal_Current.palette[0x77 * 3 + 1] = 99; }, 4, true},
        {"a level colour", 3, [](MfdOverlay&) { dsurf_Process.draw_Context.slots[MFD_DARK_GREEN].value16 = 0x7007; }, 4, true},
        {"the light table", 5,
         [](MfdOverlay&) {
             // Static, so the pointer stays valid after the lambda returns and for the frames that
             // follow.
             static uint8_t table[8192];
             dsurf_Process.draw_Context.shadeTable = table;
         },
         2, false},
        {"a label's text", 5, [](MfdOverlay& t) { t.texts[0x355] = "MAIN"; }, 1, true},
        {"a count's caption", 5, [](MfdOverlay& t) { t.texts[498] = "CHF"; }, 1, true},
        {"the display fails and comes back", 3,
         [](MfdOverlay& t) {
             sim_Flight.plane_player.plane_SystemsDamage[AVION_DISPLAY_SYSTEM] = 1;
             // One frame is drawn with the display failed; repairing it afterwards must redraw
             // every kept part, even though the final picture matches the one before.
             t.Frame(3, 0x1111);
             sim_Flight.plane_player.plane_SystemsDamage[AVION_DISPLAY_SYSTEM] = 0;
         },
         4, false},
        {"a new flight", 5, [](MfdOverlay& t) { t.NewFlight(); }, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp and TearDown are called by hand so that each case starts from the fixture's state;
        // gtest's own calls still come before and after the whole loop.
        SetUp();
        Frame(c.view, 0x1111);
        const std::vector<uint16_t> before = Frame(c.view, 0x2222);
        // An exact count, which holds only because the new flight in SetUp resets the counter; it
        // shows that the second frame played back every kept part.
        ASSERT_EQ(mfd_Flight.partsPlayed, c.view == 3 ? 4u : 2u);
        c.change(*this);
        const uint32_t drawn = mfd_Flight.partsDrawn;
        const std::vector<uint16_t> after = Frame(c.view, 0x2222);
        EXPECT_EQ(mfd_Flight.partsDrawn - drawn, c.drawn);
        EXPECT_EQ(after != before, c.shows);
        // Whatever was redrawn or played back, the frame must equal one drawn with nothing kept.
        EXPECT_EQ(after, Fresh(c.view, 0x2222));
        TearDown();
    }
}

}  // namespace
