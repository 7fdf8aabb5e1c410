// Projection of view-space points (x right, y up, z forward) to the screen,
// through the focal factors and centre of the current drawing surface
// (display/dsurf.h) or the current viewport (display/evp.h). Main thread
// only.
#pragma once
#include <cstdint>

#include "base/fix.h"
#include "base/math.h"

// The near distance of the 3D view: camera-space depths below it are
// behind the camera. Signed, in 1/128 units (compared after a shift by 7).
// The view window sets it back to 4096 (otw_SetViewWindow); the object
// renderer copies the current sub-view's near plane into it.
extern int32_t ViewNearDistance;

// To the screen in 1/128 pixel. The focal factor (x scale) and the centre
// are the current drawing surface's; depths below the near distance are
// raised to it.
void fix_ProjectToScreen(const FixVec3* view, FixScreenPoint* out);
void fix_ProjectToScreenC(const FixVec3* view, FixScreenPoint* out);
// fix_ProjectToScreen, then both coordinates shifted right by 7 (whole
// pixels, rounded toward minus infinity).
void draw_ProjectToScreen(const FixVec3* camera, FixScreenPoint* out);

// To screen pixels with the current viewport's projection centre and x and
// y scales; nothing written unless z > 0. Returns 0 when written, -1
// otherwise.
int32_t math_ProjectPoint(const MathVec3* view, int32_t out[2]);
