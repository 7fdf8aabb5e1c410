// Compiled mission files: loading, checking and binding.
#include "world/orf.h"

#include <cstdio>
#include <cstring>

#include "base/file.h"
#include "base/filetable.h"
#include "platform/le.h"
#include "base/mem.h"
#include "platform/window.h"
#include "base/appstr.h"
#include "input/cursor.h"
#include "base/fatal.h"
#include "base/app.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/trigaction.h"
#include "world/world_state.h"

namespace {

constexpr uint32_t kStringNotMission = 62;
constexpr uint32_t kStringBadVersion = 63;
constexpr uint32_t kStringBadText = 64;
constexpr uint32_t kTextMagic = 0x54585452;  // "RTXT"

// Why a load failed; each has its fatal form.
enum class Failure { None, NoMemory, Missing, NotMission, BadVersion, BadText };

// The message box of strings 62 to 64 with the mission name, then the end.
[[noreturn]] void MissionBox(uint32_t string, const char* name) {
    app_CursorShowAll();
    app_CursorUnclip();
    char text[512];
    AppFormatArg args[] = {name};
    app_StringFormat(text, sizeof text, app_StringGet(string), args, 1);
    plat_MessageBox(0, text, app_Process.app_Title, MB_OK | MB_ICONERROR);
    plat_Exit(APP_EXIT_DATA_ERROR);
}

void* Alloc(uint64_t size, const char* tag) {
    if (size == 0 || size > 0x7FFFFFFF) return nullptr;
    return mem_AllocEx((uint32_t)size, 4, tag);
}

void FreeIf(void* p) {
    if (p) mem_Free(p);
}

// A counted array of fixed-size records at the reader's position.
bool ReadArray(LeReader& r, uint8_t* image, uint32_t size, OrfArray* out) {
    uint32_t n = r.u32();
    if (!r.ok() || (uint64_t)n * size > r.remaining()) return false;
    out->count = n;
    out->records = n ? image + r.pos : nullptr;
    return r.skip((size_t)n * size);
}

// Group headers {item count, pointer slot}, then the items of all groups.
Failure ReadGroups(LeReader& r, uint8_t* image, uint32_t itemSize, OrfGroupArray* out) {
    uint32_t n = r.u32();
    if (!r.ok() || (uint64_t)n * ORF_GROUP_HEADER_SIZE > r.remaining()) return Failure::NotMission;
    size_t headers = r.pos;
    uint64_t total = 0;
    for (uint32_t i = 0; i < n; i++) {
        total += r.u32();
        r.u32();  // pointer slot of the 32-bit loader; bound natively below
    }
    if (!r.ok() || total * itemSize > r.remaining()) return Failure::NotMission;
    out->count = n;
    out->itemTotal = (uint32_t)total;
    out->items = total ? image + r.pos : nullptr;
    r.skip((size_t)(total * itemSize));
    if (n) {
        out->groups = static_cast<OrfGroup*>(Alloc((uint64_t)n * sizeof(OrfGroup), "_ORF groups"));
        if (!out->groups) return Failure::NoMemory;
        LeReader h(image + headers, (size_t)n * ORF_GROUP_HEADER_SIZE);
        for (uint32_t i = 0; i < n; i++) {
            out->groups[i].itemCount = h.u32();
            h.u32();
            out->groups[i].items = nullptr;
        }
    }
    return Failure::None;
}

// Each group gets its first item; the items are consumed in order.
void BindGroups(OrfGroupArray* a, uint32_t itemSize) {
    uint8_t* next = a->items;
    for (uint32_t i = 0; i < a->count; i++) {
        OrfGroup& g = a->groups[i];
        g.items = g.itemCount ? next : nullptr;
        if (g.itemCount) next += (size_t)g.itemCount * itemSize;
    }
}

// At most four conditions; a trailing "extended" condition has nothing to
// extend and is dropped; the last counted condition ends the chain.
void NormaliseTriggers(OrfArray* triggers) {
    for (uint32_t i = 0; i < triggers->count; i++) {
        uint8_t* t = triggers->records + (size_t)i * ORF_TRIGGER_SIZE;
        uint32_t count = t[1];
        if (count == 0) continue;
        if (count > ORF_TRIGGER_CONDITIONS) count = ORF_TRIGGER_CONDITIONS;
        uint8_t* last = t + ORF_TRIGGER_HEAD_SIZE + (count - 1) * ORF_CONDITION_SIZE;
        if (last[0] == ORF_LINK_EXTENDED) count--;
        if (count > 0) t[ORF_TRIGGER_HEAD_SIZE + (count - 1) * ORF_CONDITION_SIZE] = ORF_LINK_LAST;
        t[1] = (uint8_t)count;
    }
}

// The entry of the action id in the table given; null for an unknown id,
// and for every id without a table.
const TriggerActionEntry* ActionFind(const TriggerActionEntry* table, int32_t id) {
    if (!table) return nullptr;
    for (const TriggerActionEntry* e = table; e->keyword; e++)
        if (e->id == id) return e;
    return nullptr;
}

// An index of the trigger block: -1 is none, anything else must name a record.
template <typename T>
bool Resolve(int32_t index, T* base, uint32_t count, T** out) {
    if (index == -1) {
        *out = nullptr;
        return true;
    }
    if (index < 0 || (uint32_t)index >= count) return false;
    *out = base + index;
    return true;
}

Failure ReadTriggerBlock(LeReader& r, _ORF* rec, const TriggerActionEntry* table) {
    rec->blockValue = r.i32();
    uint32_t nodes = r.u32(), actions = r.u32(), arguments = r.u32();
    if (!r.ok()) return Failure::NotMission;
    uint64_t bytes = (uint64_t)nodes * ORF_NODE_SIZE + (uint64_t)actions * ORF_ACTION_SIZE +
                     (uint64_t)arguments * ORF_ARGUMENTS_SIZE + 12;
    if (bytes > r.remaining()) return Failure::NotMission;
    if (nodes) {
        rec->nodes = static_cast<OrfTriggerNode*>(Alloc((uint64_t)nodes * sizeof(OrfTriggerNode), "_ORF nodes"));
        if (!rec->nodes) return Failure::NoMemory;
    }
    if (actions) {
        rec->actions =
            static_cast<OrfTriggerAction*>(Alloc((uint64_t)actions * sizeof(OrfTriggerAction), "_ORF actions"));
        if (!rec->actions) return Failure::NoMemory;
    }
    if (arguments) {
        rec->arguments =
            static_cast<OrfTriggerArgs*>(Alloc((uint64_t)arguments * sizeof(OrfTriggerArgs), "_ORF arguments"));
        if (!rec->arguments) return Failure::NoMemory;
    }
    rec->nodeCount = nodes;
    rec->actionCount = actions;
    rec->argumentCount = arguments;
    for (uint32_t i = 0; i < nodes; i++)
        for (int32_t& w : rec->nodes[i].word) w = r.i32();
    for (uint32_t i = 0; i < actions; i++)
        for (int32_t& w : rec->actions[i].word) w = r.i32();
    for (uint32_t i = 0; i < arguments; i++)
        for (int32_t& w : rec->arguments[i].word) w = r.i32();
    for (int32_t& v : rec->closingValues) v = r.i32();
    if (!r.ok()) return Failure::NotMission;

    for (uint32_t i = 0; i < nodes; i++) {
        OrfTriggerNode& n = rec->nodes[i];
        if (!Resolve(n.word[3], rec->actions, actions, &n.action) || !Resolve(n.word[5], rec->nodes, nodes, &n.node1) ||
            !Resolve(n.word[7], rec->nodes, nodes, &n.node2))
            return Failure::NotMission;
    }
    for (uint32_t i = 0; i < actions; i++) {
        OrfTriggerAction& a = rec->actions[i];
        if (!Resolve(a.word[5], rec->arguments, arguments, &a.arguments)) return Failure::NotMission;
        a.handler = (a.word[1] == 3 && a.word[2] == 1) ? ActionFind(table, a.word[3]) : nullptr;
    }
    return Failure::None;
}

// The text table: a named file, or the rest of the mission file.
Failure ReadText(LeReader& r, _ORF* rec, const char** missingName, char* textName, size_t textNameSize) {
    orf_HeaderName(rec, ORF_TEXT_NAME, textName, textNameSize);
    const uint8_t* image;
    uint32_t size;
    void* loaded = nullptr;
    if (textName[0]) {
        loaded = file_LoadFileEx(textName);
        if (!loaded) {
            *missingName = textName;
            return Failure::Missing;
        }
        image = static_cast<const uint8_t*>(loaded);
        size = file_State.lastSize > 0 ? (uint32_t)file_State.lastSize : 0;
    } else {
        image = r.data + r.pos;
        size = (uint32_t)r.remaining();
    }
    uint32_t magic = 0;
    Failure f = Failure::None;
    if (!le_Read32At(image, size, 0, &magic) || magic != kTextMagic) {
        f = Failure::BadText;
    } else {
        rec->textData = file_TableRelocate(image, size);
        if (!rec->textData) f = Failure::BadText;
    }
    FreeIf(loaded);
    return f;
}

// Steps 2 to 9 of the load; the record is allocated and named.
Failure Build(_ORF* rec, const char* name, const char** missingName, char* textName, size_t textNameSize,
              const TriggerActionEntry* table) {
    rec->fileData = static_cast<uint8_t*>(file_LoadFileEx(name));
    if (!rec->fileData) {
        *missingName = name;
        return Failure::Missing;
    }
    // A non-positive size from the file layer becomes 0, so the reader below sees an empty image.
    int32_t size = file_State.lastSize;
    rec->fileSize = size > 0 ? (uint32_t)size : 0;
    rec->header = rec->fileData;
    uint8_t* image = rec->fileData;

    // The reader walks the image in stored order: magic, version, the fixed header, arrays 1 to 4,
    // the groups of arrays 5 and 6, arrays 7 to 9, the optional trigger block, then, unless the
    // header names a text file, the text table.
    LeReader r(image, rec->fileSize);
    if (r.u32() != ORF_MAGIC) return Failure::NotMission;
    uint32_t version = r.u32();
    if (!r.ok()) return Failure::NotMission;
    if (version != ORF_VERSION) return Failure::BadVersion;
    // Checked before the time-of-day byte is written, so offset 17 lies inside the image.
    if (rec->fileSize < ORF_HEADER_SIZE) return Failure::NotMission;

    // This edits the loaded image in place, so every later read of this byte, including
    // RegionRule's, sees the 0-based value: a stored 1 becomes 0.
    image[ORF_TIME_OF_DAY]--;  // stored 1-based

    // Skips the rest of the 196-byte header; the counted arrays begin there.
    r.seek(ORF_HEADER_SIZE);
    Failure f;
    if (!ReadArray(r, image, ORF_ARRAY1_SIZE, &rec->array1) || !ReadArray(r, image, ORF_ARRAY2_SIZE, &rec->array2) ||
        !ReadArray(r, image, ORF_MODEL_NAME_SIZE, &rec->models) || !ReadArray(r, image, ORF_PLACED_SIZE, &rec->placed))
        return Failure::NotMission;
    if ((f = ReadGroups(r, image, ORF_ARRAY5_ITEM_SIZE, &rec->array5)) != Failure::None) return f;
    if ((f = ReadGroups(r, image, ORF_START_ITEM_SIZE, &rec->starts)) != Failure::None) return f;
    if (!ReadArray(r, image, ORF_TRIGGER_SIZE, &rec->triggers) ||
        !ReadArray(r, image, ORF_COUNTER_SIZE, &rec->counters) ||
        !ReadArray(r, image, ORF_MESSAGE_SIZE, &rec->messages))
        return Failure::NotMission;

    // Runs after array 7 is read and before any decoder sees it, so orf_TriggerGet reports the
    // trimmed counts.
    NormaliseTriggers(&rec->triggers);

    uint32_t blockFlag = 0;
    // The result is not checked because the size test above already puts offset 136 inside the
    // image; the flag stays 0 only when the file stores 0.
    le_Read32At(image, rec->fileSize, ORF_TRIGGER_BLOCK_FLAG, &blockFlag);
    if (blockFlag && (f = ReadTriggerBlock(r, rec, table)) != Failure::None) return f;

    // The text is read last because, when the header names no file, it takes everything the reader
    // has not yet consumed.
    if ((f = ReadText(r, rec, missingName, textName, textNameSize)) != Failure::None) return f;

    // Binding waits until every read has succeeded; until then the native groups hold null item
    // pointers.
    BindGroups(&rec->array5, ORF_ARRAY5_ITEM_SIZE);
    BindGroups(&rec->starts, ORF_START_ITEM_SIZE);
    return Failure::None;
}

// The region and time of day of a single-player level come from the file
// unless chosen already; a forced time of day wins over both.
void RegionRule(const _ORF* rec) {
    // Multiplayer levels keep whatever region and time of day they already have.
    if (!world_Process.level.level_GameMode.singlePlayer) return;
    // A region of -1 means none has been chosen yet, so both values come from the header; the time
    // of day is the value already made 0-based by Build.
    if (world_Process.level.level_Region == -1) {
        world_Process.level.level_Region = rec->header[ORF_REGION];
        world_Process.level.level_TimeOfDay = rec->header[ORF_TIME_OF_DAY];
    }
    // Applies even when the region was chosen already, so a forced value overrides both the file
    // and an earlier choice.
    if (world_Process.level.level_TimeOfDayForced != -1) world_Process.level.level_TimeOfDay = world_Process.level.level_TimeOfDayForced;
}

}  // namespace

