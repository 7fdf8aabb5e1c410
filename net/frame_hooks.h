// The client's part of the renderer's view, and its chat line's screen.
#pragma once

// Hands the renderer where the client keeps the player's object and its
// sound triggers, and registers the chat line's screen (start-up,
// app_FrameHooksRegister).
void Client_FrameHooksRegister(void);
