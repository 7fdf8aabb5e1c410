// Message and event records.
#include "net/msg.h"

#include <cstring>

namespace {

// Reads a little-endian 16-bit word, low byte first: the bytes 0x34 then 0x12 give 0x1234.
uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
// Reads a little-endian 32-bit word, least significant byte first. Each byte is widened to
// uint32_t before shifting, so the top byte's shift by 24 stays unsigned.
uint32_t Get32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Opens a record (or event) of this type for reading: the reader spans the
// record's own length, which must reach min and lie inside size.
bool Open(const uint8_t* record, size_t size, uint16_t type, uint16_t min, LeReader* r) {
    // The type word at offset 0 and the length word at offset 2 are read only once size reaches
    // MSG_HEADER_SIZE. A null record fails the same way as a short one.
    if (!record || size < MSG_HEADER_SIZE) return false;
    const uint16_t t = Get16(record);
    const uint16_t length = Get16(record + 2);
    // The reader is bounded by the record's own length, not by size, so any bytes that follow the
    // record are never read as its fields. A length above size is a record claiming more than the
    // buffer holds.
    if (t != type || length < min || length > size) return false;
    *r = LeReader(record, length);
    // Reading starts past the header, so the caller's first read is the first body field.
    r->pos = MSG_HEADER_SIZE;
    return true;
}

// Starts a record of a known length; nothing is written when it does not fit.
bool Begin(LeSpanWriter* w, uint16_t type, size_t length) {
    // Every check happens before the first write, so a refused record leaves the writer unchanged.
    // The length counts the 4 header bytes written here, and it must fit the 16-bit length word.
    // Because the whole record is checked against remaining(), the caller's field writes cannot
    // run out as long as they add up to exactly length.
    if (!w || w->failed || length > 0xFFFF || w->remaining() < length) return false;
    w->u16(type);
    w->u16((uint16_t)length);
    return true;
}

// Returns 0 when no write on this writer has failed, and -1 otherwise. It does not check that the
// bytes written match the length given to Begin.
int32_t Done(LeSpanWriter* w) { return w->ok() ? 0 : -1; }

// Writes n zero bytes in chunks of at most 64 from a static block. For example, n = 150 is written
// as 64, 64 and 22.
void Zeros(LeSpanWriter* w, size_t n) {
    static const uint8_t zero[64] = {};
    while (n) {
        const size_t k = n < sizeof zero ? n : sizeof zero;
        w->bytes(zero, k);
        n -= k;
    }
}

// A zero-terminated text in a field of n bytes: at most n - 1 characters,
// the rest zeros.
void PutText(LeSpanWriter* w, const char* s, size_t n) {
    // strnlen caps the copy at n - 1, so at least one zero always follows: with n = 22, a
    // 30-character name writes 21 characters and 1 zero, and a 5-character name writes 5
    // characters and 17 zeros. n must be at least 1.
    const size_t len = strnlen(s, n - 1);
    w->bytes(s, len);
    Zeros(w, n - len);
}

// Writes a vector as three signed 32-bit words, x, y then z, 12 bytes in all.
void PutVec(LeSpanWriter* w, const FixVec3& v) {
    w->i32(v.x);
    w->i32(v.y);
    w->i32(v.z);
}
// Reads the 12 bytes written by PutVec, in the same x, y, z order.
FixVec3 GetVec(LeReader* r) {
    FixVec3 v;
    v.x = r->i32();
    v.y = r->i32();
    v.z = r->i32();
    return v;
}

// Each angle goes through msg_AngleToWire into one 16-bit word: 6 bytes, in heading, pitch, roll
// order.
void PutAngles(LeSpanWriter* w, const FixAngles& a) {
    w->u16(msg_AngleToWire(a.heading));
    w->u16(msg_AngleToWire(a.pitch));
    w->u16(msg_AngleToWire(a.roll));
}
// Reads the three angle words back through msg_AngleFromWire, in PutAngles' order.
FixAngles GetAngles(LeReader* r) {
    FixAngles a;
    a.heading = msg_AngleFromWire(r->u16());
    a.pitch = msg_AngleFromWire(r->u16());
    a.roll = msg_AngleFromWire(r->u16());
    return a;
}

// Gives 0 when the reader never ran past its span; a read past the end shows up here as -1.
int32_t Read(const LeReader& r) { return r.ok() ? 0 : -1; }

// The checks of one record past its type's least length: inner counts.
int32_t CheckInner(uint16_t type, const uint8_t* record, uint16_t length) {
    // Called only after the length has passed msg_MinLength. This checks that the counted body
    // fits in length. The products are computed in 64 bits, so even a 32-bit count cannot wrap the
    // sum.
    switch (type) {
    case MSG_OBJECTDATA: {
        // The object count is the 16-bit word right after the header, at offset 4. Each counted
        // entry must fit in the record's own length.
        const uint64_t n = Get16(record + 4);
        return MSG_OBJECTDATA_HEAD + n * MSG_OBJECT_ENTRY_SIZE <= length ? 0 : MSG_WALK_BAD_COUNT;
    }
    case MSG_STATICDATA: {
        // The static count sits at offset 6, after the 16-bit batch word at offset 4.
        const uint64_t n = Get16(record + 6);
        return MSG_STATICDATA_HEAD + n * MSG_STATIC_ENTRY_SIZE <= length ? 0 : MSG_WALK_BAD_COUNT;
    }
    case MSG_MSGCONFIRM: {
        // The confirm count is a 32-bit word at offset 4, and each counted tag takes 4 bytes.
        const uint64_t n = Get32(record + 4);
        return MSG_MSGCONFIRM_HEAD + n * 4 <= length ? 0 : MSG_WALK_BAD_COUNT;
    }
    case MSG_EVENTDATA: {
        // Walks every counted event. An error from the walk start or from any event becomes this
        // record's result. The loop resets rc to 0 after each event found, so a clean end gives 0.
        MsgEventWalker ew;
        int32_t rc = msg_EventWalkBegin(&ew, record, length);
        MsgRecord ev;
        while (rc == 0 && (rc = msg_EventWalkNext(&ew, &ev)) > 0) rc = 0;
        return rc;
    }
    // All other types need nothing beyond their least length.
    default:
        return 0;
    }
}

}  // namespace

// ---- Record properties ----

