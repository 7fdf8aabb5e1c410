// Two variants of the sample mission, each with a copy of its reference
// file: "NOSAM.ORF", without the SAM site by the field (its flak site stays),
// for flights that should not be shot down; "DUEL.ORF", without the field's
// SAM and flak sites, and with an enemy fighter out east
// that patrols a loop about the field with orders to hunt: it finds the
// players, closes, fires its missiles and its gun, and turns, climbs and
// dives as it fights. A third, "RADAR.ORF", is "NOSAM.ORF" with a radar site
// on the players' take-off line just past the runway's first cell, where a
// bomb released right after the take-off falls. A fourth, "PATROLS.ORF", is
// the sample mission with its patrol fours armed and hunting, in reach of
// the runway. A fifth, "RAIN.ORF", is the sample mission under an overcast
// sky, whose showers fall about the field.
#include <fstream>
#include <iterator>

#include "mission_write.h"
#include "mkdata.h"
#include "terrain_write.h"

namespace {

uint32_t Cell(int32_t cell) { return (uint32_t)cell << 23; }

OrfWaypoint Hunt(uint32_t x, int32_t height, uint32_t z, uint16_t action) {
    // Behaviour 1: the flight looks for targets; engagement 3: missiles and gun.
    return OrfWaypoint{x, height, z, action, 0, 1, 3};
}

// The sample mission without the SAM site by the field, and without its
// flak site unless `flak`.
MkMission WithoutSam(bool flak) {
    MkMission m = mkdata_SampleMission();
    std::vector<OrfPlaced> kept;
    for (const OrfPlaced& p : m.placed)
        if (!(p.dynamic && p.kind == 1 && p.ai.group == 20 && (p.ai.subtype == 2 || !flak))) kept.push_back(p);
    m.placed = kept;
    return m;
}

}  // namespace

int mkdata_WriteDuelMission(const std::string& dir) {
    std::ifstream in(dir + "/" + MK_SAMPLE_REFERENCE, std::ios::binary);
    std::vector<uint8_t> reference((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (reference.empty()) return -1;
    if (mkdata_WriteFile(dir, "SAMPLE.REF", reference) != 0) return -1;
    if (mkdata_WriteFile(dir, "NOSAM.ORF", mkdata_MissionBuild(WithoutSam(true))) != 0) return -1;
    if (mkdata_WriteFile(dir, "NOSAM.REF", reference) != 0) return -1;
    {
        MkMission r = WithoutSam(true);
        uint16_t next = 0;
        const OrfPlaced* site = nullptr;
        for (const OrfPlaced& p : r.placed) {
            if (p.objectNumber >= next) next = (uint16_t)(p.objectNumber + 1);
            if (p.dynamic && p.kind == 1 && p.ai.group == 20) site = &p;
        }
        if (!site) return -1;
        OrfPlaced radar = *site;
        radar.x = Cell(MK_RUNWAY_CELL_X0 + 1) + (3u << 20);
        radar.z = Cell(MK_RUNWAY_CELL_Z) - (1u << 19);
        radar.modelIndex = 3;
        radar.height = MK_AIRFIELD_HEIGHT * 0x40000 + mkdata_LevelModelBaseHeight(r.models[radar.modelIndex]);
        radar.objectNumber = next;
        radar.serial = next;
        radar.ai.subtype = 3;  // a site without launchers: no missile at the players
        radar.ai.group = MK_GROUP_RADAR;
        r.placed.push_back(radar);
        if (mkdata_WriteFile(dir, "RADAR.ORF", mkdata_MissionBuild(r)) != 0) return -1;
        if (mkdata_WriteFile(dir, "RADAR.REF", reference) != 0) return -1;
    }

    {
        MkMission rain = mkdata_SampleMission();
        rain.timeOfDay = MK_TOD_OVERCAST + 1;  // stored 1-based
        if (mkdata_WriteFile(dir, "RAIN.ORF", mkdata_MissionBuild(rain)) != 0) return -1;
        if (mkdata_WriteFile(dir, "RAIN.REF", reference) != 0) return -1;
    }

    {
        MkMission p = mkdata_SampleMission();
        mkdata_MissionArmPatrols(&p);
        if (mkdata_WriteFile(dir, "PATROLS.ORF", mkdata_MissionBuild(p)) != 0) return -1;
        if (mkdata_WriteFile(dir, "PATROLS.REF", reference) != 0) return -1;
    }

    // The fighter is the threat.
    MkMission m = WithoutSam(false);
    uint16_t number = 0;
    for (const OrfPlaced& p : m.placed)
        if (p.objectNumber >= number) number = (uint16_t)(p.objectNumber + 1);
    // The enemy aircraft ahead of the players is the pattern of the fighter.
    const OrfPlaced* model = nullptr;
    for (const OrfPlaced& p : m.placed)
        if (p.dynamic && p.kind == 0 && p.ai.group == 2) model = &p;
    if (!model) return -1;

    const uint32_t z = Cell(MK_RUNWAY_CELL_Z);
    const uint32_t west = Cell(MK_RUNWAY_CELL_X0 - 8);
    const uint32_t east = Cell(MK_RUNWAY_CELL_X0 + MK_RUNWAY_CELLS + 8);
    const int32_t height = 50 * 0x40000;
    const uint8_t route = (uint8_t)(m.starts.size() + m.routes.size());
    m.routes.push_back({Hunt(east, height, z + Cell(8), 0), Hunt(west, height, z + Cell(8), 0),
                        Hunt(west, height, z - Cell(8), 0), Hunt(east, height, z - Cell(8), 1)});

    OrfPlaced f = *model;
    f.x = east + Cell(8);
    f.height = height;
    f.z = z;
    f.heading = 192;  // westward, toward the field
    f.objectNumber = number;
    f.serial = number;
    f.ai.subtype = 0;  // the agile air-combat type
    f.ai.group = 3;
    f.ai.member = 0;
    f.ai.route = route;
    f.ai.skill = 3;
    f.ai.weapons[0] = 2;   // short-range missiles
    f.ai.weapons[1] = 0;   // no long-range ones
    f.ai.weapons[2] = 60;  // gun bursts
    m.placed.push_back(f);

    if (mkdata_WriteFile(dir, "DUEL.ORF", mkdata_MissionBuild(m)) != 0) return -1;
    return mkdata_WriteFile(dir, "DUEL.REF", reference);
}