_ORF* orf_Load(const char* name, uint32_t flags, const TriggerActionEntry* actions) {
    // Nothing is allocated for a null name, and no fatal box is shown even with ORF_FATAL set.
    if (!name) return nullptr;
    bool fatal = (flags & ORF_FATAL) != 0;
    auto* rec = static_cast<_ORF*>(mem_AllocEx(sizeof(_ORF), 4, "_ORF"));
    if (!rec) {
        if (fatal) app_FatalErrorBox("orf_Load", name);
        return nullptr;
    }
    // Zeroing makes every pointer null and every count 0, so orf_Free can release a record that
    // Build left half-filled.
    memset(rec, 0, sizeof *rec);
    // Names longer than 31 characters are cut short; the stored name is always terminated.
    snprintf(rec->name, sizeof rec->name, "%s", name);

    const char* missing = nullptr;
    char textName[ORF_NAME_SIZE + 1];
    // A missing file is reported here, once: by the fatal box, or not at all
    // in quiet mode; the file layer's own box would come first.
    const int32_t report = file_ReportSet(0);
    Failure f = Build(rec, name, &missing, textName, sizeof textName, actions);
    // The earlier reporting mode is restored before any box or return, so failures of other loads
    // are still reported as before.
    file_ReportSet(report);
    if (f == Failure::None) {
        // Only a fully built record changes the level's region and time of day.
        RegionRule(rec);
        return rec;
    }
    if (fatal) {
        switch (f) {
            // Missing files report the name that failed, which is the text file's name when the
            // text table was the missing part.
            case Failure::Missing: app_FatalErrorBox("orf_Load", missing);
            // MissionBox ends the program, so control never reaches the next case from here.
            case Failure::BadVersion: MissionBox(kStringBadVersion, name);
            case Failure::BadText: MissionBox(kStringBadText, name);
            case Failure::NoMemory: app_FatalErrorBox("orf_Load", name);
            default: MissionBox(kStringNotMission, name);
        }
    }
    // Also covers the ORF_FATAL cases if a box returns; everything allocated so far is released.
    orf_Free(rec);
    return nullptr;
}

