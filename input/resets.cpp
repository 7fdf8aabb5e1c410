// The input state the state runner clears: see resets.h.
#include "input/resets.h"

#include "input/ejoy.h"
#include "input/ekey.h"
#include "input/mouse.h"

void app_StateEnterReset(void) {
    ekey_ClearAll();
    app_MouseReset();
    ejoy_StateClear();
}

void app_FramePostReset(void) {
    ekey_ClearEdges();
    app_MouseFramePost();
    ejoy_ClearEdges();
}

