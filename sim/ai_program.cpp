// The AI command interpreter: unit start by kind, the think routine, the
// run loop, the opcodes and the built-in programs.
#include "sim/ai_program.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/life.h"
#include "base/math.h"
#include "platform/simlog.h"
#include "sim/objmove.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "sim/trig.h"
#include "world/level.h"
#include "world/objarray.h"
#include "world/orf.h"
#include "world/terrain.h"
#include "world/world_state.h"

namespace {

// ---- Program blocks ----------------------------------------------------------

constexpr int32_t kBlockBuiltin = 1;
// Block 0 is never filled, so that a program counter of 0 (block 0, index 0) can only mean "no
// program", which ai_ProgramRun reports as a unit without AI commands.
constexpr int32_t kBlockLoaded = 2;

// A program block holds commands of 4 bytes each: the opcode, then three operand bytes read by
// S24, S16, U16 or as a register and mask byte.
struct Block {
    std::vector<uint8_t> code;  // 4 bytes a command
    // Trailing bytes short of a whole command are not counted, so they can never be reached by a
    // jump.
    int32_t Count() const { return static_cast<int32_t>(code.size() / 4); }
};
// Indexed by block number: 1 holds the built-in programs, 2 the one loaded program, and 0 stays
// empty.
Block g_blocks[3];
LIFE_OBJECT(LIFE_PROCESS, g_blocks)

int32_t Pc(int32_t block, int32_t index) { return block << 16 | index; }
// The shift is unsigned, so a negative counter gives a block of 0x8000 or more, which
// ai_ProgramRun rejects; for example 0x00010005 is block 1, index 5.
int32_t PcBlock(int32_t pc) { return static_cast<int32_t>(static_cast<uint32_t>(pc) >> 16); }
// Only 16 bits of index fit, which is why ai_ProgramLoad caps a loaded block at 0xFFFF commands.
int32_t PcIndex(int32_t pc) { return pc & 0xFFFF; }

// The built-in programs' labels, in AiProgram order.
const char* const kProgramNames[AI_PROGRAMS] = {
    "idle",        "taxi",       "takeoff", "climbout", "route",  "rejoin",          "gun",             "flak",
    "defence",     "area",       "idle-loop", "pullup", "follow", "strike",          "attack",          "landing",
    "target-lost", "solo-route", "escort",  "assist",   "guard",  "turn-minus-plus", "turn-plus-minus", "evade0",
    "evade1",      "evade2",     "evade3",  "evade4",   "evade5", "evade6",          "evade7"};

// A program's start as the pending-program word points at it.
struct Entry {
    // Kept in a struct so that a unit's pending-program word can point at a fixed address; EntryPc
    // finds the program by comparing that address, not by reading the word as code.
    int32_t pc;
};
// Filled by BuildBuiltins, one per AiProgram id, with the counter of that program's label.
Entry g_entries[AI_PROGRAMS];
LIFE_OBJECT(LIFE_PROCESS, g_entries)
Entry g_loadedEntry;

// The built-in block, written by a small assembler with named labels.
class Assembler {
public:
    std::vector<uint8_t> code;

    // The index the next appended command will have, which is also the value a label takes.
    int32_t Here() const { return static_cast<int32_t>(code.size() / 4); }
    void Op(uint8_t op, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0) {
        code.insert(code.end(), {op, b1, b2, b3});
    }
    // At returns the first match, so a second label of the same name is never reached by a
    // reference.
    void Label(const std::string& name) { labels_.push_back({name, Here()}); }
    // Jump, Call and BranchGe take a 24-bit displacement in bytes 1..3; the two flag branches keep
    // byte 1 for their mask and get only 16 bits in bytes 2..3.
    void Jump(const std::string& to) { Ref(AI_OP_JUMP, 0, to, true); }
    void Call(const std::string& to) { Ref(AI_OP_CALL, 0, to, true); }
    void BranchGe(const std::string& to) { Ref(AI_OP_BRANCHGE, 0, to, true); }
    void BranchClear(uint8_t mask, const std::string& to) { Ref(AI_OP_BRANCHCLEAR, mask, to, false); }
    void BranchSet(uint8_t mask, const std::string& to) { Ref(AI_OP_BRANCHSET, mask, to, false); }
    // The service repeated once a frame until it reports done.
    void Until(uint8_t service) {
        // Emits service, yield, then a branch back to the service while flag bit 1 is clear, so
        // the service runs once a frame until it reports done. The displacement is relative to the
        // branch itself: with the service at 10 the branch sits at 12 and back is -2, stored as
        // 0xFF 0xFE and read back by S16 as -2, giving 12 - 2 = 10.
        const int32_t at = Here();
        Op(service);
        Op(AI_OP_YIELD);
        const int32_t back = at - Here();
        Op(AI_OP_BRANCHCLEAR, 1, static_cast<uint8_t>(back >> 8), static_cast<uint8_t>(back));
    }
    // Big-endian in bytes 1..3; Execute always puts the value in register 0 and sign-extends it,
    // so 0xFFC00000 becomes -0x400000.
    void Load24(int32_t value) {
        Op(AI_OP_LOAD24, static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value));
    }
    // Byte 1 names the register, bytes 2..3 the record offset, high byte first.
    void Field(uint8_t op, uint8_t reg, uint16_t offset) {
        Op(op, reg, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset));
    }
    int32_t At(const std::string& name) const {
        for (const auto& l : labels_)
            if (l.first == name) return l.second;
        return -1;
    }
    // Resolves the references; false when a label is missing.
    bool Finish() {
        // Every displacement is target minus the referring command's index, the same base Execute
        // adds to (r.index + displacement). Wide fixups overwrite bytes 1..3; narrow ones leave
        // byte 1, the mask, in place.
        for (const Fixup& f : fixups_) {
            const int32_t target = At(f.label);
            // A missing label makes the whole block fail; BuildBuiltins then leaves the built-in
            // block and the entries empty.
            if (target < 0) return false;
            const int32_t d = target - f.at;
            // Taken only after all code is appended, so the vector no longer grows while the
            // pointers are used.
            uint8_t* c = &code[static_cast<size_t>(f.at) * 4];
            if (f.wide) c[1] = static_cast<uint8_t>(d >> 16);
            c[2] = static_cast<uint8_t>(d >> 8);
            c[3] = static_cast<uint8_t>(d);
        }
        return true;
    }

private:
    struct Fixup {
        int32_t at;
        std::string label;
        bool wide;
    };
    std::vector<std::pair<std::string, int32_t>> labels_;
    std::vector<Fixup> fixups_;
    // The command goes out with a zero displacement and the fixup records its index, patched by
    // Finish once every label is known.
    void Ref(uint8_t op, uint8_t b1, const std::string& to, bool wide) {
        fixups_.push_back({Here(), to, wide});
        Op(op, b1);
    }
};

// Record offsets the programs address.
constexpr uint16_t kHeading = 0x18, kPitch = 0x1c, kRoll = 0x20;
// Offsets into the object record that LOAD and STORE reach through obj_FieldRead and
// obj_FieldWrite.
constexpr uint16_t kCommandedHeading = 0xe0, kCommandedPitch = 0xe4, kCommandedRoll = 0xe8;

