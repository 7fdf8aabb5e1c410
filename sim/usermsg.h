// Messages handed to the game from outside its frame (the card driver's
// user messages, values posted from other threads): a value posted to the
// main window becomes a mission trigger event there.
#pragma once
#include <cstdint>

// Installs the user message hook (start-up, before the heaps).
void trig_UserMessageHookInstall(void);
// The hook's routine: -1 does nothing; with bit 31 the value less bit 31
// goes to the main window for trig_UserMessageEventPost, otherwise it is
// posted as a deferred call.
void trig_UserMessageRelay(int32_t value);
// Runs on the main thread for a value posted with app_PostRendererMessage:
// mission trigger event (5, value, 0, 0).
void trig_UserMessageEventPost(uint16_t value);
// Posts a routine that stores the value and hands it to
// trig_UserMessageEventPost on the main thread.
void app_PostRendererMessage(int32_t value);
extern int32_t app_RendererMessageValue;  // the value handed over last
