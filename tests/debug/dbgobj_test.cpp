// Client debug records: path points, virtual keys, the bomb lists and the
// object listing line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/dbgobj.h"
#include "debug/debug_state.h"
#include "net/client.h"
#include "net/net_state.h"
#include "sim/obj.h"
#include "world/dcbpool.h"

namespace {

// These records live in process-wide and level-wide state, so each test empties them and drops the
// player object to keep them out of the next test.
class DbgRecordsTest : public ::testing::Test {
protected:
    void TearDown() override {
        dbg_DebugObjectsClear();
        dbg_VirtualKeysClear();
        dbg_BombDebugOff();
        net_Process.client.Client_PlayerObject = nullptr;
    }
    // Walks the path from the oldest point along the next links and collects the x coordinates in
    // that order.
    static std::vector<uint32_t> PathX(const DbgDebugObject* o) {
        std::vector<uint32_t> xs;
        for (const _CLIENT_DEBUGOBJECT_COORD* c = o->first; c; c = c->next) xs.push_back(c->point.x);
        return xs;
    }
};

TEST_F(DbgRecordsTest, PathsSkipRepeatsAndKeepTheNewest501Points) {
    // A record is found by the pair of its first two arguments, and the order matters: (7, 0) does
    // not match the record made as (0, 7).
    DbgDebugObject* a = dbg_DebugObjectCreate(0, 7, 4);
    DbgDebugObject* b = dbg_DebugObjectCreate(1, 7, 5);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(dbg_DebugObjectFind(0, 7), a);
    EXPECT_EQ(dbg_DebugObjectFind(1, 7), b);
    EXPECT_EQ(dbg_DebugObjectFind(7, 0), nullptr);

    FixWorldPos p{1, 2, 3};
    // AddCoord returns the new node, or null when the point equals the one stored last, which then
    // leaves the count unchanged.
    EXPECT_NE(dbg_DebugObjectAddCoord(a, &p), nullptr);
    EXPECT_EQ(dbg_DebugObjectAddCoord(a, &p), nullptr) << "the same point twice";
    EXPECT_EQ(a->count, 1);
    // A difference in z alone is enough for the point to count as new.
    p.z = 4;  // differs in one coordinate only
    EXPECT_NE(dbg_DebugObjectAddCoord(a, &p), nullptr);
    EXPECT_EQ(a->count, 2);

    // x from 2 to 502 gives 501 distinct points, exactly the number the path holds before dropping
    // any.
    for (uint32_t x = 2; x <= 502; x++) {
        p = {x, 0, 0};
        ASSERT_NE(dbg_DebugObjectAddCoord(b, &p), nullptr);
    }
    EXPECT_EQ(b->count, 501);
    std::vector<uint32_t> xs = PathX(b);
    ASSERT_EQ(xs.size(), 501u);
    EXPECT_EQ(xs.front(), 2u);
    EXPECT_EQ(xs.back(), 502u);
    // The 502nd point pushes out the oldest (x 2), so the path now runs 3 to 503, the count stays
    // 501, and the new first node has no previous link.
    p = {503, 0, 0};
    const _CLIENT_DEBUGOBJECT_COORD* c = dbg_DebugObjectAddCoord(b, &p);
    ASSERT_NE(c, nullptr);
    // Each node points back to the record that owns it.
    EXPECT_EQ(c->owner, b);
    xs = PathX(b);
    EXPECT_EQ(xs.size(), 501u);
    EXPECT_EQ(xs.front(), 3u) << "the oldest point went";
    EXPECT_EQ(b->last->point.x, 503u);
    EXPECT_EQ(b->first->previous, nullptr);

    // Destroying a unlinks it from the level list, leaving b as the head and a count of 1; a null
    // record makes AddCoord return null.
    dbg_DebugObjectDestroy(a);
    EXPECT_EQ(dbg_DebugObjectFind(0, 7), nullptr);
    EXPECT_EQ(debug_ClientLevel.dbgobj.dbg_DebugObjectHead, b);
    EXPECT_EQ(debug_ClientLevel.dbgobj.dbg_DebugObjectCount, 1);
    EXPECT_EQ(dbg_DebugObjectAddCoord(nullptr, &p), nullptr);
    // Clearing empties the list and resets the count to zero.
    dbg_DebugObjectsClear();
    EXPECT_EQ(debug_ClientLevel.dbgobj.dbg_DebugObjectHead, nullptr);
    EXPECT_EQ(debug_ClientLevel.dbgobj.dbg_DebugObjectCount, 0);
}

TEST_F(DbgRecordsTest, TheTwentySecondVirtualKeyReusesTheOldest) {
    // Key 22 goes past the 21-key limit, so the oldest key (1) is reused and the list reads 2 to
    // 22 in the order the keys were added.
    for (uint32_t k = 1; k <= 22; k++) dbg_VirtualKeyAdd(k);
    std::vector<uint32_t> keys;
    for (const _CLIENT_DEBUGVIRTUALKEY* k = debug_Process.dbgobj.dbg_VirtualKeyHead; k; k = k->next) keys.push_back(k->key);
    ASSERT_EQ(keys.size(), 21u);
    EXPECT_EQ(debug_Process.dbgobj.dbg_VirtualKeyCount, 21);
    EXPECT_EQ(keys.front(), 2u);
    EXPECT_EQ(keys.back(), 22u);
    dbg_VirtualKeysClear();
    EXPECT_EQ(debug_Process.dbgobj.dbg_VirtualKeyHead, nullptr);
    EXPECT_EQ(debug_Process.dbgobj.dbg_VirtualKeyCount, 0);
}

TEST_F(DbgRecordsTest, BombListsKeepRecordsOnlyWhileRecording) {
    // Bombs are pool records, and the debug calls take their object member, while the aim point
    // comes from the record's weapon member.
    _COMMON_DCB bomb{}, other{};
    ObjectRecord target{};
    target.position = {500, 0, 600};
    bomb.object.position = {10, 20, 30};
    bomb.weapon.aimPoint = {40, 0, 50};
    const FixWorldPos from{1, 1, 1}, to{2, 2, 2};

    // Until dbg_BombDebugOn is called, both adds are ignored and neither list gains a node.
    dbg_BombDebugAdd(&bomb.object);
    dbg_BombPathAdd(9, &from, &to);
    EXPECT_EQ(debug_Process.dbgobj.dbg_BombDebugHead, nullptr) << "recording is off";
    EXPECT_EQ(debug_Process.dbgobj.dbg_BombPathHead, nullptr);

    dbg_BombDebugOn();
    dbg_BombDebugAdd(&bomb.object);
    ASSERT_NE(debug_Process.dbgobj.dbg_BombDebugHead, nullptr);
    const _WEAPON_BOMBDEBUG* n = debug_Process.dbgobj.dbg_BombDebugHead;
    // Without a target, hasTarget is 0 and release copies the object's position, so y is 20, while
    // target and aim both stay zero.
    EXPECT_EQ(n->hasTarget, 0);
    EXPECT_EQ(n->release.y, 20u);
    EXPECT_EQ(n->target.x + n->aim.x, 0u) << "no target: both triples zero";
    // With a target, the target triple is copied from the target's position (z 600) and aim from
    // the weapon's aim point (z 50).
    other.object.target = &target;
    other.weapon.aimPoint = {40, 0, 50};
    dbg_BombDebugAdd(&other.object);
    n = debug_Process.dbgobj.dbg_BombDebugHead->next;
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->hasTarget, 1);
    EXPECT_EQ(n->target.z, 600u);
    EXPECT_EQ(n->aim.z, 50u);

