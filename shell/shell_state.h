// The shell's state: one record for the program's run, whose members are
// its modules' records (the string file's heap stays file-local in
// startup.cpp, the one file that reads it). Nothing of it is put back
// before the program ends.
//
// The module headers hold the records' types; the sources that read a record
// include this header.
#pragma once

#include "shell/dump.h"
#include "shell/mainloop.h"
#include "shell/wndproc.h"

struct ShellProcess {
    DumpProcess dump;
    MainloopProcess mainloop;
    WndprocProcess wndproc;
};
extern ShellProcess shell_Process;
