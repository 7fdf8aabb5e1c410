// The listed missions (the campaigns' and the quick missions'): each the
// sample level with its own targets, route, threats, briefing and goals.
// Their triggers are the built-in actions (no compiled action lists), so the
// goal action marks a goal done when the event it waits for comes: a unit
// destroyed, a waypoint of the player's route reached, a group at a
// waypoint, a take-off or a touchdown, the player's aircraft lost.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "mission_write.h"
#include "mkdata.h"
#include "sim/ai.h"
#include "terrain_write.h"

namespace {

uint32_t Cell(int32_t cell) { return (uint32_t)cell << 23; }

// ---- Distances as the briefings give them ----

// 4096 world units to the foot: a cell of 2^23 units is 2048 feet.
constexpr double kFootMetres = 0.3048;
constexpr double kCellMetres = 2048 * kFootMetres;
// The field the briefings measure from: the middle of its runway.
constexpr int32_t kFieldX = MK_RUNWAY_CELL_X0 + MK_RUNWAY_CELLS / 2;

// Tenths of a kilometre under 10 km, whole kilometres beyond.
std::string Km(double metres) {
    char text[32];
    if (metres < 9950)
        snprintf(text, sizeof text, "%.1f km", metres / 1000);
    else
        snprintf(text, sizeof text, "%ld km", lround(metres / 1000));
    return text;
}
std::string KmCells(int32_t dx, int32_t dz) { return Km(std::hypot((double)dx, (double)dz) * kCellMetres); }
// From the field to a cell.
std::string FromField(int32_t cx, int32_t cz) { return KmCells(cx - kFieldX, cz - MK_RUNWAY_CELL_Z); }
// How far the missile site reaches.
std::string SiteReach(void) { return Km(AI_DEFENCE_RANGE / 4096.0 * kFootMetres); }

constexpr int32_t kHeight = 0x40000;  // one height step of the mission file
constexpr uint16_t kModelHangar = 0, kModelTower = 1, kModelTank = 2;
// Goal lists (high byte of the goal action's third argument).
constexpr uint8_t kPrimary = 0, kSecondary = 1, kBonus = 2, kFail = 3;

// What marks a goal done: one event, as the simulation posts it.
struct Event {
    uint8_t type;
    uint16_t id;
    uint8_t code;
    uint16_t argument;
};
// The player's own events (type 6): a waypoint of his route reached, his
// take-off, a touchdown, his aircraft lost.
Event PlayerAtWaypoint(uint8_t waypoint) { return {6, 0, waypoint, 2}; }
constexpr Event kTakeOff = {6, 0, 0, 5};
constexpr Event kTouchdown = {6, 0, 0, 3};
constexpr Event kPlayerLost = {6, 0, 0, 11};
Event Destroyed(uint16_t object) { return {0, object, 0, 0}; }
Event GroupAtWaypoint(uint8_t group, uint8_t route, uint8_t waypoint) {
    return {1, group, 5, (uint16_t)(route << 8 | waypoint)};
}
// The last member of an aircraft group lost (strength 0 left).
Event GroupGone(uint8_t group) { return {1, group, 0, 0}; }

struct Goal {
    uint8_t list;
    std::string text;
    Event event;
};

struct Plan {
    std::string title, description;
    std::vector<std::string> brief;  // briefing lines
    std::vector<Goal> goals;
};

// ---- The level ----

// The sample level without its test traffic: the patrol swarm, the parked
// hostile two-ship and the aircraft ahead of the players go; the statics,
// the wingman, the sites and the radar stay. Objects are numbered again
// from 1 in order.
void Strip(MkMission* m) {
    std::vector<OrfPlaced> kept;
    for (const OrfPlaced& p : m->placed) {
        const bool aircraft = p.dynamic && p.kind == 0 && p.playerSlot == 0 && p.category == 4;
        if (aircraft && p.ai.group != 0) continue;
        kept.push_back(p);
    }
    m->placed = kept;
    mkdata_MissionRenumber(m);
}

uint16_t NextNumber(const MkMission& m) { return (uint16_t)(m.placed.size() + 1); }

OrfPlaced* Site(MkMission* m, uint8_t subtype) {
    for (OrfPlaced& p : m->placed)
        if (p.dynamic && p.kind == 1 && p.ai.group == 20 && p.ai.subtype == subtype) return &p;
    return nullptr;
}

int32_t Standing(const MkMission& m, uint16_t model, int32_t cx, int32_t cz) {
    return mkdata_TerrainGroundHeight(cx, cz) + mkdata_LevelModelBaseHeight(m.models[model]);
}

void Move(const MkMission& m, OrfPlaced* p, int32_t cx, int32_t cz) {
    p->x = Cell(cx);
    p->z = Cell(cz);
    p->height = Standing(m, p->modelIndex, cx, cz);
}

// The airfield's missile site and its flak site set down together: the
// flak four cells east of the missiles.
void Sites(MkMission* m, int32_t cx, int32_t cz) {
    if (OrfPlaced* s = Site(m, 2)) Move(*m, s, cx, cz);
    if (OrfPlaced* f = Site(m, 4)) Move(*m, f, cx + 4, cz);
}

// A ground unit of the enemy that does not shoot (a site without
// launchers), a player target on the map; its mission object number.
uint16_t Target(MkMission* m, uint16_t model, uint8_t group, int32_t cx, int32_t cz, OrfMapPart map) {
    const OrfPlaced* site = Site(m, 2);
    OrfPlaced p = *site;
    p.modelIndex = model;
    Move(*m, &p, cx, cz);
    p.ai.subtype = 3;
    p.ai.group = group;
    p.ai.member = 0;
    p.objectNumber = p.serial = NextNumber(*m);
    p.map = map;
    m->placed.push_back(p);
    return p.objectNumber;
}
constexpr OrfMapPart kTankMap = {4, 0, MK_MAPWORD_ENEMY_TANK, 1, 0, 1, 0};
constexpr OrfMapPart kHangarMap = {4, 0, MK_MAPWORD_ENEMY_HANGAR, 1, 0, 1, 0};
constexpr OrfMapPart kTowerMap = {4, 0, MK_MAPWORD_ENEMY_TOWER, 1, 0, 1, 0};

// A flak site of its own guarding a target.
void Flak(MkMission* m, uint8_t group, int32_t cx, int32_t cz) {
    OrfPlaced p = *Site(m, 4);
    Move(*m, &p, cx, cz);
    p.ai.group = group;
    p.ai.member = 0;
    p.objectNumber = p.serial = NextNumber(*m);
    p.map = {1, 4, MK_MAPWORD_FLAK, 4, 0, 5, 0};
    m->placed.push_back(p);
}

// An AI aircraft flying a route of its own from its first waypoint, in the
// air from the start, with no weapons; hostile or on the players' side.
uint16_t Aircraft(MkMission* m, uint8_t group, uint8_t member, bool hostile, const std::vector<OrfWaypoint>& route,
                  uint8_t routeIndex, int32_t offset) {
    OrfPlaced p{};
    p.x = route[0].x + (uint32_t)(offset * (1 << 21));
    p.z = route[0].z + (uint32_t)(offset * (1 << 21));
    p.height = route[0].height;
    p.category = 4;
    p.dynamic = 1;
    p.kind = 0;
    p.modelIndex = MK_MODEL_JET;
    p.hitClass = 3;
    const int32_t dx = (int32_t)(route[1].x >> 16) - (int32_t)(route[0].x >> 16);
    p.heading = dx >= 0 ? 64 : 192;
    p.categoryFlags = hostile ? 0x04 : 0x08;
    p.sides[1] = hostile ? 0x04 : 0x08;
    for (uint8_t& a : p.ai.alliance) a = 1;
    if (hostile) {
        p.ai.alliance[0] = 0;
        p.ai.alliance[2] = 0;
    }
    p.ai.subtype = 8;
    p.ai.group = group;
    p.ai.member = member;
    p.ai.startFlags = ORF_AI_AIRBORNE;
    p.ai.stepList = ORF_AI_NONE;
    p.ai.route = routeIndex;
    p.ai.skill = 1;
    p.ai.categoryByte = 0x01;
    p.objectNumber = p.serial = NextNumber(*m);
    p.map = hostile ? OrfMapPart{4, 0, MK_MAPWORD_ENEMY_AIRCRAFT, 2, 0, 1, 0}
                    : OrfMapPart{3, 0, MK_MAPWORD_AIRCRAFT, 2, 0, 1, 0};
    m->placed.push_back(p);
    return p.objectNumber;
}

// An AI route appended; its index among the groups of array 6.
// Its last waypoint loops back to the first.
uint8_t Route(MkMission* m, std::vector<OrfWaypoint> points) {
    points.back().action = 1;
    m->routes.push_back(points);
    return (uint8_t)(m->starts.size() + m->routes.size() - 1);
}
OrfWaypoint Point(int32_t cx, int32_t cz, int32_t height) {
    return OrfWaypoint{Cell(cx), height * kHeight, Cell(cz), 0, 0, 0, 0};
}

// The highest ground under a leg from cell (x0, z0) to cell (x1, z1),
// looked at every half cell along it.
int32_t LegTop(int32_t x0, int32_t z0, int32_t x1, int32_t z1) {
    const int32_t steps = 2 * std::max(std::abs(x1 - x0), std::abs(z1 - z0)) + 1;
    int32_t top = 0;
    for (int32_t i = 0; i <= steps; i++) {
        const int32_t cx = x0 + (x1 - x0) * i / steps, cz = z0 + (z1 - z0) * i / steps;
        for (int32_t dx = 0; dx <= 1; dx++)
            for (int32_t dz = 0; dz <= 1; dz++) top = std::max(top, mkdata_TerrainGroundHeight(cx + dx, cz + dz));
    }
    return top;
}

// The player's route (side 0 starts from the runway's west end): the
// climb-out over the runway's east end, then the given points. Each point
// lies the given height above the highest ground of the leg that leads to
// it, so that the autopilot flying the route clears the hills on its way.
void PlayerRoute(MkMission* m, const std::vector<std::pair<int32_t, int32_t>>& points, int32_t height) {
    const uint32_t heading = 64u << 17;
    int32_t px = MK_RUNWAY_CELL_X0 + MK_RUNWAY_CELLS, pz = MK_RUNWAY_CELL_Z;
    std::vector<OrfStartItem> route = {
        {Cell(px), MK_AIRFIELD_HEIGHT * kHeight + height * kHeight, Cell(pz), heading}};
    for (const auto& [cx, cz] : points) {
        const int32_t y = LegTop(px, pz, cx, cz) + height * kHeight;
        route.push_back({Cell(cx), y, Cell(cz), heading});
        px = cx;
        pz = cz;
    }
    m->starts[0] = route;
}

// ---- Strike runs ----

// The strike missions' run in: the route heads straight at the target from
// the turn point before the firing point, on through the firing point (well
// within the missiles' reach, 15 km short of the target) to a last turn
// point 5.6 km short of it, where it turns for home before the guarding
// flak (3.7 km to one side of the line, a little past the target) can
// reach the aircraft. The second target stands on the other side of the line, close
// by: from anywhere on the run in, once the first is gone, it lies nearer
// the middle of the screen than the flak (and than a third target kept on
// the flak's side), so that ' takes the targets the briefing names.
constexpr double kFireCells = 24, kTurnCells = 9;

struct CellAt {
    int32_t x, z;
};

// The cell `along` cells past the target (tx, tz) on the line from (fx, fz)
// through it (negative: short of it) and `left` cells to its left as the
// run in sees it (negative: to its right); x runs east, z north.
CellAt OnRunIn(int32_t fx, int32_t fz, int32_t tx, int32_t tz, double along, double left) {
    const double dx = tx - fx, dz = tz - fz, n = std::hypot(dx, dz);
    const double ux = dx / n, uz = dz / n;
    return {(int32_t)lround(tx + ux * along - uz * left), (int32_t)lround(tz + uz * along + ux * left)};
}

struct Run {
    CellAt fire, turn;  // the firing point and the last turn point
    CellAt second;      // the second target's cell
    CellAt third;       // a third target's, on the flak's side
    CellAt flak;
};

Run RunIn(int32_t fx, int32_t fz, int32_t tx, int32_t tz) {
    return {OnRunIn(fx, fz, tx, tz, -kFireCells, 0), OnRunIn(fx, fz, tx, tz, -kTurnCells, 0),
            OnRunIn(fx, fz, tx, tz, 1, -2), OnRunIn(fx, fz, tx, tz, 1, 4), OnRunIn(fx, fz, tx, tz, 2, 6)};
}

// What the briefing tells the player to do on the run in: the route's turn
// point he fires from (its ordinal word), how far short of the target it
// lies, and the targets (e.g. "the tanks", "a tank", "the second").
std::vector<std::string> FireLines(const char* point, const Run& run, int32_t tx, int32_t tz, const std::string& what,
                                   const std::string& one, const std::string& next) {
    std::vector<std::string> lines = {
        "Take off and let the autopilot (A) fly the route. At its " + std::string(point) + " turn point, " +
            KmCells(run.fire.x - tx, run.fire.z - tz) + " short of " + what + ", it heads straight at " +
            (next.empty() ? "it" : "them") + ":",
        "select the air-to-ground missiles (4), take " + one + " as the target (') and fire once the seeker locks (Space)."};
    if (!next.empty())
        lines.push_back("When the first is destroyed, take " + next + " (') and fire again: a missile for each.");
    lines.push_back("The route turns for home at its next turn point, short of the flak.");
    return lines;
}

// ---- Triggers and texts ----

OrfTrigger Action(const Event& e, uint16_t actionClass, uint16_t a1, uint16_t a2, uint16_t a3) {
    OrfTrigger t{};
    t.conditionCount = 1;
    t.actionClass = actionClass;
    t.arguments[0] = a1;
    t.arguments[1] = a2;
    t.arguments[2] = a3;
    t.conditions[0] = OrfCondition{ORF_LINK_LAST, 0, e.id, e.code, e.argument, e.type, 0, 0};
    return t;
}

// The welcome message as a player enters, one trigger per goal (the goal
// action, class 5, with the list and the goal's index), and the text table:
// headers, briefing, goals and messages.
void Apply(MkMission* m, int32_t mission, const Plan& plan) {
    m->triggerBlock = false;
    m->blockValue = 0;
    m->nodes.clear();
    m->actions.clear();
    m->arguments.clear();
    m->closingValues = {0, 0, 0};
    m->triggers.clear();
    m->counters = {0};
    m->messages = {{"WELCOME", "welcome.wav"}};
    m->triggers.push_back(Action({6, 0, 1, 0}, 3, 0, 0, 0));
    int32_t index[4] = {0, 0, 0, 0};
    std::vector<MkTableItem> goals;
    static const char* kWord[4] = {"PRIMARY", "SECONDARY", "BONUS", "FAIL"};
    for (const Goal& g : plan.goals) {
        const int32_t n = index[g.list]++;
        m->triggers.push_back(Action(g.event, 5, 0, 0, (uint16_t)(g.list << 8 | n)));
        goals.push_back({std::string(kWord[g.list]) + " " + std::to_string(n + 1), g.text});
    }
    // The plan's lines run on as one paragraph, the briefing's text area
    // wrapping them; a line that opens a new paragraph ("<TAB>" in the plan)
    // starts after an empty line rather than with an indent, which the
    // proportional font shows as a stray gap.
    std::vector<MkTableItem> brief;
    const std::string kParagraph = "<TAB>";
    for (size_t i = 0; i < plan.brief.size(); i++) {
        std::string line = plan.brief[i];
        if (line.compare(0, kParagraph.size(), kParagraph) == 0) line = "<CR>" + line.substr(kParagraph.size());
        if (i + 1 < plan.brief.size())
            line += plan.brief[i + 1].compare(0, kParagraph.size(), kParagraph) == 0 ? "<CR>" : " ";
        brief.push_back({"LINE " + std::to_string(i + 1), line});
    }
    char headers[32], briefing[32], goalGroup[32];
    snprintf(headers, sizeof headers, "MISS %d HEADERS", (int)mission);
    snprintf(briefing, sizeof briefing, "MISS %d BRIEF", (int)mission);
    snprintf(goalGroup, sizeof goalGroup, "MISS %d GOALS", (int)mission);
    m->text = mkdata_TableBuild({{headers, {{"TITLE", plan.title}, {"DESCRIPTION", plan.description}}},
                                 {briefing, brief},
                                 {goalGroup, goals},
                                 {"MESSAGES", {{"WELCOME", "Welcome to the range."}}}});
}

const Goal kLost = {kFail, "Your aircraft is lost.", kPlayerLost};

// The range east of the airfield, where the first flights go: the practice
// target stands on the runway's line two cells (1.2 km) past its far end,
// in the missiles' reach just after the take-off; the route goes on east,
// turns south and comes back west of the field. The sites are set down in
// the hills 64 cells (40 km) north, away from the route, and the briefing
// says so.
constexpr int32_t kRangeX = MK_RUNWAY_CELL_X0 + MK_RUNWAY_CELLS + 2;
constexpr int32_t kNorthSitesZ = MK_RUNWAY_CELL_Z + 64;

Plan FirstFlight(MkMission* m, bool campaign) {
    const int32_t siteX = MK_RUNWAY_CELL_X0 - 8;
    Sites(m, siteX, kNorthSitesZ);
    const uint16_t target = Target(m, kModelTank, MK_GROUP_RANGE, kRangeX, MK_RUNWAY_CELL_Z, kTankMap);
    PlayerRoute(m, {{kRangeX + 12, MK_RUNWAY_CELL_Z}, {kRangeX + 12, MK_RUNWAY_CELL_Z - 30},
                    {MK_RUNWAY_CELL_X0 - 10, MK_RUNWAY_CELL_Z - 30}, {MK_RUNWAY_CELL_X0 - 16, MK_RUNWAY_CELL_Z - 8}},
                20);
    Plan p;
    p.brief = {campaign ? "Range day, your first in the squadron." : "A first flight to learn the aircraft.",
               "Take off eastwards. An old tank stands on the runway's line, " +
                   KmCells(kRangeX - MK_RUNWAY_CELL_X0 - MK_RUNWAY_CELLS, 0) + " past its far end.",
               "Once the gear is up, ease the nose down and level the wings (L); select the air-to-ground",
               "missiles (4), take the tank as the target (' or ]), wait for the lock and fire (Space).",
               "Then let the autopilot (A) fly the route east and south, and come back to land.",
               "<TAB>Keep south of the airfield: a missile site and flak guard the hills " +
                   FromField(siteX, kNorthSitesZ) + " north."};
    p.goals = {{kPrimary, "Destroy the practice target on the range east of the runway.", Destroyed(target)},
               {kSecondary, "Fly the route to its turn south of the range.", PlayerAtWaypoint(2)},
               {kBonus, "Land back at the airfield.", kTouchdown},
               kLost};
    return p;
}

// The missions, by file and number.
Plan MissionPlan(MkMission* m, int32_t file, int32_t mission) {
    const int32_t x0 = MK_RUNWAY_CELL_X0, z0 = MK_RUNWAY_CELL_Z, east = MK_RUNWAY_CELL_X0 + MK_RUNWAY_CELLS;
    Plan p;
    if ((file == 1 || file == 29) && mission == 1) return FirstFlight(m, file == 1);
    if (file == 2 && mission == 1) {
        Sites(m, x0 - 8, kNorthSitesZ);
        const int32_t shoreX = MK_LAKE_CELL_X - 20, shoreZ = MK_LAKE_CELL_Z + 30;
        PlayerRoute(m, {{east + 40, z0 - 40}, {shoreX, shoreZ}, {x0 - 16, z0 - 12}}, 30);
        const uint16_t a =
            Target(m, kModelTank, MK_GROUP_LAKE, MK_LAKE_CELL_X - MK_LAKE_RADIUS - 3, MK_LAKE_CELL_Z + 16, kTankMap);
        p.brief = {"Patrol the lake's north shore, " + FromField(shoreX, shoreZ) + " south-east of the field.",
                   "Fly the route: the second turn point is over the shore itself.",
                   "An enemy scout car was seen by the water: destroy it if you find it.",
                   "<TAB>The missile site in the hills " + FromField(x0 - 8, kNorthSitesZ) +
                       " north of the field is still active: stay south."};
        p.goals = {{kPrimary, "Reach the lake's north shore (the second turn point).", PlayerAtWaypoint(2)},
                   {kSecondary, "Destroy the scout car by the lake.", Destroyed(a)},
                   {kBonus, "Land back at the airfield.", kTouchdown},
                   kLost};
        return p;
    }
    if (file == 2 && mission == 2) {
        Sites(m, x0 - 8, kNorthSitesZ);
        const int32_t tx = east + 48, tz = z0 - 24;
        const uint16_t tower = Target(m, kModelTower, MK_GROUP_STRIP, tx, tz, kTowerMap);
        const Run run = RunIn(east, z0, tx, tz);
        Flak(m, MK_GROUP_GUARD, run.flak.x, run.flak.z);
        PlayerRoute(m, {{run.fire.x, run.fire.z}, {run.turn.x, run.turn.z}, {x0 - 16, z0 - 12}}, 25);
        p.brief = {"The enemy's forward strip has a control tower " + FromField(tx, tz) + " south-east of our field.",
                   "Put it out of action with an air-to-ground missile."};
        for (const std::string& line : FireLines("first", run, tx, tz, "the tower", "the tower", ""))
            p.brief.push_back(line);
        p.brief.push_back("<TAB>A flak site guards the strip: keep your distance.");
        p.brief.push_back("<TAB>The missile site in the hills " + FromField(x0 - 8, kNorthSitesZ) +
                          " north of our field: stay south of it.");
        p.goals = {{kPrimary, "Destroy the control tower of the forward strip.", Destroyed(tower)},
                   {kSecondary, "Fly the run in to the route's second turn point.", PlayerAtWaypoint(2)},
                   {kBonus, "Land back at the airfield.", kTouchdown},
                   kLost};
        return p;
    }
    if (file == 3 && mission == 1) {
        Sites(m, x0 - 8, kNorthSitesZ);
        // Two raiders (unarmed bombers) come in from far out east, on a line
        // south of the field; when the lead reaches its last waypoint over
        // the field the raid has got through.
        const std::vector<OrfWaypoint> in = {Point(east + 60, z0 - 12, 45), Point(east + 30, z0 - 12, 45),
                                             Point(x0 + 4, z0 - 2, 40)};
        const uint8_t route = Route(m, in);
        const uint16_t lead = Aircraft(m, 3, 0, true, in, route, 0);
        const uint16_t wing = Aircraft(m, 3, 1, true, in, route, 1);
        PlayerRoute(m, {{east + 20, z0 - 12}, {east + 50, z0 - 12}}, 45);
        p.brief = {"Dusk. Two bombers are inbound from " + FromField(east + 60, z0 - 12) +
                       " east, low, south of the field's line.",
                   "Take off, fly east along the route and shoot them down before they reach the airfield.",
                   "They are still far out: you have time to take off and climb.",
                   "<TAB>The missile site " + FromField(x0 - 8, kNorthSitesZ) +
                       " north of the field is still active: stay south."};
        p.goals = {{kPrimary, "Shoot down the lead bomber.", Destroyed(lead)},
                   {kPrimary, "Shoot down its wingman.", Destroyed(wing)},
                   {kFail, "The raid reaches the airfield.", GroupAtWaypoint(3, route, 2)},
                   kLost};
        return p;
    }
    if (file == 3 && mission == 2) {
        // An armour column in the valley west of the field, guarded by
        // flak. The route climbs out east, turns back at its first turn
        // point and runs in at the column from there, over the ridge west of
        // the field and down the valley.
        Sites(m, x0 + 20, kNorthSitesZ);
        const int32_t tx = x0 - 60, tz = z0 - 6;
        const int32_t backX = east + 12, backZ = z0 - 10;
        const Run run = RunIn(backX, backZ, tx, tz);
        const uint16_t a = Target(m, kModelTank, MK_GROUP_COLUMN, tx, tz, kTankMap);
        const uint16_t b = Target(m, kModelTank, MK_GROUP_COLUMN, run.second.x, run.second.z, kTankMap);
        Flak(m, MK_GROUP_GUARD, run.flak.x, run.flak.z);
        PlayerRoute(m, {{backX, backZ}, {run.fire.x, run.fire.z}, {run.turn.x, run.turn.z}, {x0 - 16, z0 - 8}}, 25);
        p.brief = {"Night. An armour column has stopped in the valley " + FromField(tx, tz) +
                       " west of the field, within a night's drive.",
                   "Hold the airfield: destroy both tanks before first light."};
        for (const std::string& line : FireLines("second", run, tx, tz, "the column", "a tank", "the second"))
            p.brief.push_back(line);
        p.brief.push_back("<TAB>A flak site covers the column from beyond it: keep your missiles for the tanks.");
        p.brief.push_back("<TAB>The missile site " + FromField(x0 + 20, kNorthSitesZ) +
                          " north of the field is still active: stay south.");
        p.goals = {{kPrimary, "Destroy the first tank of the column.", Destroyed(a)},
                   {kPrimary, "Destroy the second tank.", Destroyed(b)},
                   {kBonus, "Land back at the airfield.", kTouchdown},
                   kLost};
        return p;
    }
    switch (mission) {
    case 2: {  // Low Level
        // Down the valley south-east of the field and back up it: long legs
        // (the autopilot turns wide) that follow the valley floor, each
        // flown 80 m over its highest ground, so that the autopilot holds
        // the jet under 400 m over the ground.
        Sites(m, east + 10, kNorthSitesZ);
        const std::vector<std::pair<int32_t, int32_t>> down = {{216, 291}, {232, 272}, {240, 252}};
        std::vector<std::pair<int32_t, int32_t>> route = down;
        for (int32_t i = (int32_t)down.size() - 2; i >= 0; i--) route.push_back(down[i]);
        PlayerRoute(m, route, 4);
        const uint8_t far = (uint8_t)down.size(), back = (uint8_t)route.size();
        p.brief = {"Fly the route low, under 400 m over the ground, down the valley south-east of the field",
                   "and back up it: take off and let the autopilot (A) fly it, low along the valley floor.",
                   "Reach the far turn point, " + FromField(down.back().first, down.back().second) + " from the field, and come home.",
                   "<TAB>The missile site " + FromField(east + 10, kNorthSitesZ) +
                       " north of the field sees anything that climbs: stay low and south."};
        p.goals = {{kPrimary, "Reach the far turn point down the valley.", PlayerAtWaypoint(far)},
                   {kSecondary, "Fly back up the valley past the last turn point.", PlayerAtWaypoint(back)},
                   {kBonus, "Land back at the airfield.", kTouchdown},
                   kLost};
        return p;
    }
    case 3: {  // Tank Hunt
        Sites(m, x0 - 8, kNorthSitesZ);
        const int32_t tx = east + 40, tz = z0 - 36;
        const Run run = RunIn(east, z0, tx, tz);
        const uint16_t a = Target(m, kModelTank, MK_GROUP_COLUMN, tx, tz, kTankMap);
        const uint16_t b = Target(m, kModelTank, MK_GROUP_COLUMN, run.second.x, run.second.z, kTankMap);
        const uint16_t c = Target(m, kModelTank, MK_GROUP_COLUMN, run.third.x, run.third.z, kTankMap);
        Flak(m, MK_GROUP_GUARD, run.flak.x, run.flak.z);
        PlayerRoute(m, {{run.fire.x, run.fire.z}, {run.turn.x, run.turn.z}, {x0 - 16, z0 - 12}}, 25);
        p.brief = {"Three tanks are dug in on the range " + FromField(tx, tz) + " south-east of the field.",
                   "Destroy the two on the route's line; the third, by the flak, is a bonus."};
        for (const std::string& line : FireLines("first", run, tx, tz, "the tanks", "a tank", "the second"))
            p.brief.push_back(line);
        p.brief.push_back("<TAB>A flak site stands beside them.");
        p.goals = {{kPrimary, "Destroy the first tank.", Destroyed(a)},
                   {kPrimary, "Destroy the second tank.", Destroyed(b)},
                   {kBonus, "Destroy the third tank, by the flak.", Destroyed(c)},
                   kLost};
        return p;
    }
    case 4: {  // SAM Suppression
        Sites(m, x0 + 4, kNorthSitesZ);
        const OrfPlaced* sam = Site(m, 2);
        const OrfPlaced* flak = Site(m, 4);
        // The site stands on the west flank of the hills, hidden by the ridge
        // from the east and from the low ground. The route runs north at it
        // high over the hills: the first turn point lies 16 km south of it,
        // where it comes into sight (and the player into its reach); the
        // route runs on at it to its second turn point and turns for home
        // there, the missile long on its way.
        const int32_t sx = x0 + 4, sz = kNorthSitesZ;
        const int32_t sightCells = 26;
        const CellAt sight = OnRunIn(east, z0, sx, sz, -sightCells, 0), turn = OnRunIn(east, z0, sx, sz, -12, 0);
        PlayerRoute(m, {{sight.x, sight.z}, {turn.x, turn.z}, {x0 - 20, z0 - 10}}, 70);
        p.brief = {"The missile site in the hills " + FromField(sx, sz) + " north of the field guards the range.",
                   "Knock it out, and its flak beside it if you can.",
                   "<TAB>It reaches about " + SiteReach() +
                       ". The ridge east of it hides it from the east and from the low ground:",
                   "take off and let the autopilot (A) fly the route north at it, high over the hills. It comes into sight " +
                       KmCells(sight.x - sx, sight.z - sz) + " out,",
                   "at the route's first turn point, as you come into its reach: select the air-to-ground missiles (4),",
                   "take the site as the target (') and fire at once, as the seeker locks (Space).",
                   "The route runs on at the site to its second turn point and turns for home there."};
        p.goals = {{kPrimary, "Destroy the missile site.", Destroyed(sam->objectNumber)},
                   {kSecondary, "Destroy the flak site beside it.", Destroyed(flak->objectNumber)},
                   {kBonus, "Land back at the airfield.", kTouchdown},
                   kLost};
        return p;
    }
    case 5: {  // Hangar Raid
        Sites(m, x0 - 8, kNorthSitesZ);
        const int32_t tx = east + 56, tz = z0 + 20;
        const Run run = RunIn(east, z0, tx, tz);
        const uint16_t a = Target(m, kModelHangar, MK_GROUP_STRIP, tx, tz, kHangarMap);
        const uint16_t b = Target(m, kModelHangar, MK_GROUP_STRIP, run.second.x, run.second.z, kHangarMap);
        Flak(m, MK_GROUP_GUARD, run.flak.x, run.flak.z);
        PlayerRoute(m, {{run.fire.x, run.fire.z}, {run.turn.x, run.turn.z}, {x0 - 16, z0 - 12}}, 20);
        p.brief = {"First light. The enemy's strip " + FromField(tx, tz) + " east-north-east of the field has two hangars.",
                   "Strike both with the air-to-ground missiles."};
        for (const std::string& line : FireLines("first", run, tx, tz, "the hangars", "a hangar", "the second"))
            p.brief.push_back(line);
        p.brief.push_back("<TAB>Flak covers the strip; the missile site " + FromField(x0 - 8, kNorthSitesZ) +
                          " north of our field is still active.");
        p.goals = {{kPrimary, "Destroy the first hangar.", Destroyed(a)},
                   {kPrimary, "Destroy the second hangar.", Destroyed(b)},
                   {kBonus, "Land back at the airfield.", kTouchdown},
                   kLost};
        return p;
    }
    case 6: {  // Escort
        Sites(m, x0 - 8, kNorthSitesZ);
        // A transport of ours flies from over the field out east to the
        // range's far end; an enemy flak site lies near its track.
        const std::vector<OrfWaypoint> track = {Point(x0 - 4, z0 - 6, 30), Point(east + 16, z0 - 8, 30),
                                                Point(east + 36, z0 - 8, 30)};
        const uint8_t route = Route(m, track);
        Aircraft(m, 3, 0, false, track, route, 0);
        Flak(m, MK_GROUP_GUARD, east + 26, z0 - 16);
        PlayerRoute(m, {{east + 16, z0 - 8}, {east + 36, z0 - 8}}, 30);
        p.brief = {"A transport of ours flies from over the field to the range's far end, " + FromField(east + 36, z0 - 8) +
                       " east.",
                   "Take off, join it and keep the sky over it clear until it gets there: the route (A) takes you",
                   "to the far end before it, as the transport is slower. Stay over the far end until the transport",
                   "arrives, some minutes after you: the mission is won as it gets there, not before (O shows the goals).",
                   "<TAB>Enemy flak lies south of its track halfway out."};
        p.goals = {{kPrimary, "See the transport to the range's far end.", GroupAtWaypoint(3, route, 2)},
                   {kSecondary, "Fly with it to the far end.", PlayerAtWaypoint(2)},
                   {kFail, "The transport is lost.", GroupGone(3)},
                   kLost};
        return p;
    }
    default: {  // Free Flight
        Sites(m, x0 - 8, kNorthSitesZ + 20);
        PlayerRoute(m, {{east + 20, z0}, {east + 20, z0 - 20}, {x0 - 16, z0 - 12}}, 20);
        p.brief = {"No orders: the range is yours. Take off and fly where you like.",
                   "The route is a suggestion; come back and land when you have had enough.",
                   "<TAB>The missile site in the hills " + FromField(x0 - 8, kNorthSitesZ + 20) +
                       " north is live: stay south of the field."};
        p.goals = {{kPrimary, "Take off.", kTakeOff},
                   {kBonus, "Land back at the airfield.", kTouchdown},
                   kLost};
        return p;
    }
    }
}

}  // namespace

MkMission mkdata_ListedMission(int32_t file, int32_t mission, const char* title, const char* description) {
    MkMission m = mkdata_SampleMission();
    Strip(&m);
    Plan plan = MissionPlan(&m, file, mission);
    plan.title = title;
    plan.description = description;
    Apply(&m, mission, plan);
    return m;
}
