// The input room's state: one record per span, whose members are the
// records of the room's modules, named through these records only (a
// module's reset clears its member: input_ClientLevel.vcursor = {}).
#pragma once

#include "input/ejoy.h"
#include "input/ekey.h"
#include "input/ffb.h"
#include "input/inmap.h"
#include "input/inmapfile.h"
#include "input/instate.h"
#include "input/keyqueue.h"
#include "input/mouse.h"
#include "input/upcalls.h"
#include "input/vcursor.h"

// For the program's run.
struct InputProcess {
    ActionsProcess actions;
    EjoyProcess ejoy;
    EkeyProcess ekey;
    FfbProcess ffb;
    InmapProcess inmap;
    InmapdefaultProcess inmapdefault;
    InmapfileProcess inmapfile;
    InmapresProcess inmapres;
    KeyqueueProcess keyqueue;
    MouseProcess mouse;
    PollProcess poll;
    InputUpcallsProcess upcalls;
    VcursorProcess vcursor;
};
extern InputProcess input_Process;

// For one state of the runner: cleared as each state is entered.
struct InputScreen {
    EjoyScreen ejoy;
    EkeyScreen ekey;
    bool operator==(const InputScreen&) const = default;
};
extern InputScreen input_Screen;

// For the client's level: the virtual cursor, cleared when it is freed.
struct InputClientLevel {
    VcursorClientLevel vcursor;
    bool operator==(const InputClientLevel&) const = default;
};
extern InputClientLevel input_ClientLevel;

// input/ekey.h
inline int32_t* const ekey_pStateTable = input_Screen.ekey.ekey_StateTable;
inline int32_t* const ekey_pPressedTable = input_Screen.ekey.ekey_PressedTable;
inline int32_t* const ekey_pReleasedTable = input_Screen.ekey.ekey_ReleasedTable;
