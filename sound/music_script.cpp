// The music-logic script machine: a small stack machine in a compiled
// script file ("SCR0") that picks and fades the entries of the streamed
// music. The file image is kept as loaded; every offset in it is checked
// where it is used. Values on the stack are 32-bit, so what the address
// opcodes push is a tagged reference (area and offset), not a pointer.
#include <cstring>

#include "base/file.h"
#include "base/life.h"
#include "base/mem.h"
#include "sound/music.h"
#include "sound/sound_state.h"

namespace {

// The loaded file.
uint8_t* g_image = nullptr;
// Size of g_image in bytes.
uint32_t g_size = 0;
int32_t g_programs = 0;  // 0 without the magic

// Scripts and their areas stay far below this; it keeps every tagged
// offset inside 24 bits.
constexpr uint32_t kMaxImage = 0x800000;
// Largest globalSize or localSize a program header may declare; ProgramGet refuses more.
constexpr uint32_t kMaxArea = 0x10000;

// Tagged references: area in the top byte, byte offset below.
enum { kAreaGlobal = 1, kAreaLocal = 2, kAreaImage = 3, kAreaMachine = 4 };
// Example: Ref(kAreaLocal, 0x10) is 0x02000010.
constexpr uint32_t Ref(uint32_t area, uint32_t offset) { return (area << 24) | (offset & 0xFFFFFF); }

// Little-endian read with no bounds check; callers check the four bytes first.
uint32_t Rd32(uint32_t at) {
    const uint8_t* p = g_image + at;
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
// Written as n <= g_size - at after at <= g_size so the test cannot overflow; Fits(g_size, 0) is
// true.
bool Fits(uint64_t at, uint64_t n) { return at <= g_size && n <= g_size - at; }

struct Program {
    // Every offset here is a file offset; code, entries and consts come from header fields
    // relative to start.
    uint32_t start;       // file offset
    uint32_t code;        // file offset of the code
    uint32_t entries;     // file offset of the entry-point table
    uint32_t entryCount;
    uint32_t startIndex;
    uint32_t consts;
    uint32_t constCount;
    uint32_t globalSize, localSize;
    uint32_t paramOffset;
};

// Reads and checks program i's header; false when it does not fit.
bool ProgramGet(int32_t i, Program* p) {
    if (i < 0 || i >= g_programs) return false;
    // The table offset sits at byte 12; Resolve has checked the whole table, so the read of
    // program i's start stays in range. Example: a program at 0x100 with code field 0x40 has its
    // code at 0x140.
    uint32_t table = Rd32(12);
    p->start = Rd32(table + 4 * (uint32_t)i);
    if (!Fits(p->start, MUSIC_SCRIPT_PROGRAM_HEADER)) return false;
    uint32_t s = p->start;
    p->globalSize = Rd32(s + 24);
    p->localSize = Rd32(s + 28);
    uint32_t code = Rd32(s + 32), entries = Rd32(s + 36), consts = Rd32(s + 48);
    p->entryCount = Rd32(s + 40);
    p->startIndex = Rd32(s + 44);
    p->constCount = Rd32(s + 52);
    p->paramOffset = Rd32(s + 60);
    p->code = s + code;
    p->entries = s + entries;
    p->consts = s + consts;
    if ((uint64_t)s + code >= g_size) return false;
    if (!Fits((uint64_t)s + entries, (uint64_t)p->entryCount * 4)) return false;
    if (!Fits((uint64_t)s + consts, (uint64_t)p->constCount * 4)) return false;
    if (p->globalSize > kMaxArea || p->localSize > kMaxArea) return false;
    return true;
}

// Entry point e as a file offset inside the code, or 0.
uint32_t EntryPoint(const Program& p, uint32_t e) {
    // 0 means no valid entry; the target must lie inside the code.
    if (e >= p.entryCount) return 0;
    uint64_t at = (uint64_t)p.start + Rd32(p.entries + 4 * e);
    if (at < p.code || at >= g_size) return 0;
    return (uint32_t)at;
}

// ---- One step -----------------------------------------------------------------

struct Step {
    Program prog;
    // pc is a file offset; stack holds values, returns holds return pcs, and sp and rp count them.
    uint32_t pc;
    int32_t stack[MUSIC_SCRIPT_STACK];
    int32_t sp;
    uint32_t returns[MUSIC_SCRIPT_STACK];
    int32_t rp;
    bool yield;
    // The first fault of the step; nonzero ends it.
    int32_t fault;
};

void Fault(Step& s, int32_t why) {
    // Only the first fault is kept, so later ones in the same step do not hide its cause.
    if (!s.fault) s.fault = why;
}

// After a fault, Pop returns 0 and Push does nothing, so handlers check fault before acting on
// popped values.
bool Push(Step& s, int32_t v) {
    if (s.sp >= MUSIC_SCRIPT_STACK) {
        Fault(s, MUSIC_FAULT_STACK);
        return false;
    }
    s.stack[s.sp++] = v;
    return true;
}
int32_t Pop(Step& s) {
    if (s.sp <= 0) {
        Fault(s, MUSIC_FAULT_STACK);
        return 0;
    }
    return s.stack[--s.sp];
}

// Operand bytes and words are read at pc and advance it; past the image they fault as JUMP and
// return 0.
uint8_t Byte(Step& s) {
    if (s.pc >= g_size) {
        Fault(s, MUSIC_FAULT_JUMP);
        return 0;
    }
    return g_image[s.pc++];
}
uint32_t Word(Step& s) {
    if (!Fits(s.pc, 4)) {
        Fault(s, MUSIC_FAULT_JUMP);
        return 0;
    }
    uint32_t v = Rd32(s.pc);
    s.pc += 4;
    return v;
}

// A position inside the code, else a fault.
void Goto(Step& s, uint64_t at) {
    // Targets before the code start or past the image fault and leave pc unchanged.
    if (at < s.prog.code || at >= g_size) {
        Fault(s, MUSIC_FAULT_JUMP);
        return;
    }
    s.pc = (uint32_t)at;
}

// The variable word at byte offset o of an area; null (and a fault) when it
// lies outside the area.
uint8_t* Var(Step& s, int32_t area, uint32_t o) {
    // Globals come first in vars and locals follow at globalSize; area values other than global
    // read locals. The whole word must fit: with globalSize 8, offset 4 works and 5 faults.
    uint32_t size = area == kAreaGlobal ? sound_Process.music_script.globalSize : sound_Process.music_script.localSize;
    uint8_t* base = area == kAreaGlobal ? sound_Process.music_script.vars : sound_Process.music_script.vars + sound_Process.music_script.globalSize;
    if (!sound_Process.music_script.vars || (uint64_t)o + 4 > size) {
        Fault(s, MUSIC_FAULT_ADDRESS);
        return nullptr;
    }
    return base + o;
}
int32_t Get(const uint8_t* p) {
    return (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24));
}
void Put(uint8_t* p, int32_t v) {
    uint32_t u = (uint32_t)v;
    p[0] = (uint8_t)u;
    p[1] = (uint8_t)(u >> 8);
    p[2] = (uint8_t)(u >> 16);
    p[3] = (uint8_t)(u >> 24);
}

// The word a tagged reference names; null (and a fault) when there is none.
const uint8_t* Deref(Step& s, uint32_t ref) {
    // Image references read the loaded file directly, so constants cannot be written through them;
    // machine references and unknown areas fault.
    uint32_t area = ref >> 24, o = ref & 0xFFFFFF;
    if (area == kAreaGlobal || area == kAreaLocal) return Var(s, (int32_t)area, o);
    if (area == kAreaImage && Fits(o, 4)) return g_image + o;
    Fault(s, MUSIC_FAULT_ADDRESS);
    return nullptr;
}

void Copy(Step& s, int32_t area) {
    // Operands are a byte offset and a byte count; the source reference comes off the stack. The
    // count must be a nonzero multiple of 4.
    uint32_t o = Byte(s), n = Byte(s);
    uint32_t from = (uint32_t)Pop(s);
    if (s.fault) return;
    if (n == 0 || (n & 3)) {
        Fault(s, MUSIC_FAULT_COPY);
        return;
    }
    // Words are copied from last to first, each source word looked up again at from + 4 * w; the
    // first fault ends the copy. Example: n = 12 copies words 2, 1, 0.
    for (uint32_t w = n / 4; w-- > 0 && !s.fault;) {
        const uint8_t* src = Deref(s, from + 4 * w);
        uint8_t* dst = Var(s, area, o + 4 * w);
        if (src && dst) {
            int32_t v = Get(src);
            Put(dst, v);
        }
    }
}

// True is -1 (all bits set), false 0.
int32_t Bool(bool b) { return b ? -1 : 0; }
// n must be 1 to 31; callers use 11, 2 and 1.
uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

int32_t CallOut(Step& s, uint32_t k) {
    switch (k) {
    // Callout 0 pops a value and returns it, and the caller pushes it back.
    case 0: return Pop(s);
    case 1: {
        // hi is popped first, so lo was pushed first. The seed is stirred and its low 16 bits
        // taken. Example: lo 3, hi 7 gives range 5; r = 1234 gives 1234 % 5 = 4 and the result 7.
        // A range of 0 (the whole 32-bit span) returns lo.
        int32_t hi = Pop(s), lo = Pop(s);
        uint32_t& seed = sound_Process.music_script.seed;
        seed = Rotl(Rotl(seed, 11) + seed, 2);
        int32_t r = (int32_t)(seed & 0xFFFF);
        int32_t range = (int32_t)((uint32_t)hi - (uint32_t)lo + 1u);
        if (range == 0) return lo;
        int32_t m = range == -1 ? 0 : r % range;
        return (int32_t)((uint32_t)lo + (uint32_t)m);
    }
    // Callouts 2 to 7 return their own number and touch nothing; 8 and 9 pass the popped value to
    // the fade and return it.
    case 2: case 3: case 4: case 5: case 6: case 7: return (int32_t)k;
    case 8: {
        int32_t v = Pop(s);
        if (!s.fault) music_FadeSet(v);
        return v;
    }
    case 9: {
        int32_t v = Pop(s);
        if (!s.fault) music_FadeTo(v);
        return v;
    }
    default: Fault(s, MUSIC_FAULT_CALLOUT); return 0;
    }
}

typedef void (*OpFn)(Step& s, uint8_t op);

void OpNothing(Step&, uint8_t) {}
void OpPushByte(Step& s, uint8_t) { Push(s, Byte(s)); }
void OpPushWord(Step& s, uint8_t) { Push(s, (int32_t)Word(s)); }
void OpLoad(Step& s, uint8_t op) {
    // Opcode 3 reads a global, 4 a local; the one-byte offset reaches only the first 256 bytes of
    // an area.
    const uint8_t* p = Var(s, op == 3 ? kAreaGlobal : kAreaLocal, Byte(s));
    if (p) Push(s, Get(p));
}
void OpAddrGlobal(Step& s, uint8_t) { Push(s, (int32_t)Ref(kAreaGlobal, Byte(s))); }
// Unlike the global form, the local address opcode takes two operand bytes.
void OpAddrLocal(Step& s, uint8_t) {
    uint32_t o = Byte(s);
    Byte(s);  // a second operand byte, unused
    Push(s, (int32_t)Ref(kAreaLocal, o));
}
void OpAddrConst(Step& s, uint8_t) {
    uint32_t k = Byte(s);
    if (s.fault) return;
    if (k >= s.prog.constCount) {
        Fault(s, MUSIC_FAULT_ADDRESS);
        return;
    }
    // Constant entries are offsets from the program start; the pushed reference names that place
    // in the image.
    uint64_t at = (uint64_t)s.prog.start + Rd32(s.prog.consts + 4 * k);
    if (at >= g_size) {
        Fault(s, MUSIC_FAULT_ADDRESS);
        return;
    }
    Push(s, (int32_t)Ref(kAreaImage, (uint32_t)at));
}
void OpStore(Step& s, uint8_t op) {
    uint8_t o = Byte(s);
    int32_t v = Pop(s);
    if (s.fault) return;
    // Opcode 8 stores to a global, 9 to a local; the value is popped after the offset byte is
    // read.
    uint8_t* p = Var(s, op == 8 ? kAreaGlobal : kAreaLocal, o);
    if (p) Put(p, v);
}
// Opcode 10 copies into globals, 11 into locals.
void OpCopy(Step& s, uint8_t op) { Copy(s, op == 10 ? kAreaGlobal : kAreaLocal); }
// Deref faults on this reference, so it cannot be read or copied from.
void OpMachine(Step& s, uint8_t) { Push(s, (int32_t)Ref(kAreaMachine, 0)); }
void OpClear(Step& s, uint8_t) { s.sp = 0; }

void OpBinary(Step& s, uint8_t op) {
    // b is the top of the stack and a the value beneath it. Arithmetic runs on unsigned values so
    // overflow wraps; comparisons are signed. Example: a 7, b 2 with opcode 17 gives 5.
    int32_t b = Pop(s), a = Pop(s);
    if (s.fault) return;
    uint32_t ua = (uint32_t)a, ub = (uint32_t)b;
    int32_t r = 0;
    switch (op) {
    case 16: r = (int32_t)(ua + ub); break;
    case 17: r = (int32_t)(ua - ub); break;
    case 18: r = (int32_t)(ua * ub); break;
    case 19:
    case 20:
        if (b == 0) {
            Fault(s, MUSIC_FAULT_DIVIDE);
            return;
        }
        // Opcode 19 is the quotient and 20 the remainder; a divisor of 0 faults.
        if (b == -1) r = op == 19 ? (int32_t)(0u - ua) : 0;  // INT_MIN / -1 wraps
        else r = op == 19 ? a / b : a % b;
        break;
    case 21: r = Bool(a != 0 && b != 0); break;
    case 22: r = Bool(a != 0 || b != 0); break;
    case 23: r = (int32_t)(ua & ub); break;
    case 24: r = (int32_t)(ua | ub); break;
    case 25: r = (int32_t)(ua ^ ub); break;
    case 28: r = (int32_t)(ua << (ub & 31)); break;
    case 29: r = a >> (ub & 31); break;
    case 32: r = Bool(a == b); break;
    case 33: r = Bool(a != b); break;
    case 34: r = Bool(a >= b); break;
    case 35: r = Bool(a <= b); break;
    case 36: r = Bool(a > b); break;
    case 37: r = Bool(a < b); break;
    }
    Push(s, r);
}
void OpUnary(Step& s, uint8_t op) {
    int32_t v = Pop(s);
    if (s.fault) return;
    uint32_t u = (uint32_t)v;
    // Opcode 26 negates, 27 flips the bits, 30 gives -1 for zero and 0 otherwise.
    Push(s, op == 26 ? (int32_t)(0u - u) : op == 27 ? (int32_t)~u : Bool(v == 0));
}
void OpIncDec(Step& s, uint8_t op) {
    // Opcodes 40 and 41 act on globals, 42 and 43 on locals; odd opcodes subtract 1 and even ones
    // add 1, both wrapping.
    uint8_t* p = Var(s, op < 42 ? kAreaGlobal : kAreaLocal, Byte(s));
    if (p) Put(p, (int32_t)((uint32_t)Get(p) + ((op & 1) ? 0xFFFFFFFFu : 1u)));
}
void OpJump(Step& s, uint8_t op) {
    uint32_t t = Word(s);
    if (s.fault) return;
    bool go = true;
    // Opcode 48 always jumps, 49 when the popped value is 0, 50 when it is not; targets are
    // relative to the code start.
    if (op != 48) {
        int32_t v = Pop(s);
        if (s.fault) return;
        go = op == 49 ? v == 0 : v != 0;
    }
    if (go) Goto(s, (uint64_t)s.prog.code + t);
}
void OpCallOut(Step& s, uint8_t) {
    uint8_t k = Byte(s);
    if (s.fault) return;
    int32_t r = CallOut(s, k);
    if (!s.fault) Push(s, r);
}
void OpCall(Step& s, uint8_t) {
    uint32_t t = Word(s);
    if (s.fault) return;
    if (s.rp >= MUSIC_SCRIPT_STACK) {
        Fault(s, MUSIC_FAULT_STACK);
        return;
    }
    s.returns[s.rp++] = s.pc;
    // Call targets are relative to the program start, not the code start; the return pc goes on
    // the separate return stack.
    Goto(s, (uint64_t)s.prog.start + t);
}
void OpParams(Step& s, uint8_t) {
    uint32_t n = Byte(s);
    if (s.fault) return;
    if (n == 0) {
        Fault(s, MUSIC_FAULT_COPY);
        return;
    }
    if ((int32_t)n > s.sp) {
        Fault(s, MUSIC_FAULT_STACK);
        return;
    }
    // The top n values go into the locals from paramOffset, the deepest first, then leave the
    // stack. Example: n = 2 with x under y puts x at paramOffset and y at paramOffset + 4.
    int32_t first = s.sp - (int32_t)n;
    for (uint32_t i = 0; i < n && !s.fault; i++) {
        uint8_t* p = Var(s, kAreaLocal, s.prog.paramOffset + 4 * i);
        if (p) Put(p, s.stack[first + (int32_t)i]);
    }
    s.sp = first;
}
void OpReturn(Step& s, uint8_t) {
    if (s.rp == 0) {
        // With no return pending the script ends: Stop frees the variables and sets IDLE, so the
        // step does not save pc.
        music_ScriptStop();  // the script has ended
        s.yield = true;
        return;
    }
    s.pc = s.returns[--s.rp];
}
void OpYield(Step& s, uint8_t) { s.yield = true; }
void OpEntry(Step& s, uint8_t op) {
    // Opcode 63 jumps to the program's start entry, 59 to the entry named by the next byte; either
    // records the index and yields.
    uint32_t e = op == 63 ? s.prog.startIndex : Byte(s);
    if (s.fault) return;
    uint32_t at = EntryPoint(s.prog, e);
    if (!at) {
        Fault(s, MUSIC_FAULT_JUMP);
        return;
    }
    sound_Process.music_script.entryIndex = (int32_t)e;
    s.pc = at;
    s.yield = true;
}
void OpPlay(Step& s, uint8_t) {
    uint8_t n = Byte(s);
    if (s.fault) return;
    s.yield = true;
    music_StreamSelectEntry(n);
}

// All 64 opcodes have a handler; those mapped to OpNothing do nothing and read no operands.
const OpFn kOps[64] = {
    OpNothing,  OpPushByte, OpPushWord, OpLoad,     OpLoad,     OpAddrGlobal, OpAddrLocal, OpAddrConst,  // 0
    OpStore,    OpStore,    OpCopy,     OpCopy,     OpMachine,  OpNothing,    OpNothing,   OpClear,      // 8
    OpBinary,   OpBinary,   OpBinary,   OpBinary,   OpBinary,   OpBinary,     OpBinary,    OpBinary,     // 16
    OpBinary,   OpBinary,   OpUnary,    OpUnary,    OpBinary,   OpBinary,     OpUnary,     OpNothing,    // 24
    OpBinary,   OpBinary,   OpBinary,   OpBinary,   OpBinary,   OpBinary,     OpNothing,   OpNothing,    // 32
    OpIncDec,   OpIncDec,   OpIncDec,   OpIncDec,   OpNothing,  OpNothing,    OpNothing,   OpNothing,    // 40
    OpJump,     OpJump,     OpJump,     OpCallOut,  OpCall,     OpNothing,    OpNothing,   OpNothing,    // 48
    OpParams,   OpReturn,   OpYield,    OpEntry,    OpNothing,  OpNothing,    OpPlay,      OpEntry,      // 56
};

void Forget(void) {
    // Only the image is dropped; variables and script state are left as they are.
    if (g_image) mem_Free(g_image);
    g_image = nullptr;
    g_size = 0;
    g_programs = 0;
}

// Checks the header and the program table of the image just taken.
bool Resolve(void) {
    g_programs = 0;
    // An image without the magic loads with zero programs; with it, a 16-byte header must hold the
    // count at byte 8 and the table offset at byte 12, and every program header must check or the
    // load fails.
    if (g_size < 4 || memcmp(g_image, "SCR0", 4) != 0) return true;  // loads, starts nothing
    if (g_size < 16) return false;
    uint32_t count = Rd32(8), table = Rd32(12);
    if (count > (uint32_t)MUSIC_SCRIPT_MAX_PROGRAMS || !Fits(table, (uint64_t)count * 4)) return false;
    g_programs = (int32_t)count;
    Program p;
    for (int32_t i = 0; i < g_programs; i++)
        if (!ProgramGet(i, &p)) {
            g_programs = 0;
            return false;
        }
    return true;
}

}  // namespace

