// The client's part of the renderer's view and screens, handed down at
// start-up.
#include "net/frame_hooks.h"

#include "net/chat.h"
#include "net/client.h"
#include "render/frame_hooks.h"
#include "render/render.h"

void Client_FrameHooksRegister(void) {
    render_ViewSource.playerObject = &Client_PlayerObject;
    render_ScreenStateRoutinesSet(RENDER_SCREEN_CHAT, chat_LineDraw, chat_LineKeys);
}
