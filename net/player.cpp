// Player records: aircraft block images, version stamp, descriptors, packed
// aircraft records and the start-up record.
#include "net/player.h"

#include <cstdio>
#include <cstring>

#include "platform/le.h"
#include "base/text.h"
#include "net/client.h"
#include "net/driver.h"
#include "net/msg.h"
#include "platform/simlog.h"
#include "base/app.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "net/levelseq.h"
#include "net/net_state.h"
#include "world/levelseq.h"
#include "world/world_state.h"

// Builds the spawn place from the view's x and z start words and its first orientation word. The
// height is always 0, and the signed positions carry over bit for bit as unsigned, so -1 becomes
// 0xFFFFFFFF.
SimStartPlace player_StartPlace(const PlayerStartupView* view) {
    return {FixWorldPos{(uint32_t)view->startPosition[0], 0, (uint32_t)view->startPosition[2]},
            view->startOrientation[0]};
}

namespace {

// Offsets in the fixed aircraft block image. The three 16-byte texts fill bytes 0 to 47, so the
// loadout begins at 48 with its two 32-bit counts, and the stores table follows at 16 bytes an
// entry.
constexpr uint32_t kBlockLoadout = 48;
// The mounts table follows the stores table at 44 bytes an entry, and the two 32-bit team words
// follow the mounts.
constexpr uint32_t kBlockMounts = kBlockLoadout + 8 + ORD_STORES_MAX * 16;  // 184
constexpr uint32_t kBlockTeam = kBlockMounts + ORD_MOUNTS_MAX * 44;          // 1240
// The kind is a single byte after the two team words.
constexpr uint32_t kBlockKind = kBlockTeam + 8;                             // 1248

// Little-endian writers and readers: the byte order in the images stays the same whatever the
// host's order is.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
uint32_t Get32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

// A text field that must end inside its bytes.
bool FieldText(char* out, const uint8_t* p, size_t n) {
    // The zero must lie within the n bytes, or the result is false and out is left untouched. On
    // success all n bytes of out are rewritten, text then zeros, so out must hold n bytes.
    const void* end = memchr(p, 0, n);
    if (!end) return false;
    memset(out, 0, n);
    memcpy(out, p, (size_t)((const uint8_t*)end - p));
    return true;
}

// Writes at most n - 1 characters into a zeroed field, so a zero always ends it and FieldText
// accepts what this writes. Longer text is cut: 20 characters in a 16-byte field keep the first
// 15.
void FieldPut(uint8_t* p, const char* s, size_t n) {
    memset(p, 0, n);
    size_t len = strnlen(s, n - 1);
    memcpy(p, s, len);
}

// Zero-terminated string at pos, at most max characters: its length, or -1.
int32_t StringAt(const uint8_t* base, size_t size, size_t pos, size_t max) {
    // Searches max + 1 bytes, so a string of exactly max characters still finds its zero; with max
    // 15, a 16-character run gives -1. The search never passes size, so a string cut off by the
    // buffer's end also gives -1.
    if (pos >= size) return -1;
    size_t limit = size - pos < max + 1 ? size - pos : max + 1;
    const void* end = memchr(base + pos, 0, limit);
    return end ? (int32_t)((const uint8_t*)end - (base + pos)) : -1;
}

// Rounds up to a multiple of a: Align(13, 4) is 16 and Align(16, 4) stays 16. a must not be 0.
size_t Align(size_t pos, size_t a) { return (pos + a - 1) / a * a; }

// Writes a string of at most max characters plus its zero: the new
// position, or 0 when it does not fit.
size_t PutString(uint8_t* base, size_t size, size_t pos, const char* s, size_t max) {
    // A null s writes an empty string, a single zero byte, and a longer s is cut to max
    // characters. pos > size is tested first so size - pos cannot wrap. A result of 0 can only
    // mean failure, since any write moves at least one byte past pos.
    size_t len = s ? strnlen(s, max) : 0;
    if (pos > size || size - pos < len + 1) return 0;
    if (len) memcpy(base + pos, s, len);
    base[pos + len] = 0;
    return pos + len + 1;
}

// Zeroes the padding so the record holds no stale bytes. The boundary is counted from base, so
// writer and reader must align against the same base.
size_t PadTo(uint8_t* base, size_t size, size_t pos, size_t a) {
    size_t to = Align(pos, a);
    if (to > size) return 0;
    memset(base + pos, 0, to - pos);
    return to;
}

}  // namespace

// Clears the process's aircraft block, then lets the descriptor's setup callback fill it; with no
// descriptor or no callback the block stays all zero. player_DescriptorBuild and
// net_CreateLocalPlayer send whatever this leaves.
void player_BlockSetup(const _PLANE_TYPE* descriptor) {
    memset(&net_Process.player.player_AircraftBlock, 0, sizeof net_Process.player.player_AircraftBlock);
    if (descriptor && descriptor->setup) descriptor->setup(&net_Process.player.player_AircraftBlock);
}

