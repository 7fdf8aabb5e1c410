// The pilot record's fields the mission screens read and write, its file
// image (the 5452-byte record, then the extension block) and the slot's
// pilot file "FSLOTnn.sav".
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/le.h"
#include "base/efile.h"
#include "menu/brief.h"
#include "menu/camp.h"
#include "menu/newcamp.h"
#include "menu/quick.h"
#include "menu/menu_state.h"
#include "base/app.h"

namespace {
// True only when every byte of the field lies inside the record: negative offsets fail, and so
// does a 4-byte field starting two bytes before the end.
bool Fits(int32_t offset, int32_t width) { return offset >= 0 && offset + width <= MNU_PILOT_SIZE; }
}  // namespace

// Reads the live pilot record low byte first; an offset outside the record gives 0, which looks
// the same as a stored zero.
uint16_t mnu_PilotGet16(int32_t offset) {
    if (!Fits(offset, 2)) return 0;
    return (uint16_t)(menu_Process.mnu_pilot.mnu_Pilot.record[offset] | menu_Process.mnu_pilot.mnu_Pilot.record[offset + 1] << 8);
}

// Writes low byte first, matching mnu_PilotGet16; a write outside the record is dropped without
// notice.
void mnu_PilotSet16(int32_t offset, uint16_t value) {
    if (!Fits(offset, 2)) return;
    menu_Process.mnu_pilot.mnu_Pilot.record[offset] = (uint8_t)value;
    menu_Process.mnu_pilot.mnu_Pilot.record[offset + 1] = (uint8_t)(value >> 8);
}

uint32_t mnu_PilotGet32(int32_t offset) {
    if (!Fits(offset, 4)) return 0;
    LeReader r(menu_Process.mnu_pilot.mnu_Pilot.record + offset, 4);
    return r.u32();
}

// Stores the four bytes low first, the order mnu_PilotGet32 reads them back in.
void mnu_PilotSet32(int32_t offset, uint32_t value) {
    if (!Fits(offset, 4)) return;
    for (int32_t i = 0; i < 4; i++) menu_Process.mnu_pilot.mnu_Pilot.record[offset + i] = (uint8_t)(value >> (8 * i));
}

// A nonzero gained picks the gained list, zero the used list. Each call appends a new entry, even
// for a key already listed. Returns 1 when appended and 0 when the list already holds
// MNU_PILOT_STORES entries.
int32_t mnu_PilotStoreAdd(int32_t gained, uint16_t key, uint16_t count) {
    int32_t& n = gained ? menu_Process.mnu_pilot.mnu_Pilot.gainedCount : menu_Process.mnu_pilot.mnu_Pilot.usedCount;
    MnuPilotStore* list = gained ? menu_Process.mnu_pilot.mnu_Pilot.gained : menu_Process.mnu_pilot.mnu_Pilot.used;
    if (n < 0) n = 0;
    if (n >= MNU_PILOT_STORES) return 0;
    list[n++] = MnuPilotStore{key, count};
    return 1;
}

namespace {

// The store lists in the record: read out, written back.
void ListsRead(MnuPilot* p) {
    // Pass 0 fills the used list and pass 1 the gained list, each from a count word followed by
    // every slot's key and count.
    for (int32_t gained = 0; gained < 2; gained++) {
        LeReader r(p->record + (gained ? MNU_PILOT_GAINED : MNU_PILOT_USED), 4 + 4 * MNU_PILOT_STORES);
        uint32_t n = r.u32();
        MnuPilotStore* list = gained ? p->gained : p->used;
        for (int32_t i = 0; i < MNU_PILOT_STORES; i++) {
            list[i].key = r.u16();
            list[i].count = r.u16();
        }
        // A damaged count keeps what it can.
        (gained ? p->gainedCount : p->usedCount) = (int32_t)(n > (uint32_t)MNU_PILOT_STORES ? MNU_PILOT_STORES : n);
    }
}

// Clamps each count into 0..MNU_PILOT_STORES and writes zeros into the slots past it, so entries
// beyond the count never reach the image. For example, a count of -3 is written as 0 with every
// slot zeroed.
void ListsWrite(uint8_t* record, const MnuPilot& p) {
    for (int32_t gained = 0; gained < 2; gained++) {
        int32_t n = gained ? p.gainedCount : p.usedCount;
        const MnuPilotStore* list = gained ? p.gained : p.used;
        n = n < 0 ? 0 : n > MNU_PILOT_STORES ? MNU_PILOT_STORES : n;
        LeWriter w;
        w.u32((uint32_t)n);
        for (int32_t i = 0; i < MNU_PILOT_STORES; i++) {
            w.u16(i < n ? list[i].key : 0);
            w.u16(i < n ? list[i].count : 0);
        }
        // Each list block takes 4 + 4 * MNU_PILOT_STORES bytes at its fixed offset.
        memcpy(record + (gained ? MNU_PILOT_GAINED : MNU_PILOT_USED), w.buf.data(), w.buf.size());
    }
}

// Offsets of the earlier layout: the flights' totals (14 words: counters
// 0..4, the fired and hit pairs of weapon records 1..4, the minutes), the
// score, each campaign's last mission reached (campaigns 1..36), and the
// extension after the record.
constexpr int32_t kOldTotals = 5356, kOldScore = 5412, kOldReached = 5416, kOldReachedCount = 36;

// Little-endian helpers with no bounds check; callers pass only offsets inside the buffer.
uint32_t Word(const uint8_t* data, int32_t at) {
    LeReader r(data + at, 4);
    return r.u32();
}
void Put(uint8_t* record, int32_t at, uint32_t v) {
    for (int32_t i = 0; i < 4; i++) record[at + i] = (uint8_t)(v >> (8 * i));
}

}  // namespace

