#include "hw3d/gl_devices.h"

#include <dlfcn.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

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