// Writes the fixed-size image into out, which must hold PLAYER_AIRCRAFT_BLOCK_SIZE bytes and is
// zeroed first. Every table entry is written whatever the counts say, so unused entries go out as
// they stand in the block.
void player_BlockWrite(uint8_t* out, const PlayerAircraftBlock* b) {
    memset(out, 0, PLAYER_AIRCRAFT_BLOCK_SIZE);
    FieldPut(out + 0, b->name, 16);
    FieldPut(out + 16, b->modelFile, 16);
    FieldPut(out + 32, b->aiModel, 16);
    const OrdLoadout& l = b->loadout;
    Put32(out + kBlockLoadout, l.storeCount);
    Put32(out + kBlockLoadout + 4, l.mountCount);
    // Each store entry takes four 32-bit words: type, count, capacity, interval.
    for (uint32_t i = 0; i < ORD_STORES_MAX; i++) {
        uint8_t* p = out + kBlockLoadout + 8 + i * 16;
        const OrdStoreEntry& s = l.stores[i];
        Put32(p, (uint32_t)s.type);
        Put32(p + 4, (uint32_t)s.count);
        Put32(p + 8, (uint32_t)s.capacity);
        Put32(p + 12, (uint32_t)s.interval);
    }
    // Each mount entry holds part and the two flags as 32-bit words, a 16-byte model name at 12,
    // the 16-bit type and attachment at 28 and 30, then amount, full amount and reserved at 32, 36
    // and 40.
    for (uint32_t i = 0; i < ORD_MOUNTS_MAX; i++) {
        uint8_t* p = out + kBlockMounts + i * 44;
        const OrdMountEntry& m = l.mounts[i];
        Put32(p, (uint32_t)m.part);
        Put32(p + 4, (uint32_t)m.flagA);
        Put32(p + 8, (uint32_t)m.flagB);
        FieldPut(p + 12, m.modelName, 16);
        Put16(p + 28, (uint16_t)m.type);
        Put16(p + 30, (uint16_t)m.attachment);
        Put32(p + 32, (uint32_t)m.amount);
        Put32(p + 36, (uint32_t)m.fullAmount);
        Put32(p + 40, (uint32_t)m.reserved);
    }
    Put32(out + kBlockTeam, b->teamFields[0]);
    Put32(out + kBlockTeam + 4, b->teamFields[1]);
    out[kBlockKind] = b->kind;
}

// Decodes into a local block and copies it out only at the end, so on -1 the caller's block is
// unchanged. Every table entry is read from the image, not just the counted ones.
int32_t player_BlockRead(PlayerAircraftBlock* block, const uint8_t* in) {
    PlayerAircraftBlock b;
    memset(&b, 0, sizeof b);
    if (!FieldText(b.name, in, 16) || !FieldText(b.modelFile, in + 16, 16) || !FieldText(b.aiModel, in + 32, 16))
        return -1;
    OrdLoadout& l = b.loadout;
    l.storeCount = Get32(in + kBlockLoadout);
    l.mountCount = Get32(in + kBlockLoadout + 4);
    // The counts are unsigned, so a count that looks negative as a signed word is also above the
    // maximum and is refused.
    if (l.storeCount > (uint32_t)ORD_STORES_MAX || l.mountCount > (uint32_t)ORD_MOUNTS_MAX) return -1;
    for (uint32_t i = 0; i < ORD_STORES_MAX; i++) {
        const uint8_t* p = in + kBlockLoadout + 8 + i * 16;
        l.stores[i] = {(int32_t)Get32(p), (int32_t)Get32(p + 4), (int32_t)Get32(p + 8), (int32_t)Get32(p + 12)};
    }
    for (uint32_t i = 0; i < ORD_MOUNTS_MAX; i++) {
        const uint8_t* p = in + kBlockMounts + i * 44;
        OrdMountEntry& m = l.mounts[i];
        m.part = (int32_t)Get32(p);
        m.flagA = (int32_t)Get32(p + 4);
        m.flagB = (int32_t)Get32(p + 8);
        // A mount's model name without its zero refuses the whole block, even for an entry past
        // mountCount.
        if (!FieldText(m.modelName, p + 12, 16)) return -1;
        m.type = (int16_t)Get16(p + 28);
        m.attachment = (int16_t)Get16(p + 30);
        m.amount = (int32_t)Get32(p + 32);
        m.fullAmount = (int32_t)Get32(p + 36);
        m.reserved = (int32_t)Get32(p + 40);
    }
    b.teamFields[0] = Get32(in + kBlockTeam);
    b.teamFields[1] = Get32(in + kBlockTeam + 4);
    b.kind = in[kBlockKind];
    *block = b;
    return 0;
}

// Packs the four version parts a byte each, major highest: version 1.2.3 build 4 gives 0x01020304.
// The start-up checks compare this word in a record with the receiver's own, so any differing part
// turns the record away.
uint32_t player_DataStamp(void) {
    return (uint32_t)APP_VERSION_MAJOR << 24 | (uint32_t)APP_VERSION_MINOR << 16 | (uint32_t)APP_VERSION_THIRD << 8 |
           (uint32_t)APP_VERSION_BUILD;
}

// A null stamp is ignored. The stamp is zeroed first, so bytes that no field covers stay zero.
void player_VersionStampFill(PlayerVersionStamp* s) {
    if (!s) return;
    memset(s, 0, sizeof *s);
    s->major = APP_VERSION_MAJOR;
    s->minor = APP_VERSION_MINOR;
    s->build = APP_VERSION_BUILD;
    s->dataStamp = player_DataStamp();
    // The ten words run twice through these five values. For example, word 7 holds
    // APP_VERSION_THIRD in its high half and 7 in its low half.
    const uint32_t parts[5] = {APP_VERSION_MAJOR, APP_VERSION_MINOR, APP_VERSION_THIRD, APP_VERSION_BUILD,
                               APP_RELEASE_NUMBER};
    // Each word: one version value in the high half, its position low.
    for (uint32_t i = 0; i < 10; i++) s->words[i] = parts[i % 5] << 16 | i;
    s->versionWord = (uint32_t)APP_NETWORK_VERSION;
}