    // Path nodes need a key and both points.
    dbg_BombPathAdd(0, &from, &to);
    // A key of 0 or a null point is rejected, so after these three calls the path list is still
    // empty.
    dbg_BombPathAdd(9, nullptr, &to);
    dbg_BombPathAdd(9, &from, nullptr);
    EXPECT_EQ(debug_Process.dbgobj.dbg_BombPathHead, nullptr);
    // The two nodes with key 9 differ only in the order of their points; removing key 9 takes both
    // and leaves the key-11 node alone.
    dbg_BombPathAdd(9, &from, &to);
    dbg_BombPathAdd(11, &from, &to);
    dbg_BombPathAdd(9, &to, &from);
    dbg_BombPathRemove(9);
    ASSERT_NE(debug_Process.dbgobj.dbg_BombPathHead, nullptr);
    EXPECT_EQ(debug_Process.dbgobj.dbg_BombPathHead->key, 11u);
    EXPECT_EQ(debug_Process.dbgobj.dbg_BombPathHead->next, nullptr);

    // Removal matches on the object pointer, so only other's record is left.
    dbg_BombDebugRemove(&bomb.object);
    ASSERT_NE(debug_Process.dbgobj.dbg_BombDebugHead, nullptr);
    EXPECT_EQ(debug_Process.dbgobj.dbg_BombDebugHead->weapon, &other.object);
    EXPECT_EQ(debug_Process.dbgobj.dbg_BombDebugHead->next, nullptr);

