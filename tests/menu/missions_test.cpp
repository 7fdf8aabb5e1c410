// The listed missions as the data builder writes them: each loads its goals
// (at least one primary shown) and has a briefing of its own; each primary
// goal is marked by a trigger whose event names something the mission has
// (a unit, a waypoint of the player's route, an aircraft group's waypoint),
// and the events the simulation posts for those win the mission through
// the trigger runtime. The distances the briefings give are those of the
// mission's own places, and the first flights' lines in the list name
// their target.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/filetable.h"
#include "base/mem.h"
#include "cockpit/tacmap.h"
#include "fixtures/heaps.h"
#include "fixtures/simcalls.h"
#include "fixtures/workdir.h"
#include "menu/brief.h"
#include "menu/map.h"
#include "menu/menu_state.h"
#include "mission_write.h"
#include "net/levelseq.h"
#include "pak_write.h"
#include "platform/simlog.h"
#include "sim/ai.h"
#include "sim/sim_state.h"
#include "sim/trig.h"
#include "terrain_write.h"
#include "world/level.h"
#include "world/orf.h"
#include "world/world_state.h"

namespace {

constexpr struct {
    int32_t file, mission;
} kListed[] = {{1, 1}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {29, 1}, {29, 2}, {29, 3}, {29, 4}, {29, 5}, {29, 6}, {29, 7}};

// A listed mission's file as the builder wrote it (null when it does not
// load) and its briefing's text; freed with the record.
struct ListedFile {
    char name[32];
    _ORF* m = nullptr;
    char brief[2048] = {};
    ListedFile(int32_t file, int32_t mission) {
        snprintf(name, sizeof name, "F%dM%d.ORF", (int)file, (int)mission);
        m = orf_Load(name, 0);
        if (m) mnu_BriefTextFrom(m->textData, mission, brief, sizeof brief);
    }
    ~ListedFile() { orf_Free(m); }
    ListedFile(const ListedFile&) = delete;
    ListedFile& operator=(const ListedFile&) = delete;
};

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

class ListedMissions : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KRX_PLATFORM", "headless", 0);
        test_SimCallsSet();
        ASSERT_EQ(test_HeapsFresh(0x400000, 0x1000, 0x1000), 0);
        level_ServerRecordsForget();
        memset(sim_ServerLevel.trig.trig_Flags, 0, sizeof sim_ServerLevel.trig.trig_Flags);
        ASSERT_TRUE(work.Enter("missions"));
    }
    void TearDown() override {
        world_ServerLevel.level.level_Mission = nullptr;
        tacmap_GoalsForget();
        sim_Process.goals.tacmap_MissionOutcome = 0;
        test_SimCallsClear();
        work.Leave();
    }
    TestWorkDir work;
};

