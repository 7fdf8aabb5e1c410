// The mission trigger runtime: events matched against the conditions of the
// open triggers, evaluation with the slot links, the built-in actions and the
// compiled action lists, the counters and the messages. The trigger, counter
// and message records are the mission file's own (world_ServerLevel.level.level_Mission); their run
// time bytes (fired, matched, tick, counter value and running byte) are
// written in place. Server side of the main thread.
#include "base/life.h"
#include "sim/trig.h"

#include <cstring>

#include "base/filetable.h"
#include "platform/simlog.h"
#include "base/runner.h"
#include "sim/ai.h"
#include "sim/ai_program.h"
#include "sim/goals.h"
#include "sim/obj.h"
#include "sound/speech.h"
#include "world/dcbpool.h"
#include "world/level.h"
#include "world/objarray.h"
#include "world/orf.h"
#include "sim/sim_state.h"
#include "sim/upcalls.h"
#include "sim/events.h"
#include "world/world_state.h"

namespace {
// The flags and the last event are the mission's: forgotten where the
// server's level ends.
void TrigServerLevelForget(void) { sim_ServerLevel.trig = {}; }
}  // namespace
// Registered at the server-level stage of the life table, so the flags and the shared event are
// zeroed with each server level.
LIFE_RESET(LIFE_SERVER_LEVEL, TrigServerLevelForget, "trig")

namespace {

// Counter record layout as used here: bytes 0 and 1 hold the 16-bit value, byte 3 is the running
// byte.
constexpr uint32_t kCounterRunning = 3;
// Offset of the 16-byte sample name in a message record, right after the 32-byte message name.
constexpr uint32_t kMessageSample = 0x20;
// Net event id queued by Activate with value 0 and by Deactivate with value 1.
constexpr uint32_t kEventActivate = 19;

// Counts calls of trig_CounterTick; the counters advance only on the call that finds it at 0.
int32_t g_phase;
LIFE_OBJECT(LIFE_PROCESS, g_phase)
int32_t g_depth;
// Triggers whose action is running: the events it posts leave them alone.
int32_t g_active[TRIG_DEPTH_LIMIT];
// The message whose speech is playing, -1 none.
int32_t g_playing = -1;

// Little-endian reads and writes of the records' words: bytes 0x34 0x12 read as 0x1234.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
// The top byte is widened to unsigned before the 24-bit shift, so a byte of 0x80 or more does not
// shift into an int's sign bit.
int32_t Get32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}
void Put32(uint8_t* p, int32_t v) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// Match ticks are compared against this, so momentary conditions depend on the clock's tick size.
int32_t Now(void) { return static_cast<int32_t>(app_ClockTicks()); }

// Zero while no mission is loaded, so every loop over the triggers does nothing then.
uint32_t TriggerCount(void) { return world_ServerLevel.level.level_Mission ? world_ServerLevel.level.level_Mission->triggers.count : 0; }
// No bounds check: callers keep n below TriggerCount().
uint8_t* Trigger(uint32_t n) { return world_ServerLevel.level.level_Mission->triggers.records + static_cast<size_t>(n) * ORF_TRIGGER_SIZE; }
// Condition slot i starts 12 + 16 * i bytes into the trigger record.
uint8_t* Slot(uint8_t* t, uint32_t i) { return t + TRIG_SLOTS + i * TRIG_SLOT_SIZE; }

// Null when no mission is loaded or n is past the last counter.
uint8_t* Counter(uint32_t n) {
    if (!world_ServerLevel.level.level_Mission || n >= world_ServerLevel.level.level_Mission->counters.count) return nullptr;
    return world_ServerLevel.level.level_Mission->counters.records + static_cast<size_t>(n) * ORF_COUNTER_SIZE;
}

// Linear scan of the stack of triggers whose action is running, up to the current depth.
bool Active(int32_t trigger) {
    for (int32_t i = 0; i < g_depth; i++)
        if (g_active[i] == trigger) return true;
    return false;
}

// Overwrites the shared event with both extension words zero, so a slot with an extension only
// matches an extension type and id of 0.
void Post(uint16_t type, uint16_t id, uint16_t code = 0, uint16_t argument = 0) {
    sim_ServerLevel.trig.trig_Event = TriggerEvent{type, id, code, argument, 0, 0};
    trig_PostEvent();
}