// Commanded angle = own angle + r0, then STEER until done.
void TurnBy(Assembler& a, int32_t quarterTurns, uint16_t own, uint16_t commanded, bool wrap) {
    // With 25-bit angles a full turn is 0x2000000, so 0x400000 shifted left by 1 is a quarter turn
    // (0x800000) and by 2 a half turn (0x1000000); any negative count gives exactly one quarter
    // turn the other way (-0x800000).
    a.Load24(quarterTurns < 0 ? -0x800000 : 0x400000);
    if (quarterTurns > 0) a.Op(AI_OP_SHIFTLEFT, 0, static_cast<uint8_t>(quarterTurns));
    a.Field(AI_OP_LOAD, 1, own);
    a.Op(AI_OP_ADD, 1, 0);
    // Only roll is wrapped into 0..0x1FFFFFF; pitch targets are stored as the plain sum.
    if (wrap) a.Op(AI_OP_WRAPANGLE, 1);
    a.Field(AI_OP_STORE, 1, commanded);
    // Steers toward the commanded angle until the steering service reports done, then returns to
    // the caller.
    a.Until(AI_OP_STEER);
    a.Op(AI_OP_RETURN);
}

// An endless loop: the service once a frame, its result never tested.
void Loop(Assembler& a, const char* name, uint8_t service) {
    a.Label(name);
    a.Op(service);
    a.Op(AI_OP_YIELD);
    a.Jump(name);
}

// The random pair of turns of manoeuvres 0 and 2.
void TwoTurns(Assembler& a, const std::string& tag) {
    // Register 0 becomes 0 or 1 with the zero flag set on 0; on 0 the branch falls through to two
    // plus turns, on 1 it takes two minus turns. The tag keeps each manoeuvre's labels distinct.
    a.Op(AI_OP_RANDOM, 0, 0, 1);
    a.BranchClear(static_cast<uint8_t>(AI_FLAG_ZERO), tag + "-else");
    a.Call("turn-plus");
    a.Call("turn-plus");
    a.Jump(tag + "-end");
    a.Label(tag + "-else");
    a.Call("turn-minus");
    a.Call("turn-minus");
    a.Label(tag + "-end");
}

void Calls(Assembler& a, std::initializer_list<const char*> names) {
    for (const char* n : names) a.Call(n);
}

// Each evasive manoeuvre ends by levelling out, pausing, then resuming the state saved before the
// evasion.
void EvasionEnd(Assembler& a) {
    Calls(a, {"level", "pause"});
    a.Op(AI_OP_RESUME);
}