void orf_Free(_ORF* rec) {
    // A null record is ignored.
    if (!rec) return;
    // Each pointer may be null after a failed load; FreeIf skips those.
    FreeIf(rec->textData);
    FreeIf(rec->nodes);
    FreeIf(rec->actions);
    FreeIf(rec->arguments);
    FreeIf(rec->array5.groups);
    FreeIf(rec->starts.groups);
    // The file image goes last; the array spans and group items point into it and must not be used
    // once it is freed.
    FreeIf(rec->fileData);
    mem_Free(rec);
}

void orf_HeaderName(const _ORF* rec, uint32_t offset, char* out, size_t outSize) {
    // No output buffer means nothing is written, not even a terminator.
    if (!out || outSize == 0) return;
    // Cleared first, so every rejected case yields an empty name.
    out[0] = 0;
    // Comparing offset with fileSize before subtracting keeps the subtraction from wrapping: with
    // offset 20 and fileSize 30 only 10 bytes remain, fewer than 16, so the name stays empty.
    if (!rec || !rec->header || offset > rec->fileSize || rec->fileSize - offset < ORF_NAME_SIZE) return;
    // The reader is limited to the 16-byte field, so the copy never runs past it even when the
    // field has no terminator.
    LeReader r(rec->header + offset, ORF_NAME_SIZE);
    r.fixedString(out, outSize, ORF_NAME_SIZE);
}