// The slots of a trigger in chain order: the index of each real slot, with
// the extension it has (or -1); the count.
struct Chain {
    // Index of the condition slot itself.
    int32_t slot[ORF_TRIGGER_CONDITIONS];
    // Index of the slot that extends it, or -1.
    int32_t extension[ORF_TRIGGER_CONDITIONS];
    uint8_t link[ORF_TRIGGER_CONDITIONS];  // the link after the slot (and its extension)
    int32_t count;
};
// Example: slot 0 has link 4 (extended), slot 1 has link 1 and slot 2 has link 0. The result is
// {slot 0, extension 1, link 1} and {slot 2, extension -1, link 0}, with a count of 2. The count
// is at least 1 because the first slot is always taken.
Chain ChainOf(uint8_t* t) {
    Chain c{};
    uint32_t i = 0;
    while (i < ORF_TRIGGER_CONDITIONS) {
        uint8_t link = Slot(t, i)[TRIG_SLOT_LINK];
        int32_t ext = -1;
        uint32_t next = i + 1;
        if (link == ORF_LINK_EXTENDED) {
            // An extended link on the final slot has nothing to extend it, so the chain ends
            // there.
            if (i + 1 >= ORF_TRIGGER_CONDITIONS) link = ORF_LINK_LAST;
            else {
                ext = static_cast<int32_t>(i + 1);
                // The extension slot's own link decides what follows the pair.
                link = Slot(t, i + 1)[TRIG_SLOT_LINK];
                next = i + 2;
            }
        }
        c.slot[c.count] = static_cast<int32_t>(i);
        c.extension[c.count] = ext;
        c.link[c.count] = link;
        c.count++;
        // Any link other than 1, 2 or 3 ends the chain, including an extension slot that is itself
        // marked extended.
        if (link == ORF_LINK_LAST || link > 3) break;
        i = next;
    }
    return c;
}

// A momentary slot counts only during the tick it matched in. For example, a slot matched at tick
// 100 is false when evaluated at tick 101.
bool SlotTrue(const uint8_t* s, int32_t now) {
    if (!s[TRIG_SLOT_MATCHED]) return false;
    return !s[TRIG_SLOT_MOMENTARY] || Get32(s + TRIG_SLOT_TICK) == now;
}

// Folds strictly left to right with no precedence: A OR B AND NOT C gives (A || B) && !C. Only the
// main slot's matched byte is read. An extension slot only narrows event matching.
bool ConditionsHold(uint8_t* t) {
    const Chain c = ChainOf(t);
    const int32_t now = Now();
    bool value = SlotTrue(Slot(t, static_cast<uint32_t>(c.slot[0])), now);
    for (int32_t k = 1; k < c.count; k++) {
        const bool b = SlotTrue(Slot(t, static_cast<uint32_t>(c.slot[k])), now);
        switch (c.link[k - 1]) {
        case 1: value = value && b; break;
        case 2: value = value || b; break;
        case 3: value = value && !b; break;
        default: break;
        }
    }
    return value;
}

// Latches the slot and stamps the tick that SlotTrue checks for momentary slots.
void Match(uint8_t* s) {
    s[TRIG_SLOT_MATCHED] = 1;
    Put32(s + TRIG_SLOT_TICK, Now());
}

// ---- Objects and groups -------------------------------------------------------------

ObjectRecord* ObjectByNumber(uint16_t number) {
    // Searches the AI pool first for a live record that points back at this pool and carries the
    // mission number. It falls back to obj_FindById when there is none.
    DcbPool& pool = world_ServerLevel.objarray.level_ServerArrays.ai;
    if (pool.memory && pool.size >= sizeof(_AI_DCB))
        for (uint32_t i = 0; i < pool.count; i++) {
            ObjectRecord* o = reinterpret_cast<ObjectRecord*>(static_cast<uint8_t*>(pool.memory) + static_cast<size_t>(i) * pool.size);
            if (o->pool == &pool && o->hitPoints > 0 && o->missionObject == number) return o;
        }
    return obj_FindById(number);
}

// Null for a group number of AI_GROUPS or more.
ObjectRecord* GroupLeader(uint16_t group) { return group < AI_GROUPS ? sim_ServerLevel.ai.ai_Module.leader[group] : nullptr; }