// Stamp layout: four words at bytes 0 to 15, the ten words at 16 to 55 and the version word at 60.
// Bytes 56 to 59 stay zero from the memset, and out must hold PLAYER_STAMP_SIZE bytes.
void player_StampWrite(uint8_t* out, const PlayerVersionStamp* s) {
    memset(out, 0, PLAYER_STAMP_SIZE);
    Put32(out, s->major);
    Put32(out + 4, s->minor);
    Put32(out + 8, s->build);
    Put32(out + 12, s->dataStamp);
    for (int i = 0; i < 10; i++) Put32(out + 16 + 4 * i, s->words[i]);
    Put32(out + 60, s->versionWord);
}

// Reads the same layout with no checks, so the caller must make sure bytes 0 to 63 are there.
// Bytes 56 to 59 are skipped.
void player_StampRead(PlayerVersionStamp* s, const uint8_t* in) {
    s->major = Get32(in);
    s->minor = Get32(in + 4);
    s->build = Get32(in + 8);
    s->dataStamp = Get32(in + 12);
    for (int i = 0; i < 10; i++) s->words[i] = Get32(in + 16 + 4 * i);
    s->versionWord = Get32(in + 60);
}

// Descriptor layout: the current aircraft block image at 0, the version stamp at
// PLAYER_AIRCRAFT_BLOCK_SIZE, then from PLAYER_DESCRIPTOR_CHUNKS a run of chunks, each a 4-byte
// tag, a 32-bit length and its data. Returns the bytes used, or 0 for a null buffer. The buffer's
// size is not passed, so it must hold the whole run, side chunk included.
uint32_t player_DescriptorBuild(uint8_t* buffer) {
    if (!buffer) return 0;
    player_BlockWrite(buffer, &net_Process.player.player_AircraftBlock);
    PlayerVersionStamp stamp;
    player_VersionStampFill(&stamp);
    player_StampWrite(buffer + PLAYER_AIRCRAFT_BLOCK_SIZE, &stamp);
    uint8_t* p = buffer + PLAYER_DESCRIPTOR_CHUNKS;
    // The application id chunk always comes first, its 4 bytes little-endian.
    memcpy(p, "TARV", 4);
    Put32(p + 4, 4);
    Put32(p + 8, net_Process.player.player_ApplicationId);
    p += 12;
    // The side chunk is left out when the side text is empty; player_DescriptorApply then leaves
    // the slot's side empty.
    if (net_Process.player.player_SideText[0]) {
        memcpy(p, "SIDE", 4);
        Put32(p + 4, PLAYER_SIDE_SIZE);
        FieldPut(p + 8, net_Process.player.player_SideText, PLAYER_SIDE_SIZE);
        p += 8 + PLAYER_SIDE_SIZE;
    }
    // A zero-length chunk ends the run, and WalkChunks stops on it. With no side chunk the result
    // is PLAYER_DESCRIPTOR_CHUNKS + 20.
    memcpy(p, "DONE", 4);
    Put32(p + 4, 0);
    p += 8;
    return (uint32_t)(p - buffer);
}

namespace {

// Walks the chunks from pos; calls fn(tag, data, length) for each. -1 when a
// chunk runs past the end or no ending chunk comes before it.
template <typename Fn>
int32_t WalkChunks(const uint8_t* base, size_t size, size_t pos, Fn fn) {
    // A chunk's length is the signed 32-bit word after its tag, and the head must fit before that
    // word is read.
    for (;;) {
        if (pos > size || size - pos < PLAYER_CHUNK_HEAD) return -1;
        const uint8_t* c = base + pos;
        int32_t length = (int32_t)Get32(c + 4);
        // Any length of 0 or below ends the walk with success, whatever the tag; 0x80000000 reads
        // as negative and stops it too.
        if (length <= 0) return 0;
        // The data is checked against the bytes after the head, so fn never sees bytes past size.
        if ((size_t)length > size - pos - PLAYER_CHUNK_HEAD) return -1;
        if (fn(c, c + PLAYER_CHUNK_HEAD, (uint32_t)length) < 0) return -1;
        pos += PLAYER_CHUNK_HEAD + (size_t)length;
    }
}

}  // namespace

// Checks the aircraft block and the whole chunk run before writing to slot, so on -1 the slot is
// unchanged. Unknown tags are skipped and a repeated tag keeps the last one. A missing TARV leaves
// the id zero, and a missing SIDE leaves the side empty.
int32_t player_DescriptorApply(const uint8_t* d, size_t size, PlayerSlotRecords* slot) {
    if (!d || !slot || size < PLAYER_DESCRIPTOR_CHUNKS) return -1;
    PlayerAircraftBlock block;
    if (player_BlockRead(&block, d) < 0) return -1;
    uint8_t appId[4] = {};
    char side[PLAYER_SIDE_SIZE] = {};
    int32_t r = WalkChunks(d, size, PLAYER_DESCRIPTOR_CHUNKS, [&](const uint8_t* tag, const uint8_t* data, uint32_t n) {
        if (memcmp(tag, "TARV", 4) == 0) {
            // The application id must be exactly 4 bytes, copied as they stand.
            if (n != 4) return -1;
            memcpy(appId, data, 4);
        } else if (memcmp(tag, "SIDE", 4) == 0) {
            // The side text must fit PLAYER_SIDE_SIZE and end with a zero inside its own chunk. A
            // shorter one is zero-padded by the memset.
            if (n > PLAYER_SIDE_SIZE || !memchr(data, 0, n)) return -1;
            memset(side, 0, sizeof side);
            memcpy(side, data, n);
        }
        return 0;
    });
    if (r < 0) return -1;
    // Every block of the slot gets the same decoded block.
    for (PlayerAircraftBlock& b : slot->blocks) b = block;
    // The stamp is taken as it stands, with no check of its values.
    player_StampRead(&slot->stamp, d + PLAYER_AIRCRAFT_BLOCK_SIZE);
    memcpy(slot->applicationId, appId, 4);
    memcpy(slot->sideText, side, PLAYER_SIDE_SIZE);
    return 0;
}

