/*
 * Decides whether a GPU may be present, first from the device folder and then from EGL's list of
 * its devices. gl_GpuNodeSeen scans the device folder and its dri/ folder through HasNode, which
 * tests each entry name with gl_GpuNodeName. gl_DeviceLook loads libEGL at run time and writes a
 * verdict letter followed by its text. gl_WriteLoaded hands each loaded object's path to
 * gl_WriteAll, which repeats short writes.
 */
#include "hw3d/gl_devices.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Whether the folder holds a GPU's node (`inDri`: the folder is dri/): 1,
// 0, or -1 where it cannot be read (0 where it does not exist).
int HasNode(const char* dir, bool inDri) {
    DIR* d = opendir(dir);
    // A missing folder counts as "no node"; any other open failure is reported as -1.
    if (!d) return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
    int found = 0;
    // Stops reading at the first matching entry.
    for (const dirent* e; !found && (e = readdir(d)) != nullptr;) found = gl_GpuNodeName(e->d_name, inDri);
    closedir(d);
    return found;
}

}  // namespace

bool gl_GpuNodeName(const char* name, bool inDri) {
    if (inDri) return strncmp(name, "card", 4) == 0 || strncmp(name, "renderD", 7) == 0;
    return strncmp(name, "nvidia", 6) == 0 || strcmp(name, "dxg") == 0;
}

bool gl_GpuNodeSeen(const char* devDir) {
    char dri[4096];
    const int n = snprintf(dri, sizeof dri, "%s/dri", devDir);
    // A path that does not fit is treated like an unreadable folder, so the caller goes on to the
    // probe.
    if (n < 0 || (size_t)n >= sizeof dri) return true;
    const int inDev = HasNode(devDir, false);
    if (inDev != 0) return true;  // a node, or a folder that cannot be read
    // A -1 from an unreadable dri/ also counts as seen.
    return HasNode(dri, true) != 0;
}

bool gl_DeviceLook(char* out, size_t outSize) {
    typedef void* (*GetProc)(const char*);
    typedef const char* (*QueryString)(EGLDisplay, EGLint);
    void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!egl) {
        snprintf(out, outSize, "%cno libEGL.so.1", kGlProbeFailed);
        return true;
    }
    auto getProc = reinterpret_cast<GetProc>(dlsym(egl, "eglGetProcAddress"));
    auto queryString = reinterpret_cast<QueryString>(dlsym(egl, "eglQueryString"));
    const char* client = queryString ? queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS) : nullptr;
    auto queryDevices = getProc ? reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(getProc("eglQueryDevicesEXT")) : nullptr;
    auto deviceString =
        getProc ? reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(getProc("eglQueryDeviceStringEXT")) : nullptr;
    EGLDeviceEXT devices[32];
    EGLint count = 0;
    // Returns false with `out` untouched when EGL cannot list devices; at most 32 devices are
    // listed.
    if (!client || !strstr(client, "EGL_EXT_device_enumeration") || !queryDevices || !deviceString ||
        !queryDevices(32, devices, &count) || count <= 0)
        return false;
    for (EGLint i = 0; i < count; i++) {
        const char* ext = deviceString(devices[i], EGL_EXTENSIONS);
        // The first device without the software extension decides: for [software, hardware] the
        // answer is 'G' at i=1.
        if (!ext || !strstr(ext, "EGL_MESA_device_software")) {
            snprintf(out, outSize, "%c", kGlProbeGpu);
            return true;
        }
    }
    snprintf(out, outSize, "%cno GPU: EGL's only device is its software renderer", kGlProbeSoftware);
    return true;
}

namespace {

int WriteLoaded(dl_phdr_info* info, size_t, void* fd) {
    const char* name = info->dlpi_name;
    if (!name || name[0] != '/') return 0;  // the program itself, the kernel's vDSO
    gl_WriteAll(*static_cast<int*>(fd), "\n", 1);
    gl_WriteAll(*static_cast<int*>(fd), name, strlen(name));
    return 0;
}

}  // namespace

void gl_WriteAll(int fd, const char* text, size_t n) {
    for (size_t at = 0; at < n;) {
        const ssize_t w = write(fd, text + at, n - at);
        if (w < 0 && errno == EINTR) continue;
        // A zero-byte write or any other error stops, leaving the rest unwritten.
        if (w <= 0) break;
        at += (size_t)w;
    }
}

// The callback always returns 0, so every loaded object is visited.
void gl_WriteLoaded(int fd) { dl_iterate_phdr(WriteLoaded, &fd); }