int32_t music_ScriptLoadImage(const uint8_t* image, uint32_t size) {
    // Any previous image is dropped first, even when this load fails.
    Forget();
    if (!image || size > kMaxImage) return 0;
    // The caller's bytes are copied into a 4-aligned block; size 0 takes one byte and loads with
    // no programs.
    g_image = static_cast<uint8_t*>(mem_AllocEx(size ? size : 1, 4, "MU Script"));
    if (!g_image) return 0;
    if (size) memcpy(g_image, image, size);
    g_size = size;
    if (!Resolve()) {
        Forget();
        return 0;
    }
    return 1;
}

int32_t music_ScriptOpen(const char* fileName) {
    Forget();
    if (!fileName || !file_Exists(fileName)) return 0;
    // The loaded block itself becomes the image, with its size from file_State.lastSize.
    uint8_t* block = static_cast<uint8_t*>(file_LoadFileEx(fileName));
    if (!block) return 0;
    int32_t size = file_State.lastSize;
    if (size < 0 || (uint32_t)size > kMaxImage) {
        mem_Free(block);
        return 0;
    }
    g_image = block;
    g_size = (uint32_t)size;
    if (!Resolve()) {
        Forget();
        return 0;
    }
    return 1;
}

void music_ScriptFree(void) { Forget(); }

