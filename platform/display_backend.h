// The table of routines each backend of the display service fills.
// Internal to platform/.
#pragma once
#include <cstdint>

#include "platform/display.h"

struct PlatDisplayBackend {
    // The native side of a mode; bits are 8, 15, 16, 24 or 32. 0 or -1.
    int (*setMode)(PlatHwnd window, int32_t width, int32_t height, int32_t bits, int32_t fullScreen);
    // Shows a frame of 0x00RRGGBB pixels; `index` counts frames from 0. The
    // pixels stay as they are until the next present.
    void (*present)(const uint32_t* pixels, int32_t width, int32_t height, uint32_t index);
    void (*waitVerticalBlank)(void);
    void (*restoreDesktop)(void);
    // The window's own OpenGL (see plat_DisplayGlCreate); null where the
    // display has none.
    void* (*glCreate)(void);
    void* (*glProc)(const char* name);
    int (*glPlace)(int32_t width, int32_t height, int32_t place[6]);
    void (*glSwap)(void);
    void (*glDestroy)(void* context);
};

extern const PlatDisplayBackend plat_HeadlessDisplay;
// Whether the headless display writes the frame of this index to a file.
bool plat_HeadlessDisplayWillDump(uint32_t index);
// Headless: a frame presented but not converted yet (none was to be
// dumped) is converted now, before anyone looks at it.
void plat_DisplayConvertPending(void);
