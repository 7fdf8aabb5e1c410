// Screenshots: one-shot action 3 of the screen pass.
#pragma once
#include <cstdint>

// Writes the screen surface to the first free file and adds a "Saved" line;
// the counter and the text of the last line.
void render_Screenshot(void);
extern int32_t render_ScreenshotCounter;
extern char render_ScreenshotName[32];
extern char render_ScreenMessage[64];
