// The sample level's remaining files: the fixed effect models, the sun and
// the moon, the sample mission's models, the dynamic default model, the
// cockpit font and cursor images, ART.CFG and the two multiplayer maps.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mission_write.h"
#include "mkdata.h"
#include "pak_write.h"
#include "terrain_write.h"

namespace {

MkPakFace Flat(uint8_t r, uint8_t g, uint8_t b) {
    MkPakFace f;
    f.colour = (uint32_t)r | (uint32_t)g << 8 | (uint32_t)b << 16;
    return f;
}

// A flat-coloured box model: half side and colour.
MkPak Box(const std::string& name, int32_t half, uint8_t r, uint8_t g, uint8_t b) {
    MkPak p;
    p.name = name;
    p.radius = half * 2;
    p.baseHeight = half;
    MkPakFace lit = Flat(r, g, b);
    MkPakFace dark = Flat((uint8_t)(r / 2), (uint8_t)(g / 2), (uint8_t)(b / 2));
    p.geometries.push_back(mkdata_PakCube(half, {lit, lit, lit, dark, lit, dark}, {{0, half * 2, 0}}));
    MkPakModel m;
    // One detail level, drawn out to the object cull distance.
    m.size = 0x1C000000;
    m.subObjects.push_back({0, 0, {0, 0, 0}});
    p.models.push_back(m);
    return p;
}

// "SAMSITE.PAK": the launcher box with a radar dish on a pivot above it, a
// part the pose routine of kind 2 turns with the unit's rotor angle.
MkPak SamSite(int32_t half, uint8_t r, uint8_t g, uint8_t b) {
    MkPak p = Box("SAMSITE", half, r, g, b);
    // Pivot 0 (part 1): on the roof, at twice the model scale, file axes.
    p.geometries[0].points = {{0, 0, half * 2 + 0x1000}};
    MkPakFace dish = Flat(200, 200, 210);
    MkPakGeometry radar = mkdata_PakCube(0x400, {dish}, {});
    // Flattened into a dish: wide and thin.
    for (MkPakXyz& v : radar.vertices) v = {v.x * 4, v.y / 4, v.z * 2};
    radar.radius = 0x2000;
    p.geometries.push_back(radar);
    p.models[0].subObjects.push_back({1, 0, {0, 0, 0}});
    p.poseKind = 2;
    return p;
}

// "JET.PAK": the AI aircraft, a box pressed flat and drawn out along its
// nose, so that it reads as an aircraft at a distance. In the file's axes
// the nose runs along y and the height along z.
MkPak Jet(int32_t half, uint8_t r, uint8_t g, uint8_t b) {
    MkPak p = Box("JET", half, r, g, b);
    for (MkPakXyz& v : p.geometries[0].vertices) v = {v.x, v.y * 2, v.z / 4};
    p.baseHeight = half / 4;
    return p;
}

// "FLAKSITE.PAK": the guns' emplacement, a box pressed low and spread wide,
// so that it reads as neither a tank nor a building.
MkPak FlakSite(int32_t half, uint8_t r, uint8_t g, uint8_t b) {
    MkPak p = Box("FLAKSITE", half, r, g, b);
    for (MkPakXyz& v : p.geometries[0].vertices) v = {v.x * 3 / 2, v.y * 3 / 2, v.z / 2};
    p.baseHeight = half / 2;
    p.radius = half * 5 / 2;
    return p;
}

// "sun.pak" and "moon.pak": the body in frame 0 and the lens flare's three
// element colours in frames 1 to 3, one animated material for every side.
MkPak Light(const std::string& name, int32_t half, uint8_t r, uint8_t g, uint8_t b) {
    MkPak p = Box(name, half, r, g, b);
    MkPakGeometry& mesh = p.geometries[0];
    MkPakFace body = Flat(r, g, b);
    body.fixedShade = 16;
    body.frames = 4;
    body.link = 0;  // the object's own frame picks the material
    MkPakFace flare1 = Flat(255, 200, 120), flare2 = Flat(160, 230, 160), flare3 = Flat(150, 170, 255);
    for (MkPakFace* f : {&flare1, &flare2, &flare3}) f->fixedShade = 16;
    mesh.faces = {body, flare1, flare2, flare3};
    for (MkPakPolygon& poly : mesh.polygons) poly.face = 0;
    return p;
}

struct ModelSpec {
    const char* file;
    int32_t half;
    uint8_t r, g, b;
};

// The radius of the AI aircraft's model.
constexpr int32_t kPlayerHitRadius = 0xC000;

const ModelSpec kModels[] = {
    // Effects, in the order the level loads them.
    {"paper.pak", 0x800, 230, 230, 220},   {"husk1.pak", 0x3000, 60, 55, 50},
    {"husk2.pak", 0x3000, 70, 60, 50},     {"husk3.pak", 0x4000, 50, 50, 50},
    {"husk4.pak", 0x5000, 40, 40, 40},     {"flak.pak", 0x20000, 80, 80, 80},
    {"ex1.pak", 0x2000, 255, 160, 40},     {"ex2.pak", 0x3000, 255, 120, 30},
    {"ex5.pak", 0x6000, 255, 200, 80},     {"ex4.pak", 0x1400, 240, 90, 20},
    {"ex6.pak", 0x8000, 255, 230, 120},    {"debris.pak", 0x400, 90, 80, 70},
    {"strail.pak", 0x0A00, 200, 200, 200},  {"fsmoke.pak", 0x8000, 110, 110, 110},
    {"chaff.pak", 0x200, 190, 190, 200},   {"flare.pak", 0x300, 255, 255, 200},
    {"flames.pak", 0x1800, 255, 100, 0},   {"splash1.pak", 0x1000, 200, 220, 255},
    {"splash3.pak", 0x2000, 190, 210, 250}, {"splash2.pak", 0x1800, 180, 200, 240},
    // Sky bodies.
    {"sun.pak", 0x10000, 255, 240, 180},   {"moon.pak", 0x8000, 210, 210, 230},
    // The sample mission's models.
    {"HANGAR.PAK", 0x20000, 120, 120, 110}, {"TOWER.PAK", 0x8000, 200, 200, 190},
    {"TANK.PAK", 0x6000, 80, 100, 60},     {"SAMSITE.PAK", 0x8000, 100, 110, 80},
    {"JET.PAK", 0x6000, 150, 150, 160},    {"FLAKSITE.PAK", 0x6000, 150, 130, 80},
    // The default of a dynamic model slot whose file is missing.
    {"B2.PAK", 0x18000, 60, 60, 70},
};

// How each time of day (MK_TOD_*) looks: the light of its sky (255 full),
// a warm tint (dawn and dusk), how grey it is (0..100, the overcast), the
// brightness of the level's palettes (128 unchanged: the land darkens at
// dusk and lies dark at night) and whether its haze is cool; the glow of
// the sky about the horizon (added to red, green and blue), the light the
// clouds take (each channel out of 255: the low sun's warm light at dawn and
// dusk), and the weather: the falling particle field's density map, rain
// where the sky is overcast and none under a clear one.
struct TimeLook {
    int light, warm, grey, brightness, coolHaze;
    int glow[3];
    int cloudLight[3];
    const char* particleMap;
};
constexpr TimeLook kTimeLooks[MK_TIMES_OF_DAY] = {
    {255, 0, 0, 128, 0, {0, 0, 0}, {255, 255, 255}, nullptr},             // day
    {70, 0, 0, 40, 1, {0, 0, 0}, {255, 255, 255}, nullptr},               // night
    {215, 30, 0, 110, 0, {60, 10, -40}, {255, 200, 170}, nullptr},        // dawn
    {170, 40, 0, 100, 0, {70, 0, -50}, {255, 170, 125}, nullptr},         // dusk
    {200, 0, 70, 112, 1, {0, 0, 0}, {255, 255, 255}, "PARTICLE.MAP"},     // overcast
};

// The colours of one region and time of day (both 1-based, as the sections
// are named): below the deck a sky deepest blue overhead (the clear gaps of
// the cloud deck) that pales through the bands to a haze at the horizon, and
// clouds white; above the deck a deep blue overhead (the space colour, which
// the sky beyond the bands shows there) that pales towards the deck's far
// edge; it darkens, warms or greys with the time of day and tints a little
// with the region.
// The deck's clear colour is the first band's top colour, so deck and bands
// meet without a seam, and above the deck the band's top colour is the space
// colour, so band and space meet without one either.
std::string ArtSection(int region, int tod) {
    const TimeLook& look = kTimeLooks[tod - 1];
    int tint = (region - 1) * 4;
    auto shade = [&](const int* rgb, int* out) {
        const int grey = (rgb[0] * 30 + rgb[1] * 59 + rgb[2] * 11) / 100;
        for (int i = 0; i < 3; i++) {
            int v = rgb[i] + (grey - rgb[i]) * look.grey / 100;
            v += i == 0 ? look.warm : i == 2 ? -look.warm / 2 : 0;
            out[i] = std::clamp(v, 0, 255) * look.light / 255;
        }
    };
    auto scale = [&](int v) { return v * look.light / 255; };
    // The day's colours; which of them glow about the horizon.
    static const int kSky[5][2][3] = {
        {{58, 104, 204}, {118, 156, 222}},   // from the deck's far edge down
        {{118, 156, 222}, {158, 186, 230}},  // the haze band below the horizon
        {{158, 186, 230}, {196, 208, 236}},
        {{28, 64, 160}, {150, 178, 228}},    // above the deck: space to the deck's edge
        {{58, 104, 204}, {246, 246, 250}},   // the deck: clear sky to cloud
    };
    static const bool kGlows[5][2] = {{false, true}, {true, true}, {true, true}, {false, true}, {false, false}};
    std::string text;
    char buf[256];
    auto put = [&](const char* key, const int* rgb, const int* light = nullptr) {
        int c[3];
        shade(rgb, c);
        if (light)
            for (int i = 0; i < 3; i++) c[i] = c[i] * light[i] / 255;
        int n = snprintf(buf, sizeof buf, "%s=%d,%d,%d\r\n", key, c[0], c[1], c[2]);
        text.append(buf, n > 0 ? (size_t)n : 0);
    };
    int n = snprintf(buf, sizeof buf, "[REG%d_TOD%d]\r\ncool_haze=%d\r\n", region, tod, look.coolHaze);
    text.append(buf, n > 0 ? (size_t)n : 0);
    static const char* const kKeys[5][2] = {{"r1_start_rgb", "r1_end_rgb"},       {"r2_start_rgb", "r2_end_rgb"},
                                            {"r3_start_rgb", "r3_end_rgb"},       {"r4_start_rgb", "r4_end_rgb"},
                                            {"cloud_start_rgb", "cloud_end_rgb"}};
    for (int p = 0; p < 5; p++)
        for (int e = 0; e < 2; e++) {
            int rgb[3];
            for (int i = 0; i < 3; i++) rgb[i] = std::clamp(kSky[p][e][i] + (kGlows[p][e] ? look.glow[i] : 0), 0, 255);
            put(kKeys[p][e], rgb, p == 4 && e == 1 ? look.cloudLight : nullptr);
        }
    put("space_rgb", kSky[3][0]);
    n = snprintf(buf, sizeof buf,
                 "haze_red=%d\r\nhaze_green=%d\r\nhaze_blue=%d\r\n"
                 "smoke_rgb=%d,%d,%d\r\n"
                 "brighten=%d,%d,%d,%d,%d\r\n",
                 scale(170 + tint), scale(180), scale(200), scale(120), scale(120), scale(120), look.brightness, 128,
                 128 + tint, 128, 128);
    text.append(buf, n > 0 ? (size_t)n : 0);
    if (look.particleMap) {
        n = snprintf(buf, sizeof buf, "particle_map=%s\r\n", look.particleMap);
        text.append(buf, n > 0 ? (size_t)n : 0);
    }
    text += "\r\n";
    return text;
}

std::vector<uint8_t> CursorImage(int which, int* w, int* h) {
    *w = *h = 16;
    std::vector<uint8_t> px(256, 0);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            bool on = which == 0 ? (x <= y && x < 10 && y < 14)                  // arrow
                      : which == 1 ? (x == 7 || x == 8 || y == 7 || y == 8)      // cross
                                   : (x == 0 || y == 0 || x == 15 || y == 15);   // box
            px[y * 16 + x] = on ? 255 : 0;
        }
    return px;
}

}  // namespace