bool orf_PlacedGet(const _ORF* rec, uint32_t index, OrfPlaced* out) {
    // The output is cleared even when the index is rejected, as the header promises.
    memset(out, 0, sizeof *out);
    if (!rec || index >= rec->placed.count) return false;
    // Fields are read in stored order, little-endian; the byte offsets of each field follow from
    // this sequence.
    LeReader r(rec->placed.records + (size_t)index * ORF_PLACED_SIZE, ORF_PLACED_SIZE);
    out->x = r.u32();
    out->height = r.i32();
    out->z = r.u32();
    out->type = r.u8();
    out->category = r.u8();
    out->dynamic = r.u8();
    out->heading = r.u8();
    out->playerSlot = r.u8();
    out->kind = r.u8();
    out->modelIndex = r.u16();
    out->categoryFlags = r.u8();
    out->hitClass = r.u8();
    out->options = r.u8();
    out->side = r.u8();
    out->objectNumber = r.u16();
    out->serial = r.u16();
    out->stateTest = r.u8();
    out->stateWanted = r.u8();
    out->stateIndex = r.u16();
    out->sides[0] = r.u8();
    out->sides[1] = r.u8();
    // The AI and map parts are decoded from the same record at their own offsets, not from the
    // reader's position.
    orf_AiPartDecode(rec->placed.records + (size_t)index * ORF_PLACED_SIZE, &out->ai);
    orf_MapPartDecode(rec->placed.records + (size_t)index * ORF_PLACED_SIZE, &out->map);
    return true;
}

