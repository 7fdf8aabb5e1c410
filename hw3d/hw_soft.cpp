// The software card as a driver library of its own: every primitive drawn
// by the CPU into a frame in memory. The default library draws through
// OpenGL; this one keeps the CPU path selectable.
#include <strings.h>

#include "hw3d/soft_card.h"

#define HW3D_EXPORT extern "C" __attribute__((visibility("default")))

// The card's name for the options screen, in the player's language.
HW3D_EXPORT const char* hw3d_GetNameStr(const char* countryCode) {
    if (countryCode) {
        if (!strcasecmp(countryCode, "DE")) return "KRX Software-Karte";
        if (!strcasecmp(countryCode, "FR")) return "Carte logicielle KRX";
    }
    return "KRX Software Card";
}

HW3D_EXPORT int32_t hw3d_GetDescriptor(uintptr_t instance, _HW3D_DESCRIPTOR* d, int32_t version) {
    return soft_GetDescriptor(instance, d, version);
}

HW3D_EXPORT int32_t hw3d_InitOnce(void) {
    soft_InitOnce();
    return 0;
}

HW3D_EXPORT void hw3d_UninitOnce(void) { soft_UninitOnce(); }