std::vector<MkModelFile> mkdata_LevelModelFiles(void) {
    std::vector<MkModelFile> files;
    for (const ModelSpec& m : kModels) {
        std::string set = m.file;
        set = set.substr(0, set.find('.'));
        const bool radar = set == "SAMSITE";
        const bool light = set == "sun" || set == "moon";
        MkPak pak = radar               ? SamSite(m.half, m.r, m.g, m.b)
                    : light             ? Light(set, m.half, m.r, m.g, m.b)
                    : set == "JET"      ? Jet(m.half, m.r, m.g, m.b)
                    : set == "FLAKSITE" ? FlakSite(m.half, m.r, m.g, m.b)
                                        : Box(set, m.half, m.r, m.g, m.b);
        MkPak effect;
        if (mkdata_EffectModel(m.file, m.half, m.r, m.g, m.b, &effect)) pak = std::move(effect);
        // The server gives every player's aircraft this model: what hits
        // the player is measured by its radius, an aircraft's.
        if (set == "paper") pak.radius = kPlayerHitRadius;
        files.push_back({m.file, mkdata_PakBuild(pak)});
        if (radar) files.push_back({"SAMSITE.PIB", mkdata_PibBuild({{0, {{"Body", 0}, {"Radar", 1}}}})});
    }
    for (MkModelFile& f : files) mkdata_EffectFramesPatch(f.name, &f.data);
    return files;
}

