// The level's start and stop sequences the server and the client run. They
// call the cockpit and the debug room through the network's tables
// (net/upcalls.h); the level's own tables are world/levelseq.h.
#pragma once
#include <cstdint>

struct ObjectRecord;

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
