// The client's frame and the renderer's view handed what they need of the
// rooms above them, in one place.
#pragma once

// The flight's frame the client draws (net_FrameDraw) and where the client
// keeps the player's object for the view (start-up, app_WinMainBody; the
// tests as start-up does, and clear frame_hooks_Process and
// net_Process.upcalls.net_FrameDraw after).
void app_FrameHooksRegister(void);
