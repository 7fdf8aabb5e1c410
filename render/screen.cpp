// The renderer's user message relay.
#include "base/app.h"
#include "render/frame_hooks.h"
#include "render/render.h"
#include "sound/sample_release.h"

// A value of -1 is dropped. With the top bit set, the low 31 bits go to the renderer's messages
// (0x80000005 posts 5). Any other value is posted as a deferred video call.
void render_UserMessageRelay(int32_t value) {
    if (value == -1) return;
    if ((uint32_t)value & 0x80000000u)
        app_PostRendererMessage((int32_t)((uint32_t)value & 0x7FFFFFFFu));
    else
        vid_PostDeferredCall(value);
}

void render_UserMessageHookInstall(void) { app_Process.app_UserMessageHook = render_UserMessageRelay; }

void render_UserMessageEventPost(uint16_t value) {
    // Nothing happens when no cockpit user-event hook is installed.
    if (frame_hooks_Process.render_CockpitHooks.userEvent) frame_hooks_Process.render_CockpitHooks.userEvent(value);
}
