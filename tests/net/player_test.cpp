// Player records: descriptors, packed aircraft records and the start-up
// record, written and read back, and the reader's refusals.
#include "net/player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/client.h"
#include "net/msg.h"
#include "net/net_state.h"
#include "sim/loadout.h"

namespace {

// Builds a little-endian 32-bit value byte by byte, so the checks do not depend on host byte order
// or alignment; bytes 26 59 41 31 give 0x31415926.
uint32_t Get32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Zeroes the whole side buffer, then copies at most its size minus one bytes, so the text always
// keeps a terminator; a null side leaves it empty.
void SetSide(const char* side) {
    memset(net_Process.player.player_SideText, 0, sizeof net_Process.player.player_SideText);
    if (side) memcpy(net_Process.player.player_SideText, side, strnlen(side, sizeof net_Process.player.player_SideText - 1));
}

TEST(PlayerDescriptor, BuildSizesChunksAndApply) {
    loadout_PlayerSetup(&net_Process.player.player_AircraftBlock);
    net_Process.player.player_ApplicationId = 0x31415926;
    // An empty side writes no SIDE chunk and gives 1452 bytes. Any non-empty side adds a 20-byte
    // chunk (an 8-byte header plus 12 bytes of text), so "RED" and the eleven-character side both
    // give 1472.
    struct Case {
        const char* side;
        uint32_t size;
        const char* tags;  // tags after the stamp, in written order
    } cases[] = {
        {"", 1452, "TARVDONE"},
        {"RED", 1472, "TARVSIDEDONE"},
        {"ELEVENCHARS", 1472, "TARVSIDEDONE"},
    };
    for (const Case& c : cases) {
        SetSide(c.side);
        uint8_t d[PLAYER_DESCRIPTOR_SIDE_SIZE];
        // The 0xEE fill makes the zero check on the stamp bytes below prove that the build wrote
        // those bytes.
        memset(d, 0xEE, sizeof d);
        ASSERT_EQ(player_DescriptorBuild(d), c.size) << c.side;
        std::string tags;
        // Each chunk is a 4-byte tag, a 4-byte little-endian length and that many bytes. Stepping
        // by 8 plus the length visits each tag up to the size returned; TARV with length 4 steps
        // 12 bytes to SIDE.
        for (uint32_t pos = PLAYER_DESCRIPTOR_CHUNKS; pos < c.size; pos += 8 + Get32(d + pos + 4))
            tags.append((const char*)d + pos, 4);
        EXPECT_EQ(tags, c.tags) << c.side;
        // Stamp bytes 64 to 91 are zero.
        for (uint32_t i = 64; i < PLAYER_STAMP_SIZE; i++) EXPECT_EQ(d[PLAYER_AIRCRAFT_BLOCK_SIZE + i], 0);

        char side[PLAYER_SIDE_SIZE];
        player_DescriptorSide(d, c.size, side);
        EXPECT_STREQ(side, c.side);

        PlayerSlotRecords slot;
        // The slot is filled with 0x55 so each field checked after apply shows it was written.
        memset(&slot, 0x55, sizeof slot);
        ASSERT_EQ(player_DescriptorApply(d, c.size, &slot), 0);
        // Every block in the slot receives the descriptor's single aircraft block.
        for (const PlayerAircraftBlock& b : slot.blocks) {
            EXPECT_STREQ(b.name, "KRX");
            EXPECT_EQ(b.loadout.storeCount, 7u);
            EXPECT_EQ(b.loadout.mountCount, 23u);
        }
        // The slot keeps the application id as raw bytes, so Get32 reads it back.
        EXPECT_EQ(Get32(slot.applicationId), 0x31415926u);
        EXPECT_STREQ(slot.sideText, c.side);
        EXPECT_EQ(slot.stamp.dataStamp, player_DataStamp());
    }
    // A null buffer builds nothing and returns 0.
    EXPECT_EQ(player_DescriptorBuild(nullptr), 0u);
    // Later tests expect an empty side text, so it is restored here.
    SetSide("");
}

// A chain whose first length is 0 ends at once: no application id, no side.
TEST(PlayerDescriptor, FirstChunkOfLengthZeroAppliesNothing) {
    SetSide("BLUE");
    uint8_t d[PLAYER_DESCRIPTOR_SIDE_SIZE];
    uint32_t size = player_DescriptorBuild(d);
    // Zeroes the length field of the first chunk, TARV.
    memset(d + PLAYER_DESCRIPTOR_CHUNKS + 4, 0, 4);
    PlayerSlotRecords slot;
    memset(&slot, 0x55, sizeof slot);
    ASSERT_EQ(player_DescriptorApply(d, size, &slot), 0);
    // The 0x55 fill became zero and an empty side, so apply clears these fields before it walks
    // the chain.
    EXPECT_EQ(Get32(slot.applicationId), 0u);
    EXPECT_STREQ(slot.sideText, "");
    SetSide("");
}

// Damaged descriptors from other machines are refused and the slot is left
// as it was.
TEST(PlayerDescriptor, DamagedDescriptorsAreRefused) {
    SetSide("GREEN");
    loadout_PlayerSetup(&net_Process.player.player_AircraftBlock);
    uint8_t good[PLAYER_DESCRIPTOR_SIDE_SIZE];
    const uint32_t size = player_DescriptorBuild(good);
    // The SIDE chunk starts after the TARV chunk's 8-byte header and 4-byte id; its length is at
    // +4 and its text at +8.
    const uint32_t side = PLAYER_DESCRIPTOR_CHUNKS + 12;
    // Each case patches one u32 in a copy of the good descriptor or passes a shorter size. A size
    // of side + 20 ends right after the SIDE chunk, before DONE. Offsets 48 and 52 hold the
    // block's store and mount counts, and each is set one past what the lists hold.
    struct Case {
        const char* what;
        uint32_t at;
        uint32_t value;   // written as u32 at `at`
        uint32_t size;
    } cases[] = {
        {"shorter than block and stamp", 0, 0, PLAYER_DESCRIPTOR_CHUNKS - 1},
        {"no ending chunk", 0, 0, side + 20},
        {"chunk past the end", side + 4, 4000, size},
        {"side longer than 12", side + 4, 16, size},
        {"store count 9", 48, 9, size},
        {"mount count 25", 52, 25, size},
        {"name not terminated", 0, 0x41414141, size},
    };
    for (const Case& c : cases) {
        uint8_t d[PLAYER_DESCRIPTOR_SIDE_SIZE + 8];
        memcpy(d, good, size);
        // A case with both offset and value zero changes only the size.
        if (c.value || c.at) memcpy(d + c.at, &c.value, 4);
        // Fills the 16-byte name with 'A' so no terminator remains.
        if (strcmp(c.what, "name not terminated") == 0) memset(d, 'A', 16);
        // Fills 16 bytes of side text to match the announced length of 16.
        if (strcmp(c.what, "side longer than 12") == 0) memset(d + side + 8, 'S', 16);
        PlayerSlotRecords slot, before;
        memset(&slot, 0x55, sizeof slot);
        // The copy taken before apply lets the memcmp prove that a refused apply writes nothing
        // into the slot.
        before = slot;
        EXPECT_EQ(player_DescriptorApply(d, c.size, &slot), -1) << c.what;
        EXPECT_EQ(memcmp(&slot, &before, sizeof slot), 0) << c.what;
    }
    SetSide("");
}

// Fills every store and every mount. Mount ids cycle through 68 to 90, every third mount is named
// "rmount.pak", and the others carry count i and flag i & 1. The 15-character name keeps the
// terminator from the memset.
PlayerAircraftBlock FullBlock(void) {
    PlayerAircraftBlock b;
    memset(&b, 0, sizeof b);
    memcpy(b.name, "ABCDEFGHIJKLMNO", 15);
    memcpy(b.modelFile, "krx.pak", 7);
    b.kind = 3;
    for (int32_t i = 0; i < ORD_STORES_MAX; i++) ord_AddStoreType(&b.loadout, i, 500 - i, -1, i);
    for (int32_t i = 0; i < ORD_MOUNTS_MAX; i++) {
        if (i % 3 == 0)
            ord_AddMountNamed(&b.loadout, 68 + (i % 23), "rmount.pak", 0);
        else
            ord_AddMount(&b.loadout, 68 + (i % 23), i, i & 1, 1);
    }
    return b;
}

TEST(PlayerPacked, FullListsRoundTripAndOneMoreIsRefused) {
    PlayerAircraftBlock b = FullBlock();
    // Once a list is full, adding one more returns the limit.
    EXPECT_EQ(ord_AddStoreType(&b.loadout, 99, 1, 1, 0), ORD_STORES_MAX);
    EXPECT_EQ(ord_AddMount(&b.loadout, 68, 99, 1, 1), ORD_MOUNTS_MAX);
    uint8_t buf[2048];
    // Start offsets 0, 1 and 3 exercise packing at unaligned positions. Unpack returns the same
    // end offset that pack did.
    for (size_t start : {0, 1, 3}) {
        size_t end = player_AircraftPack(buf, sizeof buf, start, &b);
        ASSERT_GT(end, start);
        PlayerAircraftBlock back;
        EXPECT_EQ(player_AircraftUnpack(buf, end, start, &back), end);
        // The whole struct is compared, padding included, which works because b was zeroed and
        // unpack must set every byte of back.
        EXPECT_EQ(memcmp(&back, &b, sizeof b), 0) << start;
        // One byte short: refused.
        EXPECT_EQ(player_AircraftUnpack(buf, end - 1, start, &back), 0u);
    }
    // A record announcing 9 stores or 25 mounts is refused.
    size_t end = player_AircraftPack(buf, sizeof buf, 0, &b);
    PlayerAircraftBlock back;
    // In a record packed at offset 0, byte 1 is the store count and byte 2 is the mount count.
    buf[1] = 9;
    EXPECT_EQ(player_AircraftUnpack(buf, end, 0, &back), 0u);
    // Restores a legal store count of 8 so that only the mount count is wrong.
    buf[1] = 8;
    buf[2] = 25;
    EXPECT_EQ(player_AircraftUnpack(buf, end, 0, &back), 0u);
    // The block image refuses the same counts.
    uint8_t image[PLAYER_AIRCRAFT_BLOCK_SIZE];
    // The fixed-size block image keeps the store count at offset 48, the same offset the
    // descriptor test patches.
    player_BlockWrite(image, &b);
    ASSERT_EQ(player_BlockRead(&back, image), 0);
    EXPECT_EQ(memcmp(&back, &b, sizeof b), 0);
    image[48] = 9;
    EXPECT_EQ(player_BlockRead(&back, image), -1);
}

// A start-up source with distinctive values in every field. Block 0 comes from loadout_PlayerSetup
// and block 1 is full. Two 24-byte entries hold byte i = i * 7. Pair 0 fills its first field with
// 38 bytes and its second with 16, while pair 1 is short.
struct StartupFixture {
    PlayerAircraftBlock blocks[2];
    const char* missions[2] = {"MIS01", "MIS02"};
    uint8_t entries[2 * 24];
    PlayerNamePair pairs[2];
    PlayerFlaggedString flagged[2] = {{1, "alpha"}, {0, ""}};
    PlayerStartupSource src{};

