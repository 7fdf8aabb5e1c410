// A loadout as text for the loadout tests.
#pragma once
#include <string>

#include "sim/loadout.h"

// "part:type/flagA" for a weapon, "part:model" for a model; stores as
// "type x count/capacity".
inline std::string test_Mounts(const OrdLoadout& l) {
    std::string s;
    for (uint32_t i = 0; i < l.mountCount; i++) {
        const OrdMountEntry& m = l.mounts[i];
        if (!s.empty()) s += ' ';
        s += std::to_string(m.part) + ':';
        s += m.type < 0 ? std::string(m.modelName) : std::to_string(m.type) + '/' + std::to_string(m.flagA);
    }
    return s;
}
inline std::string test_Stores(const OrdLoadout& l) {
    std::string s;
    for (uint32_t i = 0; i < l.storeCount; i++) {
        if (!s.empty()) s += ' ';
        s += std::to_string(l.stores[i].type) + 'x' + std::to_string(l.stores[i].count) + '/' +
             std::to_string(l.stores[i].capacity);
    }
    return s;
}
