// A fresh heap and no ordnance manager, current weapon or hardpoints; the
// game clock at a fixed tick. Panels are made from (type, count) pairs.
#pragma once
#include <gtest/gtest.h>

#include <vector>
#include <map>

#include "fixtures/cvar.h"
#include "fixtures/heaps.h"
#include "fixtures/simtables.h"
#include "base/runner.h"
#include "sim/ord.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"

class OrdEnv : public ::testing::Test {
protected:
    CvarGuard cvars_;
    void SetUp() override {
        sim_ClientLevel.ord.ord_Manager = nullptr;  // its heap is gone
        ASSERT_EQ(test_HeapsFresh(0x100000, 0x1000, 0x1000), 0);
        weapon_CurrentReset();
        sim_Flight.weapon.weapon_GunMode = 0;
        cvar_Set(CVAR_UNLIMITED_STORES, 0);
        runner_Process.app_TickCount = 1000;
    }
    void TearDown() override {
        ord_LoadoutEnd(0);
        test_SimCallsClear();
    }

    // Panels of the types, sorted as the flight sees them.
    static void Panels(const std::vector<int32_t>& types) {
        ASSERT_NE(ord_ManagerCreate(), nullptr);
        for (int32_t t : types) ASSERT_NE(ord_PanelAdd(t, 1, 1, -1), nullptr);
        ord_PanelsSort();
    }
};

// How many of a hardpoint's stations hold a store of the type.
inline int32_t test_HardpointStores(const char* hardpoint, int32_t type) {
    const OrdHardpoint* h = ord_HardpointFind(hardpoint);
    int32_t n = 0;
    for (int32_t k = 0; k < h->stationCount; k++) n += h->mounts[k] && h->mounts[k]->type == type;
    return n;
}