uint16_t msg_MinLength(uint16_t type) {
    // Fixed-length types give their exact length, and types with a counted body give their head.
    // Any other type needs only the header, so the walker steps over unknown records by their
    // length.
    switch (type) {
    case MSG_CHAT: return MSG_CHAT_LENGTH;
    case MSG_OBJECTDATA: return MSG_OBJECTDATA_HEAD;
    case MSG_PLAYERDATA: return MSG_PLAYERDATA_LENGTH;
    case MSG_STARTUPDATA: return MSG_STARTUPDATA_HEAD;
    case MSG_STATICDATA: return MSG_STATICDATA_HEAD;
    case MSG_EVENTDATA: return MSG_EVENTDATA_HEAD;
    case MSG_PLAYERINFO: return MSG_PLAYERINFO_LENGTH;
    case MSG_BULLETFIRED: return MSG_BULLETFIRED_LENGTH;
    case MSG_BULLETHIT: return MSG_BULLETHIT_LENGTH;
    case MSG_LAUNCHMISSILE: return MSG_LAUNCHMISSILE_LENGTH;
    case MSG_LAUNCHBOMB: return MSG_LAUNCHBOMB_LENGTH;
    case MSG_JETTISONWEAPON: return MSG_JETTISONWEAPON_LENGTH;
    case MSG_PLAYERRESET: return MSG_PLAYERRESET_LENGTH;
    case MSG_PLAYERCRASH: return MSG_PLAYERCRASH_LENGTH;
    case MSG_ECMDROP: return MSG_ECMDROP_LENGTH;
    case MSG_PLAYERTRIG: return MSG_PLAYERTRIG_LENGTH;
    case MSG_BULLETHIT_ST: return MSG_BULLETHIT_ST_LENGTH;
    case MSG_WINGCOMMAND: return MSG_WINGCOMMAND_LENGTH;
    case MSG_PLAYERTYPE: return MSG_PLAYERTYPE_LENGTH;
    case MSG_MIDAIR: return MSG_MIDAIR_LENGTH;
    case MSG_STARTUPCONFIRM: return MSG_STARTUPCONFIRM_LENGTH;
    case MSG_SQUADREQUEST: return MSG_SQUADREQUEST_LENGTH;
    case MSG_RESPONSE: return MSG_RESPONSE_LENGTH;
    case MSG_LAUNCH_FUELPLANE: return MSG_LAUNCH_FUELPLANE_LENGTH;
    case MSG_PLAYER_EXPLODED: return MSG_PLAYER_EXPLODED_LENGTH;
    case MSG_VICTORY: return MSG_VICTORY_LENGTH;
    case MSG_CONSOLECOMMAND: return MSG_CONSOLECOMMAND_LENGTH;
    case MSG_STATICCONFIRM: return MSG_STATICCONFIRM_LENGTH;
    case MSG_MSGCONFIRM: return MSG_MSGCONFIRM_HEAD;
    default: return MSG_HEADER_SIZE;
    }
}

// These event ids share one layout: tag, a 32-bit value and a position, all in
// EVENT_COMMON_LENGTH. msg_EventMinLength and the common encoder and decoder all use this set.
bool msg_EventIsCommon(uint16_t id) {
    switch (id) {
    case EVENT_DEBRIS:
    case EVENT_AIREXPLODE:
    case EVENT_GRNDEXPLODE:
    case EVENT_BEENHIT:
    case EVENT_BEENKILLED:
    case EVENT_SMALLEXPLODE:
    case EVENT_ECMDROP:
    case EVENT_GRNDEXPLODE_SM:
    case EVENT_STATICMODIFY:
    case EVENT_BOMBEXPLODE:
    case EVENT_FLAK:
    case EVENT_RADARDIE:
    case EVENT_RADARCHANGE:
    case EVENT_CTF_OVER:
    case EVENT_DM_OVER:
    case EVENT_SQUADJOIN:
    case EVENT_PLAYERRESET:
    case EVENT_EXPLODE_FX:
        return true;
    default:
        return false;
    }
}

// The common set is tested first. EVENT_SCORES needs the head plus its 4-byte count word. Ids not
// listed need only EVENT_HEAD, so the event walker passes over them by length.
uint16_t msg_EventMinLength(uint16_t id) {
    if (msg_EventIsCommon(id)) return EVENT_COMMON_LENGTH;
    switch (id) {
    case EVENT_TEXT: return EVENT_TEXT_MIN_LENGTH;
    case EVENT_BULLET: return EVENT_BULLET_LENGTH;
    case EVENT_SCORES: return EVENT_HEAD + 4;
    case EVENT_NAME: return EVENT_NAME_LENGTH;
    case EVENT_LEVEL_RESET: return EVENT_LEVEL_RESET_LENGTH;
    case EVENT_SQUADRON: return EVENT_SQUADRON_LENGTH;
    case EVENT_DYMANIC_MODEL: return EVENT_DYMANIC_MODEL_LENGTH;
    case EVENT_DEBUGPATH: return EVENT_DEBUGPATH_LENGTH;
    default: return EVENT_HEAD;
    }
}

// The two bullet-hit types and MSG_PLAYERTRIG give MSG_SEND_COUNT_HIT; every other type gives
// MSG_SEND_COUNT.
int32_t msg_SendCount(uint16_t type) {
    switch (type) {
    case MSG_BULLETHIT:
    case MSG_BULLETHIT_ST:
    case MSG_PLAYERTRIG:
        return MSG_SEND_COUNT_HIT;
    default:
        return MSG_SEND_COUNT;
    }
}

// Only the two bullet-hit types report true.
bool msg_AppendsAtTail(uint16_t type) { return type == MSG_BULLETHIT || type == MSG_BULLETHIT_ST; }

// ---- The walker ----

void msg_WalkBegin(MsgWalker* walker, const void* packet, size_t size) {
    // A null packet is walked as empty, so the first WalkNext reports a missing end. An oversized
    // packet is marked at once, so every WalkNext returns MSG_WALK_TOO_LARGE without reading.
    walker->data = (const uint8_t*)packet;
    walker->size = packet ? size : 0;
    walker->pos = 0;
    walker->status = size > MSG_PACKET_MAX ? MSG_WALK_TOO_LARGE : 0;
}

int32_t msg_WalkNext(MsgWalker* walker, MsgRecord* record) {
    // The status is sticky: after the first error, every later call returns the same code without
    // touching the data.
    if (walker->status) return walker->status;
    // pos passes size only after MSG_END has been seen. A packet whose records exactly fill size
    // has pos equal to size, and it falls through to the missing-end case below.
    if (walker->pos > walker->size) return 0;  // past MSG_END
    const size_t left = walker->size - walker->pos;
    const uint8_t* p = walker->data + walker->pos;
    int32_t rc = 0;
    uint16_t type = 0, length = 0;
    // A packet must close with MSG_END. Fewer than 2 bytes left means there is no room even for
    // the end's type word.
    if (left < 2) {
        rc = MSG_WALK_NO_END;
    } else if ((type = Get16(p)) == MSG_END) {
        // The reader stops at the type: the length is not read.
        walker->pos = walker->size + 1;
        // Any bytes after the end marker are ignored.
        return 0;
    } else if (left < MSG_HEADER_SIZE) {
        // The type word is present but its length word would run past the packet.
        rc = MSG_WALK_BAD_LENGTH;
    } else if ((length = Get16(p + 2)) < MSG_HEADER_SIZE || length > left) {
        // A length below the header would keep pos from moving past the record; a length of 0
        // would return the same record forever. A length above left would run outside the packet.
        rc = MSG_WALK_BAD_LENGTH;
    } else if (length < msg_MinLength(type)) {
        // The length is below what this type's fixed fields need.
        rc = MSG_WALK_SHORT;
    } else {
        // Counted bodies (objects, statics, confirms, events) are checked against this record's
        // length.
        rc = CheckInner(type, p, length);
    }
    if (rc) {
        // Stored so that the walk stays stopped at the first bad record.
        walker->status = rc;
        return rc;
    }
    // record->data points into the caller's packet, so the record is usable only while that buffer
    // is.
    record->type = type;
    record->length = length;
    record->data = p;
    // Moves to the next record's header: the records lie back to back.
    walker->pos += length;
    return 1;
}

