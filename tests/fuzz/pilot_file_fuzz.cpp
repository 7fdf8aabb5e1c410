// Fuzz target: pilot files ("FSLOTnn.sav") through the reader; a file that
// reads is written back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_util.h"
#include "menu/newcamp.h"
#include "menu/menu_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        fuzz_MemInit(0x1000000, 0x10000, 0x10000, FUZZ_FILES);
        ready = true;
    }
    static MnuPilot p;
    if (mnu_PilotParseInto(&p, data, size)) {
        menu_Process.mnu_pilot.mnu_Pilot = p;
        std::vector<uint8_t> image = mnu_PilotImage();
        // A file is written back in the record's layout; only the store
        // lists (unused entries written 0) and, for a file of the earlier
        // layout, the converted fields may differ.
        if (image.size() != (size_t)MNU_PILOT_SIZE) abort();
        if (size == (size_t)MNU_PILOT_SIZE &&
            (memcmp(image.data(), data, MNU_PILOT_USED) != 0 ||
             memcmp(image.data() + MNU_PILOT_GAINED + 260, data + MNU_PILOT_GAINED + 260,
                    MNU_PILOT_SIZE - MNU_PILOT_GAINED - 260) != 0))
            abort();
        char name[32];
        mnu_PilotCallsign(&p, name, sizeof name);
        if (strlen(name) > (size_t)MNU_PILOT_CALLSIGN_LENGTH) abort();
    }
    return 0;
}
