// Fuzz target: the symbol map (KRX.MAP beside the program), read at every
// start for the crash dump: loaded as the map record and as the dump's
// sorted copy, and looked up at a spread of addresses.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/file.h"
#include "base/mem.h"
#include "fuzz_util.h"
#include "base/symmap.h"

// Writes the input to a scratch .MAP file and reads it two ways: as a map record whose entry list
// is walked and searched, and as symbol tables prepared with base 0x1000 and searched by address.
// The walk requires every entry to point back to its map and the entry count to equal the list
// length. Every hit from either lookup must start at or below the address asked for, and the
// symbol lookup must also return both texts. The symbol tables are freed and the file removed on
// every run, whether or not it loaded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    static std::string path = fuzz_ScratchPath("symmap", ".MAP");
    if (!ready) {
        fuzz_MemInit(0x10000, 0x10000, 0x10000, FUZZ_ALL);
        ready = true;
    }
    if (size > 0x100000) return 0;
    if (fuzz_WriteFile(path.c_str(), data, size) != 0) return 0;

    // Besides small and mid-range addresses, the list ends with the largest 32-bit, signed 64-bit
    // and unsigned 64-bit values, so lookups run past any entry the map can hold.
    static const uint64_t kAddresses[] = {0, 1, 0x411000, 0x412150, 0xFFFFFFFF, 0x7FFFFFFFFFFFFFFF, ~0ull};
    size_t sum = 0;
    if (_MAPFILE* map = app_MapFileLoad(path.c_str())) {
        if (map->module_name) sum += strlen(map->module_name);
        int32_t walked = 0;
        for (_MAPFILE_ENTRY* e = map->head; e; e = e->next) {
            sum += strlen(e->function_name) + strlen(e->object_name);
            if (e->owner != map) __builtin_trap();
            walked++;
        }
        if (walked != map->count) __builtin_trap();
        for (uint64_t a : kAddresses)
            if (_MAPFILE_ENTRY* e = app_MapFind(map, a))
                if (e->address > a) __builtin_trap();
        app_MapFileFree(map);
    }
    const uintptr_t base = 0x1000;
    if (app_SymbolsPrepareFrom(path.c_str(), base) == 0) {
        for (uint64_t a : kAddresses) {
            uintptr_t start = 0;
            const char* name = nullptr;
            const char* object = nullptr;
            if (app_SymbolFind((uintptr_t)a, &start, &name, &object) == 0) {
                if (start > a || !name || !object) __builtin_trap();
                sum += strlen(name) + strlen(object);
            }
        }
    }
    app_SymbolsFree();
    remove(path.c_str());
    // Folding every name length into the return value keeps the reads and strlen calls from being
    // dropped as unused.
    return sum == 1 ? 1 : 0;
}