void orf_MapPartDecode(const uint8_t* record, OrfMapPart* out) {
    memset(out, 0, sizeof *out);
    if (!record) return;
    // The reader covers only the bytes from offset 64 to the end of the 76-byte record.
    LeReader r(record + ORF_PLACED_MAP, ORF_PLACED_SIZE - ORF_PLACED_MAP);
    out->type = r.u8();
    out->subtype = r.u8();
    out->nameIndex = r.u8();
    out->iconFrame = r.u8();
    out->marker = r.u8();
    out->flags = r.u8();
    out->control = r.u16();
}

void orf_AiPartDecode(const uint8_t* record, OrfAiPart* out) {
    memset(out, 0, sizeof *out);
    if (!record) return;
    // The reader covers bytes 36 to 75 of the record.
    LeReader r(record + ORF_PLACED_AI, ORF_PLACED_SIZE - ORF_PLACED_AI);
    out->subtype = r.u8();
    out->group = r.u8();
    out->stepList = r.u8();
    out->route = r.u8();
    out->formation = r.u8();
    out->startFlags = r.u8();
    out->skill = r.u8();
    out->member = r.u8();
    out->flagByte = r.u8();
    out->categoryByte = r.u8();
    out->extraByte = r.u8();
    out->missionByte = r.u8();
    for (uint8_t& a : out->alliance) a = r.u8();
    for (uint8_t& w : out->weapons) w = r.u8();
    // One byte between the weapon counts and the mission word is skipped.
    r.u8();
    out->missionWord = r.i32();
}

