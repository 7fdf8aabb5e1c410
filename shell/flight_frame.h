// The flight's frame: one picture of the flight for each draw of the client.
#pragma once

#include "render/render.h"

// Draws and presents the picture the client asks for: the renderer's world
// and tints with the cockpit's and the debug displays' passes between them,
// on the 3D card's path or the software path (the client draws it through
// net_FrameDraw, which start-up sets).
void app_FlightFrame(const RenderFrameInput& in);
