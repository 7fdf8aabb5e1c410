// The renderer's frame and view handed what they need of the rooms above
// the renderer.
#include "shell/frame_hooks.h"

#include "cockpit/frame_hooks.h"
#include "debug/frame_hooks.h"
#include "net/frame_hooks.h"

void app_FrameHooksRegister(void) {
    Client_FrameHooksRegister();
    cockpit_FrameHooksRegister();
    dbg_FrameHooksRegister();
}
