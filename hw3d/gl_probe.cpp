// krx_glprobe LIBRARY: the card library's look for a GPU, in a process of
// its own. The library starts it (posix_spawn, which copies nothing of the
// library's process) and reads the answer, a letter and a text, from its
// standard output. The look itself is the library's: it is loaded here and
// asked.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    char out[256];
    void* lib = argc == 2 ? dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) : nullptr;
    typedef void (*Look)(char*, size_t);
    Look look = lib ? reinterpret_cast<Look>(dlsym(lib, "gl_ProbeLook")) : nullptr;
    if (look)
        look(out, sizeof out);
    else
        snprintf(out, sizeof out, "Fthe card library has no look for a GPU");
    for (size_t at = 0, n = strlen(out); at < n;) {
        const ssize_t w = write(1, out + at, n - at);
        if (w <= 0) break;
        at += (size_t)w;
    }
    // Whatever the drivers hold is let go with the process.
    _exit(0);
}
