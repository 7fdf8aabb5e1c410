// Dedicated server console: chat log, command tables, clocks, and the
// console's keys.
#pragma once
#include <cstddef>
#include <cstdint>

// One chat log entry (native record).
struct ServerChatEntry {
    ServerChatEntry* prev;
    ServerChatEntry* next;
    int32_t inUse;
    char text[128];
    uint32_t sequence;
};
struct ServerChatList {
    ServerChatEntry* head;
    ServerChatEntry* tail;
    int32_t count;
};
struct ServerChatLog {
    ServerChatEntry* entries;  // "_SERVER_CHAT array"
    ServerChatList freeList;
    ServerChatList used;       // oldest at the head
    uint32_t nextSequence;
};

// Returns the array, or null for a count of 0 or below or no memory.
ServerChatEntry* Server_ChatLogCreateArray(int32_t count);

// Console command tables, each ended by a null text.
struct ServerConsoleExact {
    const char* text;
    void (*routine)(void);
};
struct ServerConsoleFind {
    const char* text;
    void (*routine)(const char* line);
};
// The tables the console reads, for the program's run (the server's own,
// or a test's).
struct ConsoleCommandProcess {
    const ServerConsoleExact* Server_ConsoleExactTable = nullptr;
    const ServerConsoleFind* Server_ConsoleFindTable = nullptr;
};

// The dedicated server's keys, read once a frame when no local player
// flies: Escape ends the game (1), F3 to F6 open the input line for a
// command, a line to all or to a side, F1 resets the peak player count, F2
// announces the game's end, Ctrl+V switches windowed mode.
int32_t Server_ConsoleKeys(void);

// "hh:mm:ss" of a tick count at 40 ticks per second.
void Server_FormatClock(char* out, size_t cap, uint32_t ticks);

// Local time: month 1-12, day, year, hour, minute, second, weekday.
struct SysDateTime {
    int32_t month, day, year, hour, minute, second, weekday;
};
int32_t sys_LocalTimeGet(SysDateTime* t);
// The status page's state, for the program's run: the time the server
// started (taken at its start; the page shows its time of day) and the
// page's toggle.
struct ServerPageProcess {
    SysDateTime Server_StartTime{};
    int32_t Server_PageToggle = 0;
};
void sys_DateTimeFormat(char* out, size_t cap, const SysDateTime* t);

// The console's state, for the program's run: the chat log and its
// capacity, and the players flying "KRX", "TVLAR", "WXN", any other
// aircraft, and the total.
struct NetConsoleProcess {
    ServerChatLog Server_Chat{};
    int32_t chatCapacity = 0;
    int32_t Server_PlaneCounts[5]{};
};

// The title the main window should get now: 1 and the text, or 0 when it
// stays as it is (a local player, a frame other than every 32nd, the 3D
// card in use, or no surface yet).
int32_t Server_WindowTitleText(char* out, size_t cap, int32_t minimised);