int32_t mkdata_LevelModelBaseHeight(const std::string& file) {
    for (const ModelSpec& m : kModels)
        if (file == m.file) return file == "JET.PAK" ? m.half / 4 : file == "FLAKSITE.PAK" ? m.half / 2 : m.half;
    return 0;
}

std::string mkdata_ArtCfgText(void) {
    std::string text = "; Sky, cloud, haze and space colours by region and time of day.\r\n\r\n";
    for (int r = 1; r <= 10; r++)
        for (int t = 1; t <= 5; t++) text += ArtSection(r, t);
    return text;
}

MkMission mkdata_MultiplayerMission(bool deathmatch) {
    MkMission m = mkdata_SampleMission();
    mkdata_MissionTerrainNames(&m, deathmatch ? "QJDM01.REF" : "QJCTF01.REF");
    // Players wait at their spawn points for the others and respawn there:
    // no site may reach them, and no armed flight takes off to hunt them.
    mkdata_MissionSamAway(&m);
    mkdata_MissionWithoutHunters(&m);
    if (!deathmatch) mkdata_MissionFlags(&m);
    return m;
}

void mkdata_MissionFlags(MkMission* m) {
    // A team's flags are the standing objects marked with its bit (0x08
    // team A, 0x04 team B): the sample's targets by the lake lose theirs, so
    // that each team has its one flag.
    for (OrfPlaced& p : m->placed)
        if (p.kind == 2) p.sides[1] &= (uint8_t)~0x0C;
    uint16_t next = 0;
    for (const OrfPlaced& p : m->placed)
        if (p.objectNumber >= next) next = (uint16_t)(p.objectNumber + 1);
    // Team B's flag stands on the take-off line of the first player start,
    // just past the runway's first cell, where a bomb released right after
    // the take-off falls; team A's at the other end of the runway.
    const struct {
        uint32_t x;
        uint8_t team;
    } flags[] = {{((uint32_t)(MK_RUNWAY_CELL_X0 + MK_RUNWAY_CELLS - 1) << 23) - (3u << 20), 0x08},
                 {((uint32_t)(MK_RUNWAY_CELL_X0 + 1) << 23) + (3u << 20), 0x04}};
    for (const auto& f : flags) {
        OrfPlaced p{};
        p.x = f.x;
        p.z = ((uint32_t)(MK_RUNWAY_CELL_Z) << 23) - (1u << 19);
        p.height = MK_AIRFIELD_HEIGHT * 0x40000;
        p.type = 1;
        p.category = 16;
        p.kind = 2;
        p.hitClass = 0;  // 128 hit points: a bomb, or two shells
        p.modelIndex = 0;
        p.sides[1] = f.team;
        p.objectNumber = p.serial = next++;
        m->placed.push_back(p);
    }
}

