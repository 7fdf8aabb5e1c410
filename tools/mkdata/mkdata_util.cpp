// File helpers shared by the builder's writers.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fnmatch.h>
#include <sys/stat.h>

#include "mkdata.h"

bool mkdata_IsPlayerFile(const std::string& name) {
    // The settings files, the input map, the force-feedback settings, pilots
    // and their campaign progress, and the copies the game keeps of files it
    // could not read.
    static const char* const kPlayerFiles[] = {"APP.INI", "KRX.INI", "KRX.CFG", "KRX.SAV", "KRX.INP",
                                               "KRX.FFB", "FSLOT[0-9][0-9].SAV", "FSLOT[0-9][0-9].CMP", "*.BAK"};
    for (const char* pattern : kPlayerFiles)
        if (fnmatch(pattern, name.c_str(), FNM_CASEFOLD) == 0) return true;
    return false;
}

int mkdata_WriteFile(const std::string& dir, const std::string& name, const void* data, size_t size) {
    mkdir(dir.c_str(), 0755);
    std::string path = dir + "/" + name;
    // A data set built again over a game folder keeps what the player changed
    // there: the builder's copy of a player's file is only a first one.
    struct stat st;
    if (mkdata_IsPlayerFile(name) && stat(path.c_str(), &st) == 0) return 0;
    std::string tmp = path + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "mkdata: cannot write %s: %s\n", path.c_str(), strerror(errno));
        return -1;
    }
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
        remove(tmp.c_str());
        return -1;
    }
    return 0;
}

int mkdata_WriteFile(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    return mkdata_WriteFile(dir, name, bytes.data(), bytes.size());
}

int mkdata_WriteText(const std::string& dir, const std::string& name, const std::string& text) {
    return mkdata_WriteFile(dir, name, text.data(), text.size());
}
