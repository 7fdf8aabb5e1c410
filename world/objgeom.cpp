// Directions between world positions: bearings and elevations as 25-bit
// angles. The object rooms and the renderer (the rain's streaks) share them.
#include "world/objgeom.h"

#include <cstdint>

namespace {

// Differences wrap with the world: the signed distance the short way round.
int32_t Diff(uint32_t to, uint32_t from) { return static_cast<int32_t>(to - from); }
int32_t HalfDiff(uint32_t to, uint32_t from) {
    return static_cast<int32_t>((to >> 1) - (from >> 1));
}
int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// Ground range of the elevation: the larger of |dx|, |dz| + half the smaller.
int64_t GroundRange(int64_t dx, int64_t dz) {
    int64_t a = Abs64(dx), b = Abs64(dz);
    return a > b ? a + b / 2 : b + a / 2;
}

int32_t Atan2Clamped(int64_t a, int64_t b) {
    // Scale both down together so that they fit the 32-bit arc tangent.
    while (Abs64(a) > INT32_MAX / 2 || Abs64(b) > INT32_MAX / 2) {
        a /= 2;
        b /= 2;
    }
    return fix_Atan2(static_cast<int32_t>(a), static_cast<int32_t>(b));
}

}  // namespace

int32_t obj_Bearing(const FixWorldPos* from, const FixWorldPos* to) {
    // The reversed difference, as negation cannot take the largest one.
    return fix_Atan2(Diff(from->x, to->x), Diff(from->z, to->z));
}

int32_t obj_BearingHalfScale(const FixWorldPos* from, const FixWorldPos* to) {
    return fix_Atan2(-HalfDiff(to->x, from->x), -HalfDiff(to->z, from->z));
}

int32_t obj_Elevation(const FixWorldPos* from, const FixWorldPos* to) {
    const int64_t g = GroundRange(HalfDiff(to->x, from->x), HalfDiff(to->z, from->z));
    const int64_t dy = HalfDiff(to->y, from->y);
    if (!g && !dy) return 0;
    // Up is a positive angle: the direction (ground range, height).
    return Atan2Clamped(-dy, -g);
}

int32_t obj_ElevationReverse(const FixWorldPos* from, const FixWorldPos* to) {
    const int64_t g = GroundRange(HalfDiff(to->x, from->x), HalfDiff(to->z, from->z));
    const int64_t dy = HalfDiff(to->y, from->y);
    if (!g && !dy) return 0;
    return Atan2Clamped(dy, g);
}