// Each record goes to the first table entry with a matching type and a non-null handler; records
// of other types are skipped. Records before a bad one have already been handled by the time its
// error is returned. The result is 0 on reaching MSG_END and the walker's error code otherwise.
int32_t msg_PacketRead(const void* packet, size_t size, const MsgHandlerEntry* table, size_t count, void* context) {
    MsgWalker walker;
    MsgRecord record;
    int32_t rc;
    msg_WalkBegin(&walker, packet, size);
    while ((rc = msg_WalkNext(&walker, &record)) > 0)
        for (size_t i = 0; i < count; i++)
            if (table[i].type == record.type && table[i].handler) {
                table[i].handler(&record, context);
                // Only the first matching entry runs, even when the table lists the type twice.
                break;
            }
    return rc;
}

int32_t msg_EventWalkBegin(MsgEventWalker* walker, const uint8_t* record, size_t size) {
    // Zeroing first means a failed start leaves data null and left at 0, with the error kept in
    // status.
    memset(walker, 0, sizeof *walker);
    // A null, too-short or wrong-type record gives MSG_WALK_SHORT.
    if (!record || size < MSG_EVENTDATA_HEAD || Get16(record) != MSG_EVENTDATA) {
        walker->status = MSG_WALK_SHORT;
        return walker->status;
    }
    const uint16_t length = Get16(record + 2);
    // The record's own length must cover the head and lie within size.
    if (length < MSG_EVENTDATA_HEAD || length > size) {
        walker->status = MSG_WALK_BAD_LENGTH;
        return walker->status;
    }
    walker->data = record;
    walker->size = length;
    walker->pos = MSG_EVENTDATA_HEAD;
    // The 16-bit event count at offset 4 ends the walk. Bytes after the last counted event are
    // neither read nor checked.
    walker->left = Get16(record + 4);
    return 0;
}

int32_t msg_EventWalkNext(MsgEventWalker* walker, MsgRecord* event) {
    // This status is sticky, the same as in the record walker.
    if (walker->status) return walker->status;
    // Returns 0 once every counted event has been returned.
    if (walker->left == 0) return 0;
    const size_t left = walker->size - walker->pos;
    const uint8_t* p = walker->data + walker->pos;
    int32_t rc = 0;
    uint16_t id = 0, length = 0;
    // The count promised another event but fewer than a header's bytes remain.
    if (left < MSG_HEADER_SIZE) {
        rc = MSG_WALK_BAD_COUNT;  // more events counted than the record holds
    } else if ((length = Get16(p + 2)) < MSG_HEADER_SIZE || length > left) {
        rc = MSG_WALK_BAD_LENGTH;
    } else if (length < msg_EventMinLength(id = Get16(p))) {
        rc = MSG_WALK_SHORT;
    }
    if (rc) {
        walker->status = rc;
        return rc;
    }
    event->type = id;
    event->length = length;
    event->data = p;
    walker->pos += length;
    // Counts down toward 0, at which point the walk reports its end.
    walker->left--;
    return 1;
}

// ---- Server to client ----

int32_t msg_ObjectDataEncode(LeSpanWriter* w, const MsgObjectData* head, const MsgObjectEntry* entries) {
    // Refused before anything is written, so the writer is left as it was.
    if (head->count && !entries) return -1;
    // Begin refuses a total above 0xFFFF, so a large count fails here instead of writing a
    // truncated length.
    if (!Begin(w, MSG_OBJECTDATA, MSG_OBJECTDATA_HEAD + (size_t)head->count * MSG_OBJECT_ENTRY_SIZE)) return -1;
    // The count goes out as a 16-bit word, the width CheckInner reads at offset 4.
    w->u16(head->count);
    PutVec(w, head->base);
    for (uint32_t i = 0; i < head->count; i++) {
        const MsgObjectEntry& e = entries[i];
        // Each entry is 32 bytes: serial, three 16-bit position words, angles, speed, nine
        // single-byte fields, one pad byte, then aux. The decoder reads the same offsets.
        w->u32(e.serial);
        w->i16(e.x);
        w->i16(e.y);
        w->i16(e.z);
        PutAngles(w, e.angles);
        w->u16(e.speed);
        w->u8(e.owner);
        w->u8(e.typeIndex);
        w->u8(e.status);
        w->u8(e.flags);
        w->u8(e.category);
        w->u8(e.side);
        w->u8(e.modelState[0]);
        w->u8(e.modelState[1]);
        w->u8(e.alive);
        w->u8(0);  // +27
        w->u32(e.aux);
    }
    return Done(w);
}

// Only the head (count and base vector) is decoded here. Entries are read one at a time through
// msg_ObjectEntryDecode.
int32_t msg_ObjectDataDecode(const uint8_t* record, size_t size, MsgObjectData* out) {
    LeReader r;
    if (!Open(record, size, MSG_OBJECTDATA, MSG_OBJECTDATA_HEAD, &r)) return -1;
    out->count = r.u16();
    out->base = GetVec(&r);
    // r.size is the record's own length from Open, so every counted entry must fit in the record.
    if ((size_t)MSG_OBJECTDATA_HEAD + (size_t)out->count * MSG_OBJECT_ENTRY_SIZE > r.size) return -1;
    return Read(r);
}

// The head is validated again on every call. The reader spans exactly the counted entries, and
// seek goes to head + index × entry size; for example, index 2 starts two entry sizes past the
// head.
int32_t msg_ObjectEntryDecode(const uint8_t* record, size_t size, uint32_t index, MsgObjectEntry* out) {
    MsgObjectData head;
    if (msg_ObjectDataDecode(record, size, &head) != 0 || index >= head.count) return -1;
    LeReader r(record, MSG_OBJECTDATA_HEAD + (size_t)head.count * MSG_OBJECT_ENTRY_SIZE);
    r.seek(MSG_OBJECTDATA_HEAD + (size_t)index * MSG_OBJECT_ENTRY_SIZE);
    out->serial = r.u32();
    out->x = r.i16();
    out->y = r.i16();
    out->z = r.i16();
    out->angles = GetAngles(&r);
    out->speed = r.u16();
    out->owner = r.u8();
    out->typeIndex = r.u8();
    out->status = r.u8();
    out->flags = r.u8();
    out->category = r.u8();
    out->side = r.u8();
    out->modelState[0] = r.u8();
    out->modelState[1] = r.u8();
    out->alive = r.u8();
    // Skips the pad byte that the encoder writes as zero.
    r.skip(1);
    out->aux = r.u32();
    return Read(r);
}

// The head is the batch word then the count word, so the count sits at offset 6, where CheckInner
// looks for it.
int32_t msg_StaticDataEncode(LeSpanWriter* w, const MsgStaticData* head, const MsgStaticEntry* entries) {
    if (head->count && !entries) return -1;
    if (!Begin(w, MSG_STATICDATA, MSG_STATICDATA_HEAD + (size_t)head->count * MSG_STATIC_ENTRY_SIZE)) return -1;
    w->u16(head->batch);
    w->u16(head->count);
    for (uint32_t i = 0; i < head->count; i++) {
        const MsgStaticEntry& e = entries[i];
        // Each entry is 26 bytes: position 12, angles 6, typeIndex 2, then six single-byte fields.
        PutVec(w, e.position);
        PutAngles(w, e.angles);
        w->u16(e.typeIndex);
        w->u8(e.kind);
        w->u8(e.side);
        w->u8(e.categoryFlags);
        w->u8(e.categoryNext);
        w->u8(e.modelState[0]);
        w->u8(e.modelState[1]);
    }
    return Done(w);
}

