// The input state the state runner clears: see resets.h.
#include "input/resets.h"

#include "base/life.h"

#include "input/ejoy.h"
#include "input/ekey.h"
#include "input/mouse.h"

// A state's enter ends the screen before it and begins its own: the screen's
// records are clean at both.
void app_StateEnterReset(void) {
    ekey_ClearAll();
    app_MouseReset();
    ejoy_StateClear();
    life_End(LIFE_SCREEN);
    life_Begin(LIFE_SCREEN);
}

void app_FramePostReset(void) {
    ekey_ClearEdges();
    app_MouseFramePost();
    ejoy_ClearEdges();
}