// Runs once per process, on the first call of any entry point that needs the programs. The flag is
// set before assembling, so a failed Finish is not retried.
void BuildBuiltins() {
    static bool built = false;
    if (built) return;
    built = true;
    Assembler a;
    // Waits forever; the unit only leaves it when another program is pended or switched to.
    a.Label("idle");
    a.Op(AI_OP_YIELD);
    a.Jump("idle");

    // Turns to the current route step, taxis to it, then ROUTESTEP either switches to take-off or
    // advances the step and loops.
    a.Label("taxi");
    a.Until(AI_OP_TURNTOSTEP);
    a.Until(AI_OP_TAXI);
    a.Op(AI_OP_ROUTESTEP);
    a.Jump("taxi");

    // Lines up on the commanded heading, rolls until take-off speed, then steers to the pitch set
    // at lift-off before flying the route.
    a.Label("takeoff");
    a.Until(AI_OP_TURNHEADING);
    a.Until(AI_OP_TAKEOFFROLL);
    a.Until(AI_OP_STEER);
    a.Jump("route");

    a.Label("climbout");
    a.Until(AI_OP_CLIMBOUT);
    a.Jump("route");

    // CRUISE runs once on entry and may switch a member to attack, rejoin or follow; route-loop
    // then flies to each waypoint and runs its action.
    a.Label("route");
    a.Op(AI_OP_CRUISE);
    a.Label("route-loop");
    a.Until(AI_OP_FLYWAYPOINT);
    a.Op(AI_OP_WAYPOINTACTION);
    a.Jump("route-loop");

    Loop(a, "rejoin", AI_OP_REJOIN);
    Loop(a, "gun", AI_OP_AAA);
    Loop(a, "flak", AI_OP_FLAK);
    Loop(a, "defence", AI_OP_DEFEND);
    Loop(a, "area", AI_OP_AREASEARCH);
    a.Label("idle-loop");
    a.Op(AI_OP_YIELD);
    a.Jump("idle-loop");

    // Pull up until 0x500000 above the terrain.
    a.Label("pullup");
    // Levels out first, then climbs until the unit is 0x500000 above the terrain under it.
    a.Op(AI_OP_STATE, AI_STATE_PULLUP);
    a.Until(AI_OP_LEVEL);
    a.Label("pullup-loop");
    a.Op(AI_OP_HEIGHT, 1);
    // LOAD16 carries only 16 bits, so 0x5000 shifted left by 8 builds 0x500000 in register 0.
    a.Op(AI_OP_LOAD16, 0, 0x50, 0x00);
    a.Op(AI_OP_SHIFTLEFT, 0, 8);
    // Compares height minus 0x500000; at height 0x100000 the result is negative with no overflow,
    // sign differs from overflow, and BranchGe does not jump.
    a.Op(AI_OP_COMPARE, 1, 0);
    a.BranchGe("pullup-end");
    // A commanded pitch of 0x280000, about 28 degrees in 25-bit angles.
    a.Load24(0x280000);
    a.Field(AI_OP_STORE, 0, kCommandedPitch);
    a.Until(AI_OP_STEER);
    a.Jump("pullup-loop");
    a.Label("pullup-end");
    a.Until(AI_OP_LEVEL);
    a.Op(AI_OP_RESUME);

    Loop(a, "follow", AI_OP_FORMATION);

    // One ground attack run, one shot, then back to the route (CRUISE included).
    a.Label("strike");
    a.Op(AI_OP_STATE, AI_STATE_STRIKE);
    a.Until(AI_OP_ATTACK);
    a.Op(AI_OP_FIRE);
    a.Op(AI_OP_YIELD);
    a.Jump("route");

    // Steers to the commanded angles, then ACQUIRE sets carry when there is no target; with a
    // target it attacks, fires, waits for the burst and looks again; without one it levels out and
    // returns to the route.
    a.Label("attack");
    a.Op(AI_OP_STATE, AI_STATE_ATTACK);
    a.Until(AI_OP_STEER);
    a.Label("attack-acquire");
    a.Op(AI_OP_ACQUIRE);
    a.BranchClear(1, "attack-target");
    a.Until(AI_OP_LEVEL);
    a.Jump("route");
    a.Label("attack-target");
    a.Until(AI_OP_ATTACK);
    a.Op(AI_OP_FIRE);
    a.Op(AI_OP_YIELD);
    a.Until(AI_OP_BURST);
    a.Jump("attack-acquire");

    a.Label("landing");
    a.Op(AI_OP_STATE, AI_STATE_LANDING);
    a.Until(AI_OP_LAND);
    // Levels out, then re-enters attack, which either finds a target or goes back to the route.
    a.Label("target-lost");
    a.Call("level");
    a.Jump("attack");

    // Accelerates to skill-scaled cruise speed and enters the route loop past CRUISE, so the unit
    // never switches to follow, rejoin or attack there.
    a.Label("solo-route");
    a.Op(AI_OP_STATE, AI_STATE_ROUTE);
    a.Op(AI_OP_DESIREDSPEED, 1);
    a.Until(AI_OP_SPEED);
    a.Jump("route-loop");

    // Takes the nearest hostile in range (mode 0); with one it attacks, otherwise it flies
    // formation for good.
    a.Label("escort");
    a.Op(AI_OP_TARGET, 0);
    a.Op(AI_OP_ACQUIRE);
    a.BranchClear(1, "attack");
    Loop(a, "escort-loop", AI_OP_FORMATION);

    // Mode 1: the leader's target, unless that is this unit, or the nearest hostile when there is
    // no leader; attack's own ACQUIRE covers a null result.
    a.Label("assist");
    a.Op(AI_OP_TARGET, 1);
    a.Jump("attack");

    // Mode 3: the nearest hostile around the leader; with none, carry is set and the unit escorts
    // instead.
    a.Label("guard");
    a.Op(AI_OP_TARGET, 3);
    a.Op(AI_OP_ACQUIRE);
    a.BranchSet(1, "escort");
    a.Jump("attack");

    // Subroutines.
    a.Label("level");
    a.Until(AI_OP_LEVEL);
    a.Op(AI_OP_RETURN);

    // Reaches cruise speed, loads the skill-scaled pause length, adds 0..63 random frames, then
    // counts register 0 down once a frame until it hits zero; a pause of 60 frames at skill factor
    // 0x10000 lasts 60 to 123 frames.
    a.Label("pause");
    a.Op(AI_OP_DESIREDSPEED, 1);
    a.Until(AI_OP_SPEED);
    a.Op(AI_OP_PAUSELOAD);
    a.Op(AI_OP_RANDOM, 1, 0, 0x3F);
    a.Op(AI_OP_ADD, 0, 1);
    a.Label("pause-loop");
    a.Op(AI_OP_DEC, 0);
    a.Op(AI_OP_YIELD);
    a.BranchClear(static_cast<uint8_t>(AI_FLAG_ZERO), "pause-loop");
    a.Op(AI_OP_RETURN);

    // Quarter- and half-turn subroutines, each ending in RETURN and reached only by CALL.
    a.Label("roll-over");
    TurnBy(a, 2, kRoll, kCommandedRoll, true);
    a.Label("pitch-up");
    TurnBy(a, 1, kPitch, kCommandedPitch, false);
    a.Label("pitch-down");
    TurnBy(a, -1, kPitch, kCommandedPitch, false);
    a.Label("turn-plus");
    TurnBy(a, 1, kHeading, kCommandedHeading, false);
    a.Label("turn-minus");
    TurnBy(a, -1, kHeading, kCommandedHeading, false);

    // Sets pitch and roll to zero and adds a half turn (0x400000 << 2 = 0x1000000) to the heading
    // itself, wrapped, so the unit faces the other way at once rather than steering there.
    a.Label("reverse");
    a.Op(AI_OP_LOAD16, 0, 0, 0);
    a.Field(AI_OP_STORE, 0, kPitch);
    a.Field(AI_OP_STORE, 0, kRoll);
    a.Load24(0x400000);
    a.Op(AI_OP_SHIFTLEFT, 0, 2);
    a.Field(AI_OP_LOAD, 1, kHeading);
    a.Op(AI_OP_ADD, 1, 0);
    a.Op(AI_OP_WRAPANGLE, 1);
    a.Field(AI_OP_STORE, 1, kHeading);
    a.Op(AI_OP_RETURN);

    // The pair of turns for these two program ids, then straight into attack.
    a.Label("turn-minus-plus");
    Calls(a, {"turn-minus", "turn-plus"});
    a.Jump("attack");
    a.Label("turn-plus-minus");
    Calls(a, {"turn-plus", "turn-minus"});
    a.Jump("attack");

    // Evasive manoeuvres.
    a.Label("evade0");
    a.Call("level");
    TwoTurns(a, "evade0");
    EvasionEnd(a);

    // Two quarter pitch-ups (half a loop), a roll of half a turn, then the heading reversal.
    a.Label("evade1");
    Calls(a, {"level", "pitch-up", "pitch-up", "roll-over", "reverse"});
    EvasionEnd(a);

    a.Label("evade2");
    Calls(a, {"level", "roll-over"});
    a.Load24(static_cast<int32_t>(0xFFC00000u));  // 0xC00000 as a signed 24-bit value
    // -0x400000 masked to 25 bits is 0x1C00000, an eighth of a turn below level as the commanded
    // pitch.
    a.Op(AI_OP_WRAPANGLE, 0);
    a.Field(AI_OP_STORE, 0, kCommandedPitch);
    a.Until(AI_OP_STEER);
    TwoTurns(a, "evade2");
    EvasionEnd(a);

    a.Label("evade3");
    Calls(a, {"level", "roll-over", "pitch-down", "pitch-down", "reverse"});
    EvasionEnd(a);

    a.Label("evade4");
    Calls(a, {"level", "pitch-up", "roll-over", "pitch-down", "pitch-down", "roll-over", "pitch-up"});
    EvasionEnd(a);

    a.Label("evade5");
    Calls(a, {"level", "pitch-up", "pitch-up", "pitch-up", "pitch-up"});
    EvasionEnd(a);

    // S-turns: one random bit picks between the two mirrored sequences of four quarter turns.
    a.Label("evade6");
    a.Call("level");
    a.Op(AI_OP_RANDOM, 0, 0, 1);
    a.BranchClear(static_cast<uint8_t>(AI_FLAG_ZERO), "evade6-else");
    Calls(a, {"turn-minus", "turn-plus", "turn-plus", "turn-minus"});
    a.Jump("evade6-end");
    a.Label("evade6-else");
    Calls(a, {"turn-plus", "turn-minus", "turn-minus", "turn-plus"});
    a.Label("evade6-end");
    EvasionEnd(a);

    // Two quarter turns in a random direction, then a half loop, roll-over and heading reversal.
    a.Label("evade7");
    a.Call("level");
    a.Op(AI_OP_RANDOM, 0, 0, 1);
    a.BranchClear(static_cast<uint8_t>(AI_FLAG_ZERO), "evade7-else");
    Calls(a, {"turn-minus", "turn-minus"});
    a.Jump("evade7-end");
    a.Label("evade7-else");
    Calls(a, {"turn-plus", "turn-plus"});
    a.Label("evade7-end");
    Calls(a, {"pitch-up", "pitch-up", "roll-over", "reverse"});
    EvasionEnd(a);

    // On a missing label the built-in block stays empty and every entry stays 0, so units then
    // stop with the no-commands error.
    if (!a.Finish()) return;
    g_blocks[kBlockBuiltin].code = a.code;
    // Each program id's entry gets the counter of its label in block 1.
    for (int32_t n = 0; n < AI_PROGRAMS; n++) g_entries[n].pc = Pc(kBlockBuiltin, a.At(kProgramNames[n]));
}
LIFE_OBJECT(LIFE_PROCESS, BuildBuiltins::built)

const char* ProgramName(int32_t pc) {
    // A reverse lookup for the log lines only: an entry's name, "loaded" for block 2, else "?".
    for (int32_t n = 0; n < AI_PROGRAMS; n++)
        if (g_entries[n].pc == pc) return kProgramNames[n];
    return PcBlock(pc) == kBlockLoaded ? "loaded" : "?";
}