// Only a leader with an AI unit in the idle state takes off. It pends its type's default program,
// or the taxi program when the type is unknown.
bool GroupTakeOff(uint16_t group) {
    ObjectRecord* l = GroupLeader(group);
    _AI_DCB* u = ai_Unit(l);
    if (!u || u->aiState != AI_STATE_IDLE) return false;
    const AiUnitType* t = ai_TypeOf(l);
    ai_ProgramPend(l, t ? t->defaultProgram : static_cast<int32_t>(AI_PROGRAM_TAXI));
    u->aiState = AI_STATE_GROUND;
    l->aiFlags |= OBJ_AI_RUNNING;
    return true;
}

// argument3 packs the route in its high byte and the waypoint in its low byte: 0x0203 is route 2,
// waypoint 3. A route group with no items leaves the unit's route null.
bool ChangeRoute(ObjectRecord* o, uint16_t argument3) {
    _AI_DCB* u = ai_Unit(o);
    const uint32_t route = argument3 >> 8;
    if (!u || !world_ServerLevel.level.level_Mission || route >= world_ServerLevel.level.level_Mission->starts.count) return false;
    const OrfGroup& g = world_ServerLevel.level.level_Mission->starts.groups[route];
    u->routeNumber = static_cast<uint8_t>(route);
    u->route = g.itemCount ? g.items : nullptr;
    ai_WaypointSet(o, argument3 & 0xFF);
    return true;
}

// The ground start program is pended only when the subtype has one (a result of 0 or more). The
// think routine and running state are set either way.
bool Activate(uint16_t number) {
    ObjectRecord* o = ObjectByNumber(number);
    _AI_DCB* u = ai_Unit(o);
    if (!u) return false;
    const int32_t program = ai_GroundStartProgram(u->subtype);
    if (program >= 0) ai_ProgramPend(o, program);
    o->think = ai_UnitThink;
    u->aiState = AI_STATE_GROUND;
    o->aiFlags |= OBJ_AI_RUNNING;
    o->category |= OBJ_CATEGORY_AI_PROGRAM;
    call_IfSet(sim_Process.upcalls.sim_Net.queueEvent, kEventActivate, 0, &o->position, SERVER_TO_ALL, 0, 0, 4);
    return true;
}

// Clears the think routine and the target, so the unit stops acting and is idle.
bool Deactivate(uint16_t number) {
    ObjectRecord* o = ObjectByNumber(number);
    _AI_DCB* u = ai_Unit(o);
    if (!u) return false;
    o->think = nullptr;
    u->aiState = AI_STATE_IDLE;
    o->category &= static_cast<uint8_t>(~OBJ_CATEGORY_AI_PROGRAM);
    o->target = nullptr;
    call_IfSet(sim_Process.upcalls.sim_Net.queueEvent, kEventActivate, 1, &o->position, SERVER_TO_ALL, 0, 0, 4);
    return true;
}

// Selectors: 0 take off, 1 change route, 2 and 3 change alliance, 4 escort group argument3, 5 drop
// the leader link. Selectors 6 to 8 succeed without doing anything, and higher ones fail.
bool GroupAction(uint16_t selector, uint16_t group, uint16_t argument3) {
    ObjectRecord* l = GroupLeader(group);
    switch (selector) {
    case 0: return GroupTakeOff(group);
    case 1: return ChangeRoute(l, argument3);
    case 2:
    case 3:
        if (!l) return false;
        // Walks the group from its leader along groupNext and stops at the first object without an
        // AI unit.
        for (ObjectRecord* o = l; o; o = ai_Unit(o) ? ai_Unit(o)->groupNext : nullptr) {
            // Selector 2 gives alliance B and side 4; selector 3 gives alliance A and side 10.
            o->flags = static_cast<uint8_t>((o->flags & ~(OBJ_FLAG_ALLIANCE_A | OBJ_FLAG_ALLIANCE_B)) |
                                            (selector == 2 ? OBJ_FLAG_ALLIANCE_B : OBJ_FLAG_ALLIANCE_A));
            o->side = selector == 2 ? 4 : 10;
        }
        return true;
    // Fails when either group has no leader, the leader has no unit, or a group would escort
    // itself.
    case 4: {
        ObjectRecord* escorted = GroupLeader(argument3);
        _AI_DCB* u = ai_Unit(l);
        if (!u || !escorted || escorted == l) return false;
        u->aiState = AI_STATE_REJOIN;
        ai_ProgramPend(l, AI_PROGRAM_REJOIN);
        u->leader = escorted;
        u->formationSlot = &ai_Formations[0][AI_GROUP_MEMBERS - 1];
        // Every member from the leader down gets waypoint behaviour 1 and engagement 3.
        for (_AI_DCB* m = u; m; m = ai_Unit(m->groupNext)) {
            m->waypointBehaviour = 1;
            m->engagement = 3;
        }
        return true;
    }
    case 5: {
        _AI_DCB* u = ai_Unit(l);
        if (!u) return false;
        u->leader = nullptr;
        return true;
    }
    default:
        return selector <= 8;
    }
}