// Accepts only a buffer of exactly MNU_PILOT_OLD_FILE_SIZE bytes. It copies the record part, moves
// the totals, score and last-reached bytes to their current offsets, then takes the store lists
// from the old extension. On any failure it returns 0 and leaves out empty.
int32_t mnu_PilotConvertOld(MnuPilot* out, const uint8_t* data, size_t size) {
    *out = MnuPilot{};
    if (!data || size != MNU_PILOT_OLD_FILE_SIZE) return 0;
    uint8_t* rec = out->record;
    memcpy(rec, data, MNU_PILOT_SIZE);
    // The old totals area overlaps the new last-reached bytes: read first.
    uint32_t totals[14];
    // The memset below clears everything from kOldTotals to the end of the record, which covers
    // the old score and reached bytes too, so all three are saved first.
    for (int32_t i = 0; i < 14; i++) totals[i] = Word(data, kOldTotals + 4 * i);
    const uint32_t score = Word(data, kOldScore);
    uint8_t reached[kOldReachedCount];
    memcpy(reached, data + kOldReached, sizeof reached);
    memset(rec + kOldTotals, 0, MNU_PILOT_SIZE - kOldTotals);
    for (int32_t i = 0; i < 5; i++) Put(rec, MNU_PILOT_COUNTER_AT[i], totals[i]);
    for (int32_t r = 1; r <= 4; r++)
        for (int32_t k = 0; k < 2; k++)
            Put(rec, MNU_PILOT_WEAPONS + (r - 1) * MNU_PILOT_WEAPON_STRIDE + 4 * k, totals[5 + 2 * (r - 1) + k]);
    Put(rec, MNU_PILOT_TIME, totals[13]);
    Put(rec, MNU_PILOT_SCORE, score);
    // Old byte c - 1 moves to new byte c, so campaign 1 comes from reached[0] and byte 0 of the
    // new area stays zero.
    for (int32_t c = 1; c <= kOldReachedCount; c++) rec[MNU_PILOT_REACHED + c] = reached[c - 1];
    // The old extension: the mission counters (never filled by a flight:
    // the mission state of the record holds them), then the store lists.
    LeReader r(data + MNU_PILOT_SIZE + MNU_PILOT_COUNTERS, size - MNU_PILOT_SIZE - MNU_PILOT_COUNTERS);
    for (int32_t gained = 0; gained < 2; gained++) {
        uint32_t n = r.u32();
        MnuPilotStore* list = gained ? out->gained : out->used;
        for (int32_t i = 0; i < MNU_PILOT_STORES; i++) {
            list[i].key = r.u16();
            list[i].count = r.u16();
        }
        // Checked after all slots are read, so a short extension makes r.ok() false, as does a
        // count above capacity; either one rejects the file.
        if (n > (uint32_t)MNU_PILOT_STORES || !r.ok()) {
            *out = MnuPilot{};
            return 0;
        }
        (gained ? out->gainedCount : out->usedCount) = (int32_t)n;
    }
    // Writes the lists into the record so the validation and ListsRead in mnu_PilotParseInto see
    // them.
    ListsWrite(rec, *out);
    return 1;
}

// Returns a copy of the live record with the current lists written in; the live record itself is
// left unchanged.
std::vector<uint8_t> mnu_PilotImage(void) {
    std::vector<uint8_t> image(menu_Process.mnu_pilot.mnu_Pilot.record, menu_Process.mnu_pilot.mnu_Pilot.record + MNU_PILOT_SIZE);
    ListsWrite(image.data(), menu_Process.mnu_pilot.mnu_Pilot);
    return image;
}