// ---- Operands ---------------------------------------------------------------------

int32_t S24(const uint8_t* c) { return static_cast<int32_t>(static_cast<uint32_t>(c[1]) << 24 | c[2] << 16 | c[3] << 8) >> 8; }
// Bytes 2..3 as a signed 16-bit value; S24 above sign-extends bytes 1..3 by placing them in the
// top 24 bits and shifting right by 8.
int32_t S16(const uint8_t* c) { return static_cast<int16_t>(static_cast<uint16_t>(c[2] << 8 | c[3])); }
uint16_t U16(const uint8_t* c) { return static_cast<uint16_t>(c[2] << 8 | c[3]); }

// ---- Flags -------------------------------------------------------------------------

int32_t ResultFlags(uint32_t r, bool carry, bool overflow, bool aux) {
    // Every flag word carries AI_FLAG_FIXED; parity is set when the low byte has an even number of
    // one bits, sign from bit 31, zero when the whole 32-bit result is 0.
    int32_t f = AI_FLAG_FIXED;
    if (carry) f |= AI_FLAG_CARRY;
    if (!(__builtin_popcount(r & 0xFF) & 1)) f |= AI_FLAG_PARITY;
    if (aux) f |= AI_FLAG_AUX;
    if (r == 0) f |= AI_FLAG_ZERO;
    if (r & 0x80000000u) f |= AI_FLAG_SIGN;
    if (overflow) f |= AI_FLAG_OVERFLOW;
    return f;
}

// Carry when the unsigned sum wraps (result below a), overflow when both operands share a sign the
// result lacks; 0x7FFFFFFF + 1 gives sign and overflow but no carry. Aux is the carry out of bit
// 3.
int32_t AddFlags(uint32_t a, uint32_t b, uint32_t r) {
    return ResultFlags(r, r < a, ((a ^ r) & (b ^ r) & 0x80000000u) != 0, ((a ^ b ^ r) & 0x10) != 0);
}
// Carry is the unsigned borrow (a below b); overflow when the operands differ in sign and the
// result's sign differs from a.
int32_t SubFlags(uint32_t a, uint32_t b, uint32_t r) {
    return ResultFlags(r, a < b, ((a ^ b) & (a ^ r) & 0x80000000u) != 0, ((a ^ b ^ r) & 0x10) != 0);
}
int32_t LogicFlags(uint32_t r) { return ResultFlags(r, false, false, false); }

// Changes only the carry bit, leaving the zero, sign and other flags of earlier arithmetic as they
// were.
void SetCarry(_AI_DCB* u, bool on) { u->flagsWord = on ? (u->flagsWord | AI_FLAG_CARRY) : (u->flagsWord & ~AI_FLAG_CARRY); }

// ---- The run ---------------------------------------------------------------------------

enum class Next { On, Yield, Stop };

// The state of one call of ai_ProgramRun; block and index are read again from the program counter
// before each command.
struct Run {
    ObjectRecord* o;
    _AI_DCB* u;
    const Block* block;
    int32_t index;      // the command being run
    // Bounded by AI_RUN_LIMIT, which ends a program that never yields.
    int32_t count;      // commands run this frame
    // Only used in the invalid-command message.
    uint8_t lastOp;
};

const AiUnitType* TypeOf(_AI_DCB* u) { return static_cast<const AiUnitType*>(u->unitType); }

// After the report the counter and pending word are cleared and the think routine removed, so the
// unit stops where it is even when the error handler returns.
void Error(ObjectRecord* o, const char* format) {
    _AI_DCB* u = ai_Unit(o);
    ai_MissionError(format, o);
    // The program ends: the unit stays where it is.
    if (u) {
        u->programCounter = 0;
        u->pendingProgram = nullptr;
    }
    o->think = nullptr;
}

// The format keeps a %s (written as %%s) for ai_MissionError to fill with the unit's name; the
// command and value are printed in now.
void ErrorCommand(ObjectRecord* o, const char* what, int32_t op, int32_t value) {
    char format[160];
    snprintf(format, sizeof format, "Mission Error!\n\n%%s %s [CMD=%d, %d]!", what, op, value);
    Error(o, format);
}

// Posts a trigger event of this type, id and code, with the remaining fields zero.
void Post(uint16_t type, uint16_t id, uint16_t code) {
    sim_ServerLevel.trig.trig_Event = TriggerEvent{type, id, code, 0, 0, 0};
    trig_PostEvent();
}

// The unit's program counter moves to a command of the current block.
Next JumpTo(Run& r, int64_t target, uint8_t op) {
    // The target is computed in 64 bits so index plus displacement cannot wrap; jumps stay in the
    // current block.
    if (target < 0 || target >= r.block->Count()) {
        ErrorCommand(r.o, "jumps outside its program", op, static_cast<int32_t>(target - r.index));
        return Next::Stop;
    }
    r.u->programCounter = Pc(PcBlock(r.u->programCounter), static_cast<int32_t>(target));
    return Next::On;
}

// No bounds check here: the next pass of ai_ProgramRun rejects an index past the block's end.
void Advance(Run& r) { r.u->programCounter = Pc(PcBlock(r.u->programCounter), r.index + 1); }

// Takes effect in the same run, since the caller returns On; Pend below only takes effect at the
// next ai_ProgramRun.
void SwitchTo(_AI_DCB* u, int32_t program) { u->programCounter = g_entries[program].pc; }
// The first program of a unit: taken at its first run.
void Pend(_AI_DCB* u, int32_t program) { u->pendingProgram = &g_entries[program]; }

// Bit 0 of the mission record's flag byte marks the unit; bit 3 of byte 13 picks which of the two
// airborne-start counters is raised.
void StartedInAir(ObjectRecord* o, _AI_DCB* u) {
    const uint8_t* record = static_cast<const uint8_t*>(u->missionRecord);
    if (record && (record[ORF_PLACED_AI + ORF_AI_FLAG_BYTE] & 1)) {
        o->flags |= OBJ_FLAG_STARTED_AIRBORNE;
        sim_ServerLevel.ai.ai_AirStartCount[(record[13] & 0x08) ? 1 : 0]++;
    }
}

// The unit's route-step list and its current entry.
bool CurrentStep(_AI_DCB* u, OrfRouteStep* step) {
    // False when the unit has no current route step; the step is decoded fresh from the mission
    // data each time.
    if (!u->routeStep) return false;
    orf_RouteStepDecode(static_cast<const uint8_t*>(u->routeStep), step);
    return true;
}
// Steps through the unit's list in the mission's fifth array; on the last entry the step stays, so
// ROUTESTEP keeps meeting it.
void NextStep(_AI_DCB* u) {
    if (!world_ServerLevel.level.level_Mission || u->stepList >= world_ServerLevel.level.level_Mission->array5.count) return;
    const OrfGroup& g = world_ServerLevel.level.level_Mission->array5.groups[u->stepList];
    if (static_cast<uint32_t>(u->stepNumber) + 1 >= g.itemCount) return;  // the last entry stays
    u->stepNumber++;
    u->routeStep = g.items + static_cast<size_t>(u->stepNumber) * ORF_ARRAY5_ITEM_SIZE;
}

