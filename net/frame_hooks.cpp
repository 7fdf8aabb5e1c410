// The client's part of the renderer's view, handed down at start-up.
#include "net/frame_hooks.h"

#include "net/client.h"
#include "net/net_state.h"
#include "render/frame_hooks.h"

void Client_FrameHooksRegister(void) { frame_hooks_Process.render_ViewSource.playerObject = &net_Process.client.Client_PlayerObject; }