TEST_F(ListedMissions, EachHasGoalsItsTriggersWinAndABriefingOfItsOwn) {
    ASSERT_EQ(mkdata_WriteMissions("."), 0);
    std::set<std::string> briefs;
    for (const auto& l : kListed) {
        ListedFile f(l.file, l.mission);
        SCOPED_TRACE(f.name);
        ASSERT_NE(f.m, nullptr);
        _ORF* m = f.m;
        const char* brief = f.brief;
        EXPECT_GT(strlen(brief), 40u);
        EXPECT_TRUE(briefs.insert(brief).second) << brief;

        tacmap_GoalsLoadFrom(m->textData, l.mission);
        const TacmapGoalList& primary = sim_Flight.goals.tacmap_Goals[TACMAP_GOALS_PRIMARY];
        ASSERT_GE(primary.visible, 1);
        // The goal action is a built-in one: no compiled lists.
        EXPECT_EQ(m->nodeCount, 0u);
        world_ServerLevel.level.level_Mission = m;
        trig_Reset();
        for (int32_t goal = 0; goal < primary.count; goal++) {
            SCOPED_TRACE(goal);
            const uint8_t* marking = nullptr;
            for (uint32_t t = 0; t < m->triggers.count; t++) {
                const uint8_t* r = m->triggers.records + static_cast<size_t>(t) * ORF_TRIGGER_SIZE;
                if (Get16(r + TRIG_ACTION_CLASS) == 5 && Get16(r + TRIG_ARGUMENTS + 4) == goal) marking = r;
            }
            ASSERT_NE(marking, nullptr);
            const uint8_t* slot = marking + TRIG_SLOTS;
            const TriggerEvent e{slot[TRIG_SLOT_TYPE], Get16(slot + TRIG_SLOT_ID), slot[TRIG_SLOT_CODE],
                                 Get16(slot + TRIG_SLOT_ARGUMENT), 0, 0};
            bool exists = false;
            if (e.type == 0) {
                // A unit of the mission that the unit AI makes (and so
                // reports destroyed).
                for (uint32_t i = 0; i < m->placed.count; i++) {
                    OrfPlaced p;
                    if (orf_PlacedGet(m, i, &p) && p.objectNumber == e.id && p.dynamic && p.kind <= 1) exists = true;
                }
            } else if (e.type == 6 && e.argument == 2) {
                // A waypoint of the player's route (after the take-off run).
                OrfStartItem s;
                exists = e.code >= 1 && orf_StartItemGet(m, 0, e.code, &s);
            } else if (e.type == 6) {
                exists = e.argument == 5;  // the take-off
            } else if (e.type == 1 && e.code == 5) {
                // An aircraft group of the mission on a route with that
                // waypoint.
                for (uint32_t i = 0; i < m->placed.count; i++) {
                    OrfPlaced p;
                    OrfStartItem s;
                    if (orf_PlacedGet(m, i, &p) && p.dynamic && p.kind == 0 && p.ai.group == e.id &&
                        p.ai.route == (e.argument >> 8) && orf_StartItemGet(m, p.ai.route, e.argument & 0xFF, &s))
                        exists = true;
                }
            }
            EXPECT_TRUE(exists) << e.type << " " << e.id << " " << e.code << " " << e.argument;
            sim_ServerLevel.trig.trig_Event = e;
            trig_PostEvent();
        }
        EXPECT_EQ(sim_Process.goals.tacmap_MissionOutcome, 1);
        world_ServerLevel.level.level_Mission = nullptr;
    }
}

// World units (4096 to the foot) in kilometres.
double Km(double units) { return units / 4096.0 * 0.3048 / 1000.0; }
double KmBetween(uint32_t ax, uint32_t az, uint32_t bx, uint32_t bz) {
    return Km(std::hypot((double)(int32_t)(ax - bx), (double)(int32_t)(az - bz)));
}

