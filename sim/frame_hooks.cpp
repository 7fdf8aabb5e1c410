// The flight model's part of the renderer's view, handed down at start-up:
// where it keeps the player's last launch (the missile camera).
#include "sim/frame_hooks.h"

#include "render/frame_hooks.h"
#include "sim/weapon.h"

void sim_FrameHooksRegister(void) { render_ViewSource.lastLaunch = &weapon_LastLaunch; }
