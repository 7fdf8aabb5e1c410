// The client's part of the renderer's view, handed down at start-up, and
// its chat line's screen.
#include "net/frame_hooks.h"

#include "net/chat.h"
#include "net/client.h"
#include "net/client_screen.h"
#include "render/frame_hooks.h"
#include "render/render.h"

void Client_FrameHooksRegister(void) {
    render_ViewSource.playerObject = &Client_PlayerObject;
    Client_ScreenStateRoutinesSet(RENDER_SCREEN_CHAT, chat_LineDraw, chat_LineKeys);
}
