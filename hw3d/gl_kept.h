// The probe's answer kept between runs. Asking EGL for its devices costs a
// process that loads EGL's libraries (tens of milliseconds of CPU at every
// start); the answer only changes when something it depends on changes. So
// a clear answer is kept in a file with a fingerprint of all of it: the GPU
// device nodes (names, device numbers, kernel drivers), glvnd's EGL vendor
// files and the libraries they name, the library search cache, the
// environment variables that steer EGL, the card library and its probe
// program, and every file the probe had loaded when it answered (libEGL,
// the vendor libraries and theirs). A start whose fingerprint differs runs
// the probe again. The checks are a few dozen stat and readlink calls.
// The file's layout is in docs/formats.md ("The kept look for a GPU").
#pragma once
#include <cstddef>
#include <cstdint>

#define GL_KEPT_EXPORT extern "C" __attribute__((visibility("default")))

// The kept file's name, in the program's working folder (its data folder).
constexpr const char* kGlKeptFile = "GPULOOK.DAT";

// The fingerprint of what the answer depends on before the probe runs:
// the nodes in `devDir` (the system's is /dev), the vendor files, the
// environment, and the files `own` names (the card library and its probe
// program, separated by newlines).
GL_KEPT_EXPORT uint64_t gl_KeptBase(const char* devDir, const char* own);

// Reads `file`: true, with the answer (its letter and text) in `answer`,
// where it holds a kept answer whose fingerprint, taken with `base`, is
// this machine's now. False for a missing, damaged, foreign or stale file
// (which is left for the next keep to replace).
GL_KEPT_EXPORT bool gl_KeptRead(const char* file, uint64_t base, char* answer, size_t answerSize);

// Keeps `answer` (letter and text, one line) with `base` and the files the
// probe had loaded (`loaded`: absolute paths, one a line). Written to a
// temporary file of its own and renamed over `file`, so that a reader (or
// another program keeping its answer at the same time) sees one whole file
// or the other. False where it could not be written (nothing is lost: the
// next start asks again).
GL_KEPT_EXPORT bool gl_KeptWrite(const char* file, uint64_t base, const char* answer, const char* loaded);
