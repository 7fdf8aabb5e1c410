// The player's aircraft block set up through the aircraft type's
// descriptor.
#include <gtest/gtest.h>

#include <cstring>

#include "net/player.h"
#include "net/net_state.h"
#include "sim/loadout_fixture.h"
#include "sim/plane.h"

namespace {

TEST(Loadout, PlayerSetupThroughTheDescriptor) {
    plane_Init();
    const _PLANE_TYPE* krx = plane_TypeFind("KRX");
    ASSERT_NE(krx, nullptr);
    // Filling the block with 0xCC first means every field that later reads as zero must have been
    // cleared by the set-up, not found zero by chance.
    memset(&net_Process.player.player_AircraftBlock, 0xCC, sizeof net_Process.player.player_AircraftBlock);
    player_BlockSetup(krx);
    const PlayerAircraftBlock& b = net_Process.player.player_AircraftBlock;
    EXPECT_STREQ(b.name, "KRX");
    EXPECT_STREQ(b.modelFile, "krx.pak");
    EXPECT_STREQ(b.aiModel, "krx_ai.pak");
    // Store entries are listed in order; the first store carries 0x500/500 and the other six carry
    // -1/-1.
    EXPECT_EQ(test_Stores(b.loadout), "0x500/500 2x-1/-1 1x-1/-1 16x-1/-1 30x-1/-1 10x-1/-1 12x-1/-1");
    EXPECT_EQ(test_Mounts(b.loadout),
              "68:10/1 69:2/1 70:rmount.pak 71:1/1 72:rmount.pak 73:16/1 74:16/1 75:16/1 76:rmount.pak "
              "77:30/0 78:12/0 79:30/1 80:2/1 81:rmount.pak 82:1/1 83:rmount.pak 84:16/1 85:16/1 86:16/1 "
              "87:rmount.pak 88:30/0 89:12/0 90:30/1");
    // Mounts with a negative type are skipped; every other mount must have flagB set to 1.
    for (uint32_t i = 0; i < b.loadout.mountCount; i++) {
        if (b.loadout.mounts[i].type >= 0) {
            EXPECT_EQ(b.loadout.mounts[i].flagB, 1);
        }
    }
    // The rest of the block is cleared.
    EXPECT_EQ(b.loadout.stores[7].type, 0);
    // The team fields and the trailing bytes were filled with 0xCC above, so zero here shows that
    // the set-up wrote them.
    EXPECT_EQ(b.teamFields[0], 0u);
    for (uint8_t c : b.rest) EXPECT_EQ(c, 0);
    // No set-up routine: the block is only cleared.
    player_BlockSetup(nullptr);
    // With no type the block is only cleared, so the name starts with its terminator.
    EXPECT_EQ(net_Process.player.player_AircraftBlock.name[0], 0);
    plane_Shutdown();
}

}  // namespace