// Returns nullptr when every check passes, otherwise the text of the first check that fails.
const char* mnu_PilotRecordFault(const uint8_t* record) {
    auto u16 = [record](int32_t at) { return (uint32_t)(record[at] | record[at + 1] << 8); };
    auto u32 = [record](int32_t at) { return Word(record, at); };
    if (u16(MNU_PILOT_SLOT) > (uint32_t)MNU_PILOT_SLOTS) return "its slot number is out of range";
    const char* callsign = reinterpret_cast<const char*>(record + MNU_PILOT_CALLSIGN);
    // The limit is one past the field length, so a callsign with no terminator in that span
    // measures longer than MNU_PILOT_CALLSIGN_LENGTH.
    const size_t length = strnlen(callsign, MNU_PILOT_CALLSIGN_LENGTH + 1);
    if (length > (size_t)MNU_PILOT_CALLSIGN_LENGTH) return "its callsign has no end";
    for (size_t i = 0; i < length; i++)
        if ((uint8_t)callsign[i] < 0x20 || callsign[i] == 0x7F) return "its callsign is not text";
    // Counts and the minutes flown never go below zero.
    for (int32_t at : MNU_PILOT_COUNTER_AT)
        if (u32(at) > (uint32_t)INT32_MAX) return "a count is out of range";
    for (int32_t r = 0; r < 4; r++)
        for (int32_t k = 0; k < 2; k++)
            if (u32(MNU_PILOT_WEAPONS + r * MNU_PILOT_WEAPON_STRIDE + 4 * k) > (uint32_t)INT32_MAX)
                return "a weapon count is out of range";
    if (u32(MNU_PILOT_TIME) > (uint32_t)INT32_MAX) return "its time flown is out of range";
    // Campaigns are numbered to the last one a last-reached byte has; a
    // mission resumes at most one past its byte.
    if (u16(MNU_PILOT_CAMPAIGN) > (uint32_t)MNU_PILOT_REACHED_COUNT) return "its campaign is out of range";
    // 256 is one past the largest value a last-reached byte can hold.
    if (u16(MNU_PILOT_MISSION) > 256) return "its mission is out of range";
    if (u32(MNU_PILOT_CAMPAIGNS_DONE) > (uint32_t)MNU_PILOT_REACHED_COUNT)
        return "its count of campaigns completed is out of range";
    for (int32_t at : {MNU_PILOT_USED, MNU_PILOT_GAINED})
        if (u32(at) > (uint32_t)MNU_PILOT_STORES) return "a store list is longer than it can be";
    return nullptr;
}

// Takes either the old file size, converted first, or exactly MNU_PILOT_SIZE bytes. The record is
// validated before the lists are loaded from it. Returns 0 and an empty pilot otherwise.
int32_t mnu_PilotParseInto(MnuPilot* out, const uint8_t* data, size_t size) {
    *out = MnuPilot{};
    if (!data) return 0;
    if (size == MNU_PILOT_OLD_FILE_SIZE) {
        if (!mnu_PilotConvertOld(out, data, size)) return 0;
    } else {
        if (size != (size_t)MNU_PILOT_SIZE) return 0;
        memcpy(out->record, data, MNU_PILOT_SIZE);
    }
    if (mnu_PilotRecordFault(out->record)) {
        *out = MnuPilot{};
        return 0;
    }
    ListsRead(out);
    return 1;
}

// Slot 7 gives the product's slot prefix followed by "07.sav".
void mnu_PilotFileName(int32_t slot, char* out, size_t size) {
    snprintf(out, size, "%s%02d.sav", app_ProductRecord.slotPrefix, (int)slot);
}

// Returns 1 when loaded, and 0 when the slot is out of range or mnu_FileRead returns 0. It returns
// -1 when the file could not be read or is not a pilot record; that file is set aside. In every
// case but 1, out is left empty.
int32_t mnu_PilotFileRead(int32_t slot, MnuPilot* out) {
    *out = MnuPilot{};
    if (slot < 1 || slot > MNU_PILOT_SLOTS) return 0;
    char name[64];
    mnu_PilotFileName(slot, name, sizeof name);
    std::vector<uint8_t> image;
    int32_t read = mnu_FileRead(name, &image, MNU_PILOT_OLD_FILE_SIZE);
    if (read == 0) return 0;
    if (read > 0 && mnu_PilotParseInto(out, image.data(), image.size())) {
        // A file of the earlier layout is rewritten once in this one; the
        // old file stays beside it as NAME.bak.
        if (image.size() == MNU_PILOT_OLD_FILE_SIZE) {
            // out->record already holds the lists written by mnu_PilotConvertOld, so the new file
            // keeps them.
            std::vector<uint8_t> now(out->record, out->record + MNU_PILOT_SIZE);
            char bak[96];
            // The backup is written before the original is replaced. If naming or saving the
            // backup fails, the old file stays as it is and is converted again on the next load.
            if (efile_FreeCopyName(name, ".bak", bak, sizeof bak) == 0 && mnu_FileSaveReplace(bak, image) &&
                mnu_FileSaveReplace(name, now))
                fprintf(stderr, "krx: the pilot file %s was converted (the old one is %s)\n", name, bak);
        }
        return 1;
    }
    // Kept for a look; the slot shows empty.
    if (read > 0) {
        // A fault is named only for files of the current size; other sizes get the generic reason.
        const char* fault = image.size() == (size_t)MNU_PILOT_SIZE ? mnu_PilotRecordFault(image.data()) : nullptr;
        fprintf(stderr, "krx: the pilot file %s is not a pilot record (%s)\n", name,
                fault ? fault : "its size or its contents do not fit");
    }
    // Also reached when mnu_FileRead returns a negative value, with no message printed.
    mnu_FileSetAside(name, "pilot");
    return -1;
}

