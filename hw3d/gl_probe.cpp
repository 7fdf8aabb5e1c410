// krx_glprobe LIBRARY: the card library's look for a GPU, in a process of
// its own. The library starts it (posix_spawn, which copies nothing of the
// library's process) where the machine has a GPU's device node, and reads
// the answer from its standard output: a letter and a text, then the
// paths of the libraries it had loaded, one a line (the files the answer
// depends on, which the library keeps with it). EGL's list of devices is
// read here without the library (loading it and the C++ runtime was half
// of this program's cost); only where EGL cannot list them is the library
// loaded and asked, as it makes a context to see what draws.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "hw3d/gl_devices.h"

int main(int argc, char** argv) {
    char out[256];
    if (argc != 2) {
        snprintf(out, sizeof out, "%cno card library named", kGlProbeFailed);
    } else if (!gl_DeviceLook(out, sizeof out)) {
        void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        typedef void (*Look)(char*, size_t);
        Look look = lib ? reinterpret_cast<Look>(dlsym(lib, "gl_ProbeLook")) : nullptr;
        if (look)
            look(out, sizeof out);
        else
            snprintf(out, sizeof out, "%cthe card library has no look for a GPU", kGlProbeFailed);
    }
    gl_WriteAll(1, out, strlen(out));
    gl_WriteLoaded(1);
    // Whatever the drivers hold is let go with the process.
    _exit(0);
}