// Mode 0, or mode 1 without a leader: nearest hostile; mode 1: the leader's target, null when that
// is this unit; mode 3: nearest hostile around the leader, null without one; any other mode keeps
// the current target.
ObjectRecord* TargetByMode(ObjectRecord* o, _AI_DCB* u, int32_t mode) {
    constexpr int32_t kTargetRange = 0x59100000;
    if (mode == 0 || (mode == 1 && !u->leader)) return ai_NearestHostile(o, kTargetRange);
    if (mode == 1) return u->leader->target == o ? nullptr : u->leader->target;
    if (mode == 3) return u->leader ? ai_NearestHostile(u->leader, kTargetRange) : nullptr;
    return o->target;
}

// An air-defence site fired or launched (flak fires every 4 frames: one
// line in 32 frames).
void Engaged(const ObjectRecord* o, const char* service) {
    // Flak is logged only when the frame counter is a multiple of 32; the other sites each time
    // they report.
    if (service[0] == 'f' && (o->frameCounter & 31) != 0) return;
    const ObjectRecord* t = o->target;
    plat_SimLog("ai", "engage unit=%u site=%s target=%u%s", (unsigned)o->missionObject, service,
                t ? (unsigned)t->missionObject : 0u, t && (t->flags & OBJ_FLAG_PLAYER) ? " player" : "");
}

// The commands that only call a unit-AI service: how its result is kept.
enum class Keep { Carry, Nothing, Site };
struct Service {
    uint8_t op;
    Keep keep;
    int32_t (*routine)(ObjectRecord*);
    const char* site;
};
// Carry services report done through the carry for Until loops; Nothing services have their result
// dropped; Site services log an engagement when they return nonzero.
constexpr Service kServices[] = {
    {AI_OP_FLYWAYPOINT, Keep::Carry, ai_FlyToWaypoint, nullptr},
    {AI_OP_LEVEL, Keep::Carry, ai_LevelOut, nullptr},
    {AI_OP_STEER, Keep::Carry, ai_SteerToCommand, nullptr},
    {AI_OP_AIM, Keep::Carry, ai_AimAtTarget, nullptr},
    {AI_OP_TAXI, Keep::Carry, ai_TaxiToStep, nullptr},
    {AI_OP_TURNTOSTEP, Keep::Carry, ai_TurnToStep, nullptr},
    {AI_OP_TURNHEADING, Keep::Carry, ai_TurnToHeading, nullptr},
    {AI_OP_CLIMBOUT, Keep::Carry, ai_ClimbOut, nullptr},
    {AI_OP_BURST, Keep::Carry, ai_BurstDone, nullptr},
    {AI_OP_LAND, Keep::Carry, ai_LandingRoll, nullptr},
    {AI_OP_FORMATION, Keep::Nothing, ai_FlyFormation, nullptr},
    {AI_OP_REJOIN, Keep::Nothing, ai_Rejoin, nullptr},
    {AI_OP_DEFEND, Keep::Site, ai_DefenceSearch, "defence"},
    {AI_OP_AAA, Keep::Site, ai_GunDefence, "gun"},
    {AI_OP_FLAK, Keep::Site, ai_FlakFire, "flak"},
    {AI_OP_AREASEARCH, Keep::Site, ai_AreaSearch, "area"},
};

// Runs the command when it is a plain service call; false when it is not.
bool RunService(_AI_DCB* u, uint8_t op) {
    // Each opcode appears once in the table, and a matched service always advances to the next
    // command in the caller.
    for (const Service& s : kServices) {
        if (s.op != op) continue;
        const int32_t result = s.routine(&u->object);
        if (s.keep == Keep::Carry) SetCarry(u, result != 0);
        else if (s.keep == Keep::Site && result) Engaged(&u->object, s.site);
        return true;
    }
    return false;
}