    StartupFixture() {
        loadout_PlayerSetup(&blocks[0]);
        blocks[1] = FullBlock();
        for (int i = 0; i < 48; i++) entries[i] = (uint8_t)(i * 7);
        memset(pairs, 0, sizeof pairs);
        memset(pairs[0].first, 'n', 38);
        memcpy(pairs[0].second, "sixteen-chars-xx", 16);
        pairs[0].values[0] = 0x1234;
        pairs[0].values[1] = 0xFFFF;
        memcpy(pairs[1].first, "a", 1);
        src.playerNumber = 3;
        src.startPosition[0] = -5;
        src.startPosition[1] = 0x12345678;
        src.startPosition[2] = 7;
        src.startOrientation[0] = 0x01000000;
        // Only the low byte survives: 0x1AB is written as AB 00 at offset 36.
        src.modelSlot = 0x1AB;
        src.levelRunNumber = 9;
        src.startupNumber = 41;
        src.region = 4;
        // Written as the single byte 0xFF at offset 53 and read back as -1.
        src.timeOfDay = -1;
        src.sides[0] = 1;
        src.sides[1] = 2;
        src.ctfStart = 1;
        // Only the low byte is kept: 0x1207 reads back as 0x07 and sits at offset 61.
        src.squadron = 0x1207;
        src.teamPlay = 2;
        src.blackouts = 1;
        src.secondGameFlag = 1;
        src.respawn = 1;
        // The 15-character string must read back whole; strings[2] is empty.
        const char* strings[7] = {"T1", "T2", "", "T4", "FIFTEEN-CHARS-X", "GAME", "PLAYER"};
        for (int i = 0; i < 7; i++) src.strings[i] = strings[i];
        src.missionNames = missions;
        src.missionNameCount = 2;
        src.startEntries = entries;
        src.startEntryCount = 2;
        src.namePairs = pairs;
        src.namePairCount = 2;
        src.flagged = flagged;
        src.flaggedCount = 2;
        src.blocks[0] = &blocks[0];
        src.blocks[1] = &blocks[1];
        src.joinResult = PLAYER_JOIN_REFUSED_SECOND;
    }
};

TEST(PlayerStartup, WrittenAndReadBackEqual) {
    StartupFixture f;
    std::vector<uint8_t> r(4096);
    // The returned length counts the whole record, header included, and is a multiple of 4.
    uint32_t n = player_StartupWrite(r.data(), r.size(), &f.src);
    ASSERT_GT(n, PLAYER_STARTUP_HEAD);
    EXPECT_EQ(n % 4, 0u);
    PlayerStartupView v;
    ASSERT_EQ(player_StartupParse(r.data(), n, &v), 0);
    EXPECT_EQ(v.dataStamp, player_DataStamp());
    EXPECT_EQ(v.playerNumber, 3);
    EXPECT_EQ(v.startPosition[0], -5);
    EXPECT_EQ(v.startPosition[1], 0x12345678);
    EXPECT_EQ(v.startOrientation[0], 0x01000000u);
    EXPECT_EQ(v.levelRunNumber, 9u);
    EXPECT_EQ(v.startupNumber, 41u);
    EXPECT_EQ(v.region, 4);
    EXPECT_EQ(v.timeOfDay, -1);
    EXPECT_EQ(v.sides[1], 2);
    EXPECT_EQ(v.squadron, 0x07);
    EXPECT_EQ(v.teamPlay, 2);
    EXPECT_EQ(v.respawn, 1);
    EXPECT_EQ(v.flaggedCount, 2u);
    EXPECT_STREQ(v.strings[4], "FIFTEEN-CHARS-X");
    EXPECT_STREQ(v.strings[6], "PLAYER");
    // The view does not copy the start entries; it gives their offset into the record.
    EXPECT_EQ(memcmp(r.data() + v.startEntriesAt, f.entries, sizeof f.entries), 0);
    EXPECT_EQ(memcmp(&v.blocks[0], &f.blocks[0], sizeof f.blocks[0]), 0);
    EXPECT_EQ(memcmp(&v.blocks[1], &f.blocks[1], sizeof f.blocks[1]), 0);
    EXPECT_EQ(v.blocks[0].loadout.stores[0].count, 500);
    EXPECT_EQ(v.joinResult, PLAYER_JOIN_REFUSED_SECOND);
    // Every truncation is refused.
    for (uint32_t cut = 0; cut < n; cut++) {
        std::vector<uint8_t> t(r.begin(), r.begin() + cut);
        t.resize(cut + 1);  // keep data() valid for an empty record
        if (cut >= 4) t[2] = (uint8_t)cut, t[3] = (uint8_t)(cut >> 8);
        EXPECT_EQ(player_StartupParse(t.data(), cut, &v), -1) << cut;
    }
    // Too small a buffer writes nothing.
    EXPECT_EQ(player_StartupWrite(r.data(), n - 1, &f.src), 0u);
}

// A refused player flies nothing: the client ends the flight and leaves
// the refusal for the launch screens, another application shown as a bad
// host (and so is a code it does not know).
TEST(PlayerStartup, ARefusalSetsTheLaunchStatus) {
    StartupFixture f;
    // Join result against expected launch status: another application and an unknown code such as
    // -9 both give -1.
    const struct {
        int32_t result, status;
    } cases[] = {{PLAYER_JOIN_OTHER_APPLICATION, -1}, {PLAYER_JOIN_REFUSED_FIRST, -5},
                 {PLAYER_JOIN_REFUSED_SECOND, -6}, {-9, -1}};
    uint32_t number = 100;
    for (const auto& c : cases) {
        f.src.joinResult = c.result;
        // Each case gets a fresh start-up number from 100 up, because the client ignores a record
        // whose number repeats the last one taken.
        f.src.startupNumber = number++;
        std::vector<uint8_t> r(4096);
        uint32_t n = player_StartupWrite(r.data(), r.size(), &f.src);
        ASSERT_GT(n, 0u);
        net_Process.client.Client_LaunchStatus = 0;
        net_Process.client.Client_FlightState = CLIENT_FLIGHT_FLYING;
        net_Process.client.Client_ExitResult = 0;
        // A refusal returns -1, ends the flight and sets the exit result to -1.
        EXPECT_EQ(player_ClientStartupRead(r.data(), n), -1) << c.result;
        EXPECT_EQ(net_Process.client.Client_LaunchStatus, c.status) << c.result;
        EXPECT_EQ(net_Process.client.Client_FlightState, CLIENT_FLIGHT_END) << c.result;
        EXPECT_EQ(net_Process.client.Client_ExitResult, -1) << c.result;
    }
    // Restores the client state that other tests expect.
    net_Process.client.Client_LaunchStatus = 0;
    net_Process.client.Client_FlightState = CLIENT_FLIGHT_FLYING;
    net_Process.client.Client_ExitResult = 0;
}

// The fixed part, byte for byte; unset bytes are zero.
TEST(PlayerStartup, FixedPartGoldenBytes) {
    StartupFixture f;
    uint8_t r[4096];
    uint32_t n = player_StartupWrite(r, sizeof r, &f.src);
    ASSERT_GT(n, 0u);
    const uint32_t s = player_DataStamp();
    // Numbers are little-endian. For example, position -5 becomes FB FF FF FF, start-up number 41
    // becomes 0x29 and orientation 0x01000000 becomes 00 00 00 01. Offsets 60 to 65 hold 01 07 02
    // 01 01 01, the fixture's ctfStart, squadron low byte, teamPlay, blackouts, secondGameFlag and
    // respawn.
    const uint8_t golden[76] = {
        0x04, 0x00, (uint8_t)n, (uint8_t)(n >> 8),                       // +0 type, +2 length
        (uint8_t)s, (uint8_t)(s >> 8), (uint8_t)(s >> 16), (uint8_t)(s >> 24),
        0x03, 0x00, 0x02, 0x00,                                          // +8 player, +10 mission names
        0xFB, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x07, 0x00, 0x00, 0x00,  // +12 position
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // +24 orientation
        0xAB, 0x00, 0x02, 0x00, 0x02, 0x00,                              // +36 slot, entries, pairs
        0x09, 0x00, 0x00, 0x00, 0x29, 0x00, 0x00, 0x00,                  // +42 run, +46 start-up number
        0x00, 0x00,                                                      // +50..51
        0x04, 0xFF, 0x01, 0x02,                                          // +52 region, time, sides
        0x00, 0x00, 0x00, 0x00,                                          // +56..59
        0x01, 0x07, 0x02, 0x01, 0x01, 0x01, 0x00, 0x00,                  // +60..67
        0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                  // +68 flagged, +72..75
    };
    EXPECT_EQ(memcmp(r, golden, sizeof golden), 0);
    // The record ends with the stamp, "EXIT" -6 and "DONE" 0.
    EXPECT_EQ(memcmp(r + n - 20, "EXIT\x04\0\0\0\xFA\xFF\xFF\xFF" "DONE\0\0\0\0", 20), 0);
}

TEST(PlayerStartup, JoinResults) {
    // Fields are single, server, player, refusal and expected result. When single is set and
    // server differs from player, the result is -4 whatever the refusal. Otherwise refusal 1 gives
    // -5, refusal 2 gives -6 and refusal 0 gives 0.
    struct Case {
        int32_t single;
        uint32_t server, player;
        int32_t refusal, result;
    } cases[] = {
        {0, 1, 2, 0, 0}, {1, 1, 1, 0, 0}, {1, 1, 2, 0, -4}, {0, 1, 1, 1, -5}, {0, 1, 1, 2, -6}, {1, 1, 2, 2, -4},
    };
    for (const Case& c : cases) EXPECT_EQ(player_JoinResult(c.single, c.server, c.player, c.refusal), c.result);
}

TEST(PlayerStartup, ClientReadRefusals) {
    StartupFixture f;
    uint8_t r[4096];
    uint32_t n = player_StartupWrite(r, sizeof r, &f.src);
    ASSERT_GT(n, 0u);
    // A null record is refused.
    EXPECT_EQ(player_ClientStartupRead(nullptr, 0), -1);

    // Another stamp: flight state 1, exit result -1.
    uint8_t other[4096];
    memcpy(other, r, n);
    // Flipping a stamp byte makes the record come from another version.
    other[4] ^= 0xFF;
    // The last number is all ones so the record's 41 does not count as a repeat.
    net_Process.player.player_LastStartupNumber = 0xFFFFFFFFu;
    net_Process.client.Client_FlightState = CLIENT_FLIGHT_FLYING;
    net_Process.client.Client_ExitResult = 0;
    EXPECT_EQ(player_ClientStartupRead(other, n), -1);
    EXPECT_EQ(net_Process.client.Client_FlightState, CLIENT_FLIGHT_END);
    EXPECT_EQ(net_Process.client.Client_ExitResult, -1);

    // A repeated start-up number is ignored without side effects.
    net_Process.client.Client_FlightState = CLIENT_FLIGHT_FLYING;
    net_Process.client.Client_ExitResult = 0;
    // Matches the fixture's start-up number, so the record is a repeat.
    net_Process.player.player_LastStartupNumber = 41;
    PlayerAircraftBlock before = net_Process.player.player_AircraftBlock;
    EXPECT_EQ(player_ClientStartupRead(r, n), -1);
    EXPECT_EQ(net_Process.client.Client_FlightState, CLIENT_FLIGHT_FLYING);
    EXPECT_EQ(net_Process.client.Client_ExitResult, 0);
    EXPECT_EQ(memcmp(&before, &net_Process.player.player_AircraftBlock, sizeof before), 0);

    // A damaged record of this version, or one of a level run the server
    // cannot be on, is refused: the flight goes on and its number is not
    // taken, so the server's own record of that number is read.
    std::vector<uint8_t> bad(r, r + n);
    // Number 43 is new, but a length of 80 at +2 ends the record inside the strings.
    bad[46] = 43;
    bad[2] = 80;  // length cuts the strings
    bad[3] = 0;
    std::vector<uint8_t> ahead(r, r + n);
    ahead[46] = 43;
    // With a floor of 9, this run lies outside what the client accepts.
    ahead[42] = 9 + PLAYER_STARTUP_RUN_WINDOW;  // the fixture's run is 9
    for (const std::vector<uint8_t>* refused : {&bad, &ahead}) {
        net_Process.player.player_StartupRunFloor = 9;
        net_Process.client.Client_FlightState = CLIENT_FLIGHT_FLYING;
        net_Process.client.Client_ExitResult = 0;
        EXPECT_EQ(player_ClientStartupRead(refused->data(), refused->size()), -1);
        EXPECT_EQ(net_Process.client.Client_FlightState, CLIENT_FLIGHT_FLYING);
        EXPECT_EQ(net_Process.client.Client_ExitResult, 0);
        // The refused record's 43 is not taken, so the last number stays 41.
        EXPECT_EQ(net_Process.player.player_LastStartupNumber, 41u);
    }
    // Resets the floor and the last number for later tests.
    net_Process.player.player_StartupRunFloor = MSG_NO_LEVEL_RUN;
    net_Process.client.Client_FlightState = CLIENT_FLIGHT_FLYING;
    net_Process.player.player_LastStartupNumber = 0xFFFFFFFFu;
}

// While flying, only a whole record of this version that accepts the player
// for one of the next level runs opens a new level.
TEST(PlayerStartup, OnlyTheServersNextLevelIsANewLevel) {
    StartupFixture f;
    // Number 41 counts as taken; the flown run is passed as 9 below.
    net_Process.player.player_LastStartupNumber = 41;
    struct Case {
        const char* what;
        uint32_t run, number;
        int32_t joinResult;
        int stampFlip;
        bool next;
    } cases[] = {
        {"the next run", 10, 42, PLAYER_JOIN_ACCEPTED, 0, true},
        {"a later run within the window", 9 + PLAYER_STARTUP_RUN_WINDOW, 42, PLAYER_JOIN_ACCEPTED, 0, true},
        {"the run flown", 9, 42, PLAYER_JOIN_ACCEPTED, 0, false},
        {"far ahead", 0xFFFFFFF0u, 42, PLAYER_JOIN_ACCEPTED, 0, false},
        {"the number taken", 10, 41, PLAYER_JOIN_ACCEPTED, 0, false},
        {"another version", 10, 42, PLAYER_JOIN_ACCEPTED, 1, false},
        {"a refusal", 10, 42, PLAYER_JOIN_REFUSED_FIRST, 0, false},
    };
    for (const Case& c : cases) {
        f.src.levelRunNumber = c.run;
        f.src.startupNumber = c.number;
        f.src.joinResult = c.joinResult;
        std::vector<uint8_t> r(4096);
        uint32_t n = player_StartupWrite(r.data(), r.size(), &f.src);
        ASSERT_GT(n, 0u);
        // The XOR on stamp byte 4 leaves the record untouched when stampFlip is 0.
        r[4] ^= (uint8_t)c.stampFlip;
        EXPECT_EQ(player_StartupIsNextLevel(r.data(), n, 9), c.next) << c.what;
        // A record accepted as the next level is refused once 30 bytes are cut from it.
        if (c.next) EXPECT_FALSE(player_StartupIsNextLevel(r.data(), n - 30, 9)) << c.what << ", cut short";
    }
    // Restores the all-ones last number so later reads take any number.
    net_Process.player.player_LastStartupNumber = 0xFFFFFFFFu;
}

}  // namespace