// ---- Counters, flags, messages ------------------------------------------------------

// Counter conditions of every open trigger after counter n changed.
void CounterConditions(uint32_t n, uint16_t value) {
    // Triggers that have fired or are running are left alone.
    for (uint32_t t = 0; t < TriggerCount(); t++) {
        uint8_t* r = Trigger(t);
        if (r[TRIG_FIRED] || Active(static_cast<int32_t>(t))) continue;
        const Chain c = ChainOf(r);
        bool any = false;
        for (int32_t k = 0; k < c.count; k++) {
            uint8_t* s = Slot(r, static_cast<uint32_t>(c.slot[k]));
            // Only type 3 slots naming counter n are checked. Unlike event slots, they are
            // recomputed on every change, so a match can also be cleared.
            if (s[TRIG_SLOT_TYPE] != 3 || Get16(s + TRIG_SLOT_ID) != n) continue;
            const uint16_t wanted = Get16(s + TRIG_SLOT_ARGUMENT);
            const uint8_t cmp = s[TRIG_SLOT_CODE];
            // Unsigned 16-bit comparisons. For example, code 1 with wanted 5 matches at 6 but
            // clears again at 5. Any code above 2 never matches.
            const bool hit = cmp == 0 ? value == wanted : cmp == 1 ? value > wanted : cmp == 2 ? value < wanted : false;
            s[TRIG_SLOT_MATCHED] = hit ? 1 : 0;
            // The tick is stamped even on a miss, so a momentary counter slot is true only in the
            // tick of the change.
            Put32(s + TRIG_SLOT_TICK, Now());
            any = true;
        }
        // Only triggers that had a matching counter slot are evaluated.
        if (any) trig_Evaluate(static_cast<int32_t>(t));
    }
}

// Counter operations: 0 reset, 1 decrement, 2 increment, 3 start, 4 stop.
bool CounterAction(int32_t n, int32_t operation) {
    // A negative counter number fails like an unknown one.
    uint8_t* c = n >= 0 ? Counter(static_cast<uint32_t>(n)) : nullptr;
    if (!c || operation < 0 || operation > 4) return false;
    // Start and stop only set the running byte; the value and conditions are untouched.
    if (operation >= 3) {
        c[kCounterRunning] = operation == 3 ? 1 : 0;
        return true;
    }
    // The arithmetic wraps in 16 bits: decrementing 0 gives 65535, and incrementing 65535 gives 0.
    const uint16_t v = operation == 0 ? 0 : static_cast<uint16_t>(Get16(c) + (operation == 2 ? 1 : -1));
    Put16(c, v);
    CounterConditions(static_cast<uint32_t>(n), v);
    return true;
}

// Accepts flags 0 to 511. A nonzero clear clears the flag. Either way it posts event type 7 with
// the flag number and code 1 for cleared or 0 for set.
bool FlagAction(int32_t n, int32_t clear) {
    if (n < 0 || n >= TRIG_FLAGS) return false;
    sim_ServerLevel.trig.trig_Flags[n] = clear ? 0 : 1;
    Post(7, static_cast<uint16_t>(n), clear ? 1 : 0);
    return true;
}

// Event type 5 with the message number is the played event that triggers wait on.
void PlayedEvent(int32_t n) { Post(5, static_cast<uint16_t>(n)); }