// Returns On to run the next command in the same frame, Yield to end the frame, Stop after an
// error; only the low two bits of byte 1 pick a register, so there are four.
Next Execute(Run& r, const uint8_t* c) {
    ObjectRecord* o = r.o;
    _AI_DCB* u = r.u;
    const uint8_t op = c[0];
    int32_t* reg = &u->registers[c[1] & 3];
    if (RunService(u, op)) {
        Advance(r);
        return Next::On;
    }
    switch (op) {
    // Advances before yielding, so the next frame resumes after the yield.
    case AI_OP_YIELD:
        Advance(r);
        return Next::Yield;
    case AI_OP_JUMP:
        return JumpTo(r, static_cast<int64_t>(r.index) + S24(c), op);
    case AI_OP_CALL:
        // The return stack holds AI_RETURN_DEPTH counters; one more call is reported and the unit
        // stops.
        if (u->returnDepth >= AI_RETURN_DEPTH) {
            ErrorCommand(o, "calls too deep", op, u->returnDepth);
            return Next::Stop;
        }
        // Pushes the call's own counter; RETURN resumes at its index plus 1.
        u->returnStack[u->returnDepth++] = u->programCounter;
        u->returnAddress = u->programCounter;
        return JumpTo(r, static_cast<int64_t>(r.index) + S24(c), op);
    case AI_OP_RETURN: {
        // A return with an empty stack, or into another block, ends the unit's program with an
        // error.
        if (u->returnDepth == 0) {
            ErrorCommand(o, "returns without a call", op, 0);
            return Next::Stop;
        }
        const int32_t back = u->returnStack[--u->returnDepth];
        u->returnAddress = u->returnDepth ? u->returnStack[u->returnDepth - 1] : 0;
        if (PcBlock(back) != PcBlock(u->programCounter)) {
            ErrorCommand(o, "returns outside its program", op, PcIndex(back));
            return Next::Stop;
        }
        return JumpTo(r, PcIndex(back) + 1, op);
    }
    // Byte 1 is the mask, byte 2 the values: masked bits are cleared, then set where byte 2 has
    // them; mask 0x01 with value 0x01 sets only bit 0.
    case AI_OP_SETFLAGS:
        u->flagsWord = (u->flagsWord & ~c[1]) | (c[1] & c[2]);
        break;
    // Byte 1 is the mask, so the displacement is 16-bit; a miss advances and runs on in the same
    // frame.
    case AI_OP_BRANCHCLEAR:
        if (!(u->flagsWord & c[1])) return JumpTo(r, static_cast<int64_t>(r.index) + S16(c), op);
        Advance(r);
        return Next::On;
    case AI_OP_BRANCHSET:
        if (u->flagsWord & c[1]) return JumpTo(r, static_cast<int64_t>(r.index) + S16(c), op);
        Advance(r);
        return Next::On;
    case AI_OP_LOAD24:
        u->registers[0] = S24(c);
        break;
    // Zero-extended into the register named by byte 1.
    case AI_OP_LOAD16:
        *reg = U16(c);
        break;
    // A failed field read or write stops the unit with the offset in the message.
    case AI_OP_STORE:
    case AI_OP_LOAD: {
        // STORE takes its offset signed; a negative one is never in the table.
        const uint32_t off = op == AI_OP_STORE ? static_cast<uint32_t>(S16(c)) : U16(c);
        const int32_t failed = op == AI_OP_STORE ? obj_FieldWrite(o, off, *reg) : obj_FieldRead(o, off, reg);
        if (failed) {
            ErrorCommand(o, "has a bad field offset", op, static_cast<int32_t>(off));
            return Next::Stop;
        }
        break;
    }
    // Air attack in the attack state, ground fire otherwise; carry is always set afterwards.
    case AI_OP_FIRE:
        if (u->aiState == AI_STATE_ATTACK) ai_FireAtTarget(o);
        else ai_GroundFire(o);
        plat_SimLog("ai", "fire unit=%u weapon=%u%s", (unsigned)o->missionObject, (unsigned)u->weapon,
                    o->target && o->target->pool == &world_ServerLevel.objarray.level_ServerArrays.player ? " at player" : "");
        SetCarry(u, true);
        break;
    case AI_OP_WAYPOINT:
        ai_WaypointSet(o, c[1]);
        break;
    // Only searches when the unit has no target and its own-target flag is set, within 0x2C880000;
    // carry then set means no target, which the programs branch on.
    case AI_OP_ACQUIRE:
        if (!o->target && u->ownTargets) o->target = ai_NearestHostile(o, 0x2C880000);
        SetCarry(u, o->target == nullptr);
        break;
    // Until the run reports done the frame ends here; when done, the next command (FIRE in the
    // built-ins) runs in the same frame.
    case AI_OP_ATTACK: {
        const int32_t done = u->aiState == AI_STATE_ATTACK ? ai_AirAttack(o) : ai_GroundAttackRun(o);
        SetCarry(u, done != 0);
        Advance(r);
        return done ? Next::On : Next::Yield;
    }
    // One acceleration step toward the desired speed; done when reached or when a collision is
    // ahead. Without a type the step is 0, so the speed never changes.
    case AI_OP_SPEED: {
        const AiUnitType* t = TypeOf(u);
        ai_SpeedToward(o, u->desiredSpeed, t ? t->acceleration : 0);
        SetCarry(u, o->speed == u->desiredSpeed || ai_CollisionAhead(o) != 0);
        break;
    }
    // Overflow when 0x80000000 wraps to 0x7FFFFFFF, aux when the low nibble borrows (a ending in
    // 0); carry is cleared, and zero is set when the result is 0, which ends the pause loop.
    case AI_OP_DEC: {
        const uint32_t a = static_cast<uint32_t>(*reg), v = a - 1;
        *reg = static_cast<int32_t>(v);
        u->flagsWord = ResultFlags(v, false, a == 0x80000000u, (a & 0xF) == 0);
        break;
    }
    // The U16 operand masks the random value; mask 1 gives 0 or 1, mask 0x3F gives 0..63.
    case AI_OP_RANDOM: {
        const uint32_t v = math_Random() & U16(c);
        *reg = static_cast<int32_t>(v);
        u->flagsWord = LogicFlags(v);
        break;
    }
    // Register byte 1 plus register byte 2, the result in the first.
    case AI_OP_ADD: {
        const uint32_t a = static_cast<uint32_t>(*reg), b = static_cast<uint32_t>(u->registers[c[2] & 3]);
        *reg = static_cast<int32_t>(a + b);
        u->flagsWord = AddFlags(a, b, a + b);
        break;
    }
    // Counts are taken modulo 32 and a count of 0 changes neither the register nor the flags;
    // carry is the last bit shifted out, overflow when the new sign differs from it. 0x400000
    // shifted by 2 is 0x1000000 with neither.
    case AI_OP_SHIFTLEFT: {
        const uint32_t n = c[2] & 31u;
        if (n) {
            const uint32_t a = static_cast<uint32_t>(*reg), v = a << n;
            const bool carry = ((a >> (32 - n)) & 1) != 0;
            *reg = static_cast<int32_t>(v);
            u->flagsWord = ResultFlags(v, carry, ((v >> 31) != 0) != carry, false);
        }
        break;
    }
    case AI_OP_TARGET:
        o->target = TargetByMode(o, u, c[1]);
        break;
    // Does not advance, so the same halt runs again every frame and the unit stays there.
    case AI_OP_HALT:
        return Next::Yield;
    // Sets flags for register byte 1 minus register byte 2; neither register changes.
    case AI_OP_COMPARE: {
        const uint32_t a = static_cast<uint32_t>(*reg), b = static_cast<uint32_t>(u->registers[c[2] & 3]);
        u->flagsWord = SubFlags(a, b, a - b);
        break;
    }
    // A 24-bit displacement, since no mask byte is needed.
    case AI_OP_BRANCHGE:
        // Signed greater or equal: S equal to O.
        if (((u->flagsWord & AI_FLAG_SIGN) != 0) == ((u->flagsWord & AI_FLAG_OVERFLOW) != 0))
            return JumpTo(r, static_cast<int64_t>(r.index) + S24(c), op);
        Advance(r);
        return Next::On;
    // Register gets the unit's height minus terrain_HeightMax4 at its position, subtracted
    // unsigned then cast back to signed.
    case AI_OP_HEIGHT:
        *reg = static_cast<int32_t>(o->position.y - static_cast<uint32_t>(terrain_HeightMax4(&o->position)));
        break;
    // Kind 1 sets the commanded heading (16-bit step heading shifted into the high half) and
    // switches to take-off without advancing the step; any other nonzero kind wakes the first idle
    // unit down the group chain on the taxi program; all but kind 1 then move to the next step.
    case AI_OP_ROUTESTEP: {
        OrfRouteStep s{};
        const bool have = CurrentStep(u, &s);
        if (have && s.kind == 1) {
            u->commanded.heading = static_cast<int32_t>(static_cast<uint32_t>(s.heading) << 16);
            SwitchTo(u, AI_PROGRAM_TAKEOFF);
            return Next::On;
        }
        if (have && s.kind != 0) {
            for (_AI_DCB* n = ai_Unit(u->groupNext); n; n = ai_Unit(n->groupNext))
                if (n->aiState == AI_STATE_IDLE) {
                    ai_ProgramPend(&n->object, AI_PROGRAM_TAXI);
                    n->aiState = AI_STATE_GROUND;
                    n->object.aiFlags |= OBJ_AI_RUNNING;
                    break;
                }
        }
        NextStep(u);
        break;
    }
    // Speed grows by half the acceleration each frame: from 0 with acceleration 0x2000 it reaches
    // a take-off speed of 0x80000 after 128 frames. At that speed the unit posts a type 0, code 1
    // event, updates the group's on-ground count, commands 0x140000 of pitch and becomes airborne
    // in the route state; without a type it reports done at once.
    case AI_OP_TAKEOFFROLL: {
        const AiUnitType* t = TypeOf(u);
        u->aiState = AI_STATE_TAKEOFF;
        if (!t) {
            SetCarry(u, true);
            break;
        }
        o->speed += t->acceleration / 2;
        if (o->speed >= t->takeoffSpeed) {
            plat_SimLog("ai", "takeoff unit=%u", (unsigned)o->missionObject);
            Post(0, o->missionObject, 1);
            ai_GroupAirborne(o);
            u->commanded.pitch = 0x140000;
            u->aiState = AI_STATE_ROUTE;
            o->stateFlags = static_cast<uint8_t>((o->stateFlags & ~OBJ_STATE_WAITING) | OBJ_STATE_AIRBORNE);
            StartedInAir(o, u);
            SetCarry(u, true);
        } else {
            SetCarry(u, false);
        }
        break;
    }
    case AI_OP_WAYPOINTACTION:
        ai_WaypointAction(o);
        break;
    // A member is free to hunt when it has no leader, or when it is not a wingman and its AI
    // leader is not flying the route; a free member with a hostile attacks, otherwise it rejoins a
    // leader in another group or follows one in its own.
    case AI_OP_CRUISE: {
        const AiUnitType* t = TypeOf(u);
        ObjectRecord* leader = u->leader;
        if (u->isMember) {
            const bool free = !leader || (!(o->flags & OBJ_FLAG_WINGMAN) && ai_Unit(leader) &&
                                          ai_Unit(leader)->aiState != AI_STATE_ROUTE);
            ObjectRecord* h = free ? TargetByMode(o, u, 0) : nullptr;
            if (h) {
                o->target = h;
                u->aiState = AI_STATE_ATTACK;
                SwitchTo(u, AI_PROGRAM_ATTACK);
                return Next::On;
            }
            if (leader && leader->group != o->group) {
                u->aiState = AI_STATE_REJOIN;
                SwitchTo(u, AI_PROGRAM_REJOIN);
                return Next::On;
            }
            if (leader) {
                u->aiState = AI_STATE_FOLLOW;
                SwitchTo(u, AI_PROGRAM_FOLLOW);
                return Next::On;
            }
        }
        // A leader, or a member left without one: flies the route itself.
        if (t) u->desiredSpeed = t->cruiseSpeed;
        u->aiState = AI_STATE_ROUTE;
        break;
    }
    case AI_OP_STATE:
        u->aiState = c[1];
        break;
    // Mode 0 is max speed, 1 cruise, 3 an eighth of cruise, each times the 16.16 skill factor;
    // cruise 0x40000 at factor 0xC000 gives 0x30000. Mode 2, modes above 3 and a missing type
    // leave the speed as it was.
    case AI_OP_DESIREDSPEED: {
        const AiUnitType* t = TypeOf(u);
        if (!t || c[1] == 2 || c[1] > 3) break;
        const int32_t base = c[1] == 0 ? t->maxSpeed : c[1] == 1 ? t->cruiseSpeed : t->cruiseSpeed / 8;
        u->desiredSpeed = static_cast<int32_t>((static_cast<int64_t>(base) * ai_SpeedSkill[u->skill & 3]) >> 16);
        break;
    }
    // Pause frames times the 16.16 skill factor: 100 frames at 0x8000 gives 50; without a type the
    // pause is 0.
    case AI_OP_PAUSELOAD: {
        const AiUnitType* t = TypeOf(u);
        u->registers[0] =
            t ? static_cast<int32_t>((static_cast<int64_t>(t->pauseLength) * ai_PauseSkill[u->skill & 3]) >> 16) : 0;
        break;
    }
    // Restores the state saved before the evasion or pull-up and restarts that state's program
    // from its beginning; any state without its own program goes back to the route.
    case AI_OP_RESUME: {
        u->aiState = u->savedState;
        int32_t program = AI_PROGRAM_ROUTE;
        switch (u->aiState) {
        case AI_STATE_FOLLOW: program = AI_PROGRAM_FOLLOW; break;
        case AI_STATE_ATTACK: program = AI_PROGRAM_ATTACK; break;
        case AI_STATE_STRIKE: program = AI_PROGRAM_STRIKE; break;
        case AI_STATE_REJOIN: program = AI_PROGRAM_REJOIN; break;
        default: break;
        }
        SwitchTo(u, program);
        return Next::On;
    }
    // Keeps the low 25 bits, so a negative angle becomes its positive equal: -0x400000 turns into
    // 0x1C00000.
    case AI_OP_WRAPANGLE: {
        const uint32_t v = static_cast<uint32_t>(*reg) & 0x1FFFFFFu;
        *reg = static_cast<int32_t>(v);
        u->flagsWord = LogicFlags(v);
        break;
    }
    // Valid opcodes without a case here do nothing and the program moves on.
    default:
        break;
    }
    Advance(r);
    return Next::On;
}

