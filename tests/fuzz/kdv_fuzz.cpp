// Fuzz target: KDV movies opened and stepped (six frames, or to an error) on
// the headless display, with the mixer taking the queued sound. The movie is
// drawn into the back buffer but never shown: a present copies the whole
// screen and reads nothing of the movie.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/file.h"
#include "base/mem.h"
#include "display/vid.h"
#include "fuzz_util.h"
#include "platform/window.h"
#include "sound/anim.h"
#include "sound/mix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    static std::string path = fuzz_ScratchPath("kdv", ".kdv");
    if (!ready) {
        setenv("KRX_PLATFORM", "headless", 1);
        plat_Init();
        fuzz_MemInit(0x1000000, 0x10000, 0x100000, FUZZ_FILES);
        vid_Init();
        // Windowed, as a game set to play in a window shows its movies: the
        // mode each movie sets makes one surface rather than three.
        vid_Process.vid_State.windowed = 1;
        mix_Init();
        ready = true;
    }
    if (size > 0x200000) return 0;
    if (fuzz_WriteFile(path.c_str(), data, size) != 0) return 0;
    // The game clock stands here, so every frame is due at once. Six frames
    // and short mixes reach every record kind of a movie without spending
    // each run on them.
    static int16_t out[2 * 256];
    if (anim_Open(path.c_str()) == 0) {
        // The flips then leave the screen alone (as before a mode is set);
        // the movie's palette and sound still go out with each frame.
        vid_Process.vid_State.modeSetDone = 0;
        for (int i = 0; i < 6 && anim_Step() == 1 && !anim_ErrorText(); i++) {
            // Only as much as leaves room for the next frame's sound.
            mix_MixBlock(out, 256);
            for (int b = 0; b < 16 && mix_StreamCount() >= 8; b++) mix_MixBlock(out, 256);
        }
    }
    anim_Stop();
    return 0;
}
