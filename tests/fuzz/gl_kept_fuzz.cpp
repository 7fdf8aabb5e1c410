// Fuzz target: the card library's kept look for a GPU ("GPULOOK.DAT"), read
// as the library reads it at start, and an answer kept and read back.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_util.h"
#include "hw3d/gl_kept.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x20000) return 0;
    static const std::string file = fuzz_ScratchPath("gl_kept", ".DAT");
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The input as the kept file, read against a fingerprint taken from its
    // first bytes (a read must refuse it or give a clear, ended answer).
    uint64_t base = 0;
    memcpy(&base, data, size < sizeof base ? size : sizeof base);
    FILE* out = fopen(file.c_str(), "wb");
    if (!out) return 0;
    fwrite(data, 1, size, out);
    fclose(out);
    char answer[256];
    if (gl_KeptRead(file.c_str(), base, answer, sizeof answer) && !memchr(answer, 0, sizeof answer)) __builtin_trap();
    // Its first line kept as an answer, the rest as the loaded files: what
    // is kept reads back the same.
    const size_t end = text.find('\n');
    const std::string said = text.substr(0, end);
    const std::string loaded = end == std::string::npos ? "" : text.substr(end + 1);
    if (said.find('\0') == std::string::npos && loaded.find('\0') == std::string::npos &&
        gl_KeptWrite(file.c_str(), base, said.c_str(), loaded.c_str())) {
        if (!gl_KeptRead(file.c_str(), base, answer, sizeof answer) && said.size() < sizeof answer) __builtin_trap();
        if (said.size() < sizeof answer && said != answer) __builtin_trap();
    }
    unlink(file.c_str());
    return 0;
}
