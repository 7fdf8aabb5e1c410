// The card library's look for a GPU, its first steps: the kernel's device
// nodes, then EGL's list of its devices. Built into the library and into its
// probe program, which reads EGL's list without loading the library (and the
// C++ runtime with it), and loads it only where EGL cannot list its devices.
#pragma once
#include <cstddef>

// The verdict letters the look answers with, each followed by its text.
constexpr char kGlProbeGpu = 'G', kGlProbeSoftware = 'S', kGlProbeFailed = 'F';

// Writes the verdict to `out` and returns true where EGL is missing or
// lists its devices; false (nothing written) where it cannot list them,
// and a context must be made to learn what draws.
bool gl_DeviceLook(char* out, size_t outSize);

// Writes all of `n` bytes of `text` to `fd` (short of an error).
void gl_WriteAll(int fd, const char* text, size_t n);

// Writes the paths of the shared objects this process has loaded to `fd`,
// each after a newline: what the answer of a look depended on.
void gl_WriteLoaded(int fd);

// Whether a folder entry's name is that of a GPU's node: in the device
// folder (`inDri` false) or in its dri/ folder.
bool gl_GpuNodeName(const char* name, bool inDri);

// Whether the device folder `devDir` (the system's is /dev) holds a node
// that a GPU's driver works through: a DRM card or render node under dri/
// (Mesa's hardware drivers), the proprietary NVIDIA driver's nvidia*, or
// WSL's dxg. Where it holds none, EGL can offer only its software renderer,
// and the library answers without starting the probe (which costs a process
// that loads EGL). True also where the folder cannot be read: the probe then
// looks as before. Exported for the tests, which hand it folders of their
// own.
extern "C" __attribute__((visibility("default"))) bool gl_GpuNodeSeen(const char* devDir);
