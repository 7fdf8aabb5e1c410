// The client's part of the renderer's view.
#pragma once

// Hands the renderer where the client keeps the player's object (start-up,
// app_FrameHooksRegister).
void Client_FrameHooksRegister(void);
