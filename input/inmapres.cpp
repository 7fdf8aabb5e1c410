// The input-map text resource INPUTMAP.BIN (the display names of actions,
// keys and layouts and the modifier words) and the descriptions of inputs
// built from it.
#include <cstdio>
#include <cstdlib>

#include "base/fatal.h"
#include "base/mem.h"
#include "input/inmapfile.h"
#include "input/input_state.h"

namespace {

// Whoever frees the block (a heap mark's release among them), the pointer
// goes with it.
void Forget(void* data) {
    // The callback is handed whichever block is being freed, so the pointer is cleared only when
    // that block is the held resource; afterwards inmap_ResourceText returns null until the next
    // load.
    if (data == input_Process.inmapres.inmap_Resource) input_Process.inmapres.inmap_Resource = nullptr;
}

}  // namespace

// Any table already held is freed first, so a reload replaces it. Returns -1 with the pointer left
// null when the table cannot be loaded, otherwise 0; a version item that is missing or does not
// read as the number 1 raises the fatal error box.
int32_t inmap_ResourceLoad(void) {
    inmap_ResourceFree();
    FileTable* table = file_TableLoad(INMAP_RESOURCE_NAME);
    if (!table) return -1;
    mem_TagSet(table, INMAP_RESOURCE_TAG);
    // Stored before the version check, because inmap_ResourceText reads the resource through this
    // pointer.
    input_Process.inmapres.inmap_Resource = table;
    // Registered only after the store, so freeing this block later, by any caller, also clears the
    // pointer.
    mem_FreeCallbackAdd(table, Forget);
    const char* version = inmap_ResourceText(INMAP_ITEM_VERSION);
    if (!version || atol(version) != 1) app_FatalErrorBox("inmap_ResourceLoad", INMAP_RESOURCE_NAME);
    return 0;
}

void inmap_ResourceFree(void) {
    // mem_Free runs Forget, which already nulls the pointer; the assignment below also covers the
    // case with nothing held.
    if (input_Process.inmapres.inmap_Resource) mem_Free(input_Process.inmapres.inmap_Resource);
    input_Process.inmapres.inmap_Resource = nullptr;
}

void inmap_ResourceKeep(void) {
    // Loads only when nothing is held; a failed load is not reported here and leaves the pointer
    // null.
    if (!input_Process.inmapres.inmap_Resource) inmap_ResourceLoad();
}

const char* inmap_ResourceText(int32_t item) {
    // Null when nothing is loaded, for a negative item, or when the table has no entry for the
    // item.
    if (!input_Process.inmapres.inmap_Resource || item < 0) return nullptr;
    const FileTableEntry* e = file_TableEntryGet(input_Process.inmapres.inmap_Resource, (uint32_t)item);
    return e ? e->text : nullptr;
}

int32_t inmap_InputDescribe(const _INMAP_INPUT* input, char* keyText, size_t keySize, char* actionText,
                            size_t actionSize) {
    // Both buffers are emptied first, so on any -1 return below a caller that passed buffers reads
    // empty strings.
    if (keyText && keySize) keyText[0] = 0;
    if (actionText && actionSize) actionText[0] = 0;
    if (!input || !input->action || !keyText || !keySize || !actionText || !actionSize) return -1;
    const InmapKeyName* key = inmap_KeyNameFind(input->kind, input->code);
    if (!key) return -1;
    const char* keyName = inmap_ResourceText(key->displayId);
    const char* actionName = inmap_ResourceText(input->action->id);
    // A word that is off gives "" here and again for its separator in the format; a word that is
    // on but missing from the resource fails the whole description.
    const char* hold = input->hold ? inmap_ResourceText(INMAP_ITEM_WORD_HOLD) : "";
    const char* ctrl = (input->modifiers & INMAP_MOD_CTRL) ? inmap_ResourceText(INMAP_ITEM_WORD_CTRL) : "";
    const char* shift = (input->modifiers & INMAP_MOD_SHIFT) ? inmap_ResourceText(INMAP_ITEM_WORD_SHIFT) : "";
    const char* alt = (input->modifiers & INMAP_MOD_ALT) ? inmap_ResourceText(INMAP_ITEM_WORD_ALT) : "";
    if (!keyName || !actionName || !hold || !ctrl || !shift || !alt) return -1;

    int32_t m = input->modifiers;
    // With hold, CTRL and SHIFT set this writes the hold word, a space, the CTRL word, " + ", the
    // SHIFT word, " + ", then the key's name; snprintf cuts the text to keySize.
    snprintf(keyText, keySize, "%s%s%s%s%s%s%s%s%s", hold, input->hold ? " " : "", ctrl,
             (m & INMAP_MOD_CTRL) ? " + " : "", shift, (m & INMAP_MOD_SHIFT) ? " + " : "", alt,
             (m & INMAP_MOD_ALT) ? " + " : "", keyName);
    snprintf(actionText, actionSize, "%s", actionName);
    return 0;
}
