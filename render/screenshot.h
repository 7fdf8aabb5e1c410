// Screenshots: one-shot action 3 of the screen pass.
#pragma once
#include <cstdint>

// Writes the screen surface to the first free file and words its "Saved"
// line (render_ScreenMessage, which the flight's frame adds to the debug
// text and the log); whether it was written.
bool render_Screenshot(void);

// The counter, the last file's name and the text of the last line, for the
// program's run.
struct ScreenshotProcess {
    int32_t render_ScreenshotCounter = 0;
    char render_ScreenshotName[32]{};
    char render_ScreenMessage[64]{};
};
extern ScreenshotProcess screenshot_Process;
