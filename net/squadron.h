// The squadrons of a network game: the server's buffer of named groups of
// players, which it makes at its start and changes when a player asks to
// join one or leaves; the clients keep a copy of the names announced. The
// names keep the tactical map's prefix, whose score and player pages show
// them (cockpit/tacmap.h).
#pragma once
#include <cstdint>

// Squadrons: the 800-byte "SQUADRON BUFFER" of 16 entries of 50 bytes, the
// squadron name at +16 of an entry.
constexpr int32_t TACMAP_SQUADRONS = 16;
constexpr int32_t TACMAP_SQUADRON_ENTRY_SIZE = 50;
constexpr int32_t TACMAP_SQUADRON_NAME = 16;
// The buffer, null while there is none: the server makes it at its start
// and a client when the first squadron is announced; it lives in the
// client's heap.
struct SquadronProcess {
    uint8_t* tacmap_SquadronBuffer = nullptr;
};
void tacmap_SquadronBufferInit(void);
struct PlayerSlot;
// Name and password fields of an entry (21 and 11 characters and the
// terminator); the password at +38.
constexpr int32_t TACMAP_SQUADRON_NAME_SIZE = 22;
constexpr int32_t TACMAP_SQUADRON_PASSWORD_SIZE = 12;
// Adds the player to the named squadron (an existing entry, when the
// password matches, or a new one): its entry, or -1 when there is no
// buffer, no name, a wrong password or no room. Name and password are read
// within their field sizes.
int32_t tacmap_SquadronJoin(PlayerSlot* player, const char* squadron, const char* password);
// The player leaves its squadron; the last member frees the entry.
void tacmap_SquadronLeave(PlayerSlot* player);
int32_t tacmap_SquadronMembers(int32_t index);
// The entry's name, or null for a free entry or another index.
const char* tacmap_SquadronName(int32_t index);