// An unknown message number still posts its played event at once.
void PlayMessage(int32_t n) {
    if (!world_ServerLevel.level.level_Mission || n < 0 || static_cast<uint32_t>(n) >= world_ServerLevel.level.level_Mission->messages.count) {
        PlayedEvent(n);
        return;
    }
    const uint8_t* m = world_ServerLevel.level.level_Mission->messages.records + static_cast<size_t>(n) * ORF_MESSAGE_SIZE;
    char name[33] = {};
    // Name and sample fields are copied into zero-filled buffers one byte longer, so a field that
    // fills its width is still terminated.
    memcpy(name, m, 32);
    char sample[17] = {};
    memcpy(sample, m + kMessageSample, 16);
    bool sent = false;
    // The name NULLMSG skips the text lookup. The sample is still played.
    if (strcmp(name, "NULLMSG") != 0) {
        const FileTableEntry* e =
            world_ServerLevel.level.level_Mission->textData ? file_TableFindNamed(world_ServerLevel.level.level_Mission->textData, "MESSAGES", name) : nullptr;
        if (e && e->text) {
            call_IfSet(sim_Process.upcalls.sim_Net.sendText, e->text, SERVER_TO_ALL, 0, 0);
            sent = true;
        }
    }
    plat_SimLog("trig", "message %d %s%s", n, name, sent ? " text" : "");
    // A message cut off by this one is over.
    if (g_playing >= 0) {
        const int32_t old = g_playing;
        g_playing = -1;
        PlayedEvent(old);
    }
    // A nonzero result from speech_Play posts the played event at once. Otherwise n is recorded so
    // that trig_CounterTick posts it when the speech ends.
    if (speech_Play(sample, static_cast<uint32_t>(n) | SPEECH_VOICE_BIT) != 0) PlayedEvent(n);
    else g_playing = n;
}

// ---- Actions ------------------------------------------------------------------------------

bool BuiltinAction(const uint8_t* t) {
    const uint16_t cls = Get16(t + TRIG_ACTION_CLASS);
    const uint16_t a1 = Get16(t + TRIG_ARGUMENTS), a2 = Get16(t + TRIG_ARGUMENTS + 2), a3 = Get16(t + TRIG_ARGUMENTS + 4);
    // Class 0 acts on object or group a1 by a2: 0 take off, 1 activate, 2 change route by a3, 3
    // deactivate. Class 1 runs group action a2 on group a1, and 3 plays message a1. Class 4
    // applies counter operation a2 to counter a1, and 5 is a goal action from a3's two bytes.
    // Class 7 only logs, and 8 sets or clears flag a1. Any other class fails, so its trigger never
    // fires.
    switch (cls) {
    case 0:
        switch (a2) {
        case 0: return GroupTakeOff(a1);
        case 1: return Activate(a1);
        case 2: return ChangeRoute(ObjectByNumber(a1), a3);
        case 3: return Deactivate(a1);
        default: return false;
        }
    case 1: return GroupAction(a2, a1, a3);
    case 3: PlayMessage(a1); return true;
    case 4: return CounterAction(a1, a2);
    case 5: return tacmap_GoalAction(a3 >> 8, a3 & 0xFF) != 0;
    case 7:
        plat_SimLog("trig", "award %u %u", (unsigned)a2, (unsigned)a3);
        return true;
    case 8: return FlagAction(a1, a2);
    default: return false;
    }
}

// The trigger's compiled action list: true when every entry was performed.
bool ListAction(const uint8_t* t) {
    // The index of the list's first node is at offset 2, and an index past the node table fails.
    const uint32_t first = Get16(t + TRIG_ACTION_LIST);
    if (first >= world_ServerLevel.level.level_Mission->nodeCount) return false;
    const OrfTriggerNode* node = &world_ServerLevel.level.level_Mission->nodes[first];
    // A list runs through each node at most once.
    for (uint32_t steps = 0; node && steps < world_ServerLevel.level.level_Mission->nodeCount; steps++, node = node->node1) {
        if (node->word[0] & 1) continue;
        const OrfTriggerAction* a = node->action;
        if (!a || !a->handler || !a->handler->routine) return false;
        // An action without arguments gets a zero block, so a routine can always read its words.
        static const int32_t kNone[ORF_ARGUMENTS_SIZE / 4] = {};
        if (!a->handler->routine(a->arguments ? a->arguments->word : kNone)) return false;
    }
    return true;
}

// ---- Action keywords ------------------------------------------------------------------------

// The argument block's third word is the first argument.
int32_t First(const int32_t* arguments) { return arguments[2]; }