// Checked before each command: opcodes above AREASEARCH and opcode 9 stop the unit with an
// invalid-command error.
bool Valid(uint8_t op) { return op <= AI_OP_AREASEARCH && op != 9; }

// A pending program word: one of the entries, else nothing.
bool EntryPc(const void* p, int32_t* pc) {
    // Only the addresses of the built-in entries and the loaded entry are taken; any other pending
    // word is dropped unread by ai_ProgramRun.
    for (const Entry& e : g_entries)
        if (p == &e) {
            *pc = e.pc;
            return true;
        }
    if (p == &g_loadedEntry) {
        *pc = g_loadedEntry.pc;
        return true;
    }
    return false;
}

// Kind-2 objects run no program: each frame only counts the frame and raises near events.
void StructureStep(ObjectRecord* o) {
    o->frameCounter++;
    ai_NearEvents(o);
}

// Start programs of kind-1 units by subtype; -1 (subtype 1) leaves such a unit without a think
// routine.
constexpr int8_t kGroundStart[19] = {
    AI_PROGRAM_GUN,       -1,                   AI_PROGRAM_DEFENCE,   AI_PROGRAM_IDLE_LOOP, AI_PROGRAM_FLAK,
    AI_PROGRAM_IDLE,      AI_PROGRAM_AREA,      AI_PROGRAM_IDLE_LOOP, AI_PROGRAM_IDLE_LOOP, AI_PROGRAM_IDLE_LOOP,
    AI_PROGRAM_IDLE,      AI_PROGRAM_IDLE,      AI_PROGRAM_IDLE,      AI_PROGRAM_SOLO_ROUTE, AI_PROGRAM_FOLLOW,
    AI_PROGRAM_ESCORT,    AI_PROGRAM_ASSIST,    AI_PROGRAM_ESCORT,    AI_PROGRAM_GUARD};

}  // namespace

// Builds the programs on first use; an id outside 0..AI_PROGRAMS-1 gets the idle entry.
const void* ai_BuiltinProgram(int32_t program) {
    BuildBuiltins();
    return &g_entries[program >= 0 && program < AI_PROGRAMS ? program : AI_PROGRAM_IDLE];
}

// Takes effect at the unit's next ai_ProgramRun; non-AI records and bad ids are ignored.
void ai_ProgramPend(ObjectRecord* unit, int32_t program) {
    _AI_DCB* u = ai_Unit(unit);
    if (u && program >= 0 && program < AI_PROGRAMS) u->pendingProgram = ai_BuiltinProgram(program);
}

int32_t ai_GroundStartProgram(int32_t subtype) {
    // sizeof of this int8_t table is its 19 entries; any other subtype gives -1.
    return subtype >= 0 && subtype < static_cast<int32_t>(sizeof kGroundStart) ? kGroundStart[subtype] : -1;
}

// One loaded block per process, replaced on each call, so every unit whose counter lies in block 2
// runs the new commands from then on. The cap keeps every index within PcIndex's 16 bits; the
// result is used as a pending program word.
const void* ai_ProgramLoad(const uint8_t* commands, int32_t count) {
    if (!commands || count <= 0 || count > 0xFFFF) return nullptr;
    g_blocks[kBlockLoaded].code.assign(commands, commands + static_cast<size_t>(count) * 4);
    g_loadedEntry.pc = Pc(kBlockLoaded, 0);
    return &g_loadedEntry;
}

