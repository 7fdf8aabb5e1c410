// The game's sound events: every (type, subtype, id) that the flight code,
// the client's event handlers, the weapons and the cockpit hand to
// sndtrig_Trigger, in one table. A level's sound-trigger file is checked
// against it as it loads, so a file that leaves an event silent says so.
//
// Some events take their type or id from the moment they are fired: the
// aircraft's sound type or its radio-order type (from the aircraft type's
// descriptor), a weapon row's sound number or its row index. The check
// takes those from its caller.
#pragma once
#include <cstdint>

struct SndTrigFile;

// Where an event's type comes from.
enum SndEventType : uint8_t {
    SND_EVENT_TYPE_FIXED = 0,     // the entry's type
    SND_EVENT_TYPE_AIRCRAFT = 1,  // the aircraft's sound type
    SND_EVENT_TYPE_ORDERS = 2,    // the aircraft's radio-order sound type
};
// Where an event's id comes from.
enum SndEventId : uint8_t {
    SND_EVENT_ID_FIXED = 0,      // the entry's id
    SND_EVENT_ID_ROW_SOUND = 1,  // a weapon row's sound number (every row)
    SND_EVENT_ID_ROW_INDEX = 2,  // a weapon row's index (every row)
};

struct SndEvent {
    const char* name;  // what the player hears it for
    SndEventType typeFrom;
    uint16_t type;  // with SND_EVENT_TYPE_FIXED
    uint16_t subtype;
    SndEventId idFrom;
    uint16_t id;  // with SND_EVENT_ID_FIXED
};

// What the table's varying parts are for one aircraft type and weapon table.
struct SndEventContext {
    uint16_t aircraftType;
    uint16_t ordersType;
    const uint16_t* rowSounds;  // sound number of each weapon row
    int32_t rows;
};

// The events of the table (each per-row event once for every row) that
// the trigger table does not play: no trigger entry, or one that names a
// sound without data or a set without members. Each is handed to `missing`
// (when given) with its type and id; returns how many there were (0 for a
// null table or context: nothing is checked).
int32_t snd_EventsCheck(const SndTrigFile* table, const SndEventContext* context,
                        void (*missing)(const SndEvent* event, uint16_t type, uint16_t id, void* user),
                        void* user);