// Copies at most MNU_PILOT_CALLSIGN_LENGTH bytes, cut to size - 1, and always terminates unless
// size is 0.
void mnu_PilotCallsign(const MnuPilot* p, char* out, size_t size) {
    if (!size) return;
    size_t n = strnlen(reinterpret_cast<const char*>(p->record + MNU_PILOT_CALLSIGN), MNU_PILOT_CALLSIGN_LENGTH);
    if (n >= size) n = size - 1;
    memcpy(out, p->record + MNU_PILOT_CALLSIGN, n);
    out[n] = 0;
}

void mnu_PilotCallsignSet(const char* name) {
    uint8_t* field = menu_Process.mnu_pilot.mnu_Pilot.record + MNU_PILOT_CALLSIGN;
    // Clears one byte past the length, so a full-length name still ends in a zero; longer names
    // are cut.
    memset(field, 0, MNU_PILOT_CALLSIGN_LENGTH + 1);
    if (name) memcpy(field, name, strnlen(name, MNU_PILOT_CALLSIGN_LENGTH));
}

// The slot number is read before the record is replaced. A failed read leaves a blank pilot, but
// the slot is written back. A zero campaign or mission becomes 1, and the returned, completed and
// runtime fields start at zero.
void mnu_PilotLoad(void) {
    uint16_t slot = mnu_PilotGet16(MNU_PILOT_SLOT);
    static MnuPilot loaded;
    mnu_PilotFileRead(slot, &loaded);
    menu_Process.mnu_pilot.mnu_Pilot = loaded;
    if (!mnu_PilotGet16(MNU_PILOT_CAMPAIGN)) mnu_PilotSet16(MNU_PILOT_CAMPAIGN, 1);
    if (!mnu_PilotGet16(MNU_PILOT_MISSION)) mnu_PilotSet16(MNU_PILOT_MISSION, 1);
    mnu_PilotSet16(MNU_PILOT_RETURNED, 0);
    mnu_PilotSet16(MNU_PILOT_COMPLETED, 0);
    mnu_PilotSet32(MNU_PILOT_RUNTIME, 0);
    mnu_PilotSet16(MNU_PILOT_SLOT, slot);
}

// Returns 0 without writing in game mode 1 or for a slot outside 1..MNU_PILOT_SLOTS; otherwise
// returns mnu_FileSave's result.
int32_t mnu_PilotSaveResult(void) {
    const int32_t slot = mnu_PilotGet16(MNU_PILOT_SLOT);
    if (menu_Process.mnu_quick.mnu_GameMode == 1 || slot < 1 || slot > MNU_PILOT_SLOTS) return 0;
    char name[64];
    mnu_PilotFileName(slot, name, sizeof name);
    return mnu_FileSave(name, "pilot", mnu_PilotImage());
}

void mnu_PilotSave(void) { mnu_PilotSaveResult(); }

// Campaigns run 1..MNU_PILOT_REACHED_COUNT; campaign c sits at byte MNU_PILOT_REACHED + c, and
// out-of-range campaigns give 0.
int32_t mnu_PilotLastReached(int32_t campaign) {
    if (campaign < 1 || campaign > MNU_PILOT_REACHED_COUNT) return 0;
    return menu_Process.mnu_pilot.mnu_Pilot.record[MNU_PILOT_REACHED + campaign];
}

void mnu_PilotLastReachedSet(int32_t campaign, int32_t mission) {
    if (campaign < 1 || campaign > MNU_PILOT_REACHED_COUNT) return;
    // Clamped to a byte: 300 is stored as 255 and -2 as 0.
    menu_Process.mnu_pilot.mnu_Pilot.record[MNU_PILOT_REACHED + campaign] = (uint8_t)(mission < 0 ? 0 : mission > 255 ? 255 : mission);
}
