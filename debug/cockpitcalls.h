// The debug room's table for the cockpit, handed down at start-up
// (cockpit_DebugCallsSet).
#pragma once
#include "cockpit/upcalls.h"

CockpitDebugCalls dbg_CockpitDebugCalls(void);
// The virtual cursor's status page on the monochrome screen, while its
// option bit is set (vcursor_StatusDraw through the table).
void dbg_VcursorStatusDraw(void);