// Every "N km" of a briefing names a distance of the mission itself,
// rounded as written (to the tenth or the whole kilometre): the missile
// site's from the field (the runway's middle), its reach, the practice
// target's from the runway's far end, a turn point's "short of" a unit or
// "out" from it, and any other from the field to a unit or a turn point of
// the mission.
TEST_F(ListedMissions, TheBriefingsDistancesAreTheMissionsOwn) {
    ASSERT_EQ(mkdata_WriteMissions("."), 0);
    const uint32_t fieldX = (uint32_t)(MK_RUNWAY_CELL_X0 + MK_RUNWAY_CELLS / 2) << 23,
                   farEndX = (uint32_t)(MK_RUNWAY_CELL_X0 + MK_RUNWAY_CELLS) << 23,
                   fieldZ = (uint32_t)MK_RUNWAY_CELL_Z << 23;
    int32_t checked = 0;
    for (const auto& l : kListed) {
        const ListedFile f(l.file, l.mission);
        SCOPED_TRACE(f.name);
        ASSERT_NE(f.m, nullptr);
        // The places of the mission: its units, the player's turn points and
        // the AI routes' waypoints; the missile site apart.
        std::vector<std::pair<uint32_t, uint32_t>> places;
        std::pair<uint32_t, uint32_t> site{0, 0};
        for (uint32_t i = 0; i < f.m->placed.count; i++) {
            OrfPlaced p;
            if (!orf_PlacedGet(f.m, i, &p)) continue;
            places.push_back({p.x, p.z});
            if (p.dynamic && p.kind == 1 && p.ai.group == 20 && p.ai.subtype == 2) site = {p.x, p.z};
        }
        for (uint32_t side = 0; side < f.m->starts.count; side++) {
            OrfStartItem it;
            for (uint32_t i = 0; orf_StartItemGet(f.m, side, i, &it); i++) places.push_back({it.x, it.z});
        }
        const std::string text = f.brief;
        for (size_t at = text.find(" km"); at != std::string::npos; at = text.find(" km", at + 1)) {
            size_t from = at;
            while (from > 0 && (isdigit((unsigned char)text[from - 1]) || text[from - 1] == '.')) from--;
            ASSERT_LT(from, at) << text.substr(0, at + 3);
            const std::string number = text.substr(from, at - from);
            const double said = atof(number.c_str());
            const double within = number.find('.') != std::string::npos ? 0.05 : 0.5;
            const size_t start = text.find_last_of(".:", from) == std::string::npos ? 0 : text.find_last_of(".:", from);
            const std::string sentence = text.substr(start, at - start);
            SCOPED_TRACE(sentence);
            auto near = [&](double km) { return std::fabs(km - said) <= within + 1e-9; };
            if (sentence.find("reaches about") != std::string::npos) {
                EXPECT_TRUE(near(Km(AI_DEFENCE_RANGE))) << said << " against " << Km(AI_DEFENCE_RANGE);
            } else if (sentence.find("missile site") != std::string::npos) {
                const double km = KmBetween(site.first, site.second, fieldX, fieldZ);
                EXPECT_TRUE(near(km)) << said << " against " << km;
            } else if (text.compare(at, 13, " km short of ") == 0 || text.compare(at, 7, " km out") == 0) {
                // From a turn point to a unit: two places of the mission.
                bool found = false;
                for (const auto& [ax, az] : places)
                    for (const auto& [bx, bz] : places) found = found || near(KmBetween(ax, az, bx, bz));
                EXPECT_TRUE(found) << said << " km: no two places of the mission lie that far apart";
            } else {
                const bool pastTheEnd = text.compare(at, 21, " km past its far end.") == 0;
                bool found = false;
                for (const auto& [x, z] : places)
                    found = found || near(KmBetween(x, z, pastTheEnd ? farEndX : fieldX, fieldZ));
                EXPECT_TRUE(found) << said << " km: nothing of the mission lies that far";
            }
            checked++;
        }
    }
    EXPECT_GE(checked, 20);
}

// The flak sites, the airfield's and those guarding the missions' targets,
// are drawn with the flak site's own model, whose name is what the HUD's
// target text and the kill line begin with: never the tank's.
TEST_F(ListedMissions, TheFlakSitesAreDrawnAndNamedAsFlak) {
    ASSERT_EQ(mkdata_WriteMissions("."), 0);
    std::vector<std::string> names = {MK_SAMPLE_MISSION};
    for (const auto& l : kListed) names.push_back(ListedFile(l.file, l.mission).name);
    int32_t sites = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        _ORF* m = orf_Load(name.c_str(), 0);
        ASSERT_NE(m, nullptr);
        for (uint32_t i = 0; i < m->placed.count; i++) {
            OrfPlaced p;
            if (!orf_PlacedGet(m, i, &p) || !p.dynamic || p.kind != 1 || p.ai.subtype != 4) continue;
            ASSERT_LT(p.modelIndex, m->models.count);
            const char* model = reinterpret_cast<const char*>(m->models.records + 16u * p.modelIndex);
            EXPECT_EQ(std::string(model, strnlen(model, 16)), "FLAKSITE.PAK") << "object " << p.objectNumber;
            sites++;
        }
        orf_Free(m);
    }
    // Each mission's airfield flak site, and the guards of the targets.
    EXPECT_GT(sites, (int32_t)names.size());
    // The model itself is named FLAKSITE.
    bool found = false;
    for (const MkModelFile& f : mkdata_LevelModelFiles()) {
        if (f.name != "FLAKSITE.PAK") continue;
        found = true;
        const std::string image(f.data.begin(), f.data.end());
        EXPECT_NE(image.find("FLAKSITE"), std::string::npos);
        EXPECT_EQ(image.find("TANK"), std::string::npos);
    }
    EXPECT_TRUE(found);
}