// Decodes only the batch and count; entries are read through msg_StaticEntryDecode.
int32_t msg_StaticDataDecode(const uint8_t* record, size_t size, MsgStaticData* out) {
    LeReader r;
    if (!Open(record, size, MSG_STATICDATA, MSG_STATICDATA_HEAD, &r)) return -1;
    out->batch = r.u16();
    out->count = r.u16();
    if ((size_t)MSG_STATICDATA_HEAD + (size_t)out->count * MSG_STATIC_ENTRY_SIZE > r.size) return -1;
    return Read(r);
}

// Checks the head and the index on every call, then seeks to head + index × entry size inside a
// reader limited to the counted entries.
int32_t msg_StaticEntryDecode(const uint8_t* record, size_t size, uint32_t index, MsgStaticEntry* out) {
    MsgStaticData head;
    if (msg_StaticDataDecode(record, size, &head) != 0 || index >= head.count) return -1;
    LeReader r(record, MSG_STATICDATA_HEAD + (size_t)head.count * MSG_STATIC_ENTRY_SIZE);
    r.seek(MSG_STATICDATA_HEAD + (size_t)index * MSG_STATIC_ENTRY_SIZE);
    out->position = GetVec(&r);
    out->angles = GetAngles(&r);
    out->typeIndex = r.u16();
    out->kind = r.u8();
    out->side = r.u8();
    out->categoryFlags = r.u8();
    out->categoryNext = r.u8();
    out->modelState[0] = r.u8();
    out->modelState[1] = r.u8();
    return Read(r);
}

// events must already be encoded events placed back to back. count is written as given and is not
// checked against bytes here; a receiver's walk rejects a count above the events present, and
// ignores events beyond the count.
int32_t msg_EventDataEncode(LeSpanWriter* w, uint16_t count, const void* events, size_t bytes) {
    if (bytes && !events) return -1;
    if (!Begin(w, MSG_EVENTDATA, MSG_EVENTDATA_HEAD + bytes)) return -1;
    w->u16(count);
    w->bytes(events, bytes);
    return Done(w);
}

// The whole event walk runs before the count is read, so a record with any bad event fails here.
int32_t msg_EventDataDecode(const uint8_t* record, size_t size, MsgEventData* out) {
    LeReader r;
    if (!Open(record, size, MSG_EVENTDATA, MSG_EVENTDATA_HEAD, &r)) return -1;
    if (CheckInner(MSG_EVENTDATA, record, (uint16_t)r.size) != 0) return -1;
    out->count = r.u16();
    return Read(r);
}

// The record holds frame, mark, sideActive, score and runNumber, with no padding.
int32_t msg_PlayerInfoEncode(LeSpanWriter* w, const MsgPlayerInfo* m) {
    if (!Begin(w, MSG_PLAYERINFO, MSG_PLAYERINFO_LENGTH)) return -1;
    w->i32(m->frame);
    w->u8(m->mark);
    w->u8(m->sideActive);
    w->i16(m->score);
    w->u32(m->runNumber);
    return Done(w);
}

// Reads the fields in the encoder's order; score is signed 16-bit.
int32_t msg_PlayerInfoDecode(const uint8_t* record, size_t size, MsgPlayerInfo* out) {
    LeReader r;
    if (!Open(record, size, MSG_PLAYERINFO, MSG_PLAYERINFO_LENGTH, &r)) return -1;
    out->frame = r.i32();
    out->mark = r.u8();
    out->sideActive = r.u8();
    out->score = r.i16();
    out->runNumber = r.u32();
    return Read(r);
}

// ---- Client to server ----

int32_t msg_ChatEncode(LeSpanWriter* w, const MsgChat* m) {
    // The text field's width on the wire is sizeof m->text, and PutText always zero-terminates it.
    if (!Begin(w, MSG_CHAT, MSG_CHAT_LENGTH)) return -1;
    w->u32(m->tag);
    w->u16(m->mode);
    w->u16(m->squadron);
    PutText(w, m->text, sizeof m->text);
    return Done(w);
}

