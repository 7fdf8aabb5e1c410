// The project's 3D-card driver library: draws through OpenGL when it can
// initialise it on a GPU, and in software otherwise (also when the only
// OpenGL there is runs on the CPU); one line on standard error says
// which, when the first mode is set. It shows frames through the present
// routine the program lends it (the _HW3D_HOST record passed as the
// instance).
#include <strings.h>

#include <cstdio>

#include "hw3d/soft_card.h"
#if KRX_HW3D_GL
#include "hw3d/gl_card.h"
#endif

#define HW3D_EXPORT extern "C" __attribute__((visibility("default")))

// The card's name for the options screen, in the player's language.
HW3D_EXPORT const char* hw3d_GetNameStr(const char* countryCode) {
    if (countryCode) {
        if (!strcasecmp(countryCode, "DE")) return "KRX 3D-Karte";
        if (!strcasecmp(countryCode, "FR")) return "Carte 3D KRX";
    }
    return "KRX 3D Card";
}

namespace {

void Report(bool gl, const char* what) {
    if (gl)
        fprintf(stderr, "hw_pexl: drawing through OpenGL (%s)\n", what);
    else
        fprintf(stderr, "hw_pexl: OpenGL unavailable (%s); drawing in software\n", what);
}

}  // namespace

HW3D_EXPORT int32_t hw3d_GetDescriptor(uintptr_t instance, _HW3D_DESCRIPTOR* d, int32_t version) {
    const int32_t result = soft_GetDescriptor(instance, d, version);
    if (result != 0) return result;
#if KRX_HW3D_GL
    gl_CardBind(d, Report);
#else
    Report(false, "built without OpenGL");
#endif
    return 0;
}

HW3D_EXPORT int32_t hw3d_InitOnce(void) {
    soft_InitOnce();
    return 0;
}

HW3D_EXPORT void hw3d_UninitOnce(void) {
#if KRX_HW3D_GL
    gl_CardRelease();
#endif
    soft_UninitOnce();
}