// The only keyword that always succeeds without doing anything.
int32_t ActionNop(const int32_t*) { return 1; }
// A list that reaches one of these stops there, and its trigger stays unfired.
int32_t ActionNotPerformed(const int32_t*) { return 0; }
// Counter keywords take the counter number from the first argument; CounterAction's true or false
// becomes 1 or 0.
int32_t ActionDec(const int32_t* a) { return CounterAction(First(a), 1); }
int32_t ActionInc(const int32_t* a) { return CounterAction(First(a), 2); }
int32_t ActionReset(const int32_t* a) { return CounterAction(First(a), 0); }
int32_t ActionStart(const int32_t* a) { return CounterAction(First(a), 3); }
int32_t ActionStop(const int32_t* a) { return CounterAction(First(a), 4); }
// Playing always counts as performed, even for an unknown message.
int32_t ActionPlay(const int32_t* a) {
    PlayMessage(First(a));
    return 1;
}

}  // namespace

// Only nop, the five counter keywords and play_m do work here; every other keyword reports not
// performed. The null entry ends the table.
const TriggerActionEntry trig_ActionTable[] = {
    {"nop", 0, 0, ActionNop},
    {"activate_g", 1, 1, ActionNotPerformed},
    {"activate_o", 2, 1, ActionNotPerformed},
    {"award_wn", 3, 2, ActionNotPerformed},
    {"breakescort_f", 4, 1, ActionNotPerformed},
    {"changealliance_fa", 5, 2, ActionNotPerformed},
    {"changepath_fy", 6, 2, ActionNotPerformed},
    {"changepath_oy", 7, 2, ActionNotPerformed},
    {"clear_v", 8, 1, ActionNotPerformed},
    {"deactivate_g", 9, 1, ActionNotPerformed},
    {"deactivate_o", 10, 1, ActionNotPerformed},
    {"dec_c", 11, 1, ActionDec},
    {"deduct_w", 12, 1, ActionNotPerformed},
    {"destroy_g", 13, 1, ActionNotPerformed},
    {"escort_ff", 14, 2, ActionNotPerformed},
    {"hudflash", 15, 0, ActionNotPerformed},
    {"inc_c", 16, 1, ActionInc},
    {"missionbonus_n", 17, 1, ActionNotPerformed},
    {"missionfailure", 18, 0, ActionNotPerformed},
    {"missionprimary_n", 19, 1, ActionNotPerformed},
    {"missionsecondary_n", 20, 1, ActionNotPerformed},
    {"play_m", 21, 1, ActionPlay},
    {"reset_c", 22, 1, ActionReset},
    {"set_v", 23, 1, ActionNotPerformed},
    {"start_c", 24, 1, ActionStart},
    {"stop_c", 25, 1, ActionStop},
    {"takeoff_f", 26, 1, ActionNotPerformed},
    {"takeoff_o", 27, 1, ActionNotPerformed},
    {nullptr, 0, 0, nullptr},
};

// Out-of-range, fired or already running triggers, and triggers whose conditions do not hold,
// return without a log line.
void trig_Evaluate(int32_t trigger) {
    if (trigger < 0 || static_cast<uint32_t>(trigger) >= TriggerCount()) return;
    uint8_t* t = Trigger(static_cast<uint32_t>(trigger));
    if (t[TRIG_FIRED] || Active(trigger) || !ConditionsHold(t)) return;
    // Checked after the conditions, so only a trigger that would have run is logged as cut off.
    if (g_depth >= TRIG_DEPTH_LIMIT) {
        plat_SimLog("trig", "trigger %d not run: nested too deep", trigger);
        return;
    }
    // The depth covers the action and the fired event, which both post.
    g_active[g_depth++] = trigger;
    // A mission with compiled nodes uses only the action list; otherwise the built-in action is
    // used. A failed action leaves the trigger unfired, so a later evaluation tries again.
    if (world_ServerLevel.level.level_Mission->nodeCount ? ListAction(t) : BuiltinAction(t)) {
        t[TRIG_FIRED] = 1;
        plat_SimLog("trig", "trigger %d fired", trigger);
        // The fired event (type 4, the trigger number) is posted while this trigger is still on
        // the stack, so it cannot match this trigger's own slots.
        Post(4, static_cast<uint16_t>(trigger));
    }
    g_depth--;
}

