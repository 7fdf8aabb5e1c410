// The client's in-game screens: the full-screen tactical map closed, with
// the screen open over it, when the map key closes it or the view switches
// mode.
#pragma once
#include <cstdint>

// Closes the full-screen map, when it is open, and the screen open over it.
void Client_MapClose(void);
// Closes the map when the view switched mode since view_Words.switches was
// `switches`: run straight after a call into the view that may switch.
void Client_MapCloseOnSwitch(uint32_t switches);
