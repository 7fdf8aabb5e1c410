// The campaign screen in the real program: a pilot named in slot 1 and
// saved, the screen's pages and dialog, the briefing of the first campaign
// mission, the statistics screen from it and back out, each as stored; a
// second run flies the saved pilot. A skipped mission stays skipped; a
// flown one uses up its stock and its totals reach the pilot file. The
// contest screen shows its unscrambled picture; the splash screen ends the
// run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "fixtures/workdir.h"
#include "menu/golden_compare.h"
#include "menu/newcamp.h"
#include "mkdata.h"
#include "run_util.h"

namespace {

std::string Type(int tick, const std::string& text) { return run_TypeSlowly(tick, text); }
std::string Click(int tick, int x, int y) { return run_Click(tick, x, y); }

bool Green(uint32_t rgb) {
    const uint32_t r = rgb >> 16 & 0xff, g = rgb >> 8 & 0xff, b = rgb & 0xff;
    return g > r + 20 && g > b + 20;
}

// The screen of the dump at the tick against its stored picture
// tests/fixtures/menu/NAME (KRX_GOLDEN_UPDATE=1 stores it anew).
void ExpectStored(const std::string& dump, long tick, const char* name) {
    _EIMAGE2* img = run_LoadFrame(dump, tick);
    ASSERT_NE(img, nullptr) << name;
    test_GoldenCompare(run_RectRgb(img, 0, 0, 640, 480), 640, 480, name);
    img_Free(img);
}

TEST(KrxCampRun, PilotNamedSavedAndFlownAgain) {
    std::string dump;
    std::string dir = run_FreshDataDir("camp", &dump);
    ASSERT_FALSE(dir.empty());
    // Campaign button, slot 1, a name and Return (commit); the sub-page's
    // right arrow twice (campaigns, medals); Clear and Keep in its dialog;
    // Return (fly), the briefing's Statistics button, then Escape back out
    // to the main screen and its exit button. The pointer waits in the
    // bottom right corner while the screens are taken.
    const std::string away = " mouse 600 470\n";
    RunResult r = run_Krx(dir,
                          Click(150, 320, 186) + "260" + away + Click(300, 120, 64) + Type(340, "Maverick") +
                              "380 key RETURN\n390" + away + Click(440, 614, 60) + "470" + away +
                              Click(520, 614, 60) + "550" + away + Click(600, 530, 400) + "630" + away +
                              Click(680, 430, 260) + "710" + away + "740 key RETURN\n" + Click(920, 530, 400) +
                              "950" + away + "1120 key ESCAPE\n1320 key ESCAPE\n1520 key ESCAPE\n" +
                              Click(1720, 320, 402),
                          2020, nullptr, {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1", "KRX_FRAMEDUMP_EVERY=10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<uint8_t> pilot = test_ReadFile(dir + "/FSLOT01.sav");
    ASSERT_EQ(pilot.size(), (size_t)MNU_PILOT_SIZE);
    EXPECT_EQ(memcmp(&pilot[MNU_PILOT_CALLSIGN], "Maverick\0", 9), 0);
    EXPECT_EQ(pilot[MNU_PILOT_CAMPAIGN], 1);
    EXPECT_EQ(pilot[MNU_PILOT_MISSION], 1);
    // The campaign screen's pages and dialog and the statistics screen, as
    // stored: no pilot chosen yet; the named pilot's flight statistics; the
    // campaigns and the medals pages; the dialog that asks before a pilot is
    // cleared; the pilot's statistics from the briefing.
    const struct {
        long tick;
        const char* name;
    } kScreens[] = {{290, "campaign.bmp"},        {430, "campaign_pilot.bmp"},   {510, "campaign_campaigns.bmp"},
                    {590, "campaign_medals.bmp"}, {670, "campaign_clear.bmp"},   {1040, "statistics.bmp"}};
    for (const auto& k : kScreens) ExpectStored(dump, k.tick, k.name);
    // Frames seen in turn: the briefing's region map (campaign 1 is on the
    // coast's green), the statistics screen (no map, no slot buttons down
    // the left), the briefing again.
    int seen = 0;
    for (int f = 750; f <= 2020; f += 50) {
        _EIMAGE2* img = run_LoadFrame(dump, f);
        if (!img) continue;
        const bool map = Green(run_PixelAt(img, 360, 220)) && Green(run_PixelAt(img, 380, 200));
        const bool bare = run_PixelAt(img, 30, 300) == run_PixelAt(img, 5, 300);
        if ((seen == 0 || seen == 2) && map) seen++;
        if (seen == 1 && !map && bare) seen++;
        img_Free(img);
    }
    EXPECT_EQ(seen, 3);

    // A second run: the saved pilot is there, so slot 1 and Return fly at
    // once (an unnamed slot would start the name entry instead).
    std::string dump2 = dir + "/frames2";
    ASSERT_EQ(mkdir(dump2.c_str(), 0755), 0);
    r = run_Krx(dir, Click(150, 320, 186) + Click(300, 120, 64) + "400 key RETURN\n", 700, nullptr,
                {"KRX_FRAMEDUMP=" + dump2, "KRX_FRAMEDUMP_EVERY=100"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    _EIMAGE2* last = run_LoadFrame(dump2, 600);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(Green(run_PixelAt(last, 360, 220)));
    img_Free(last);
    EXPECT_EQ(test_ReadFile(dir + "/FSLOT01.sav").size(), (size_t)MNU_PILOT_SIZE);
}

// The window closed while a pilot's name is typed: the name typed so far is
// the pilot's, for a rename with the Edit button and for a new pilot.
TEST(KrxCampRun, NameTypedWhenTheWindowClosesIsSaved) {
    std::string dir = run_FreshDataDir("camp_close");
    ASSERT_FALSE(dir.empty());
    auto callsign = [&dir]() {
        std::vector<uint8_t> pilot = test_ReadFile(dir + "/FSLOT01.sav");
        if (pilot.size() != (size_t)MNU_PILOT_SIZE) return std::string("(no pilot file)");
        return std::string((const char*)&pilot[MNU_PILOT_CALLSIGN]);
    };
    // Campaign, slot 1, a name and Return; then Edit, the name rubbed out
    // and a new one typed, and the window closed.
    std::string rubOut;
    for (int i = 0; i < 8; i++) rubOut += std::to_string(450 + 2 * i) + " key BACK\n";
    RunResult r = run_Krx(dir,
                          Click(150, 320, 186) + Click(300, 120, 64) + Type(340, "Maverick") + "380 key RETURN\n" +
                              Click(400, 322, 400) + rubOut + Type(480, "Goose") + "500 close\n",
                          1000, nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(callsign(), "Goose");
    // An empty slot: its name entry starts as it is chosen; a name typed,
    // the window closed.
    std::filesystem::remove(dir + "/FSLOT01.sav");
    r = run_Krx(dir, Click(150, 320, 186) + Click(300, 120, 64) + Type(340, "Iceman") + "380 close\n", 1000, nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(callsign(), "Iceman");
}

// A campaign mission skipped from its briefing stays skipped when the
// player backs out to the campaign screen and flies on: the pilot file
// holds the next mission, in the record's layout; a pilot file of the
// earlier layout in another slot is converted once, the old one kept.
TEST(KrxCampRun, SkippedMissionIsKeptAfterBackingOut) {
    std::string dump;
    std::string dir = run_FreshDataDir("campskip", &dump);
    ASSERT_FALSE(dir.empty());
    std::vector<uint8_t> old(MNU_PILOT_OLD_FILE_SIZE, 0);
    memcpy(&old[MNU_PILOT_CALLSIGN], "Goose", 6);
    old[MNU_PILOT_CAMPAIGN] = 1;
    old[MNU_PILOT_MISSION] = 1;
    old[5412] = 77;  // the score's place in the earlier layout
    test_WriteFile(dir + "/FSLOT02.sav", old);
    // Campaign button, slot 1, a name, Return (commit), Return (fly), the
    // briefing's Skip button (pressed and let go within one tick, as a quick
    // click or a tap does), Escape back to the campaign screen, Return (fly
    // the next mission).
    RunResult r = run_Krx(dir,
                          Click(150, 320, 186) + Click(300, 120, 64) + Type(340, "Maverick") +
                              "380 key RETURN\n390 mouse 600 470\n420 key RETURN\n600 mouse 320 440\n" +
                              "610 lbutton click 320 440\n700 mouse 600 470\n850 key ESCAPE\n1050 key RETURN\n",
                          1300, nullptr, {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1", "KRX_FRAMEDUMP_EVERY=10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<uint8_t> pilot = test_ReadFile(dir + "/FSLOT01.sav");
    ASSERT_EQ(pilot.size(), (size_t)MNU_PILOT_SIZE);
    EXPECT_EQ(memcmp(&pilot[MNU_PILOT_CALLSIGN], "Maverick\0", 9), 0);
    // Campaign 1 has one mission: skipping it goes on to campaign 2.
    EXPECT_EQ(pilot[MNU_PILOT_CAMPAIGN], 2);
    EXPECT_EQ(pilot[MNU_PILOT_MISSION], 1);
    // The briefing shown after the skip is the one the player comes back to
    // after backing out to the campaign screen (slot buttons down the left,
    // no map): the header area is as it was then, and not as it was for the
    // skipped mission; and it is the next mission's, as stored (its header
    // names campaign 2's first mission, "Lake Patrol").
    auto header = [&](long tick) {
        _EIMAGE2* img = run_LoadFrame(dump, tick);
        std::vector<uint8_t> rgb = img ? run_RectRgb(img, 30, 80, 290, 50) : std::vector<uint8_t>{};
        img_Free(img);
        return rgb;
    };
    const std::vector<uint8_t> skipped = header(590), next = header(840), back = header(1290);
    ASSERT_FALSE(skipped.empty());
    ASSERT_FALSE(next.empty());
    ASSERT_FALSE(back.empty());
    EXPECT_NE(next, skipped);
    EXPECT_EQ(back, next);
    ExpectStored(dump, 1290, "campaign_briefing.bmp");
    int seen = 0;
    for (int f = 850; f <= 1300; f += 50) {
        _EIMAGE2* img = run_LoadFrame(dump, f);
        if (!img) continue;
        const bool map = Green(run_PixelAt(img, 360, 220)) && Green(run_PixelAt(img, 380, 200));
        if (seen == 0 && !map) seen++;
        if (seen == 1 && map) seen++;
        img_Free(img);
    }
    EXPECT_EQ(seen, 2);
    std::vector<uint8_t> converted = test_ReadFile(dir + "/FSLOT02.sav");
    ASSERT_EQ(converted.size(), (size_t)MNU_PILOT_SIZE);
    EXPECT_EQ(converted[MNU_PILOT_SCORE], 77);
    EXPECT_EQ(memcmp(&converted[MNU_PILOT_CALLSIGN], "Goose", 6), 0);
    EXPECT_EQ(test_ReadFile(dir + "/FSLOT02.sav.bak"), old);
}

// A pilot file of the right size whose bytes are no pilot's (random bytes:
// a callsign of junk, counts below zero) is refused as a cut one is: one
// box names it, it is kept as .bad, and it is never saved back.
TEST(KrxCampRun, JunkPilotOfTheRightSizeIsRefusedAndKept) {
    std::string dir = run_FreshDataDir("campjunk");
    ASSERT_FALSE(dir.empty());
    std::vector<uint8_t> junk(MNU_PILOT_SIZE);
    uint32_t seed = 5452;
    for (uint8_t& b : junk) b = (uint8_t)((seed = seed * 1103515245u + 12345u) >> 16);
    test_WriteFile(dir + "/FSLOT01.sav", junk);
    // Campaign button, slot 1, Escape to the main screen.
    RunResult r = run_Krx(dir, Click(150, 320, 186) + Click(300, 120, 64) + "500 key ESCAPE\n", 700, nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string box =
        "box: KRX: The pilot file FSLOT01.sav is damaged and could not be read; it is kept as FSLOT01.sav.bad.\n";
    const size_t at = r.err.find(box);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("box: ", at + 1), std::string::npos) << r.err;
    EXPECT_EQ(test_ReadFile(dir + "/FSLOT01.sav.bad"), junk);
    EXPECT_NE(test_ReadFile(dir + "/FSLOT01.sav"), junk);
}

// A file-size limit on the programs the test starts, as `ulimit -f` sets
// one; the signal a write past it raises is left as the shell leaves it
// (the program itself must keep it from ending the run).
struct FileSizeLimit {
    rlimit old{};
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

// The pilot's and the campaign's files that cannot be written: the player
// is told in a box naming each (once, however often the menus save), and
// the old pilot file is kept. The pilot file is larger than the limit (the
// settings file, about 4.9 kB, still fits); the campaign file's write aside
// is blocked by a folder of its name.
TEST(KrxCampRun, FilesThatCannotBeWrittenAreToldAndTheOldOneKept) {
    std::string dir = run_FreshDataDir("campfull");
    ASSERT_FALSE(dir.empty());
    // Campaign and mission 0 are read as 1: a save that went through would
    // change the file.
    run_PilotWrite(dir, 0, 0);
    const std::vector<uint8_t> old = test_ReadFile(dir + "/FSLOT01.sav");
    ASSERT_EQ(mkdir((dir + "/FSLOT01.cmp.tmp").c_str(), 0755), 0);
    // Campaign button, slot 1 (the saved pilot), Return (fly: the briefing),
    // Escape back to the campaign screen, Escape to the main screen.
    RunResult r;
    {
        FileSizeLimit limit(MNU_PILOT_SIZE - 64);
        r = run_Krx(dir, Click(150, 320, 186) + Click(300, 120, 64) + "400 key RETURN\n650 key ESCAPE\n850 key ESCAPE\n",
                    1000, nullptr);
    }
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto count = [&r](const std::string& text) {
        int n = 0;
        for (size_t at = r.err.find(text); at != std::string::npos; at = r.err.find(text, at + 1)) n++;
        return n;
    };
    EXPECT_EQ(count("box: KRX: The pilot file FSLOT01.sav could not be written (File too large); the old file is "
                    "kept.\n"),
              1)
        << r.err;
    EXPECT_EQ(count("box: KRX: The campaign file FSLOT01.cmp could not be written (Is a directory).\n"), 1) << r.err;
    EXPECT_EQ(count("box: KRX: The pilot file"), 1) << r.err;
    EXPECT_EQ(test_ReadFile(dir + "/FSLOT01.sav"), old);
    EXPECT_FALSE(std::filesystem::exists(dir + "/FSLOT01.sav.tmp"));
    // No half-written file of any save is left beside its file.
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        const size_t dot = name.rfind('.');
        EXPECT_FALSE(dot != std::string::npos && name.size() - dot == 7 && name.find('.') < dot) << name;
    }
}

// Flying a campaign mission from its briefing types the mission's teletype
// page first; the page goes on to the loading screen and the flight.
TEST(KrxCampRun, CampaignMissionTypesItsTeletypePageBeforeTheFlight) {
    std::string dump;
    std::string dir = run_FreshDataDir("camptty", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    RunResult r = run_Krx(dir,
                          Click(150, 320, 186) + Click(300, 120, 64) + Type(340, "Maverick") +
                              "380 key RETURN\n420 key RETURN\n700 key RETURN\n",
                          1300, &log, {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=50"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The page's white text on its dark background, in the text rectangle
    // from (40, 60): few characters early on, more as it types.
    auto typed = [&](int frame) {
        _EIMAGE2* img = run_LoadFrame(dump, frame);
        if (!img) return -1;
        int n = 0;
        for (int y = 60; y < 110; y++)
            for (int x = 40; x < 600; x++) {
                const uint32_t p = run_PixelAt(img, x, y);
                n += (p >> 16 & 0xff) > 200 && (p >> 8 & 0xff) > 200 && (p & 0xff) > 200;
            }
        const uint32_t back = run_PixelAt(img, 620, 460);
        img_Free(img);
        return (back >> 16 & 0xff) < 60 ? n : -1;
    };
    int first = -1, most = 0, fullest = -1;
    for (int f = 700; f <= 900; f += 50) {
        const int n = typed(f);
        if (n > 0 && first < 0) first = n;
        if (n > most) most = n, fullest = f;
    }
    EXPECT_GT(first, 0);
    EXPECT_GT(most, first);
    // Every typed line starts at the page's left edge: the blank after a
    // line break is not typed at the start of the next line. Each line opens
    // with a capital whose left side spans its rows, so every row of text
    // has ink within two pixels of the leftmost (the pointer, further right,
    // is passed over).
    _EIMAGE2* page = run_LoadFrame(dump, fullest);
    ASSERT_NE(page, nullptr);
    std::vector<int> lefts;
    for (int y = 60; y < 200; y++)
        for (int x = 40; x < 90; x++)
            if ((run_PixelAt(page, x, y) >> 8 & 0xff) > 200) {
                lefts.push_back(x);
                break;
            }
    img_Free(page);
    ASSERT_GT(lefts.size(), 20u);
    const int leftmost = *std::min_element(lefts.begin(), lefts.end());
    EXPECT_EQ(std::count_if(lefts.begin(), lefts.end(), [&](int x) { return x > leftmost + 2; }), 0);
    EXPECT_GT(run_LogTick(log, "server start mode=single"), 750) << log;
}

// The count of a store key in a campaign's list of a campaign loadout file
// ("PLT1", then 64 lists of a count and 8-byte key and count pairs); -1
// when the file is short or has no such pair.
int32_t Stock(const std::vector<uint8_t>& cmp, int32_t campaign, int32_t key) {
    size_t at = 4;
    if (cmp.size() < 4 || memcmp(cmp.data(), "PLT1", 4) != 0) return -1;
    for (int32_t list = 1; list <= 64; list++) {
        if (at + 4 > cmp.size()) return -1;
        const uint32_t n = cmp[at] | cmp[at + 1] << 8 | cmp[at + 2] << 16 | (uint32_t)cmp[at + 3] << 24;
        at += 4;
        if (n > 64 || at + 8 * n > cmp.size()) return -1;
        for (uint32_t i = 0; i < n; i++, at += 8)
            if (list == campaign && (cmp[at] | cmp[at + 1] << 8) == key) return cmp[at + 2] | cmp[at + 3] << 8;
    }
    return -1;
}

// A campaign mission flown through the menus flies the loadout accepted on
// the loadout screen and uses up the stock it took: the pilot of slot 1 is
// on campaign 2, whose stock starts as its first mission's store list (8
// AIM-9M, key 1, and 4 AGM-65G, key 16). The briefing's default loadout
// hangs 6 AIM-9M on the three outer station pairs and 2 AGM-65G on the
// inner pair; on the loadout screen the player steps the third station from
// its AIM-9M to an AGM-65G (its partner follows) and accepts. The
// aircraft takes off with 4 of each and fires a burst of its gun; back in
// the briefing after the flight the campaign loadout file holds what is
// left. The pilot then goes back to the campaign screen and steps on to the
// next campaign: the pilot file keeps the flight's totals and where each
// campaign stands.
TEST(KrxCampRun, FlownMissionCarriesTheChosenLoadoutAndUsesUpItsStock) {
    const std::string dir = run_FreshDataDir("campstock");
    ASSERT_FALSE(dir.empty());
    run_PilotWrite(dir, 2, 1);
    // Campaign, slot 1, Return (its briefing); Loadout, the third station's
    // left arrow, Accept; Fly; the gun; leave the flight and come back to
    // the briefing; Escape (the campaign screen), its sub-page arrow (the
    // campaigns page), the next campaign's arrow, Escape (the main screen).
    std::string log;
    const RunResult r = run_Krx(dir,
                                Click(150, 320, 186) + Click(300, 120, 64) + "400 key RETURN\n" + Click(550, 110, 400) +
                                    Click(680, 38, 318) + "850 key RETURN\n1050 key RETURN\n" +
                                    "1400 keydown Z\n1440 keyup Z\n" + run_LeaveFlight(1600) + "1800 key ESCAPE\n" +
                                    Click(1900, 614, 60) + Click(1960, 614, 100) + "2100 key ESCAPE\n",
                                2200, &log);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GT(run_LogTick(log, "server start mode=single"), 1050) << log;
    // The aircraft's panels: its gun, 4 AIM-9M and 4 AGM-65G.
    const size_t stores = log.find(" player stores ");
    ASSERT_NE(stores, std::string::npos) << log;
    const std::string line = log.substr(stores, log.find('\n', stores) - stores) + " ";
    EXPECT_NE(line.find(" 1x4 "), std::string::npos) << line;
    EXPECT_NE(line.find(" 16x4 "), std::string::npos) << line;
    EXPECT_NE(line.find(" 0x500 "), std::string::npos) << line;
    const std::vector<uint8_t> cmp = test_ReadFile(dir + "/FSLOT01.cmp");
    EXPECT_EQ(Stock(cmp, 2, 1), 4);
    EXPECT_EQ(Stock(cmp, 2, 16), 0);
    // The other campaigns keep their stock.
    EXPECT_EQ(Stock(cmp, 3, 2), 6);

    // The pilot file, field by field. The flight's totals: every round the
    // gun fired, no hits, kills, landings or crashes, no score, and less
    // than a minute flown (the time is kept in whole minutes).
    const std::vector<uint8_t> p = test_ReadFile(dir + "/FSLOT01.sav");
    ASSERT_EQ(p.size(), (size_t)MNU_PILOT_SIZE);
    auto u32 = [&](int32_t at) { return (uint32_t)(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | (uint32_t)p[at + 3] << 24); };
    auto u16 = [&](int32_t at) { return (uint32_t)(p[at] | p[at + 1] << 8); };
    size_t rounds = 0;
    for (size_t at = log.find(" weapon send bullet type=0"); at != std::string::npos;
         at = log.find(" weapon send bullet type=0", at + 1))
        rounds++;
    ASSERT_GT(rounds, 0u) << log;
    EXPECT_EQ(u32(MNU_PILOT_CANNON), rounds);
    for (int32_t at : {MNU_PILOT_CANNON + 4, MNU_PILOT_SHORT_RANGE, MNU_PILOT_SHORT_RANGE + 4, MNU_PILOT_MEDIUM_RANGE,
                       MNU_PILOT_BOMBS, MNU_PILOT_AIR_KILLS, MNU_PILOT_GROUND_KILLS, MNU_PILOT_LANDINGS,
                       MNU_PILOT_CRASHES, MNU_PILOT_SCORE, MNU_PILOT_TIME})
        EXPECT_EQ(u32(at), 0u) << at;
    EXPECT_EQ(memcmp(&p[MNU_PILOT_CALLSIGN], "Goose\0", 6), 0);
    EXPECT_EQ(u16(MNU_PILOT_SLOT), 1u);
    // The flight was left with its goals open: campaign 2 stays at its
    // first mission (none reached); stepping to campaign 3 starts it at
    // its first mission.
    EXPECT_EQ(u16(MNU_PILOT_CAMPAIGN), 3u);
    EXPECT_EQ(u16(MNU_PILOT_MISSION), 1u);
    EXPECT_EQ(p[MNU_PILOT_REACHED + 2], 0);
    EXPECT_EQ(p[MNU_PILOT_REACHED + 1], 0);
    EXPECT_EQ(p[MNU_PILOT_REACHED + 3], 0);
    // No campaign won: none counted, no mark left; the run-time words are 0.
    EXPECT_EQ(u32(MNU_PILOT_CAMPAIGNS_DONE), 0u);
    for (int32_t at : {MNU_PILOT_RETURNED, MNU_PILOT_COMPLETED}) EXPECT_EQ(u16(at), 0u) << at;
    EXPECT_EQ(p[MNU_PILOT_RETIRED], 0);
}

TEST(KrxCampRun, ContestShowsItsPictureAndSplashEndsTheRun) {
    std::string dump;
    std::string dir = run_FreshDataDir("contest", &dump);
    ASSERT_FALSE(dir.empty());
    ASSERT_EQ(mkdir((dir + "/D:").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/D:/autorun").c_str(), 0755), 0);
    test_WriteText(dir + "/setup.cd", "D:");
    // A full-screen picture: red with a yellow block at (100..199, 50..99).
    uint8_t palette[768];
    mkdata_GamePalette(palette);
    std::vector<uint8_t> px(640 * 480, (uint8_t)mkdata_PaletteNearest(palette, 220, 30, 30));
    const uint8_t yellow = (uint8_t)mkdata_PaletteNearest(palette, 240, 230, 40);
    for (int y = 50; y < 100; y++) memset(&px[(size_t)y * 640 + 100], yellow, 100);
    test_WriteFile(dir + "/D:/autorun/contest1.pcx",
                   mkdata_ContestPictureBuild(dir, 640, 480, px.data(), palette, mnu_ContestKey));
    RunResult r = run_Krx(dir, "400 key ESCAPE\n", 600, nullptr,
                          {"KRX_SCREEN=contest", "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=100"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    bool shown = false, left = false;
    for (int f = 0; f <= 600; f += 100) {
        _EIMAGE2* img = run_LoadFrame(dump, f);
        if (!img) continue;
        const uint32_t block = run_PixelAt(img, 150, 75), field = run_PixelAt(img, 400, 300);
        const bool picture = (block >> 16 & 0xff) > 200 && (block >> 8 & 0xff) > 200 && (field >> 16 & 0xff) > 180 &&
                             (field >> 8 & 0xff) < 80;
        if (picture) shown = true;
        if (shown && !picture) left = true;  // back to the briefing after Escape
        img_Free(img);
    }
    EXPECT_TRUE(shown);
    EXPECT_TRUE(left);

    // The splash screen ends the state chain, and so the run, by itself.
    r = run_Program("krx", {}, dir, {"KRX_SCREEN=splash", "KRX_MAXTICKS=5000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t steps = r.err.rfind(" frame steps");
    ASSERT_NE(steps, std::string::npos) << r.err;
    const size_t from = r.err.rfind("krx: ", steps);
    ASSERT_NE(from, std::string::npos);
    const long n = atol(r.err.c_str() + from + 5);
    EXPECT_GE(n, 1200);
    EXPECT_LT(n, 2000);
}

}  // namespace