int32_t msg_ChatDecode(const uint8_t* record, size_t size, MsgChat* out) {
    LeReader r;
    if (!Open(record, size, MSG_CHAT, MSG_CHAT_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->mode = r.u16();
    out->squadron = r.u16();
    // The decoder gives 128 as the field width, while the encoder uses sizeof text, so the two
    // agree only while the text array is 128 bytes.
    r.fixedString(out->text, sizeof out->text, 128);
    return Read(r);
}

// The position starts right after the header. The pad byte that follows category keeps frame,
// target, aux and runNumber on 4-byte offsets.
int32_t msg_PlayerDataEncode(LeSpanWriter* w, const MsgPlayerData* m) {
    if (!Begin(w, MSG_PLAYERDATA, MSG_PLAYERDATA_LENGTH)) return -1;
    PutVec(w, m->position);
    PutAngles(w, m->angles);
    w->u16(m->owner);
    w->u8(m->status);
    w->u8(m->sightFlag);
    w->u8(m->playerFlags);
    w->u8(m->aimMode);
    w->u8(m->category);
    w->u8(0);  // +29
    w->u32(m->frame);
    w->u32(m->target);
    w->u32(m->aux);
    w->u32(m->runNumber);
    // One signed 16-bit word per element of eye, as many as the array holds.
    for (int16_t v : m->eye) w->i16(v);
    PutVec(w, m->sight);
    return Done(w);
}

int32_t msg_PlayerDataDecode(const uint8_t* record, size_t size, MsgPlayerData* out) {
    LeReader r;
    if (!Open(record, size, MSG_PLAYERDATA, MSG_PLAYERDATA_LENGTH, &r)) return -1;
    out->position = GetVec(&r);
    out->angles = GetAngles(&r);
    out->owner = r.u16();
    out->status = r.u8();
    out->sightFlag = r.u8();
    out->playerFlags = r.u8();
    out->aimMode = r.u8();
    out->category = r.u8();
    // Skips the pad byte that follows category.
    r.skip(1);
    out->frame = r.u32();
    out->target = r.u32();
    out->aux = r.u32();
    out->runNumber = r.u32();
    for (int16_t& v : out->eye) v = r.i16();
    out->sight = GetVec(&r);
    return Read(r);
}

namespace {

// This body is shared by MSG_BULLETFIRED and EVENT_BULLET. flag is passed in separately so that
// the fired record can force it to 0. The body is 42 bytes: tag, id, position, velocity, angles,
// frame, weaponType and flag.
void PutBulletBody(LeSpanWriter* w, const MsgBullet* m, uint8_t flag) {
    w->u32(m->tag);
    w->u32(m->id);
    PutVec(w, m->position);
    PutVec(w, m->velocity);
    PutAngles(w, m->angles);
    w->u16(m->frame);
    w->u8(m->weaponType);
    w->u8(flag);
}

// Reads the flag byte as stored, so a decoded MSG_BULLETFIRED always gives the 0 its encoder
// wrote.
void GetBulletBody(LeReader* r, MsgBullet* out) {
    out->tag = r->u32();
    out->id = r->u32();
    out->position = GetVec(r);
    out->velocity = GetVec(r);
    out->angles = GetAngles(r);
    out->frame = r->u16();
    out->weaponType = r->u8();
    out->flag = r->u8();
}

}  // namespace

// The fired record always carries flag 0, whatever m->flag holds.
int32_t msg_BulletFiredEncode(LeSpanWriter* w, const MsgBullet* m) {
    if (!Begin(w, MSG_BULLETFIRED, MSG_BULLETFIRED_LENGTH)) return -1;
    PutBulletBody(w, m, 0);
    return Done(w);
}

int32_t msg_BulletFiredDecode(const uint8_t* record, size_t size, MsgBullet* out) {
    LeReader r;
    if (!Open(record, size, MSG_BULLETFIRED, MSG_BULLETFIRED_LENGTH, &r)) return -1;
    GetBulletBody(&r, out);
    return Read(r);
}

// The fields are tag, target, bullet, then a 16-bit frame.
int32_t msg_BulletHitEncode(LeSpanWriter* w, const MsgBulletHit* m) {
    if (!Begin(w, MSG_BULLETHIT, MSG_BULLETHIT_LENGTH)) return -1;
    w->u32(m->tag);
    w->u32(m->target);
    w->u32(m->bullet);
    w->u16(m->frame);
    return Done(w);
}

int32_t msg_BulletHitDecode(const uint8_t* record, size_t size, MsgBulletHit* out) {
    LeReader r;
    if (!Open(record, size, MSG_BULLETHIT, MSG_BULLETHIT_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->target = r.u32();
    out->bullet = r.u32();
    out->frame = r.u16();
    return Read(r);
}

// The record keeps a fixed length whatever the aim mode: the target position takes 12 bytes either
// way.
int32_t msg_LaunchMissileEncode(LeSpanWriter* w, const MsgLaunchMissile* m) {
    if (!Begin(w, MSG_LAUNCHMISSILE, MSG_LAUNCHMISSILE_LENGTH)) return -1;
    w->u32(m->tag);
    w->u32(m->weaponType);
    w->u32(m->target);
    PutVec(w, m->launchPoint);
    w->u32(m->weaponWords[0]);
    w->u32(m->weaponWords[1]);
    // The position is written only when byPosition is exactly 1; any other value writes 12 zeros,
    // so the decoder reads a zero vector.
    if (m->byPosition == 1)
        PutVec(w, m->targetPosition);
    else
        Zeros(w, 12);
    w->u32(m->byPosition);
    return Done(w);
}

// The target position is always read; it holds zeros unless the sender's byPosition was 1.
int32_t msg_LaunchMissileDecode(const uint8_t* record, size_t size, MsgLaunchMissile* out) {
    LeReader r;
    if (!Open(record, size, MSG_LAUNCHMISSILE, MSG_LAUNCHMISSILE_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->weaponType = r.u32();
    out->target = r.u32();
    out->launchPoint = GetVec(&r);
    out->weaponWords[0] = r.u32();
    out->weaponWords[1] = r.u32();
    out->targetPosition = GetVec(&r);
    out->byPosition = r.u32();
    return Read(r);
}

// Both points are always written; hasAimPoint goes out as a byte after weaponType.
int32_t msg_LaunchBombEncode(LeSpanWriter* w, const MsgLaunchBomb* m) {
    if (!Begin(w, MSG_LAUNCHBOMB, MSG_LAUNCHBOMB_LENGTH)) return -1;
    w->u32(m->tag);
    PutVec(w, m->aimPoint);
    PutVec(w, m->launchPoint);
    w->u8(m->weaponType);
    w->u8(m->hasAimPoint);
    return Done(w);
}

int32_t msg_LaunchBombDecode(const uint8_t* record, size_t size, MsgLaunchBomb* out) {
    LeReader r;
    if (!Open(record, size, MSG_LAUNCHBOMB, MSG_LAUNCHBOMB_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->aimPoint = GetVec(&r);
    out->launchPoint = GetVec(&r);
    out->weaponType = r.u8();
    out->hasAimPoint = r.u8();
    return Read(r);
}

// Fields: tag, launch point, then a 32-bit weapon type.
int32_t msg_JettisonWeaponEncode(LeSpanWriter* w, const MsgJettisonWeapon* m) {
    if (!Begin(w, MSG_JETTISONWEAPON, MSG_JETTISONWEAPON_LENGTH)) return -1;
    w->u32(m->tag);
    PutVec(w, m->launchPoint);
    w->u32(m->weaponType);
    return Done(w);
}

int32_t msg_JettisonWeaponDecode(const uint8_t* record, size_t size, MsgJettisonWeapon* out) {
    LeReader r;
    if (!Open(record, size, MSG_JETTISONWEAPON, MSG_JETTISONWEAPON_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->launchPoint = GetVec(&r);
    out->weaponType = r.u32();
    return Read(r);
}

// Fields: tag, 16-bit flags, then position.
int32_t msg_PlayerResetEncode(LeSpanWriter* w, const MsgPlayerReset* m) {
    if (!Begin(w, MSG_PLAYERRESET, MSG_PLAYERRESET_LENGTH)) return -1;
    w->u32(m->tag);
    w->u16(m->flags);
    PutVec(w, m->position);
    return Done(w);
}

int32_t msg_PlayerResetDecode(const uint8_t* record, size_t size, MsgPlayerReset* out) {
    LeReader r;
    if (!Open(record, size, MSG_PLAYERRESET, MSG_PLAYERRESET_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->flags = r.u16();
    out->position = GetVec(&r);
    return Read(r);
}

namespace {

// Shared by the crash and midair records: header, tag and position fill the first 20 bytes, and
// zeros fill the rest up to length. length must be at least 20, or length - 20 wraps.
int32_t PositionEncode(LeSpanWriter* w, uint16_t type, uint16_t length, const MsgPlayerPosition* m) {
    if (!Begin(w, type, length)) return -1;
    w->u32(m->tag);
    PutVec(w, m->position);
    Zeros(w, length - 20u);  // MSG_MIDAIR +20: reserved
    return Done(w);
}

// Only the tag and position are read; the reserved bytes after them are left unread.
int32_t PositionDecode(const uint8_t* record, size_t size, uint16_t type, uint16_t length, MsgPlayerPosition* out) {
    LeReader r;
    if (!Open(record, size, type, length, &r)) return -1;
    out->tag = r.u32();
    out->position = GetVec(&r);
    return Read(r);
}

}  // namespace

// A crash is a tag and a position in a MSG_PLAYERCRASH_LENGTH record.
int32_t msg_PlayerCrashEncode(LeSpanWriter* w, const MsgPlayerPosition* m) {
    return PositionEncode(w, MSG_PLAYERCRASH, MSG_PLAYERCRASH_LENGTH, m);
}
int32_t msg_PlayerCrashDecode(const uint8_t* record, size_t size, MsgPlayerPosition* out) {
    return PositionDecode(record, size, MSG_PLAYERCRASH, MSG_PLAYERCRASH_LENGTH, out);
}
// A midair is the same layout under MSG_MIDAIR, with its own fixed length.
int32_t msg_MidairEncode(LeSpanWriter* w, const MsgPlayerPosition* m) {
    return PositionEncode(w, MSG_MIDAIR, MSG_MIDAIR_LENGTH, m);
}
int32_t msg_MidairDecode(const uint8_t* record, size_t size, MsgPlayerPosition* out) {
    return PositionDecode(record, size, MSG_MIDAIR, MSG_MIDAIR_LENGTH, out);
}

// The drop point here is three signed 16-bit words, not the 32-bit vector that other records use.
int32_t msg_EcmDropEncode(LeSpanWriter* w, const MsgEcmDrop* m) {
    if (!Begin(w, MSG_ECMDROP, MSG_ECMDROP_LENGTH)) return -1;
    w->u32(m->tag);
    w->i16(m->x);
    w->i16(m->y);
    w->i16(m->z);
    w->u16(m->kind);
    return Done(w);
}

int32_t msg_EcmDropDecode(const uint8_t* record, size_t size, MsgEcmDrop* out) {
    LeReader r;
    if (!Open(record, size, MSG_ECMDROP, MSG_ECMDROP_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->x = r.i16();
    out->y = r.i16();
    out->z = r.i16();
    out->kind = r.u16();
    return Read(r);
}

// Fields: tag, a 16-bit value, then a 16-bit trigger.
int32_t msg_PlayerTrigEncode(LeSpanWriter* w, const MsgPlayerTrig* m) {
    if (!Begin(w, MSG_PLAYERTRIG, MSG_PLAYERTRIG_LENGTH)) return -1;
    w->u32(m->tag);
    w->u16(m->value);
    w->u16(m->trigger);
    return Done(w);
}

int32_t msg_PlayerTrigDecode(const uint8_t* record, size_t size, MsgPlayerTrig* out) {
    LeReader r;
    if (!Open(record, size, MSG_PLAYERTRIG, MSG_PLAYERTRIG_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->value = r.u16();
    out->trigger = r.u16();
    return Read(r);
}

// Fields: tag, bullet, the 32-bit position, then a 16-bit frame.
int32_t msg_BulletHitStaticEncode(LeSpanWriter* w, const MsgBulletHitStatic* m) {
    if (!Begin(w, MSG_BULLETHIT_ST, MSG_BULLETHIT_ST_LENGTH)) return -1;
    w->u32(m->tag);
    w->u32(m->bullet);
    PutVec(w, m->position);
    w->u16(m->frame);
    return Done(w);
}

int32_t msg_BulletHitStaticDecode(const uint8_t* record, size_t size, MsgBulletHitStatic* out) {
    LeReader r;
    if (!Open(record, size, MSG_BULLETHIT_ST, MSG_BULLETHIT_ST_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->bullet = r.u32();
    out->position = GetVec(&r);
    out->frame = r.u16();
    return Read(r);
}

namespace {

// A fixed 10-byte record: the 4 header bytes Begin writes, the tag, and one 16-bit value.
int32_t WordEncode(LeSpanWriter* w, uint16_t type, const MsgWord* m) {
    if (!Begin(w, type, 10)) return -1;
    w->u32(m->tag);
    w->u16(m->value);
    return Done(w);
}

int32_t WordDecode(const uint8_t* record, size_t size, uint16_t type, MsgWord* out) {
    LeReader r;
    if (!Open(record, size, type, 10, &r)) return -1;
    out->tag = r.u32();
    out->value = r.u16();
    return Read(r);
}

// A fixed 8-byte record: the header and the tag alone.
int32_t TagEncode(LeSpanWriter* w, uint16_t type, const MsgTagOnly* m) {
    if (!Begin(w, type, 8)) return -1;
    w->u32(m->tag);
    return Done(w);
}

int32_t TagDecode(const uint8_t* record, size_t size, uint16_t type, MsgTagOnly* out) {
    LeReader r;
    if (!Open(record, size, type, 8, &r)) return -1;
    out->tag = r.u32();
    return Read(r);
}

}  // namespace

// The wing command is the tag-plus-word layout under MSG_WINGCOMMAND.
int32_t msg_WingCommandEncode(LeSpanWriter* w, const MsgWord* m) { return WordEncode(w, MSG_WINGCOMMAND, m); }
int32_t msg_WingCommandDecode(const uint8_t* record, size_t size, MsgWord* out) {
    return WordDecode(record, size, MSG_WINGCOMMAND, out);
}
// The player type uses the same tag-plus-word layout under MSG_PLAYERTYPE.
int32_t msg_PlayerTypeEncode(LeSpanWriter* w, const MsgWord* m) { return WordEncode(w, MSG_PLAYERTYPE, m); }
int32_t msg_PlayerTypeDecode(const uint8_t* record, size_t size, MsgWord* out) {
    return WordDecode(record, size, MSG_PLAYERTYPE, out);
}

// Fields: tag, then a 32-bit number.
int32_t msg_StartupConfirmEncode(LeSpanWriter* w, const MsgStartupConfirm* m) {
    if (!Begin(w, MSG_STARTUPCONFIRM, MSG_STARTUPCONFIRM_LENGTH)) return -1;
    w->u32(m->tag);
    w->u32(m->number);
    return Done(w);
}

int32_t msg_StartupConfirmDecode(const uint8_t* record, size_t size, MsgStartupConfirm* out) {
    LeReader r;
    if (!Open(record, size, MSG_STARTUPCONFIRM, MSG_STARTUPCONFIRM_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->number = r.u32();
    return Read(r);
}

// Both texts are always zero-terminated within their fields, whose widths are the sizes of the two
// arrays.
int32_t msg_SquadRequestEncode(LeSpanWriter* w, const MsgSquadRequest* m) {
    if (!Begin(w, MSG_SQUADREQUEST, MSG_SQUADREQUEST_LENGTH)) return -1;
    w->u32(m->tag);
    PutText(w, m->name, sizeof m->name);
    PutText(w, m->password, sizeof m->password);
    return Done(w);
}

int32_t msg_SquadRequestDecode(const uint8_t* record, size_t size, MsgSquadRequest* out) {
    LeReader r;
    if (!Open(record, size, MSG_SQUADREQUEST, MSG_SQUADREQUEST_LENGTH, &r)) return -1;
    out->tag = r.u32();
    // The decoder passes widths of 22 and 12, which match the encoder only while the name and
    // password arrays have those sizes.
    r.fixedString(out->name, sizeof out->name, 22);
    r.fixedString(out->password, sizeof out->password, 12);
    return Read(r);
}

// Fields: tag, a 16-bit kind, then a 32-bit value.
int32_t msg_ResponseEncode(LeSpanWriter* w, const MsgResponse* m) {
    if (!Begin(w, MSG_RESPONSE, MSG_RESPONSE_LENGTH)) return -1;
    w->u32(m->tag);
    w->u16(m->kind);
    w->u32(m->value);
    return Done(w);
}

int32_t msg_ResponseDecode(const uint8_t* record, size_t size, MsgResponse* out) {
    LeReader r;
    if (!Open(record, size, MSG_RESPONSE, MSG_RESPONSE_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->kind = r.u16();
    out->value = r.u32();
    return Read(r);
}

// Written as floats: tag, the three position components, then the rotation matrix row by row, each
// row's values in order.
int32_t msg_LaunchFuelPlaneEncode(LeSpanWriter* w, const MsgLaunchFuelPlane* m) {
    if (!Begin(w, MSG_LAUNCH_FUELPLANE, MSG_LAUNCH_FUELPLANE_LENGTH)) return -1;
    w->u32(m->tag);
    w->f32(m->frame.pos.x);
    w->f32(m->frame.pos.y);
    w->f32(m->frame.pos.z);
    for (const auto& row : m->frame.rot.m)
        for (float v : row) w->f32(v);
    return Done(w);
}

// Reads the floats in the encoder's order, row by row.
int32_t msg_LaunchFuelPlaneDecode(const uint8_t* record, size_t size, MsgLaunchFuelPlane* out) {
    LeReader r;
    if (!Open(record, size, MSG_LAUNCH_FUELPLANE, MSG_LAUNCH_FUELPLANE_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->frame.pos.x = r.f32();
    out->frame.pos.y = r.f32();
    out->frame.pos.z = r.f32();
    for (auto& row : out->frame.rot.m)
        for (float& v : row) v = r.f32();
    return Read(r);
}

// Tag-only record under MSG_PLAYER_EXPLODED.
int32_t msg_PlayerExplodedEncode(LeSpanWriter* w, const MsgTagOnly* m) { return TagEncode(w, MSG_PLAYER_EXPLODED, m); }
int32_t msg_PlayerExplodedDecode(const uint8_t* record, size_t size, MsgTagOnly* out) {
    return TagDecode(record, size, MSG_PLAYER_EXPLODED, out);
}
// Tag-only record under MSG_VICTORY.
int32_t msg_VictoryEncode(LeSpanWriter* w, const MsgTagOnly* m) { return TagEncode(w, MSG_VICTORY, m); }
int32_t msg_VictoryDecode(const uint8_t* record, size_t size, MsgTagOnly* out) {
    return TagDecode(record, size, MSG_VICTORY, out);
}

// The text takes a field of sizeof m->text bytes and is always zero-terminated.
int32_t msg_ConsoleCommandEncode(LeSpanWriter* w, const MsgConsoleCommand* m) {
    if (!Begin(w, MSG_CONSOLECOMMAND, MSG_CONSOLECOMMAND_LENGTH)) return -1;
    w->u32(m->tag);
    PutText(w, m->text, sizeof m->text);
    return Done(w);
}

int32_t msg_ConsoleCommandDecode(const uint8_t* record, size_t size, MsgConsoleCommand* out) {
    LeReader r;
    if (!Open(record, size, MSG_CONSOLECOMMAND, MSG_CONSOLECOMMAND_LENGTH, &r)) return -1;
    out->tag = r.u32();
    // As with chat, 128 is the width the decoder assumes for the command text.
    r.fixedString(out->text, sizeof out->text, 128);
    return Read(r);
}

// The only field after the header is the 16-bit batch.
int32_t msg_StaticConfirmEncode(LeSpanWriter* w, const MsgStaticConfirm* m) {
    if (!Begin(w, MSG_STATICCONFIRM, MSG_STATICCONFIRM_LENGTH)) return -1;
    w->u16(m->batch);
    return Done(w);
}

int32_t msg_StaticConfirmDecode(const uint8_t* record, size_t size, MsgStaticConfirm* out) {
    LeReader r;
    if (!Open(record, size, MSG_STATICCONFIRM, MSG_STATICCONFIRM_LENGTH, &r)) return -1;
    out->batch = r.u16();
    return Read(r);
}

// An empty or null tag list is refused. The 64-bit product keeps a huge count from wrapping before
// Begin refuses totals above 0xFFFF.
int32_t msg_MsgConfirmEncode(LeSpanWriter* w, const uint32_t* tags, uint32_t count) {
    if (count == 0 || !tags) return -1;
    if (!Begin(w, MSG_MSGCONFIRM, MSG_MSGCONFIRM_HEAD + (uint64_t)count * 4)) return -1;
    w->u32(count);
    for (uint32_t i = 0; i < count; i++) w->u32(tags[i]);
    return Done(w);
}

int32_t msg_MsgConfirmDecode(const uint8_t* record, size_t size, MsgMsgConfirm* out) {
    LeReader r;
    if (!Open(record, size, MSG_MSGCONFIRM, MSG_MSGCONFIRM_HEAD, &r)) return -1;
    out->count = r.u32();
    // The counted tags must fit in the record's own length; r.size is that length.
    if (MSG_MSGCONFIRM_HEAD + (uint64_t)out->count * 4 > r.size) return -1;
    return Read(r);
}

// The head is checked again on each call. Tag index i sits at head + 4 × i, so index 3 is 12 bytes
// past the head.
int32_t msg_MsgConfirmTag(const uint8_t* record, size_t size, uint32_t index, uint32_t* tag) {
    MsgMsgConfirm head;
    if (msg_MsgConfirmDecode(record, size, &head) != 0 || index >= head.count) return -1;
    *tag = Get32(record + MSG_MSGCONFIRM_HEAD + (size_t)index * 4);
    return 0;
}

// Writes the MSG_END type and a zero length word. The walker stops at the type without reading the
// length, so the zero length is not checked against the header size.
int32_t msg_EndEncode(LeSpanWriter* w) {
    if (!w || w->failed || w->remaining() < MSG_END_LENGTH) return -1;
    w->u16(MSG_END);
    w->u16(0);
    return Done(w);
}

// ---- Events ----

namespace {

// Events use the same type and length header as records, with the tag always first in the body.
bool BeginEvent(LeSpanWriter* w, uint16_t id, size_t length, uint32_t tag) {
    if (!Begin(w, id, length)) return false;
    w->u32(tag);
    return true;
}

}  // namespace

// Ids outside the common set are refused before anything is written.
int32_t msg_EventCommonEncode(LeSpanWriter* w, const MsgEventCommon* m) {
    if (!msg_EventIsCommon(m->id) || !BeginEvent(w, m->id, EVENT_COMMON_LENGTH, m->tag)) return -1;
    w->u32(m->value);
    PutVec(w, m->position);
    return Done(w);
}

// The id comes from the event itself and must be in the common set, because Open needs the exact
// type to match.
int32_t msg_EventCommonDecode(const uint8_t* event, size_t size, MsgEventCommon* out) {
    LeReader r;
    if (!event || size < MSG_HEADER_SIZE || !msg_EventIsCommon(Get16(event))) return -1;
    out->id = Get16(event);
    if (!Open(event, size, out->id, EVENT_COMMON_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->value = r.u32();
    out->position = GetVec(&r);
    return Read(r);
}

// The length covers the 10 bytes of header, tag and sound, the text and its zero, rounded up to
// even. For example, 5 characters give 16 with no pad, and 6 characters give 17, rounded to 18.
int32_t msg_EventTextEncode(LeSpanWriter* w, const MsgEventText* m) {
    const size_t len = strnlen(m->text, EVENT_TEXT_MAX_CHARS);
    const size_t length = (10 + len + 1 + 1) & ~(size_t)1;
    if (!BeginEvent(w, EVENT_TEXT, length, m->tag)) return -1;
    w->u16(m->sound);
    w->bytes(m->text, len);
    Zeros(w, length - 10 - len);  // the zero and the pad
    return Done(w);
}

// A zero must appear before the event's end, or decoding fails. Longer texts are cut to
// EVENT_TEXT_MAX_CHARS, so out->text must hold that many characters plus the zero.
int32_t msg_EventTextDecode(const uint8_t* event, size_t size, MsgEventText* out) {
    LeReader r;
    if (!Open(event, size, EVENT_TEXT, EVENT_TEXT_MIN_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->sound = r.u16();
    const uint8_t* text = r.data + r.pos;
    const size_t room = r.size - r.pos;
    const void* zero = memchr(text, 0, room);
    if (!zero) return -1;
    size_t len = (size_t)((const uint8_t*)zero - text);
    // Bytes past the cap are dropped, even though their zero was found.
    if (len > EVENT_TEXT_MAX_CHARS) len = EVENT_TEXT_MAX_CHARS;
    memcpy(out->text, text, len);
    out->text[len] = 0;
    return Read(r);
}

// Unlike the fired record, the event keeps the caller's flag.
int32_t msg_EventBulletEncode(LeSpanWriter* w, const MsgBullet* m) {
    if (!Begin(w, EVENT_BULLET, EVENT_BULLET_LENGTH)) return -1;
    PutBulletBody(w, m, m->flag);
    return Done(w);
}

int32_t msg_EventBulletDecode(const uint8_t* event, size_t size, MsgBullet* out) {
    LeReader r;
    if (!Open(event, size, EVENT_BULLET, EVENT_BULLET_LENGTH, &r)) return -1;
    GetBulletBody(&r, out);
    return Read(r);
}

// The length is 12 bytes of header, tag and count, plus 4 per entry (16-bit player, signed 16-bit
// score); 3 entries give 24. Counts above EVENT_SCORES_MAX are refused before anything is written.
int32_t msg_EventScoresEncode(LeSpanWriter* w, const MsgEventScores* m) {
    if (m->count > EVENT_SCORES_MAX || !BeginEvent(w, EVENT_SCORES, 12 + 4 * (size_t)m->count, m->tag)) return -1;
    w->u32(m->count);
    for (uint32_t i = 0; i < m->count; i++) {
        w->u16(m->entries[i].player);
        w->i16(m->entries[i].score);
    }
    return Done(w);
}

// The cap on count and the fit of every entry in the event are both checked before any entry is
// read into out.
int32_t msg_EventScoresDecode(const uint8_t* event, size_t size, MsgEventScores* out) {
    LeReader r;
    if (!Open(event, size, EVENT_SCORES, EVENT_HEAD + 4, &r)) return -1;
    out->tag = r.u32();
    out->count = r.u32();
    if (out->count > EVENT_SCORES_MAX || 12 + 4 * (size_t)out->count > r.size) return -1;
    for (uint32_t i = 0; i < out->count; i++) {
        out->entries[i].player = r.u16();
        out->entries[i].score = r.i16();
    }
    return Read(r);
}

// The name and plane fields take the sizes of their arrays, and both are zero-terminated.
int32_t msg_EventNameEncode(LeSpanWriter* w, const MsgEventName* m) {
    if (!BeginEvent(w, EVENT_NAME, EVENT_NAME_LENGTH, m->tag)) return -1;
    w->u16(m->player);
    PutText(w, m->name, sizeof m->name);
    PutText(w, m->plane, sizeof m->plane);
    w->u16(m->side);
    w->u16(m->squadron);
    return Done(w);
}

int32_t msg_EventNameDecode(const uint8_t* event, size_t size, MsgEventName* out) {
    LeReader r;
    if (!Open(event, size, EVENT_NAME, EVENT_NAME_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->player = r.u16();
    // Widths 22 and 16 must match the sizes of the encoder's arrays for the side and squadron
    // words to line up.
    r.fixedString(out->name, sizeof out->name, 22);
    r.fixedString(out->plane, sizeof out->plane, 16);
    out->side = r.u16();
    out->squadron = r.u16();
    return Read(r);
}

// Fields: tag, a 16-bit restart word, then the 32-bit run number.
int32_t msg_EventLevelResetEncode(LeSpanWriter* w, const MsgEventLevelReset* m) {
    if (!BeginEvent(w, EVENT_LEVEL_RESET, EVENT_LEVEL_RESET_LENGTH, m->tag)) return -1;
    w->u16(m->restart);
    w->u32(m->runNumber);
    return Done(w);
}

int32_t msg_EventLevelResetDecode(const uint8_t* event, size_t size, MsgEventLevelReset* out) {
    LeReader r;
    if (!Open(event, size, EVENT_LEVEL_RESET, EVENT_LEVEL_RESET_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->restart = r.u16();
    out->runNumber = r.u32();
    return Read(r);
}

// Fields: tag, slot, answer, then the name field.
int32_t msg_EventSquadronEncode(LeSpanWriter* w, const MsgEventSquadron* m) {
    if (!BeginEvent(w, EVENT_SQUADRON, EVENT_SQUADRON_LENGTH, m->tag)) return -1;
    w->u16(m->slot);
    w->u16(m->answer);
    PutText(w, m->name, sizeof m->name);
    return Done(w);
}

int32_t msg_EventSquadronDecode(const uint8_t* event, size_t size, MsgEventSquadron* out) {
    LeReader r;
    if (!Open(event, size, EVENT_SQUADRON, EVENT_SQUADRON_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->slot = r.u16();
    out->answer = r.u16();
    r.fixedString(out->name, sizeof out->name, 22);
    return Read(r);
}

// The name is sent only when release is 0. Otherwise its field is zeros, so the event keeps one
// fixed length.
int32_t msg_EventDynamicModelEncode(LeSpanWriter* w, const MsgEventDynamicModel* m) {
    if (!BeginEvent(w, EVENT_DYMANIC_MODEL, EVENT_DYMANIC_MODEL_LENGTH, m->tag)) return -1;
    w->u32(m->release);
    w->u32(m->id);
    if (m->release == 0)
        PutText(w, m->name, sizeof m->name);
    else
        Zeros(w, sizeof m->name);
    return Done(w);
}

// The name is always read; with a non-zero release it decodes as an empty text.
int32_t msg_EventDynamicModelDecode(const uint8_t* event, size_t size, MsgEventDynamicModel* out) {
    LeReader r;
    if (!Open(event, size, EVENT_DYMANIC_MODEL, EVENT_DYMANIC_MODEL_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->release = r.u32();
    out->id = r.u32();
    r.fixedString(out->name, sizeof out->name, 32);
    return Read(r);
}

// Fields: tag, remove, key, colour, then the position.
int32_t msg_EventDebugPathEncode(LeSpanWriter* w, const MsgEventDebugPath* m) {
    if (!BeginEvent(w, EVENT_DEBUGPATH, EVENT_DEBUGPATH_LENGTH, m->tag)) return -1;
    w->u32(m->remove);
    w->u32(m->key);
    w->u32(m->colour);
    PutVec(w, m->position);
    return Done(w);
}

int32_t msg_EventDebugPathDecode(const uint8_t* event, size_t size, MsgEventDebugPath* out) {
    LeReader r;
    if (!Open(event, size, EVENT_DEBUGPATH, EVENT_DEBUGPATH_LENGTH, &r)) return -1;
    out->tag = r.u32();
    out->remove = r.u32();
    out->key = r.u32();
    out->colour = r.u32();
    out->position = GetVec(&r);
    return Read(r);
}

// The low 16 bits hold the weapon, with 0xFFFF for any weapon that is negative or above 0xFFFE.
// The high 16 bits hold hit points clamped to 0..0x7FFF. For example, weapon 7 with 40000 points
// gives 0x7FFF0007, and weapon 7 with -5 points gives 7.
uint32_t msg_BeenHitValue(int32_t weaponType, int64_t hitPointsLeft) {
    const uint32_t weapon = weaponType < 0 || weaponType > 0xFFFE ? 0xFFFFu : (uint32_t)weaponType;
    const uint32_t left = hitPointsLeft <= 0 ? 0u : hitPointsLeft > 0x7FFF ? 0x7FFFu : (uint32_t)hitPointsLeft;
    return weapon | left << 16;
}

// 0xFFFF decodes as -1, the out-of-range weapon; every other value comes back unchanged.
int32_t msg_BeenHitWeapon(uint32_t value) {
    const uint32_t weapon = value & 0xFFFFu;
    return weapon == 0xFFFFu ? -1 : (int32_t)weapon;
}

// Takes the top half masked to 15 bits, so the result is always 0..32767 and never negative.
int32_t msg_BeenHitPoints(uint32_t value) { return (int32_t)((value >> 16) & 0x7FFFu); }
