// The level's loads and its start and stop sequences the server and the
// client run: the world's data steps (world/level.h) in their order between
// the parts of the renderer, the simulation, the input's virtual cursor and
// the network itself. They call the cockpit and the debug room through the
// network's tables (net/upcalls.h) and the world's debug table; the level's
// own tables are world/levelseq.h.
#pragma once
#include <cstddef>
#include <cstdint>

struct ObjectRecord;

// The server's level, and the client's from the server's level record (its
// 16-bit word at offset 10 counts the packed model names received).
void level_LoadServer(void);
void level_LoadClient(const uint8_t* levelRecord, size_t recordSize);

void level_StartSequence(void);
void level_ServerReload(void);
void level_ClientStart(void);
void level_ClientReset(void);
void level_ClientModelsFree(void);
// At a flight's end, once its heap is freed: the object pools and every
// record pointer that lay in that heap are forgotten, so nothing of the next
// flight (whose two halves load one after the other) takes from them.
void level_ClientRecordsForget(void);
void level_ServerRecordsForget(void);
ObjectRecord* level_PlayerObjectCreate(int32_t n);