// A ground unit or structure is named by its model, its group's word
// (game text 177 + group) and its number. In every listed mission each has
// a word of its own group: not an empty one ("TANK  1") and not a model's
// name borrowed from another kind of object ("TANK HANGAR 1").
TEST_F(ListedMissions, EachGroundUnitIsNamedByItsGroupsOwnWord) {
    ASSERT_EQ(mkdata_WriteMissions("."), 0);
    const std::vector<uint8_t> image = mkdata_GameDataBuild();
    FileTable* texts = file_TableRelocate(image.data(), static_cast<uint32_t>(image.size()));
    ASSERT_NE(texts, nullptr);
    std::vector<std::string> names = {MK_SAMPLE_MISSION};
    for (const auto& l : kListed) names.push_back(ListedFile(l.file, l.mission).name);
    int32_t units = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        _ORF* m = orf_Load(name.c_str(), 0);
        ASSERT_NE(m, nullptr);
        std::set<std::string> models;
        for (uint32_t i = 0; i < m->models.count; i++) {
            const char* model = reinterpret_cast<const char*>(m->models.records + 16u * i);
            const std::string file(model, strnlen(model, 16));
            models.insert(file.substr(0, file.find('.')));
        }
        for (uint32_t i = 0; i < m->placed.count; i++) {
            OrfPlaced p;
            if (!orf_PlacedGet(m, i, &p) || !p.dynamic || (p.kind != 1 && p.kind != 2)) continue;
            const FileTableEntry* e = file_TableEntryGet(texts, 177u + p.ai.group);
            const std::string word = e && e->text ? e->text : "";
            EXPECT_FALSE(word.empty()) << "object " << p.objectNumber << " group " << (int)p.ai.group;
            EXPECT_EQ(models.count(word), 0u) << "object " << p.objectNumber << " named by " << word;
            units++;
        }
        orf_Free(m);
    }
    EXPECT_GT(units, (int32_t)names.size());
    mem_Free(texts);
}

