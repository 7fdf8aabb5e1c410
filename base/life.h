// Lifetimes of module state, and the resets that run where each begins and
// ends.
//
// Every piece of module state lives for one of the spans below. A module
// that holds state for a span registers a reset for it at start-up; the code
// that opens or closes the span (the menu system's start and shutdown, the
// in-flight state's enter and leave, the server's and the client's level
// load and drop) calls life_Begin or life_End, which run every reset of that
// span. A reset puts the state back as the program's start leaves it: it may
// run any number of times, and it clears every pointer into memory that the
// span frees.
//
// A module keeps the state of one span together in a record (one record per
// span and module, see docs/architecture.md, "Module state and its
// lifetimes"), which the span's reset clears with one assignment of a clean
// record. Each record is registered with its span (LIFE_RECORD below), so
// that the state check can compare it with a clean one where its span ends.
//
// The registry sits at the bottom of the house so that any room may open or
// close a span without knowing the rooms above it: they register, it calls.
// Main thread only.
#pragma once
#include <cstdint>
#include <type_traits>

enum LifeSpan : int32_t {
    LIFE_PROCESS = 0,     // the program's run (also: one unit test to the next)
    LIFE_MENUS = 1,       // the menu system, from its start to its shutdown
    LIFE_FLIGHT = 2,      // an in-flight state, from its enter to its leave
    LIFE_SERVER_LEVEL = 3,  // the server's level, from its load to its drop or reload
    LIFE_CLIENT_LEVEL = 4,  // the client's level, from its load to its drop or change
    LIFE_SCREEN = 5,      // one state of the runner, from its enter to the next enter
    LIFE_SPANS = 6,
};

typedef void (*LifeReset)(void);

constexpr int32_t LIFE_RESETS_MAX = 512;

// Adds a reset to a span (a routine already there for that span is not added
// twice). owner names the module for the page of lifetimes and the logs.
// Returns 0, or -1 when the span is unknown or the table is full.
int32_t life_Register(LifeSpan span, LifeReset reset, const char* owner);
// Runs the span's resets in the order they were registered.
void life_Begin(LifeSpan span);
// Runs the span's resets in the reverse order (the higher rooms first).
void life_End(LifeSpan span);

// Told of each reset that a span's beginning or end runs, then once more with
// a null reset when they all ran: the state test watches the spans through
// it (it compares the state at a span's end with the state at its start).
// begun is 1 at the beginning, 0 at the end. Null: no watch.
typedef void (*LifeWatch)(LifeSpan span, int32_t begun, LifeReset reset);
void life_WatchSet(LifeWatch watch);

// ---- Records ------------------------------------------------------------------

// A registered record: its span, its name in its source file and that
// file's name, and a routine that tells whether it equals a clean record
// (null for a record of the process and for an object outside the records,
// which are never compared).
typedef bool (*LifeClean)(void);
struct LifeRecord {
    LifeSpan span;
    const char* name;
    const char* file;
    LifeClean clean;
};
constexpr int32_t LIFE_RECORDS_MAX = 512;

// Adds a record (once); -1 when the span is unknown or the table is full.
int32_t life_RecordRegister(LifeSpan span, const char* name, const char* file, LifeClean clean);
int32_t life_RecordCount(void);
// The index-th record in the order of registration, or null.
const LifeRecord* life_RecordGet(int32_t index);
// Compares every record of the span with a clean one and calls `dirty` for
// each that differs. Returns the number of records compared.
int32_t life_RecordsCheck(LifeSpan span, void (*dirty)(const LifeRecord& record));

// True while the record equals one made by its type's default member
// initialisers (its defaulted operator== compares member by member).
template <auto& Record>
bool life_RecordClean(void) {
    return Record == std::remove_cvref_t<decltype(Record)>{};
}

#define LIFE_JOIN2(a, b) a##b
#define LIFE_JOIN(a, b) LIFE_JOIN2(a, b)
// Registers a record of a span at start-up, in the file that defines it:
//     LIFE_RECORD(LIFE_CLIENT_LEVEL, input_ClientLevel.vcursor);
// The registration is a start-up routine of the file, not an object.
#define LIFE_RECORD(span, record)                                                                     \
    __attribute__((constructor)) static void LIFE_JOIN(LifeRecordRegister, __LINE__)(void) {          \
        life_RecordRegister(span, #record, __FILE_NAME__, life_RecordClean<record>);                  \
    }
// The same for a record that lives as long as the program (never compared).
#define LIFE_PROCESS_RECORD(record)                                                                   \
    __attribute__((constructor)) static void LIFE_JOIN(LifeRecordRegister, __LINE__)(void) {          \
        life_RecordRegister(LIFE_PROCESS, #record, __FILE_NAME__, nullptr);                           \
    }
// Registers, next to its definition, a writable object that lies outside the
// records and outlives the spans it is seen changed in: a cache made once, a
// log's buffer, a draw routine's scratch words (LIFE_PROCESS), or a word a
// longer span puts back. A function's static is named as Function::name:
//     LIFE_OBJECT(LIFE_PROCESS, g_pen)
// The state test lets it differ where a shorter span ends; every other
// writable object of the rooms outside the registered records must be back
// where each span ends. Never compared by the record check.
#define LIFE_OBJECT(span, object)                                                                     \
    __attribute__((constructor)) static void LIFE_JOIN(LifeObjectRegister, __LINE__)(void) {          \
        life_RecordRegister(span, #object, __FILE_NAME__, nullptr);                                   \
    }
// Registers a reset of a span at start-up (as life_Register does), without
// an object to hold the result.
#define LIFE_RESET(span, reset, owner)                                                                \
    __attribute__((constructor)) static void LIFE_JOIN(LifeResetRegister, __LINE__)(void) {           \
        life_Register(span, reset, owner);                                                            \
    }