// The side is cleared first, so a null or short descriptor, a bad chunk anywhere in the run, or no
// SIDE chunk all give an empty side. The aircraft block is not read here.
void player_DescriptorSide(const uint8_t* d, size_t size, char* side) {
    if (!side) return;
    memset(side, 0, PLAYER_SIDE_SIZE);
    if (!d || size < PLAYER_DESCRIPTOR_CHUNKS) return;
    char found[PLAYER_SIDE_SIZE] = {};
    int32_t r = WalkChunks(d, size, PLAYER_DESCRIPTOR_CHUNKS, [&](const uint8_t* tag, const uint8_t* data, uint32_t n) {
        if (memcmp(tag, "SIDE", 4) != 0) return 0;
        if (n > PLAYER_SIDE_SIZE || !memchr(data, 0, n)) return -1;
        // A later SIDE chunk is copied over an earlier one without clearing. Its own zero still
        // ends the text, so the last one is what reads back.
        memcpy(found, data, n);
        return 0;
    });
    // found is copied out only when the whole walk succeeded.
    if (r == 0) memcpy(side, found, PLAYER_SIDE_SIZE);
}

// Sends a descriptor built from the process's current aircraft block, so that block must be set
// first, for example by player_BlockSetup.
int32_t net_CreateLocalPlayer(const char* name, int32_t flag) {
    uint32_t size = player_DescriptorBuild(net_Process.player.player_DescriptorBuffer);
    return net_CreatePlayer(name, flag, net_Process.player.player_DescriptorBuffer, size);
}

// Packs a block compactly for the start-up record: kind and the two counts a byte each, three
// texts of at most 15 characters, then only the counted stores and mounts. Returns the position
// after the block, or 0 when base, b or room is missing.
size_t player_AircraftPack(uint8_t* base, size_t size, size_t pos, const PlayerAircraftBlock* b) {
    if (!base || !b || pos > size) return 0;
    const OrdLoadout& l = b->loadout;
    // Counts above the maxima are cut to them rather than refused.
    uint32_t c = l.storeCount < (uint32_t)ORD_STORES_MAX ? l.storeCount : ORD_STORES_MAX;
    uint32_t n = l.mountCount < (uint32_t)ORD_MOUNTS_MAX ? l.mountCount : ORD_MOUNTS_MAX;
    // pos <= size was checked, so size - pos cannot wrap here, nor after each successful
    // PutString.
    if (size - pos < 3) return 0;
    base[pos++] = b->kind;
    base[pos++] = (uint8_t)c;
    base[pos++] = (uint8_t)n;
    // For example, a block with no stores or mounts and the texts "A", "B" and "" packs into 3 + 2
    // + 2 + 1 = 8 bytes.
    for (const char* s : {b->name, b->modelFile, b->aiModel})
        if (!(pos = PutString(base, size, pos, s, 15))) return 0;
    for (uint32_t i = 0; i < c; i++) {
        // Counts go past a byte (500 rounds of the gun): 16 bits each.
        const OrdStoreEntry& s = l.stores[i];
        if (size - pos < 8) return 0;
        // A store packs into 8 bytes: type and interval cut to a byte each, count and capacity to
        // 16 bits, and two zero bytes.
        base[pos] = (uint8_t)s.type;
        base[pos + 1] = (uint8_t)s.interval;
        Put16(base + pos + 2, (uint16_t)s.count);
        Put16(base + pos + 4, (uint16_t)s.capacity);
        Put16(base + pos + 6, 0);
        pos += 8;
    }
    for (uint32_t i = 0; i < n; i++) {
        const OrdMountEntry& m = l.mounts[i];
        if (size - pos < 3) return 0;
        // A mount packs as three bytes, its model name, padding to a 4-byte boundary of base, then
        // type and attachment in 16 bits and amount, full amount and reserved in 32.
        base[pos] = (uint8_t)m.part;
        base[pos + 1] = (uint8_t)m.flagA;
        base[pos + 2] = (uint8_t)m.flagB;
        pos += 3;
        if (!(pos = PutString(base, size, pos, m.modelName, 15))) return 0;
        if (!(pos = PadTo(base, size, pos, 4))) return 0;
        if (size - pos < 16) return 0;
        Put16(base + pos, (uint16_t)m.type);
        Put16(base + pos + 2, (uint16_t)m.attachment);
        Put32(base + pos + 4, (uint32_t)m.amount);
        Put32(base + pos + 8, (uint32_t)m.fullAmount);
        Put32(base + pos + 12, (uint32_t)m.reserved);
        pos += 16;
    }
    return pos;
}

