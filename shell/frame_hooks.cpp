// The client's frame and the renderer's view handed what they need of the
// rooms above them.
#include "shell/frame_hooks.h"

#include "net/frame_hooks.h"
#include "net/net_state.h"
#include "shell/flight_frame.h"

void app_FrameHooksRegister(void) {
    Client_FrameHooksRegister();
    net_Process.upcalls.net_FrameDraw = app_FlightFrame;
}