void orf_WaypointDecode(const uint8_t* item, OrfWaypoint* out) {
    memset(out, 0, sizeof *out);
    if (!item) return;
    // Only the first 18 of the 24 bytes are decoded.
    LeReader r(item, ORF_START_ITEM_SIZE);
    out->x = r.u32();
    out->height = r.i32();
    out->z = r.u32();
    out->action = r.u16();
    out->argument = r.u16();
    out->behaviour = r.u8();
    out->engagement = r.u8();
}

void orf_RouteStepDecode(const uint8_t* item, OrfRouteStep* out) {
    memset(out, 0, sizeof *out);
    if (!item) return;
    LeReader r(item, ORF_ARRAY5_ITEM_SIZE);
    out->x = r.u32();
    out->z = r.u32();
    out->kind = r.u16();
    out->heading = r.u16();
}

bool orf_StartItemGet(const _ORF* rec, uint32_t side, uint32_t item, OrfStartItem* out) {
    memset(out, 0, sizeof *out);
    // The side selects a group of array 6; the bounds test uses the native group's count, whose
    // items BindGroups set at load.
    if (!rec || side >= rec->starts.count || item >= rec->starts.groups[side].itemCount) return false;
    // Only the first 16 of the 24 bytes are decoded.
    LeReader r(rec->starts.groups[side].items + (size_t)item * ORF_START_ITEM_SIZE, ORF_START_ITEM_SIZE);
    out->x = r.u32();
    out->height = r.i32();
    out->z = r.u32();
    out->heading = r.u32();
    return true;
}

bool orf_TriggerGet(const _ORF* rec, uint32_t index, OrfTrigger* out) {
    memset(out, 0, sizeof *out);
    if (!rec || index >= rec->triggers.count) return false;
    // The condition count read here is the value NormaliseTriggers left: at most 4, without a
    // trailing extended slot.
    LeReader r(rec->triggers.records + (size_t)index * ORF_TRIGGER_SIZE, ORF_TRIGGER_SIZE);
    out->fired = r.u8();
    out->conditionCount = r.u8();
    out->actionList = r.u16();
    // The head ends after three 16-bit arguments, 12 bytes in all, which matches
    // ORF_TRIGGER_HEAD_SIZE.
    out->actionClass = r.u16();
    for (uint16_t& a : out->arguments) a = r.u16();
    // All four slots are decoded whatever the count; slots past conditionCount hold whatever bytes
    // the file stores there.
    for (OrfCondition& c : out->conditions) {
        c.kind = r.u8();
        c.momentary = r.u8();
        c.id = r.u16();
        c.code = r.u8();
        // One byte after the code and two bytes after the matched flag are skipped, so each slot
        // spans 16 bytes.
        r.u8();
        c.argument = r.u16();
        c.type = r.u8();
        c.matched = r.u8();
        r.u16();
        c.tick = r.i32();
    }
    return true;
}