// The mission map labels each shown item "<header> <word>", the word being
// a game text picked by the item's map type and name index. On every
// mission a player opens the map of, the label names the item it stands
// on: never a team's colour ("Object: BLUE" on a tank) and never a word of
// another kind of item ("Target: HANGAR" on a tower). Its header tells our
// own items ("Friendly:", the home field's "Airbase:") from the enemy's:
// the airfield's own hangars once read "Target: HANGAR" beside the real
// targets of the Hangar Raid.
TEST_F(ListedMissions, EachMapLabelNamesItsOwnKindOfItem) {
    ASSERT_EQ(mkdata_WriteMissions("."), 0);
    const std::vector<uint8_t> image = mkdata_GameDataBuild();
    FileTable* texts = file_TableRelocate(image.data(), static_cast<uint32_t>(image.size()));
    ASSERT_NE(texts, nullptr);
    std::set<std::string> colours;
    for (const MkGameText& t : mkdata_RulesGameTexts())
        if (t.item >= 27 && t.item < 27 + 38) colours.insert(t.text);
    std::vector<MkMenuText> menuTexts;
    mkdata_MapTexts(menuTexts);
    std::map<std::string, std::string> headers;
    for (const MkMenuText& t : menuTexts) headers[t.name] = t.text;
    // The words that name one kind of item, by the model that draws it; the
    // last kinds have no model in the data set, so no item may be called so.
    const std::map<std::string, std::string> kinds = {
        {"HANGAR", "HANGAR"},  {"HANGARS", "HANGAR"},   {"TOWER", "TOWER"},      {"TANK", "TANK"},
        {"TANKS", "TANK"},     {"ARMOUR", "TANK"},      {"SAM", "SAMSITE"},      {"RADAR", "SAMSITE"},
        {"FLAK", "FLAKSITE"},  {"AAA", "FLAKSITE"},     {"AIRCRAFT", "JET"},     {"FIGHTER", "JET"},
        {"FIGHTERS", "JET"},   {"TRANSPORT", "JET"},    {"TRUCK", "-"},          {"APC", "-"},
        {"RUNWAY", "-"},       {"BRIDGE", "-"},         {"DEPOT", "-"},
    };
    std::vector<std::string> names = {MK_SAMPLE_MISSION};
    for (const auto& l : kListed) names.push_back(ListedFile(l.file, l.mission).name);
    memset(world_Process.level.level_MissionOptions, 0, sizeof world_Process.level.level_MissionOptions);
    MnuMapState& map = menu_Process.mnu_map.mnu_Map;
    map = MnuMapState{};
    map.gameData = texts;
    int32_t labelled = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        _ORF* m = orf_Load(name.c_str(), 0);
        ASSERT_NE(m, nullptr);
        // The placed objects the map lists, in its order.
        world_ServerLevel.level.level_Mission = m;
        std::vector<OrfPlaced> listed;
        for (uint32_t i = 0; i < m->placed.count; i++) {
            OrfPlaced p;
            if (level_ObjectMarkQuery(m->placed.records + (size_t)i * ORF_PLACED_SIZE) == 1 && orf_PlacedGet(m, i, &p))
                listed.push_back(p);
        }
        world_ServerLevel.level.level_Mission = nullptr;
        ASSERT_EQ(mnu_MapObjectsBuild(m), (int32_t)listed.size());
        for (size_t i = 0; i < listed.size(); i++) {
            const MnuMapObject& o = map.objects[i];
            if (!(o.flags & MNU_MAP_SHOWN) || o.marker == 3) continue;
            ASSERT_LT(listed[i].modelIndex, m->models.count);
            const char* file = reinterpret_cast<const char*>(m->models.records + 16u * listed[i].modelIndex);
            std::string model(file, strnlen(file, 16));
            model = model.substr(0, model.find('.'));
            // Without the menu's texts the header reads "Load Failure".
            const std::string label = o.label, prefix = "Load Failure ";
            ASSERT_EQ(label.compare(0, prefix.size(), prefix), 0) << label;
            const std::string word = label.substr(prefix.size());
            const std::string shown = headers[mnu_MapLabelKey(o.type, o.subtype)] + " " + word;
            SCOPED_TRACE("object " + std::to_string(listed[i].objectNumber) + " (" + model + ") labelled \"" + shown +
                         "\"");
            EXPECT_FALSE(word.empty());
            EXPECT_EQ(colours.count(word), 0u);
            const bool hostile = ((listed[i].sides[1] | listed[i].categoryFlags) & 0x04) != 0;
            const bool ours = o.type == 0 || o.type == 3;
            EXPECT_NE(hostile, ours) << (hostile ? "an enemy item read as our own" : "our own item read as the enemy's");
            std::string token;
            for (size_t at = 0; at <= shown.size(); at++) {
                if (at < shown.size() && isalpha((unsigned char)shown[at])) {
                    token += (char)toupper((unsigned char)shown[at]);
                    continue;
                }
                const auto kind = kinds.find(token);
                if (kind != kinds.end()) EXPECT_EQ(kind->second, model) << token;
                token.clear();
            }
            labelled++;
        }
        mnu_MapRecordsFree();
        orf_Free(m);
    }
    map = MnuMapState{};
    EXPECT_GT(labelled, (int32_t)names.size());
    mem_Free(texts);
}

// The quick mission list shows a mission's description beside it: the
// first flights, whose primary goal is the practice target, say so.
TEST_F(ListedMissions, TheFirstFlightsLinesNameTheirTarget) {
    ASSERT_EQ(mkdata_WriteMissions("."), 0);
    for (const char* name : {"F1M1.ORF", "F29M1.ORF"}) {
        _ORF* m = orf_Load(name, 0);
        ASSERT_NE(m, nullptr) << name;
        const FileTableEntry* e = file_TableFindNamed(m->textData, "MISS 1 HEADERS", "DESCRIPTION");
        ASSERT_NE(e, nullptr) << name;
        EXPECT_NE(strstr(e->text, "tank"), nullptr) << name << ": " << e->text;
        orf_Free(m);
    }
}

}  // namespace
