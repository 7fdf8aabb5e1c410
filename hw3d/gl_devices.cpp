#include "hw3d/gl_devices.h"

#include <dirent.h>
#include <dlfcn.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Whether the folder holds an entry whose name starts with one of
// `prefixes` (or is one of `names`): 1, 0, or -1 where it cannot be read
// (0 where it does not exist).
int HasEntry(const char* dir, const char* const* prefixes, const char* const* names) {
    DIR* d = opendir(dir);
    if (!d) return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
    int found = 0;
    for (const dirent* e; !found && (e = readdir(d)) != nullptr;) {
        for (const char* const* p = prefixes; *p && !found; p++) found = strncmp(e->d_name, *p, strlen(*p)) == 0;
        for (const char* const* n = names; *n && !found; n++) found = strcmp(e->d_name, *n) == 0;
    }
    closedir(d);
    return found;
}

}  // namespace

bool gl_GpuNodeSeen(const char* devDir) {
    static const char* const kNone[] = {nullptr};
    static const char* const kDriPrefixes[] = {"card", "renderD", nullptr};
    static const char* const kDevPrefixes[] = {"nvidia", nullptr};
    static const char* const kDevNames[] = {"dxg", nullptr};
    char dri[4096];
    const int n = snprintf(dri, sizeof dri, "%s/dri", devDir);
    if (n < 0 || (size_t)n >= sizeof dri) return true;
    const int inDev = HasEntry(devDir, kDevPrefixes, kDevNames);
    if (inDev != 0) return true;  // a node, or a folder that cannot be read
    return HasEntry(dri, kDriPrefixes, kNone) != 0;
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
    if (!client || !strstr(client, "EGL_EXT_device_enumeration") || !queryDevices || !deviceString ||
        !queryDevices(32, devices, &count) || count <= 0)
        return false;
    for (EGLint i = 0; i < count; i++) {
        const char* ext = deviceString(devices[i], EGL_EXTENSIONS);
        if (!ext || !strstr(ext, "EGL_MESA_device_software")) {
            snprintf(out, outSize, "%c", kGlProbeGpu);
            return true;
        }
    }
    snprintf(out, outSize, "%cno GPU: EGL's only device is its software renderer", kGlProbeSoftware);
    return true;
}
