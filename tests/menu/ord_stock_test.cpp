// The loadout's hardpoints with the front end's part: the second aircraft
// family, and the campaign's stock of stores.
#include <gtest/gtest.h>

#include "fixtures/scoped.h"
#include "fixtures/simcalls.h"
#include "menu/camp.h"
#include "menu/loadout.h"
#include "menu/quick.h"
#include "menu/menu_state.h"
#include "sim/ord_fixture.h"

namespace {

// The simulation's ordnance fixture with the rooms' tables handed down as
// the start-up does, the family and the stock check off and an empty stock.
class OrdStock : public OrdEnv {
protected:
    MnuCampList stock_ = {};
    const ScopedValue<int32_t> keepCheck_{menu_Process.mnu_loadout.mnu_StockCheck, 0};
    const ScopedValue<int32_t> keepFamily_{menu_Process.mnu_loadout.mnu_AircraftFamily, 0};
    const ScopedValue<int32_t> keepMode_{menu_Process.mnu_quick.mnu_GameMode, 0};
    const ScopedValue<void*> keepList_{menu_Process.mnu_loadout.mnu_CampLoadoutList, &stock_};

    void SetUp() override {
        OrdEnv::SetUp();
        test_SimCallsSet();
    }
};

TEST_F(OrdStock, HardpointsOfTheSecondFamily) {
    menu_Process.mnu_loadout.mnu_AircraftFamily = 1;
    ord_LoadoutBegin();
    EXPECT_EQ(ord_HardpointPartner("HardPoint 3"), ord_HardpointFind("HardPoint 5"));
    EXPECT_EQ(ord_HardpointFindByStation(86), ord_HardpointFind("HardPoint 2"));
    EXPECT_EQ(ord_HardpointFind("HardPoint 4"), nullptr);
    ord_HardpointSetStore("HardPoint 5", 37, 2);  // FAB250 x2: a mount, then two dropped stores
    EXPECT_EQ(test_HardpointStores("HardPoint 5", 37), 2);
    const OrdHardpoint* h = ord_HardpointFind("HardPoint 5");
    EXPECT_EQ(h->mounts[0]->type, -1);
    EXPECT_EQ(h->mounts[1]->launchKind, 0);
    ord_PartnerSetStore("HardPoint 5", 36, 1);  // KAB500KR: no mount in this family
    EXPECT_EQ(test_HardpointStores("HardPoint 3", 36), 1);
    EXPECT_EQ(ord_HardpointFind("HardPoint 3")->mounts[0], nullptr);
    ord_PartnerHardpointClear("HardPoint 3");
    EXPECT_EQ(test_HardpointStores("HardPoint 5", 37), 0);
    ord_HardpointSetStore("HardPoint 1", 22, 5);  // not offered
    EXPECT_EQ(ord_HardpointCountStores("HardPoint 1"), 0);
}

TEST_F(OrdStock, AnOptionWithoutStockIsOfferedNowhere) {
    menu_Process.mnu_loadout.mnu_StockCheck = 1;
    for (int32_t t = 0; t < WEAPON_TYPES; t++) mnu_CampLoadoutSet(&stock_, t, t == 16 ? 0 : 4);
    ord_LoadoutBegin();
    int32_t n;
    const OrdHardpoint* hp = ord_Hardpoints(0, &n);
    bool mk82 = false;
    for (int32_t i = 0; i < n; i++)
        for (const OrdOption* o = hp[i].options; o; o = o->next) {
            EXPECT_NE(o->type, 16) << hp[i].name;
            mk82 |= o->type == 30;
        }
    EXPECT_TRUE(mk82);
    // Stores taken from the stock, and given back when cleared.
    ord_HardpointSetStore("HardPoint 4", 30, 2);
    EXPECT_EQ(mnu_CampLoadoutCount(&stock_, 30), 2);
    ord_HardpointSetStore("HardPoint 6", 30, 3);  // two left: two placed
    EXPECT_EQ(test_HardpointStores("HardPoint 6", 30), 2);
    EXPECT_EQ(mnu_CampLoadoutCount(&stock_, 30), 0);
    ord_HardpointClear("HardPoint 4");
    EXPECT_EQ(mnu_CampLoadoutCount(&stock_, 30), 2);
}

}  // namespace