// Reverses player_AircraftPack. Decodes into a local block and writes *block only when every part
// fits, returning the position after it or 0. Entries past the counts stay zero.
size_t player_AircraftUnpack(const uint8_t* base, size_t size, size_t pos, PlayerAircraftBlock* block) {
    if (!base || !block || pos > size || size - pos < 3) return 0;
    PlayerAircraftBlock b;
    memset(&b, 0, sizeof b);
    b.kind = base[pos];
    uint32_t c = base[pos + 1], n = base[pos + 2];
    // Counts beyond the maxima are refused here, where the packer cut them.
    if (c > (uint32_t)ORD_STORES_MAX || n > (uint32_t)ORD_MOUNTS_MAX) return 0;
    pos += 3;
    for (char* s : {b.name, b.modelFile, b.aiModel}) {
        int32_t len = StringAt(base, size, pos, 15);
        if (len < 0) return 0;
        // The zeroed block supplies each copied text's ending zero.
        memcpy(s, base + pos, (size_t)len);
        pos += (size_t)len + 1;
    }
    b.loadout.storeCount = c;
    b.loadout.mountCount = n;
    for (uint32_t i = 0; i < c; i++) {
        if (size - pos < 8) return 0;
        OrdStoreEntry& s = b.loadout.stores[i];
        // Type and interval come back sign-extended from 8 bits, and count and capacity from 16,
        // so 500 rounds read back as 500. The two trailing bytes are skipped.
        s.type = (int8_t)base[pos];
        s.interval = (int8_t)base[pos + 1];
        s.count = (int16_t)Get16(base + pos + 2);
        s.capacity = (int16_t)Get16(base + pos + 4);
        pos += 8;
    }
    for (uint32_t i = 0; i < n; i++) {
        OrdMountEntry& m = b.loadout.mounts[i];
        if (size - pos < 3) return 0;
        m.part = (int8_t)base[pos];
        m.flagA = (int8_t)base[pos + 1];
        m.flagB = (int8_t)base[pos + 2];
        pos += 3;
        int32_t len = StringAt(base, size, pos, 15);
        if (len < 0) return 0;
        memcpy(m.modelName, base + pos, (size_t)len);
        // Skips the padding without reading it. Align may carry pos past size, and the next test
        // catches that before the subtraction.
        pos = Align(pos + (size_t)len + 1, 4);
        if (pos > size || size - pos < 16) return 0;
        m.type = (int16_t)Get16(base + pos);
        m.attachment = (int16_t)Get16(base + pos + 2);
        m.amount = (int32_t)Get32(base + pos + 4);
        m.fullAmount = (int32_t)Get32(base + pos + 8);
        m.reserved = (int32_t)Get32(base + pos + 12);
        pos += 16;
    }
    *block = b;
    return pos;
}

// The order decides the answer. In single-application mode a different application id wins over
// any refusal, so (1, ids differ, refusal 1) gives PLAYER_JOIN_OTHER_APPLICATION. Refusal states
// other than 1 and 2 accept.
int32_t player_JoinResult(int32_t singleApplication, uint32_t serverApplicationId, uint32_t playerApplicationId,
                          int32_t refusalState) {
    if (singleApplication && serverApplicationId != playerApplicationId) return PLAYER_JOIN_OTHER_APPLICATION;
    if (refusalState == 1) return PLAYER_JOIN_REFUSED_FIRST;
    if (refusalState == 2) return PLAYER_JOIN_REFUSED_SECOND;
    return PLAYER_JOIN_ACCEPTED;
}

