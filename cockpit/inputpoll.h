// The flight's input poll, which the client's frame runs through the
// cockpit's table (net/upcalls.h): the input's poll steps (input/inmap.h) in
// their order, the actions the resolution queued carried out (the view's
// camera keys, the HUD's, the pages' and the pause), the open screen state
// given the frame's keys, a requested screen state opened, the camera axes
// applied and the hot key taken.
#pragma once
#include "input/instate.h"

void cockpit_InputPoll(void);
// One queued action carried out.
void cockpit_InputAction(const InputAction& action);
