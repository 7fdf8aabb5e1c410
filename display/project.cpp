// Projection of view-space points to the screen.
#include "display/project.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "display/dsurf.h"
#include "display/evp.h"

int32_t ViewNearDistance = 4096;

namespace {

int32_t saturate32(int64_t v) {
    return (int32_t)std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

}  // namespace

void fix_ProjectToScreen(const FixVec3* view, FixScreenPoint* out) {
    const _DRAW_SURFACE& surface = dsurf_Process.draw_CurrentSurface;
    int64_t z = view->z;
    if (z < ViewNearDistance) z = ViewNearDistance;
    // A near distance of 0 or below would divide by zero or flip the picture.
    if (z < 1) z = 1;
    // The quotient is a 32-bit value; points too close for the focal factor
    // are held at the largest scale instead of faulting.
    int64_t k = ((int64_t)surface.xScale * 4294967296LL) / z;
    k = saturate32(k);
    int64_t sx = surface.centreXF + (((int64_t)view->x * k) >> 25);
    int64_t sy = surface.centreYF + ((-(int64_t)view->y * k) >> 25);
    // Points far off to the side stay far off to the same side.
    out->x = saturate32(sx);
    out->y = saturate32(sy);
}

void fix_ProjectToScreenC(const FixVec3* view, FixScreenPoint* out) {
    fix_ProjectToScreen(view, out);
}

int32_t math_ProjectPoint(const MathVec3* view, int32_t out[2]) {
    if (!(view->z > 0.0f)) return -1;
    const _EVP& v = evp_Current;
    double sx = v.projCentreX + (double)v.scaleX * view->x / view->z;
    double sy = v.projCentreY - (double)v.scaleY * view->y / view->z;
    // Keep far-off points inside the integer range.
    if (sx > 2147483647.0) sx = 2147483647.0;
    if (sx < -2147483648.0) sx = -2147483648.0;
    if (sy > 2147483647.0) sy = 2147483647.0;
    if (sy < -2147483648.0) sy = -2147483648.0;
    out[0] = (int32_t)std::nearbyint(sx);
    out[1] = (int32_t)std::nearbyint(sy);
    return 0;
}

void draw_ProjectToScreen(const FixVec3* camera, FixScreenPoint* out) {
    FixScreenPoint fine;
    fix_ProjectToScreen(camera, &fine);
    out->x = fine.x >> 7;
    out->y = fine.y >> 7;
}
