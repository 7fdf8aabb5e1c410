// The data set's models with the weapons' (each weapon row names its released
// object and the store hung on the aircraft), and the models' archive. The
// world's own models and the model formats: pak_write.cpp.
#include <set>
#include <string>

#include "mkdata.h"
#include "pak_write.h"
#include "sim/weapon.h"

std::vector<MkModelFile> mkdata_ModelFiles(const std::string& scratchDir) {
    std::vector<MkModelFile> files = mkdata_WorldModelFiles(scratchDir);
    if (files.empty()) return files;
    // The weapon models go after the mounts and rails, before the cockpits:
    // a missile shaped as one, the others a small box per name (the same file
    // for the released object and the store).
    auto at = files.begin();
    while (at != files.end() && at->name != "rail.PIB") ++at;
    if (at != files.end()) ++at;
    std::vector<MkModelFile> weapons;
    std::set<std::string> named;
    for (int32_t i = 0; i < WEAPON_TYPES; i++)
        for (const char* name : {weapon_Types[i].model, weapon_Types[i].mountModel})
            if (name && named.insert(name).second)
                weapons.push_back(
                    {name, mkdata_PakBuild(mkdata_StoreModel(name, weapon_Types[i].launch == WEAPON_LAUNCH_MISSILE))});
    files.insert(at, std::make_move_iterator(weapons.begin()), std::make_move_iterator(weapons.end()));
    return files;
}

int mkdata_WriteModels(const std::string& dir) {
    std::vector<MkModelFile> files = mkdata_ModelFiles(dir);
    if (files.empty()) return -1;
    for (MkModelFile& f : files) mkdata_PffAdd("KRX.PFF", f.name, std::move(f.data));
    return 0;
}
