// The client's in-game screens and the full-screen tactical map.
#include "net/client_screen.h"

#include "render/frame_hooks.h"
#include "render/render.h"
#include "render/view.h"

void Client_MapClose(void) {
    if (!tacmap_Shown) return;
    tacmap_Shown = 0;
    render_ScreenStateCurrent = nullptr;
}

void Client_MapCloseOnSwitch(uint32_t switches) {
    if (view_Words.switches != switches) Client_MapClose();
}
