// The user message relay: values posted to the main window and turned into
// a mission trigger event on the main thread.
#include "sim/usermsg.h"

#include "base/app.h"
#include "sim/sim_state.h"
#include "sim/trig.h"
#include "sound/sample_release.h"

int32_t app_RendererMessageValue = 0;

namespace {

void PostedRendererMessage(intptr_t value) {
    app_RendererMessageValue = (int32_t)value;
    trig_UserMessageEventPost((uint16_t)value);
}

}  // namespace

void trig_UserMessageRelay(int32_t value) {
    if (value == -1) return;
    if ((uint32_t)value & 0x80000000u)
        app_PostRendererMessage((int32_t)((uint32_t)value & 0x7FFFFFFFu));
    else
        vid_PostDeferredCall(value);
}

void trig_UserMessageHookInstall(void) { app_Process.app_UserMessageHook = trig_UserMessageRelay; }

void trig_UserMessageEventPost(uint16_t value) {
    sim_ServerLevel.trig.trig_Event = TriggerEvent{};
    sim_ServerLevel.trig.trig_Event.type = 5;
    sim_ServerLevel.trig.trig_Event.id = value;
    trig_PostEvent();
}

void app_PostRendererMessage(int32_t value) { app_PostRoutine(PostedRendererMessage, value); }