void ai_ProgramRun(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u) return;
    BuildBuiltins();
    // A pending program restarts the counter with an empty return stack; the pending word is
    // cleared whether or not it was recognised.
    if (u->pendingProgram) {
        int32_t pc = 0;
        if (EntryPc(u->pendingProgram, &pc)) {
            u->programCounter = pc;
            u->returnDepth = 0;
            u->returnAddress = 0;
            plat_SimLog("ai", "program unit=%u program=%s state=%u", o->missionObject, ProgramName(pc), u->aiState);
        }
        u->pendingProgram = nullptr;
    }
    Run r{o, u, nullptr, 0, 0, 0};
    for (;;) {
        const int32_t pc = u->programCounter;
        const int32_t b = PcBlock(pc);
        // Checks in this order: counter 0, a block other than 1 or 2, an index past the block, an
        // invalid opcode, then the per-frame command limit; each stops the unit with its own
        // message.
        if (pc == 0) {
            Error(o, "Mission Error!\n\n%s has no AI commands!");
            return;
        }
        if (b != kBlockBuiltin && b != kBlockLoaded) {
            ErrorCommand(o, "jumps outside its program", 0, pc);
            return;
        }
        r.block = &g_blocks[b];
        r.index = PcIndex(pc);
        if (r.index >= r.block->Count()) {
            ErrorCommand(o, "jumps outside its program", 0, r.index);
            return;
        }
        const uint8_t* c = &r.block->code[static_cast<size_t>(r.index) * 4];
        if (!Valid(c[0])) {
            char format[160];
            snprintf(format, sizeof format, "Mission Error!\n\n%%s has an invalid cmd [CMD=%d, SC = %d, LC = %d]!", c[0],
                     r.count, r.lastOp);
            Error(o, format);
            return;
        }
        if (r.count >= AI_RUN_LIMIT) {
            ErrorCommand(o, "runs without a pause", c[0], r.count);
            return;
        }
        r.count++;
        const Next next = Execute(r, c);
        r.lastOp = c[0];
        // Yield or Stop ends this frame's run; On goes on to the next command.
        if (next != Next::On) return;
        // A unit a service took out of the world ends its run.
        if (o->think != ai_UnitThink) return;
    }
}

// Resets the interpreter state, then byte 17 of the placed record picks the start: 0 by start
// flags (parked, then airborne, then waiting, else ground with the type's default program), 1 a
// ground start by subtype, 2 the structure step; any other value keeps the routine the object had.
void ai_ProgramStart(ObjectRecord* o, const void* placed) {
    _AI_DCB* u = ai_Unit(o);
    if (!o || !placed || !u) return;
    BuildBuiltins();
    const uint8_t* record = static_cast<const uint8_t*>(placed);
    OrfAiPart a;
    orf_AiPartDecode(record, &a);
    u->programCounter = 0;
    u->pendingProgram = nullptr;
    u->returnDepth = 0;
    u->flagsWord = AI_FLAG_FIXED;
    // Saved because road vehicles and unknown kinds keep the think routine set before this call.
    ObjectRoutine own = o->think;
    o->think = ai_UnitThink;
    switch (record[17]) {
    case 0:
        o->stateFlags = OBJ_STATE_WAITING;
        if (a.startFlags & ORF_AI_PARKED) {
            u->aiState = AI_STATE_IDLE;
            Pend(u, AI_PROGRAM_IDLE);
        } else if (a.startFlags & ORF_AI_AIRBORNE) {
            // Units of the player's group may not start in the air; if the handler returns, the
            // unit is left without a think routine.
            if (o->group == AI_PLAYER_GROUP) {
                sim_Process.ai.ai_MissionErrorHandler("Mission Error!\n\nThe player's group cannot start in the air!");
                o->think = nullptr;
                return;
            }
            u->aiState = AI_STATE_ROUTE;
            o->stateFlags = OBJ_STATE_AIRBORNE;
            o->aiFlags |= OBJ_AI_RUNNING;
            Pend(u, AI_PROGRAM_ROUTE);
            StartedInAir(o, u);
        } else if (a.startFlags & ORF_AI_WAITING) {
            u->aiState = AI_STATE_IDLE;
            Pend(u, AI_PROGRAM_IDLE);
        } else {
            const AiUnitType* t = TypeOf(u);
            u->aiState = AI_STATE_GROUND;
            o->aiFlags |= OBJ_AI_RUNNING;
            Pend(u, t ? t->defaultProgram : static_cast<int32_t>(AI_PROGRAM_TAXI));
        }
        break;
    case 1: {
        // Road vehicles keep their own road movement.
        if (own == ai_RoadThink) {
            o->think = own;
            break;
        }
        if (a.startFlags & ORF_AI_PARKED) {
            u->aiState = AI_STATE_IDLE;
            Pend(u, AI_PROGRAM_IDLE);
            break;
        }
        const int32_t program = ai_GroundStartProgram(a.subtype);
        u->aiState = AI_STATE_GROUND;
        o->aiFlags |= OBJ_AI_RUNNING;
        o->category |= OBJ_CATEGORY_AI_PROGRAM;
        // A subtype without a start program leaves the unit with no think routine.
        if (program < 0) o->think = nullptr;
        else Pend(u, program);
        break;
    }
    case 2:
        o->think = StructureStep;
        break;
    default:
        o->think = own;
        break;
    }
}

// Runs the program first; if that ended the unit or replaced its think routine, nothing else
// happens this frame.
void ai_UnitThink(ObjectRecord* o) {
    ai_ProgramRun(o);
    if (o->think != ai_UnitThink) return;
    _AI_DCB* u = ai_Unit(o);
    // A missile's warning is answered whatever the program is doing (waiting
    // on its own shot, evading, pausing), before the request is let go.
    if (u && u->countermeasure && (o->stateFlags & OBJ_STATE_AIRBORNE)) ai_Countermeasures(o);
    // The countermeasure request lasts one frame: it is cleared whether or not the unit was
    // airborne to answer it.
    if (u) u->countermeasure = 0;
    o->frameCounter++;
    // The animation frame advances once every 8 frames and wraps in its byte.
    o->frame = static_cast<uint8_t>(o->frameCounter >> 3);
    ai_NearEvents(o);
    // Motion comes after the program, so the angles and speed the services set this frame are used
    // at once.
    obj_VelocityFromOrientation(o);
    obj_MotionIntegrate(o);
    // An airborne aircraft's height over the terrain under it, its attitude
    // and how far its target is, every 64th frame, and at once (every 16th
    // frame at most) when it is under it.
    if (o->aiClass == OBJ_CLASS_AIRCRAFT && (o->stateFlags & OBJ_STATE_AIRBORNE)) {
        // Negative when the unit's position is below the bilinear terrain height, which makes the
        // log line come every 16th frame rather than every 64th.
        const int32_t agl = static_cast<int32_t>(o->position.y) - terrain_HeightBilinear(&o->position);
        if ((o->frameCounter & 63) == 0 || (agl < 0 && (o->frameCounter & 15) == 0))
            plat_SimLog("ai", "height unit=%u agl=%d heading=%u pitch=%u roll=%u range=%d state=%u",
                        (unsigned)o->missionObject, agl, (unsigned)o->angles.heading & FIX_ANGLE_MASK,
                        (unsigned)o->angles.pitch & FIX_ANGLE_MASK, (unsigned)o->angles.roll & FIX_ANGLE_MASK,
                        o->target ? obj_Distance(o, o->target) : 0, u ? (unsigned)u->aiState : 0u);
    }
}
