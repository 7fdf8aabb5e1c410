// The visual effects' data: the animation frame counts of the fixed effect
// models, the ejection sequence's pilot models with their key shapes, and
// the level's density map of the falling particle field.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mkdata.h"
#include "pak_write.h"

namespace {

struct EffectFrames {
    const char* file;
    uint8_t frames;
};
// Frames of the sprites (header byte 70); the others show one.
const EffectFrames kEffectFrames[] = {
    {"flak.pak", 4},  {"ex1.pak", 8},   {"ex2.pak", 8},     {"ex5.pak", 6},   {"ex4.pak", 4},
    {"ex6.pak", 8},   {"debris.pak", 4}, {"fsmoke.pak", 8}, {"flames.pak", 8}, {"strail.pak", 4},
    {"splash1.pak", 8}, {"splash2.pak", 8}, {"splash3.pak", 8},
};

MkPakFace Flat(uint8_t r, uint8_t g, uint8_t b) {
    MkPakFace f;
    f.colour = (uint32_t)r | (uint32_t)g << 8 | (uint32_t)b << 16;
    return f;
}

// One box of a key shape: half sizes (w across, h forward, d up), centre
// lifted by `lift` and moved forward by `ahead`, and its colour.
struct EjectBox {
    int32_t w, h, d, lift, ahead;
    uint8_t r, g, b;
};

// The boxes of a key shape, eight corners each, in one geometry: every key
// shape of one sequence has the same boxes in the same order, so the
// shapes blend corner by corner.
MkPak Shape(const char* name, const std::vector<EjectBox>& boxes) {
    MkPak p;
    p.name = name;
    int32_t big = 0;
    MkPakGeometry geo;
    for (const EjectBox& x : boxes) {
        big = std::max({big, x.w, x.h, std::abs(x.d + x.lift), std::abs(x.h + x.ahead)});
        MkPakFace lit = Flat(x.r, x.g, x.b);
        MkPakFace dark = Flat((uint8_t)(x.r / 2), (uint8_t)(x.g / 2), (uint8_t)(x.b / 2));
        MkPakGeometry one = mkdata_PakCube(0x1000, {lit, lit, lit, dark, lit, dark}, {});
        const int32_t vertices = (int32_t)geo.vertices.size(), faces = (int32_t)geo.faces.size(),
                      normals = (int32_t)geo.normals.size();
        for (MkPakXyz v : one.vertices) {
            v.x = v.x > 0 ? x.w : -x.w;
            v.y = (v.y > 0 ? x.h : -x.h) + x.ahead;
            v.z = (v.z > 0 ? x.d : -x.d) + x.lift;
            geo.vertices.push_back(v);
        }
        geo.uv.insert(geo.uv.end(), one.uv.begin(), one.uv.end());
        geo.faces.insert(geo.faces.end(), one.faces.begin(), one.faces.end());
        geo.normals.insert(geo.normals.end(), one.normals.begin(), one.normals.end());
        for (MkPakPolygon t : one.polygons) {
            t.face += faces;
            for (int k = 0; k < 3; k++) {
                t.vertex[k] += vertices;
                t.normal[k] += normals;
            }
            geo.polygons.push_back(t);
        }
    }
    p.radius = big * 2;
    p.baseHeight = 0;
    geo.radius = big * 2;
    p.geometries.push_back(geo);
    MkPakModel m;
    m.size = big * 256;
    m.subObjects.push_back({0, 0, {0, 0, 0}});
    p.models.push_back(m);
    return p;
}

// The pilot's orange survival suit, the seat's grey and the canopy's white.
constexpr uint8_t kSuit[3] = {210, 70, 20};
EjectBox Pilot(int32_t w, int32_t h, int32_t d, int32_t lift, int32_t ahead) {
    return {w, h, d, lift, ahead, kSuit[0], kSuit[1], kSuit[2]};
}
EjectBox Seat(int32_t lift) { return {0x1800, 0x1800, 0x2000, lift, 0, 90, 90, 100}; }
EjectBox Canopy(int32_t w, int32_t h, int32_t d, int32_t lift) { return {w, h, d, lift, 0, 240, 240, 240}; }

struct EjectShape {
    const char* file;
    std::vector<EjectBox> boxes;
};
// File axes: x across, y forward, z up (the loader turns them).
const EjectShape kEjectShapes[] = {
    // The seat with the pilot sitting in it, tucked and stretched.
    {"ejseat.pak", {Seat(0), Pilot(0x1000, 0x0C00, 0x1800, 0x1800, 0x0800)}},
    {"ejseat1.pak", {Seat(0), Pilot(0x1000, 0x0C00, 0x1800, 0x1800, 0x0800)}},
    {"ejseat2.pak", {Seat(0), Pilot(0x0C00, 0x1000, 0x2400, 0x2400, 0x0400)}},
    // The parachute: a bundle over the pilot's shoulders that opens into a
    // wide, flat canopy with the pilot hanging under it.
    {"ejchute.pak", {Canopy(0x0C00, 0x0C00, 0x0C00, 0x3000), Pilot(0x0C00, 0x0800, 0x2000, 0, 0)}},
    {"ejchut1.pak", {Canopy(0x1000, 0x1000, 0x1000, 0x4000), Pilot(0x0C00, 0x0800, 0x2000, 0, 0)}},
    {"ejchut2.pak", {Canopy(0x4000, 0x3000, 0x1800, 0x7000), Pilot(0x0C00, 0x0800, 0x2000, 0, 0)}},
    {"ejchut3.pak", {Canopy(0x9000, 0x9000, 0x1000, 0xA000), Pilot(0x0C00, 0x0800, 0x2000, 0, 0)}},
    // The pilot on the ground: crouched, then standing.
    {"ejstand.pak", {Pilot(0x0C00, 0x0800, 0x2400, 0x2400, 0)}},
    {"ejland1.pak", {Pilot(0x1000, 0x1000, 0x1000, 0x1000, 0)}},
    {"ejland2.pak", {Pilot(0x0C00, 0x0800, 0x2400, 0x2400, 0)}},
};

}  // namespace

void mkdata_EffectFramesPatch(const std::string& file, std::vector<uint8_t>* pak) {
    if (!pak || pak->size() < 72) return;
    for (const EffectFrames& e : kEffectFrames)
        if (file == e.file) (*pak)[70] = e.frames;
}

int mkdata_WriteEffects(const std::string& dir) {
    for (const EjectShape& s : kEjectShapes) {
        std::string set = s.file;
        set = set.substr(0, set.find('.'));
        std::vector<uint8_t> data = mkdata_PakBuild(Shape(set.c_str(), s.boxes));
        if (data.empty()) return -1;
        mkdata_PffAdd("KRX.PFF", s.file, std::move(data));
    }
    // The density map: a shower over a band of the map's south-east, dry
    // elsewhere (64 x 64 cells, row z).
    std::vector<uint8_t> density(64 * 64, 0);
    for (int z = 40; z < 48; z++)
        for (int x = 40; x < 48; x++) density[z * 64 + x] = (uint8_t)(x < 44 ? 128 : 255);
    // A heavy shower over the lake's west shore, where the vehicles stand.
    for (int z = 14; z < 17; z++)
        for (int x = 30; x < 33; x++) density[z * 64 + x] = 255;
    return mkdata_WriteFile(dir, "PARTICLE.MAP", density);
}