// Writes the start-up record: a fixed head, then texts, mission names, start entries, name pairs,
// flagged texts, aircraft blocks, a version stamp, and the EXIT and DONE chunks, with sections
// padded to 4 bytes. Returns the record's length, or 0 when anything does not fit or a counted
// array is null.
uint32_t player_StartupWrite(uint8_t* r, size_t size, const PlayerStartupSource* s) {
    if (!r || !s || size < PLAYER_STARTUP_HEAD) return 0;
    if ((s->namePairCount && !s->namePairs) || (s->flaggedCount && !s->flagged)) return 0;
    memset(r, 0, PLAYER_STARTUP_HEAD);
    // The word 4 at offset 0 is the format player_StartupParse requires. The total length at
    // offset 2 is filled last, once it is known.
    Put16(r + 0, 4);
    Put32(r + 4, player_DataStamp());
    Put16(r + 8, s->playerNumber);
    Put16(r + 10, s->missionNameCount);
    for (int i = 0; i < 3; i++) {
        Put32(r + 12 + 4 * i, (uint32_t)s->startPosition[i]);
        Put32(r + 24 + 4 * i, s->startOrientation[i]);
    }
    // Only the model slot's low byte is kept, and player_StartupParse does not read it back.
    Put16(r + 36, (uint16_t)(s->modelSlot & 0xFF));
    Put16(r + 38, s->startEntryCount);
    Put16(r + 40, s->namePairCount);
    // The level run at 42 and the start-up number at 46 are what player_StartupRunFits and
    // player_StartupIsNew check.
    Put32(r + 42, s->levelRunNumber);
    Put32(r + 46, s->startupNumber);
    r[52] = (uint8_t)s->region;
    r[53] = (uint8_t)s->timeOfDay;
    r[54] = s->sides[0];
    r[55] = s->sides[1];
    r[60] = s->ctfStart;
    r[61] = (uint8_t)s->squadron;
    r[62] = s->teamPlay;
    r[63] = s->respawn ? 1 : 0;
    r[64] = s->blackouts;
    r[65] = s->secondGameFlag ? 1 : 0;
    Put32(r + 68, s->flaggedCount);
    size_t pos = PLAYER_STARTUP_HEAD;
    // Each fixed text takes at most 15 characters, and a null one goes out empty.
    for (const char* t : s->strings)
        if (!(pos = PutString(r, size, pos, t, 15))) return 0;
    // Without a name array each name still goes out as an empty string, so the count stays right.
    for (uint32_t i = 0; i < s->missionNameCount; i++)
        if (!(pos = PutString(r, size, pos, s->missionNames ? s->missionNames[i] : nullptr, 15))) return 0;
    if (!(pos = PadTo(r, size, pos, 4))) return 0;
    // Start entries are copied raw, PLAYER_START_ENTRY_SIZE bytes each.
    size_t entries = (size_t)s->startEntryCount * PLAYER_START_ENTRY_SIZE;
    if (size - pos < entries || (entries && !s->startEntries)) return 0;
    if (entries) memcpy(r + pos, s->startEntries, entries);
    pos += entries;
    if (!(pos = PadTo(r, size, pos, 4))) return 0;
    // Each name pair is a text of up to 38 characters, one of up to 16, padding to 2, then two
    // 16-bit values.
    for (uint32_t i = 0; i < s->namePairCount; i++) {
        const PlayerNamePair& p = s->namePairs[i];
        if (!(pos = PutString(r, size, pos, p.first, 38))) return 0;
        if (!(pos = PutString(r, size, pos, p.second, 16))) return 0;
        if (!(pos = PadTo(r, size, pos, 2))) return 0;
        if (size - pos < 4) return 0;
        Put16(r + pos, p.values[0]);
        Put16(r + pos + 2, p.values[1]);
        pos += 4;
    }
    if (!(pos = PadTo(r, size, pos, 4))) return 0;
    // Each flagged entry is its flag byte followed by a text of up to 255 characters.
    for (uint32_t i = 0; i < s->flaggedCount; i++) {
        if (size - pos < 1) return 0;
        r[pos++] = s->flagged[i].flag;
        if (!(pos = PutString(r, size, pos, s->flagged[i].text, 255))) return 0;
    }
    if (!(pos = PadTo(r, size, pos, 4))) return 0;
    PlayerAircraftBlock empty;
    memset(&empty, 0, sizeof empty);
    // A null block goes out as an all-zero block, so the reader still finds a packed block in each
    // place.
    for (const PlayerAircraftBlock* b : s->blocks)
        if (!(pos = player_AircraftPack(r, size, pos, b ? b : &empty))) return 0;
    if (!(pos = PadTo(r, size, pos, 4))) return 0;
    // One test reserves room for the stamp, the 12-byte EXIT chunk and the 8-byte DONE chunk, so
    // the writes up to pos += 20 need no further tests.
    if (size - pos < PLAYER_STAMP_SIZE + 12 + 8) return 0;
    PlayerVersionStamp stamp;
    player_VersionStampFill(&stamp);
    player_StampWrite(r + pos, &stamp);
    pos += PLAYER_STAMP_SIZE;
    memcpy(r + pos, "EXIT", 4);
    Put32(r + pos + 4, 4);
    Put32(r + pos + 8, (uint32_t)s->joinResult);
    memcpy(r + pos + 12, "DONE", 4);
    Put32(r + pos + 16, 0);
    pos += 20;
    // The total must fit the 16-bit length at offset 2: a record of 65536 bytes or more gives 0.
    if (pos > 0xFFFF) return 0;
    Put16(r + 2, (uint16_t)pos);
    return (uint32_t)pos;
}

