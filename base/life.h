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
// The registry sits at the bottom of the house so that any room may open or
// close a span without knowing the rooms above it: they register, it calls.
// Main thread only.
#pragma once
#include <cstdint>

enum LifeSpan : int32_t {
    LIFE_PROCESS = 0,     // the program's run (also: one unit test to the next)
    LIFE_MENUS = 1,       // the menu system, from its start to its shutdown
    LIFE_FLIGHT = 2,      // an in-flight state, from its enter to its leave
    LIFE_SERVER_LEVEL = 3,  // the server's level, from its load to its drop or reload
    LIFE_CLIENT_LEVEL = 4,  // the client's level, from its load to its drop or change
    LIFE_SPANS = 5,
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
