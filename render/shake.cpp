// Screen shake: the frame's projection centres moved by the flight model's
// request for one frame.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "base/life.h"
#include "base/table.h"
#include "display/dsurf.h"
#include "display/otw.h"
#include "render/render.h"

ShakeProcess shake_Process;
LIFE_PROCESS_RECORD(shake_Process)

namespace {

// Maps the request to an amplitude factor (0.5 gives 0.05, 1.0 gives 1.0), so small requests
// barely move the view.
const MathTableRow kShakeCurve[] = {{0.0f, 0.0f}, {0.5f, 0.05f}, {0.75f, 0.2f}, {1.0f, 1.0f}};

// The eight-frame pattern in units of the amplitude.
const int8_t kShakePattern[8][2] = {{1, 1}, {-1, 0}, {1, -1}, {0, 1}, {-1, -1}, {1, 0}, {-1, 1}, {0, -1}};

// Both projection-centre records: the current surface and the screen's.
void ShakeAdd(int32_t sign) {
    // Both surfaces move by the same offsets. Calling with -1 exactly undoes a call with +1.
    for (_DRAW_SURFACE* s : {&dsurf_Process.draw_CurrentSurface, &otw_Process.otw_State.screen}) {
        s->centreXF += sign * shake_Process.render_ShakeOffsets[0];
        s->centreYF += sign * shake_Process.render_ShakeOffsets[1];
        s->viewX += sign * shake_Process.render_ShakeOffsets[2];
        s->viewY += sign * shake_Process.render_ShakeOffsets[3];
    }
}

}  // namespace

void render_ShakeApply(void) {
    // Cleared first, so on a quiet frame render_ShakeRemove subtracts nothing.
    memset(shake_Process.render_ShakeOffsets, 0, sizeof shake_Process.render_ShakeOffsets);
    if (shake_Process.render_ShakeRequest == 0.0f) return;
    float curve = 0.0f;
    math_TableInterp(4, kShakeCurve, shake_Process.render_ShakeRequest, &curve);
    // Pixels of amplitude: a factor of 1.0 on a 640-wide screen gives lround(16) = 16, and big =
    // 2048 in 1/128 pixel.
    const int32_t a = (int32_t)std::lround(curve * (float)otw_Process.otw_State.screen.width * 0.025f);
    const int32_t big = a * 128;
    // The frame counter's low three bits step through the pattern, repeating every eight frames.
    const int8_t* p = kShakePattern[frame_Process.render_FrameCounter & 7];
    shake_Process.render_ShakeOffsets[0] = p[0] * big;
    shake_Process.render_ShakeOffsets[1] = p[1] * big;
    shake_Process.render_ShakeOffsets[2] = p[0] * a;
    shake_Process.render_ShakeOffsets[3] = p[1] * a;
    ShakeAdd(1);
}

void render_ShakeRemove(void) {
    ShakeAdd(-1);
    // The request is cleared, so the shake lasts one frame unless it is asked for again.
    shake_Process.render_ShakeRequest = 0.0f;
}