// Reads into a local view and fills out only when the whole record checks, returning 0 or -1.
// Mission names, start entries, name pairs and flagged texts are checked but not copied; their
// offsets are kept for readers of the record.
int32_t player_StartupParse(const uint8_t* r, size_t size, PlayerStartupView* out) {
    if (!r || !out || size < PLAYER_STARTUP_HEAD) return -1;
    if (Get16(r) != 4) return -1;
    size_t total = Get16(r + 2);
    // From here size is the record's own length, so bytes after it in the buffer are ignored.
    if (total < PLAYER_STARTUP_HEAD || total > size) return -1;
    size = total;
    PlayerStartupView v;
    memset(&v, 0, sizeof v);
    v.dataStamp = Get32(r + 4);
    v.playerNumber = Get16(r + 8);
    v.missionNameCount = Get16(r + 10);
    for (int i = 0; i < 3; i++) {
        v.startPosition[i] = (int32_t)Get32(r + 12 + 4 * i);
        v.startOrientation[i] = Get32(r + 24 + 4 * i);
    }
    v.startEntryCount = Get16(r + 38);
    v.namePairCount = Get16(r + 40);
    v.levelRunNumber = Get32(r + 42);
    v.startupNumber = Get32(r + 46);
    v.region = (int8_t)r[52];
    v.timeOfDay = (int8_t)r[53];
    v.sides[0] = r[54];
    v.sides[1] = r[55];
    v.ctfStart = r[60];
    v.squadron = r[61];
    v.teamPlay = r[62];
    // Only bit 0 makes respawn, while the second game flag keeps its whole byte.
    v.respawn = r[63] & 1;
    v.blackouts = r[64];
    v.secondGameFlag = r[65];
    v.flaggedCount = Get32(r + 68);
    size_t pos = PLAYER_STARTUP_HEAD;
    for (auto& slot : v.strings) {
        int32_t len = StringAt(r, size, pos, 15);
        if (len < 0) return -1;
        memcpy(slot, r + pos, (size_t)len);
        pos += (size_t)len + 1;
    }
    // The mission names begin here; LevelNamesSize measures from this offset up to startEntriesAt.
    v.missionNamesAt = (uint32_t)pos;
    for (uint32_t i = 0; i < v.missionNameCount; i++) {
        int32_t len = StringAt(r, size, pos, 15);
        if (len < 0) return -1;
        pos += (size_t)len + 1;
    }
    // Padding bytes are skipped unread. pos may pass size here, and the test below catches that.
    pos = Align(pos, 4);
    v.startEntriesAt = (uint32_t)pos;
    size_t entries = (size_t)v.startEntryCount * PLAYER_START_ENTRY_SIZE;
    if (pos > size || size - pos < entries) return -1;
    pos = Align(pos + entries, 4);
    v.namePairsAt = (uint32_t)pos;
    for (uint32_t i = 0; i < v.namePairCount; i++) {
        int32_t a = StringAt(r, size, pos, 38);
        if (a < 0) return -1;
        pos += (size_t)a + 1;
        int32_t b = StringAt(r, size, pos, 16);
        if (b < 0) return -1;
        // Mirrors the writer's padding to 2 after the second text.
        pos = Align(pos + (size_t)b + 1, 2);
        if (pos > size || size - pos < 4) return -1;
        pos += 4;
    }
    pos = Align(pos, 4);
    v.flaggedAt = (uint32_t)pos;
    // Each flagged string takes at least two bytes: a count beyond what
    // remains is refused before the walk.
    if (pos > size || v.flaggedCount > (size - pos) / 2) return -1;
    for (uint32_t i = 0; i < v.flaggedCount; i++) {
        // The text starts after the flag byte. A pos + 1 at or beyond size gets -1 from StringAt.
        int32_t len = StringAt(r, size, pos + 1, 255);
        if (len < 0) return -1;
        // Steps past the flag byte, the text and its zero.
        pos += (size_t)len + 2;
    }
    pos = Align(pos, 4);
    // Each block must unpack. A 0 from player_AircraftUnpack means failure and is never a position
    // here.
    for (PlayerAircraftBlock& b : v.blocks)
        if (!(pos = player_AircraftUnpack(r, size, pos, &b))) return -1;
    pos = Align(pos, 4);
    if (pos > size || size - pos < PLAYER_STAMP_SIZE) return -1;
    player_StampRead(&v.stamp, r + pos);
    pos += PLAYER_STAMP_SIZE;
    int32_t exitCode = PLAYER_JOIN_ACCEPTED;
    // After the stamp, a 4-byte EXIT chunk gives the join result and other tags are skipped. With
    // no EXIT the result stays accepted, but the run must still reach a zero-length chunk within
    // the record.
    int32_t walked = WalkChunks(r, size, pos, [&](const uint8_t* tag, const uint8_t* data, uint32_t n) {
        if (memcmp(tag, "EXIT", 4) == 0) {
            if (n != 4) return -1;
            exitCode = (int32_t)Get32(data);
        }
        return 0;
    });
    if (walked < 0) return -1;
    v.joinResult = exitCode;
    *out = v;
    return 0;
}

namespace {

// A client in its own process has no mission of its own: the level's names
// come with the start-up record. Empty texts leave the block as it is.
// The bytes of the level's names in the record, as far as they are taken.
size_t LevelNamesSize(const PlayerStartupView& v) {
    // Counts the bytes from the first mission name up to the start entries, padding included, cut
    // to the size of levelNames: names at 100 and entries at 112 give 12. The result is 0 when the
    // entries do not come after the names.
    size_t n = v.startEntriesAt > v.missionNamesAt ? v.startEntriesAt - v.missionNamesAt : 0;
    return n < sizeof net_Process.player.levelNames ? n : sizeof net_Process.player.levelNames;
}

void TakeLevelNames(const uint8_t* record, const PlayerStartupView& v) {
    if (v.strings[PLAYER_TEXT_MISSION][0])
        text_CopyZ(world_Process.level.level_MissionNames.mission, v.strings[PLAYER_TEXT_MISSION], sizeof world_Process.level.level_MissionNames.mission);
    if (v.strings[PLAYER_TEXT_REFERENCE][0])
        text_CopyZ(world_Process.level.level_MissionNames.reference, v.strings[PLAYER_TEXT_REFERENCE],
                   sizeof world_Process.level.level_MissionNames.reference);
    // The parse checked that every name ends before the start entries.
    const size_t n = LevelNamesSize(v);
    // The raw names go into the process's own buffer and the level points at it, so the names
    // outlive the record until the next start-up overwrites them.
    if (n) memcpy(net_Process.player.levelNames, record + v.missionNamesAt, n);
    world_Process.level.level_PackedNames = net_Process.player.levelNames;
    world_Process.level.level_PackedNamesSize = (uint32_t)n;
}

// The level's models this copy cannot load end the game, not the program:
// true (and the game is over, the reason given) when one is missing.
bool LevelMissing(const uint8_t* record, const PlayerStartupView& v) {
    // The name count is a little-endian 16-bit word at LEVEL_RECORD_NAME_COUNT of the record.
    const int32_t count = record[LEVEL_RECORD_NAME_COUNT] | record[LEVEL_RECORD_NAME_COUNT + 1] << 8;
    char why[96];
    if (!level_PackedModelsMissing((const char*)record + v.missionNamesAt, LevelNamesSize(v), count, why, sizeof why))
        return false;
    char reason[sizeof net_Process.client.Client_LeaveReason];
    // snprintf cuts the text to the leave reason's size.
    snprintf(reason, sizeof reason, "The game's level cannot be loaded: %s", why);
    Client_GameOver(reason);
    return true;
}

}  // namespace

// Compares the start-up number at offset 46 with the last one taken; a record shorter than the
// head is never new. Nothing is recorded here, so asking twice gives the same answer.
bool player_StartupIsNew(const uint8_t* record, size_t size) {
    return record && size >= PLAYER_STARTUP_HEAD && Get32(record + 46) != net_Process.player.player_LastStartupNumber;
}

