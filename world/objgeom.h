// Directions between world positions (x, height, z): 25-bit angles, heading
// 0 along +z. The object rooms above and the renderer's rain share them.
#pragma once
#include <cstdint>

#include "base/fix.h"

int32_t obj_Bearing(const FixWorldPos* from, const FixWorldPos* to);
int32_t obj_BearingHalfScale(const FixWorldPos* from, const FixWorldPos* to);
int32_t obj_Elevation(const FixWorldPos* from, const FixWorldPos* to);
int32_t obj_ElevationReverse(const FixWorldPos* from, const FixWorldPos* to);