int32_t music_ScriptProgramCount(void) { return g_programs; }

void music_ScriptStop(void) {
    if (sound_Process.music_script.vars) mem_Free(sound_Process.music_script.vars);
    sound_Process.music_script.vars = nullptr;
    sound_Process.music_script.state = MUSIC_SCRIPT_IDLE;
}

void music_ScriptStartAt(const char* name) {
    music_ScriptStop();
    sound_Process.music_script.fault = 0;
    if (g_programs <= 0) return;
    int32_t chosen = 0;
    // Each name is the 16-byte field 8 bytes into a program, copied out with a terminator since it
    // need not hold one. A null name or no match picks program 0.
    for (int32_t i = 0; i < g_programs && name; i++) {
        uint32_t at = Rd32(Rd32(12) + 4 * (uint32_t)i) + 8;
        char own[17];
        memcpy(own, g_image + at, 16);
        own[16] = 0;
        if (strcmp(own, name) == 0) {
            chosen = i;
            break;
        }
    }
    Program p;
    if (!ProgramGet(chosen, &p)) return;
    uint32_t at = EntryPoint(p, p.startIndex);
    if (!at) return;
    // Both areas share one block rounded up to a word. Example: 6 global and 5 local bytes give
    // (11 + 3) & ~3 = 12; a total of 0 still takes 4 bytes.
    uint32_t size = (p.globalSize + p.localSize + 3) & ~3u;
    sound_Process.music_script.vars = static_cast<uint8_t*>(mem_AllocEx(size ? size : 4, 4, "MU Block"));
    if (!sound_Process.music_script.vars) return;
    memset(sound_Process.music_script.vars, 0, size ? size : 4);
    sound_Process.music_script.program = chosen;
    sound_Process.music_script.globalSize = p.globalSize;
    sound_Process.music_script.localSize = p.localSize;
    sound_Process.music_script.resume = at;
    sound_Process.music_script.entryIndex = (int32_t)p.startIndex;
    sound_Process.music_script.state = MUSIC_SCRIPT_RUNNING;
}

