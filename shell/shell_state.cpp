// The shell's record of the program's run (see shell_state.h).
#include "shell/shell_state.h"

#include "base/life.h"

constinit ShellProcess shell_Process{};
LIFE_PROCESS_RECORD(shell_Process)
