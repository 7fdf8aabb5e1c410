// Values handed to the renderer from other threads: posted to the main
// window and turned into a trigger event on the main thread.
#include "base/app.h"
#include "render/render.h"

int32_t app_RendererMessageValue = 0;

namespace {

void PostedRendererMessage(intptr_t value) {
    app_RendererMessageValue = (int32_t)value;
    render_UserMessageEventPost((uint16_t)value);
}

}  // namespace

void app_PostRendererMessage(int32_t value) { app_PostRoutine(PostedRendererMessage, value); }