void music_ScriptStep(void) {
    if (sound_Process.music_script.state != MUSIC_SCRIPT_RUNNING || !g_image) return;
    static Step s;
    // The stacks start empty on every call, so no stack value or pending return outlives a yield.
    s.sp = s.rp = 0;
    s.yield = false;
    s.fault = 0;
    // The program header is read and checked again on every step.
    if (!ProgramGet(sound_Process.music_script.program, &s.prog)) {
        sound_Process.music_script.fault = MUSIC_FAULT_JUMP;
        music_ScriptStop();
        return;
    }
    s.pc = sound_Process.music_script.resume;
    for (int32_t count = 0;;) {
        // The limit is checked before each opcode, so a slice that reaches MUSIC_SCRIPT_STEP_LIMIT
        // faults.
        if (count >= MUSIC_SCRIPT_STEP_LIMIT) Fault(s, MUSIC_FAULT_LIMIT);
        if (s.fault) break;
        uint8_t op = Byte(s);
        if (s.fault) break;
        if (op >= 64) {
            Fault(s, MUSIC_FAULT_OPCODE);
            break;
        }
        kOps[op](s, op);
        count++;
        if (s.fault || s.yield) break;
        // A slice ends early after MUSIC_SCRIPT_BURST opcodes only when the stack is empty, since
        // the next slice starts with an empty stack.
        if (count >= MUSIC_SCRIPT_BURST && s.sp == 0) break;
    }
    if (s.fault) {
        sound_Process.music_script.fault = s.fault;
        music_ScriptStop();
        return;
    }
    // pc is kept only if the script is still running; a return that ended it has already set IDLE.
    if (sound_Process.music_script.state == MUSIC_SCRIPT_RUNNING) sound_Process.music_script.resume = s.pc;
}
LIFE_OBJECT(LIFE_PROCESS, music_ScriptStep::s)

void music_ScriptVarSet(int32_t index, int32_t value) {
    // index counts global words: index 2 needs a globalSize of at least 12, and out-of-range
    // writes are ignored.
    if (!sound_Process.music_script.vars || index < 0 || (uint64_t)index * 4 + 4 > sound_Process.music_script.globalSize) return;
    Put(sound_Process.music_script.vars + 4 * index, value);
}

uint32_t music_ScriptChecksum(void) {
    if (!g_image) return 0;
    uint32_t sum = 0;
    // Adds each byte and rotates left by one; 0 when nothing is loaded.
    for (uint32_t i = 0; i < g_size; i++) sum = Rotl(sum + g_image[i], 1);
    return sum;
}