void trig_PostEvent(void) {
    // Kept in a copy because nested evaluations post events through the same shared record.
    const TriggerEvent ev = sim_ServerLevel.trig.trig_Event;
    for (uint32_t n = 0; n < TriggerCount(); n++) {
        uint8_t* t = Trigger(n);
        if (t[TRIG_FIRED] || Active(static_cast<int32_t>(n))) continue;
        const Chain c = ChainOf(t);
        for (int32_t k = 0; k < c.count; k++) {
            uint8_t* s = Slot(t, static_cast<uint32_t>(c.slot[k]));
            // Latched non-momentary slots are skipped. Momentary slots match again and take the
            // new tick.
            if (s[TRIG_SLOT_MATCHED] && !s[TRIG_SLOT_MOMENTARY]) continue;
            // Type and code are compared on their low byte only; id and argument are compared as
            // full words.
            if (s[TRIG_SLOT_TYPE] != (ev.type & 0xFF) || Get16(s + TRIG_SLOT_ID) != ev.id ||
                s[TRIG_SLOT_CODE] != (ev.code & 0xFF) || Get16(s + TRIG_SLOT_ARGUMENT) != ev.argument)
                continue;
            if (c.extension[k] >= 0) {
                const uint8_t* x = Slot(t, static_cast<uint32_t>(c.extension[k]));
                if (x[TRIG_SLOT_TYPE] != (ev.extensionType & 0xFF) || Get16(x + TRIG_SLOT_ID) != ev.extensionId) continue;
            }
            Match(s);
            trig_Evaluate(static_cast<int32_t>(n));
            // Restores the event overwritten by nested posts before the next trigger is matched.
            // Each trigger takes at most one slot per event.
            sim_ServerLevel.trig.trig_Event = ev;
            break;
        }
    }
    // The poster finds its own event in the shared record afterwards.
    sim_ServerLevel.trig.trig_Event = ev;
}

void trig_CounterTick(void) {
    // Speech end is checked on every call, not only on counter calls.
    if (g_playing >= 0 && !speech_MessagePlaying(static_cast<uint32_t>(g_playing) | SPEECH_VOICE_BIT)) {
        const int32_t n = g_playing;
        g_playing = -1;
        PlayedEvent(n);
    }
    // Example: the call that finds g_phase at 0 runs the counters. The one that finds it at 39
    // sets it back to 0, so the counters step once every 40 calls.
    if (g_phase++ != 0) {
        if (g_phase >= 40) g_phase = 0;
        return;
    }
    if (!world_ServerLevel.level.level_Mission) return;
    for (uint32_t n = 0; n < world_ServerLevel.level.level_Mission->counters.count; n++) {
        uint8_t* c = Counter(n);
        if (!c[kCounterRunning]) continue;
        // A running counter at 65535 wraps to 0.
        const uint16_t v = static_cast<uint16_t>(Get16(c) + 1);
        Put16(c, v);
        CounterConditions(n, v);
    }
}

// The speech being played is forgotten without a played event. The flags are kept, not cleared.
void trig_Reset(void) {
    g_phase = 0;
    g_depth = 0;
    g_playing = -1;
    if (!world_ServerLevel.level.level_Mission) return;
    for (uint32_t n = 0; n < TriggerCount(); n++) {
        uint8_t* t = Trigger(n);
        t[TRIG_FIRED] = 0;
        // Every slot is cleared, including those that lie outside the chain.
        for (uint32_t i = 0; i < ORF_TRIGGER_CONDITIONS; i++) {
            uint8_t* s = Slot(t, i);
            s[TRIG_SLOT_MATCHED] = 0;
            Put32(s + TRIG_SLOT_TICK, 0);
        }
    }
    for (uint32_t n = 0; n < world_ServerLevel.level.level_Mission->counters.count; n++) {
        uint8_t* c = Counter(n);
        Put16(c, 0);
        c[kCounterRunning] = 0;
    }
    // Run only after every counter is zeroed, so an action fired by an equal-to-0 condition is not
    // wiped by a later zeroing.
    for (uint32_t n = 0; n < world_ServerLevel.level.level_Mission->counters.count; n++) CounterConditions(n, 0);
    // Each of the 512 flags is posted with its current state, with the same codes as FlagAction: 0
    // set, 1 clear.
    for (int32_t n = 0; n < TRIG_FLAGS; n++) Post(7, static_cast<uint16_t>(n), sim_ServerLevel.trig.trig_Flags[n] ? 0 : 1);
}