bool player_StartupRunFits(uint32_t run, uint32_t floor) {
    // The difference is unsigned, so a run below the floor wraps to a huge value and fails. With
    // floor 10, run 10 fits and run 9 gives 0xFFFFFFFF. MSG_NO_LEVEL_RUN as the floor accepts any
    // run.
    return floor == MSG_NO_LEVEL_RUN || run - floor < PLAYER_STARTUP_RUN_WINDOW;
}

// Changes no state. True only for a new record of this version that parses, is accepted, and whose
// run lies in the window starting at run + 1.
bool player_StartupIsNextLevel(const uint8_t* record, size_t size, uint32_t run) {
    if (!player_StartupIsNew(record, size) || Get32(record + 4) != player_DataStamp()) return false;
    PlayerStartupView v;
    return player_StartupParse(record, size, &v) == 0 && v.joinResult == PLAYER_JOIN_ACCEPTED &&
           player_StartupRunFits(v.levelRunNumber, run + 1);
}

// The checks run in order: newness, version, parse and run window, refusal, then models. Only
// after all of them is the record taken. Returns 0 when taken and -1 otherwise.
int32_t player_ClientStartupRead(const uint8_t* record, size_t size) {
    if (!player_StartupIsNew(record, size)) return -1;
    uint32_t number = Get32(record + 46);
    if (Get32(record + 4) != player_DataStamp()) {
        // Another version: the flight ends.
        net_Process.player.player_LastStartupNumber = number;
        level_PaletteFadeOut(world_Process.level.level_PaletteCopy, 16);
        net_Process.client.Client_FlightState = CLIENT_FLIGHT_END;
        net_Process.client.Client_ExitResult = -1;
        return -1;
    }
    PlayerStartupView v;
    // No number is recorded here, so a later record with the same number is still looked at.
    if (player_StartupParse(record, size, &v) < 0 ||
        !player_StartupRunFits(v.levelRunNumber, net_Process.player.player_StartupRunFloor)) {
        // Damaged, or for a level run the server cannot be on: not taken,
        // and the client goes on waiting for the server's own.
        plat_SimLog("client", "startup refused number=%u run=%u", number, Get32(record + 42));
        return -1;
    }
    net_Process.player.player_LastStartupNumber = number;
    // A refusal records the number too. Only the two refusal codes reach the launch status; any
    // other result, such as PLAYER_JOIN_OTHER_APPLICATION, becomes -1.
    if (v.joinResult != PLAYER_JOIN_ACCEPTED) {
        // Refused: the screens say why, and nothing flies.
        net_Process.client.Client_LaunchStatus =
            v.joinResult == PLAYER_JOIN_REFUSED_FIRST || v.joinResult == PLAYER_JOIN_REFUSED_SECOND ? v.joinResult : -1;
        plat_SimLog("client", "refused result=%d status=%d", (int)v.joinResult,
                    (int)net_Process.client.Client_LaunchStatus);
        net_Process.client.Client_FlightState = CLIENT_FLIGHT_END;
        net_Process.client.Client_ExitResult = -1;
        return -1;
    }
    // Models are checked and names taken only when the game mode does not share the process. The
    // number is already recorded, so a record turned away for missing models is not read again.
    if (!world_Process.level.level_GameMode.sharedProcess && LevelMissing(record, v)) return -1;
    // From here the record is taken: the view and both client blocks are kept, and the first block
    // becomes the active aircraft block.
    net_Process.player.player_Startup = v;
    net_Process.player.player_ClientBlocks[0] = v.blocks[0];
    net_Process.player.player_ClientBlocks[1] = v.blocks[1];
    net_Process.player.player_AircraftBlock = net_Process.player.player_ClientBlocks[0];
    // Team play 2 clears the team words of the active block only; the kept client blocks keep
    // theirs.
    if (v.teamPlay == 2)
        net_Process.player.player_AircraftBlock.teamFields[0] = net_Process.player.player_AircraftBlock.teamFields[1] = 0;
    // A loaded level frees its client models and a left one clears the client block; any other
    // state does neither. Either way the level then counts as loaded.
    if (net_Process.player.player_LevelLoadedBefore == PLAYER_LEVEL_LOADED)
        level_ClientModelsFree();
    else if (net_Process.player.player_LevelLoadedBefore == PLAYER_LEVEL_LEFT)
        Client_BlockClear();  // the slots and the fade-in for the new level
    net_Process.player.player_LevelLoadedBefore = PLAYER_LEVEL_LOADED;
    net_Process.client.Client_GameFlags[0] = v.blackouts;
    // Bit 0 only sets the second flag; it is never cleared here.
    if (v.secondGameFlag & 1) net_Process.client.Client_GameFlags[1] = 1;
    world_Process.level.level_Region = v.region;
    world_Process.level.level_TimeOfDay = v.timeOfDay;
    net_Process.client.Client_SquadronWord = v.squadron;
    net_Process.client.Client_TeamPlayWord = v.teamPlay;
    net_Process.client.Client_LevelRunNumber = v.levelRunNumber;
    net_Process.client.Client_CtfStart = v.ctfStart;
    if (!world_Process.level.level_GameMode.sharedProcess) TakeLevelNames(record, v);
    plat_SimLog("client", "level %s", world_Process.level.level_MissionNames.mission);
    // The level loads last, after all the state above has been set from the record.
    level_LoadClient(record, size);
    return 0;
}
