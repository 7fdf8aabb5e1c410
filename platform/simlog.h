// The simulation log of headless runs: one line per event,
// "TICK KIND FIELDS", TICK the game-clock tick of the harness. The lines go
// to the file named by KRX_SIMLOG (made anew at the first line), else to
// standard error; runs on another backend write none. Kinds and their
// fields: docs/testing.md.
#pragma once

// Writes one line; the fields are formatted like printf's.
void plat_SimLog(const char* kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The file's lines are kept and written together (see simlog.cpp).
// Writes what is kept when the flush interval has passed since the last
// write, or at once when `waiting` (the run is about to wait on the wall
// clock).
void plat_SimLogIdle(bool waiting);
// Writes what is kept; safe in a signal handler.
void plat_SimLogFlush(void);
// Writes what is kept and closes the file; the next line reads KRX_SIMLOG
// again (for tests).
void plat_SimLogReset(void);
