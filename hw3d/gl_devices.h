// The first step of the card library's look for a GPU: EGL's list of its
// devices. Built into the library and into its probe program, which takes
// this step without loading the library (and the C++ runtime with it), and
// loads it only where EGL cannot list its devices.
#pragma once
#include <cstddef>

// The verdict letters the look answers with, each followed by its text.
constexpr char kGlProbeGpu = 'G', kGlProbeSoftware = 'S', kGlProbeFailed = 'F';

// Writes the verdict to `out` and returns true where EGL is missing or
// lists its devices; false (nothing written) where it cannot list them,
// and a context must be made to learn what draws.
bool gl_DeviceLook(char* out, size_t outSize);