    // On again starts with empty lists; off frees everything.
    dbg_BombDebugOn();
    // dbg_BombDebugOn also frees what was already in both lists.
    EXPECT_EQ(debug_Process.dbgobj.dbg_BombDebugHead, nullptr);
    EXPECT_EQ(debug_Process.dbgobj.dbg_BombPathHead, nullptr);
    dbg_BombDebugAdd(&bomb.object);
    // Turning recording off frees the newly added record and clears the recording flag.
    dbg_BombDebugOff();
    EXPECT_EQ(debug_Process.dbgobj.dbg_BombDebugHead, nullptr);
    EXPECT_EQ(debug_Process.dbgobj.dbg_BombRecording, 0);
}

// The line is "$", the serial in eight hex digits, the quoted "NOPAK", one word per flag bit in
// the order 0x01 to 0x80 (0x40 has none), then d=; d2= is left out when STATIC or WINGMAN is set,
// unless PLAYER is set too.
TEST_F(DbgRecordsTest, ListingLineNamesFlagsAndDistances) {
    ObjectRecord player{};
    // The object sits exactly 0x1000000 units further along x than the player, so every case gives
    // the same d.
    player.position = {0x1000000, 0, 0x1000000};
    player.flags = OBJ_FLAG_PLAYER;
    // 0x1000000 units ahead: d and the half-scale distance >> 14.
    const uint32_t ahead = 0x1000000;
    struct Case {
        uint8_t flags;
        const char* words;
        bool second;
    } cases[] = {
        {0x00, "", true},
        {0x01, "STATIC ", false},
        {0x02, "PLAYER ", true},
        {0x04, "ENEMY ", true},
        {0x08, "FRIENDLY ", true},
        {0x10, "NEUTRAL ", true},
        {0x20, "WINGMAN ", false},
        {0x40, "", true},
        {0x80, "NOAI ", true},
        {0x23, "STATIC PLAYER WINGMAN ", true},  // a player keeps d2
        {0x21, "STATIC WINGMAN ", false},
    };
    ObjectRecord o{};
    o.serial = 0xAB;
    o.position = {0x1000000 + ahead, 0, 0x1000000};
    net_Process.client.Client_PlayerObject = &player;
    // 0x1000000 units are 0.6726 nm; the half-scale distance >> 14 is 512.
    const std::string d = "d=  0.672nm";
    char line[200];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        o.flags = c.flags;
        dbg_ObjectListingLine(&o, line, sizeof line);
        const std::string want = std::string("$000000AB \"NOPAK\" ") + c.words + d;
        const std::string got = line;
        // Only the prefix is compared, since d2 may or may not follow it.
        EXPECT_EQ(got.substr(0, want.size()), want);
        EXPECT_EQ(got.find(" d2=") != std::string::npos, c.second) << got;
    }
    o.flags = 0;
    dbg_ObjectListingLine(&o, line, sizeof line);
    // With no flags both distances appear, and d2 is 0.312nm for the same offset.
    EXPECT_EQ(std::string(line), "$000000AB \"NOPAK\" d=  0.672nm d2=  0.312nm");
    // Without a player aircraft both distances are 0.
    net_Process.client.Client_PlayerObject = nullptr;
    // With no player object there is nothing to measure from, and both distances print as 0.000nm.
    dbg_ObjectListingLine(&o, line, sizeof line);
    EXPECT_EQ(std::string(line), "$000000AB \"NOPAK\" d=  0.000nm d2=  0.000nm");
    // A short buffer is cut, never overrun.
    char small[12];
    // A 12-byte buffer holds 11 characters and the terminator, so the line is cut right after the
    // opening quote.
    dbg_ObjectListingLine(&o, small, sizeof small);
    EXPECT_EQ(std::string(small), "$000000AB \"");
}

}  // namespace