int mkdata_WriteLevel(const std::string& dir) {
    for (MkModelFile& f : mkdata_LevelModelFiles()) {
        if (f.data.empty()) return -1;
        mkdata_PffAdd("KRX.PFF", f.name, std::move(f.data));
    }
    uint8_t palette[768];
    mkdata_GamePalette(palette);
    for (int i = 0; i < 3; i++) {
        int cw = 0, ch = 0;
        std::vector<uint8_t> px = CursorImage(i, &cw, &ch);
        std::vector<uint8_t> pcx = mkdata_PcxBuild(dir, cw, ch, px.data(), palette);
        if (pcx.empty()) return -1;
        char name[16];
        snprintf(name, sizeof name, "VCURSOR%d.PCX", i + 1);
        mkdata_PffAdd("KRX.PFF", name, std::move(pcx));
    }
    if (mkdata_WriteText(dir, "ART.CFG", mkdata_ArtCfgText()) != 0) return -1;
    // The maps share the sample terrain; their reference files are copies of
    // the sample one, which the terrain writer has written already.
    std::ifstream in(dir + "/" + MK_SAMPLE_REFERENCE, std::ios::binary);
    std::vector<uint8_t> reference((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (reference.empty()) return -1;
    if (mkdata_WriteFile(dir, "QJDM01.ORF", mkdata_MissionBuild(mkdata_MultiplayerMission(true))) != 0 ||
        mkdata_WriteFile(dir, "QJDM01.REF", reference) != 0 ||
        mkdata_WriteFile(dir, "QJCTF01.ORF", mkdata_MissionBuild(mkdata_MultiplayerMission(false))) != 0 ||
        mkdata_WriteFile(dir, "QJCTF01.REF", reference) != 0)
        return -1;
    return 0;
}
