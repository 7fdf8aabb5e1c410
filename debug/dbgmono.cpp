// The monochrome debug screen. No platform layer maps a monochrome text
// memory, so open leaves the screen closed; the operations work on whatever
// memory an attach gave them.
#include "debug/dbgmono.h"
#include "debug/debug_state.h"

#include <cstring>

#include "base/mem.h"

void dbg_MonoAttach(uint8_t* screen) {
    // Printing goes straight to the attached memory. Any shadow already allocated is kept, but it
    // is no longer the output.
    debug_Process.dbgmono.mono.screen = debug_Process.dbgmono.mono.output = screen;
    debug_Process.dbgmono.mono.mode = DBG_MONO_DIRECT;
}

void dbg_MonoOpen(void) {
    // There is no monochrome monitor to map on this platform.
    dbg_MonoAttach(nullptr);
}

void dbg_MonoClose(void) {
    if (debug_Process.dbgmono.mono.shadow) mem_Free(debug_Process.dbgmono.mono.shadow);
    // After close the screen pointer is null, so every other operation returns at once until a new
    // attach.
    debug_Process.dbgmono.mono = DbgMonoScreen{};
}

void dbg_MonoSetMode(int32_t mode) {
    // Needs an attached screen. While closed, the mode is not changed.
    if (!debug_Process.dbgmono.mono.screen) return;
    if (mode == DBG_MONO_BUFFERED) {
        // The 4000-byte shadow is allocated once, aligned to 16, and reused on later switches to
        // buffered mode.
        if (!debug_Process.dbgmono.mono.shadow) debug_Process.dbgmono.mono.shadow = static_cast<uint8_t*>(mem_AllocEx(DBG_MONO_BYTES, 16, "Mono Buffer"));
        // If the allocation fails, both the output and the stored mode stay as they were.
        if (!debug_Process.dbgmono.mono.shadow) return;
        debug_Process.dbgmono.mono.output = debug_Process.dbgmono.mono.shadow;
    } else {
        // Any mode other than buffered sends output to the screen itself, and that mode number is
        // stored as given.
        debug_Process.dbgmono.mono.output = debug_Process.dbgmono.mono.screen;
    }
    debug_Process.dbgmono.mono.mode = mode;
}

void dbg_MonoPrint(const char* text, int32_t column, int32_t row, int32_t attribute) {
    if (!debug_Process.dbgmono.mono.screen || !text || row < 0 || row >= DBG_MONO_ROWS || column < 0) return;
    // Each row is 80 two-byte cells. For example, row 2, column 5 starts at byte 2 * 160 + 10 =
    // 330.
    uint8_t* line = debug_Process.dbgmono.mono.output + row * DBG_MONO_COLUMNS * 2;
    auto put = [&](uint8_t c) {
        line[column * 2] = c;
        line[column * 2 + 1] = (uint8_t)attribute;
        column++;
    };
    for (; *text && column < DBG_MONO_COLUMNS; text++) {
        if (*text != '\t') {
            put((uint8_t)*text);
            continue;
        }
        // Always writes at least one blank. A tab at column 3 writes one blank; a tab at column 4
        // writes four, up to column 8.
        do put(' ');
        while (column % 4 && column < DBG_MONO_COLUMNS);
    }
}

void dbg_MonoWrite(int32_t column, int32_t row, const char* text, uint8_t attribute) {
    dbg_MonoPrint(text, column, row, attribute);
}

void dbg_MonoClear(void) {
    if (!debug_Process.dbgmono.mono.screen) return;
    // Clears the current output. In buffered mode only the shadow is blanked, and the screen
    // changes at the next flush.
    for (uint32_t i = 0; i < DBG_MONO_BYTES; i += 2) {
        debug_Process.dbgmono.mono.output[i] = ' ';
        debug_Process.dbgmono.mono.output[i + 1] = 0;
    }
}

void dbg_MonoFlush(void) {
    // Copies only in buffered mode with a shadow. In direct mode the screen already holds the
    // text.
    if (!debug_Process.dbgmono.mono.screen || debug_Process.dbgmono.mono.mode != DBG_MONO_BUFFERED || !debug_Process.dbgmono.mono.shadow) return;
    memcpy(debug_Process.dbgmono.mono.screen, debug_Process.dbgmono.mono.shadow, DBG_MONO_BYTES);
}

void dbg_MonoSetWindow(int32_t attribute, int32_t a, int32_t b, int32_t c) {
    // Only stores the window record; no function in this file reads it.
    debug_Process.dbgmono.dbg_MonoWindow = DbgMonoWindow{attribute, {a, b, c}};
}
