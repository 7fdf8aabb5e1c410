// The visual effects' data: the animation frame counts of the fixed effect
// models, the ejection sequence's pilot models with their key shapes, and
// the level's density map of the falling particle field.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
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

// One part of a key shape, in file units (x across, y forward, z up):
// a box of half sizes `size` about `at`; a dome over an ellipse of radii
// size.x, size.y about `at`, rising size.z above it; a cord, a thin
// two-sided strip from `at` to `to`.
enum EjectKind { kBox, kDome, kCord };
struct EjectPart {
    EjectKind kind;
    MkPakXyz size, at, to;
    uint8_t r, g, b;
};

constexpr int32_t kNormal = 16384;
constexpr uint16_t kDoubleSided = 0x0040;
constexpr int kDomeSides = 8;

// Appends a part's vertices, normals, faces and triangles to the geometry;
// `tris` lists each triangle's three vertices and the normal of each,
// both relative to the part's first vertex and normal.
struct PartMesh {
    std::vector<MkPakXyz> vertices, normals;
    std::vector<MkPakFace> faces;
    std::vector<MkPakPolygon> polygons;
};
void Append(MkPakGeometry* geo, const PartMesh& m) {
    const int32_t vertices = (int32_t)geo->vertices.size(), faces = (int32_t)geo->faces.size(),
                  normals = (int32_t)geo->normals.size();
    geo->vertices.insert(geo->vertices.end(), m.vertices.begin(), m.vertices.end());
    geo->uv.resize(geo->vertices.size());
    geo->normals.insert(geo->normals.end(), m.normals.begin(), m.normals.end());
    geo->faces.insert(geo->faces.end(), m.faces.begin(), m.faces.end());
    for (MkPakPolygon t : m.polygons) {
        t.face += faces;
        for (int k = 0; k < 3; k++) {
            t.vertex[k] += vertices;
            t.normal[k] += normals;
        }
        geo->polygons.push_back(t);
    }
}

MkPakPolygon Tri(int32_t face, int32_t a, int32_t b, int32_t c, int32_t na, int32_t nb, int32_t nc) {
    MkPakPolygon t;
    t.face = face;
    t.vertex[0] = a, t.vertex[1] = b, t.vertex[2] = c;
    t.normal[0] = na, t.normal[1] = nb, t.normal[2] = nc;
    return t;
}

PartMesh BoxMesh(const EjectPart& p) {
    MkPakFace lit = Flat(p.r, p.g, p.b);
    MkPakFace dark = Flat((uint8_t)(p.r / 2), (uint8_t)(p.g / 2), (uint8_t)(p.b / 2));
    MkPakGeometry cube = mkdata_PakCube(0x1000, {lit, lit, lit, dark, lit, dark}, {});
    PartMesh m;
    for (MkPakXyz v : cube.vertices)
        m.vertices.push_back({(v.x > 0 ? p.size.x : -p.size.x) + p.at.x, (v.y > 0 ? p.size.y : -p.size.y) + p.at.y,
                              (v.z > 0 ? p.size.z : -p.size.z) + p.at.z});
    m.normals = cube.normals;
    m.faces = cube.faces;
    m.polygons = cube.polygons;
    return m;
}

// The dome: a rim, a ring two thirds of the way up and the crown, lit from
// both sides so the canopy's inside shows from below.
PartMesh DomeMesh(const EjectPart& p) {
    PartMesh m;
    MkPakFace cloth = Flat(p.r, p.g, p.b);
    cloth.flags = kDoubleSided;
    m.faces.push_back(cloth);
    const double ring[2][2] = {{1.0, 0.0}, {0.72, 0.7}};  // share of the radii, share of the height
    for (const auto& r : ring)
        for (int i = 0; i < kDomeSides; i++) {
            const double a = 2.0 * M_PI * i / kDomeSides, c = std::cos(a), s = std::sin(a);
            m.vertices.push_back({p.at.x + (int32_t)std::lround(p.size.x * r[0] * c),
                                  p.at.y + (int32_t)std::lround(p.size.y * r[0] * s),
                                  p.at.z + (int32_t)std::lround(p.size.z * r[1])});
            const double up = r[1] > 0 ? 0.7 : 0.2, out = std::sqrt(1.0 - up * up);
            m.normals.push_back({(int32_t)std::lround(kNormal * out * c), (int32_t)std::lround(kNormal * out * s),
                                 (int32_t)std::lround(kNormal * up)});
        }
    const int32_t crown = 2 * kDomeSides;
    m.vertices.push_back({p.at.x, p.at.y, p.at.z + p.size.z});
    m.normals.push_back({0, 0, kNormal});
    for (int32_t i = 0; i < kDomeSides; i++) {
        const int32_t j = (i + 1) % kDomeSides, ri = kDomeSides + i, rj = kDomeSides + j;
        m.polygons.push_back(Tri(0, i, j, rj, i, j, rj));
        m.polygons.push_back(Tri(0, i, rj, ri, i, rj, ri));
        m.polygons.push_back(Tri(0, ri, rj, crown, ri, rj, crown));
    }
    return m;
}

PartMesh CordMesh(const EjectPart& p) {
    PartMesh m;
    MkPakFace cord = Flat(p.r, p.g, p.b);
    cord.flags = kDoubleSided;
    m.faces.push_back(cord);
    constexpr int32_t kHalfWidth = 0x0100;
    m.vertices = {{p.at.x - kHalfWidth, p.at.y, p.at.z}, {p.at.x + kHalfWidth, p.at.y, p.at.z},
                  {p.to.x + kHalfWidth, p.to.y, p.to.z}, {p.to.x - kHalfWidth, p.to.y, p.to.z}};
    m.normals = {{0, kNormal, 0}};
    m.polygons = {Tri(0, 0, 1, 2, 0, 0, 0), Tri(0, 0, 2, 3, 0, 0, 0)};
    return m;
}

// A model of one geometry whose points reach `big` from its centre.
MkPak OneGeometry(const char* name, MkPakGeometry geo, int32_t big, int32_t size) {
    MkPak p;
    p.name = name;
    p.radius = big * 2;
    p.baseHeight = 0;
    geo.radius = big * 2;
    p.geometries.push_back(std::move(geo));
    MkPakModel m;
    m.size = size;
    m.subObjects.push_back({0, 0, {0, 0, 0}});
    p.models.push_back(m);
    return p;
}

// The parts of a key shape in one geometry: every key shape of one
// sequence has the same parts in the same order, so the shapes blend
// vertex by vertex.
MkPak Shape(const char* name, const std::vector<EjectPart>& parts) {
    int32_t big = 0;
    MkPakGeometry geo;
    for (const EjectPart& x : parts) {
        const PartMesh m = x.kind == kBox ? BoxMesh(x) : x.kind == kDome ? DomeMesh(x) : CordMesh(x);
        for (const MkPakXyz& v : m.vertices) big = std::max({big, std::abs(v.x), std::abs(v.y), std::abs(v.z)});
        Append(&geo, m);
    }
    return OneGeometry(name, std::move(geo), big, big * 256);
}

// The pilot's orange survival suit and white helmet, the seat's grey, the
// canopy's white and the cords' light grey.
EjectPart Suit(MkPakXyz size, MkPakXyz at) { return {kBox, size, at, {}, 210, 70, 20}; }
EjectPart Helmet(MkPakXyz at) { return {kBox, {0x0700, 0x0700, 0x0800}, at, {}, 200, 200, 190}; }
EjectPart SeatPart(MkPakXyz size, MkPakXyz at) { return {kBox, size, at, {}, 90, 90, 100}; }
EjectPart Canopy(int32_t radius, int32_t rise, int32_t lift) {
    return {kDome, {radius, radius, rise}, {0, 0, lift}, {}, 240, 240, 240};
}
EjectPart Cord(MkPakXyz from, MkPakXyz to) { return {kCord, {}, from, to, 180, 180, 170}; }

// The seat: a pan and a tall back behind it.
std::vector<EjectPart> Seat() {
    return {SeatPart({0x1800, 0x1600, 0x0500}, {0, 0x0200, -0x0C00}),
            SeatPart({0x1800, 0x0500, 0x2800}, {0, -0x1800, 0x1600})};
}

// The seat with the pilot sitting in it, thighs along the pan and shins
// down its front; `reach` moves the shins forward, `lean` the torso and
// helmet back, as the body stretches.
std::vector<EjectPart> SeatWithPilot(int32_t reach, int32_t lean) {
    std::vector<EjectPart> parts = Seat();
    parts.insert(parts.end(), {Suit({0x0E00, 0x0800, 0x1200}, {0, -0x0A00 - lean, 0x1200}),
                               Helmet({0, -0x0A00 - 2 * lean, 0x3100}),
                               Suit({0x0C00, 0x1400, 0x0500}, {0, 0x0A00, -0x0200}),
                               Suit({0x0A00, 0x0500, 0x1200}, {0, 0x1C00 + reach, -0x1400 + reach / 2})});
    return parts;
}

// The pilot upright, feet at `feet`: two legs apart by `stance` and bent
// by `crouch`, the torso, the helmet, and the arms raised by `arms`.
constexpr int32_t kLeg = 0x1800, kTorso = 0x1200;
std::vector<EjectPart> Figure(int32_t feet, int32_t crouch, int32_t stance, int32_t arms) {
    const int32_t leg = kLeg - crouch, torso = feet + 2 * leg + kTorso;
    return {Suit({0x0400, 0x0500, leg}, {-stance, crouch / 2, feet + leg}),
            Suit({0x0400, 0x0500, leg}, {stance, crouch / 2, feet + leg}),
            Suit({0x0C00, 0x0700, kTorso}, {0, 0, torso}),
            Helmet({0, 0, torso + kTorso + 0x0700}),
            Suit({0x0300, 0x0300, 0x1000}, {-0x1000, 0, torso + arms}),
            Suit({0x0300, 0x0300, 0x1000}, {0x1000, 0, torso + arms})};
}

// The pilot hanging under a canopy of that radius and rise at `lift`,
// with four cords from its rim to his shoulders.
std::vector<EjectPart> UnderCanopy(int32_t radius, int32_t rise, int32_t lift) {
    constexpr int32_t kFeet = -0x2000;
    std::vector<EjectPart> parts = Figure(kFeet, 0, 0x0500, 0x1200);
    parts.push_back(Canopy(radius, rise, lift));
    const int32_t shoulder = kFeet + 2 * kLeg + 2 * kTorso;
    for (int i = 0; i < 4; i++) {
        const int32_t sx = (i & 1) ? 1 : -1, sy = (i & 2) ? 1 : -1;
        parts.push_back(Cord({sx * radius * 7 / 10, sy * radius * 7 / 10, lift}, {sx * 0x0A00, sy * 0x0400, shoulder}));
    }
    return parts;
}

struct EjectShape {
    const char* file;
    std::vector<EjectPart> parts;
};
// File axes: x across, y forward, z up (the loader turns them).
const EjectShape kEjectShapes[] = {
    // The seat with the pilot sitting in it, tucked and stretched.
    {"ejseat.pak", SeatWithPilot(0, 0)},
    {"ejseat1.pak", SeatWithPilot(0, 0)},
    {"ejseat2.pak", SeatWithPilot(0x1000, 0x0600)},
    // The empty seat that falls away when the parachute opens.
    {"ejempty.pak", Seat()},
    // The parachute: a bundle over the pilot's head that opens into a
    // wide canopy with the pilot hanging under it by its cords.
    {"ejchute.pak", UnderCanopy(0x0C00, 0x0C00, 0x4400)},
    {"ejchut1.pak", UnderCanopy(0x1400, 0x1400, 0x5000)},
    {"ejchut2.pak", UnderCanopy(0x6000, 0x3800, 0x8000)},
    {"ejchut3.pak", UnderCanopy(0xB000, 0x5000, 0xA000)},
    // The pilot on the ground: crouched, then standing.
    {"ejstand.pak", Figure(0, 0, 0x0500, 0)},
    {"ejland1.pak", Figure(0, 0x0A00, 0x0800, -0x0600)},
    {"ejland2.pak", Figure(0, 0, 0x0500, 0)},
};

// The falling particle field's models: small, so that a shower reads as
// rain and snow rather than as objects. One double-sided flat face per
// model; `quads` are four vertices each, in file units.
MkPak ParticleModel(const char* name, const std::vector<MkPakFace>& faces, const std::vector<MkPakXyz>& quads) {
    MkPakGeometry geo;
    int32_t big = 0;
    for (const MkPakXyz& v : quads) big = std::max({big, std::abs(v.x), std::abs(v.y), std::abs(v.z)});
    PartMesh m;
    for (size_t q = 0; q + 3 < quads.size(); q += 4) {
        const int32_t first = (int32_t)m.vertices.size(), normal = (int32_t)m.normals.size();
        m.vertices.insert(m.vertices.end(), quads.begin() + q, quads.begin() + q + 4);
        // The quad's plane: the axis along which its corners do not vary.
        const MkPakXyz& a = quads[q];
        const bool flatX = a.x == quads[q + 1].x && a.x == quads[q + 2].x;
        const bool flatY = a.y == quads[q + 1].y && a.y == quads[q + 2].y;
        m.normals.push_back(flatX ? MkPakXyz{kNormal, 0, 0} : flatY ? MkPakXyz{0, kNormal, 0} : MkPakXyz{0, 0, kNormal});
        m.polygons.push_back(Tri(0, first, first + 1, first + 2, normal, normal, normal));
        m.polygons.push_back(Tri(0, first, first + 2, first + 3, normal, normal, normal));
    }
    Append(&geo, m);
    geo.faces = faces;
    return OneGeometry(name, std::move(geo), big, 0x1C000000);
}

MkPakFace ParticleFace(uint8_t r, uint8_t g, uint8_t b) {
    MkPakFace f = Flat(r, g, b);
    f.flags = kDoubleSided;
    return f;
}

// The fast kind is drawn turned along its fall (file y forward): two thin
// crossed strips along y, so that it shows as a short line from any side.
MkPak Streak(void) {
    constexpr int32_t kHalfLength = 0x1000, kHalfWidth = 0x180;
    return ParticleModel("streak", {ParticleFace(190, 192, 200)},
                         {{-kHalfWidth, -kHalfLength, 0}, {kHalfWidth, -kHalfLength, 0},
                          {kHalfWidth, kHalfLength, 0},   {-kHalfWidth, kHalfLength, 0},
                          {0, -kHalfLength, -kHalfWidth}, {0, -kHalfLength, kHalfWidth},
                          {0, kHalfLength, kHalfWidth},   {0, kHalfLength, -kHalfWidth}});
}

// The slower kinds face the camera (across x, up z): a small diamond.
MkPak Flake(const char* name, int32_t half, uint8_t r, uint8_t g, uint8_t b) {
    return ParticleModel(name, {ParticleFace(r, g, b)},
                         {{0, 0, -half}, {half, 0, 0}, {0, 0, half}, {-half, 0, 0}});
}

// A splash faces the camera too: a low crown of three thin spikes rising
// from the ground, fading through its eight frames (the splash's age).
MkPak Spray(const char* name, int32_t half, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<MkPakFace> faces;
    for (int k = 0; k < 8; k++) {
        const int fade = 8 - k / 2;
        faces.push_back(ParticleFace((uint8_t)(r * fade / 8), (uint8_t)(g * fade / 8), (uint8_t)(b * fade / 8)));
    }
    faces[0].frames = 8;
    faces[0].link = 0;  // the object's own frame picks the shade
    const int32_t foot = half / 8;
    std::vector<MkPakXyz> quads;
    for (int32_t lean : {-half, 0, half})
        quads.insert(quads.end(), {{-foot, 0, 0}, {foot, 0, 0}, {lean + foot / 2, 0, half}, {lean - foot / 2, 0, half}});
    return ParticleModel(name, faces, quads);
}

// A lumpy ball of `half` (file units): an octahedron split twice, each
// point pushed in or out a little (seeded), normals along the points, so a
// lit ball shades softly and its outline is ragged. One face, whose
// `frames` materials the object's frame picks when there are several.
MkPak Ball(const char* name, int32_t half, const std::vector<MkPakFace>& faces, uint32_t seed, double lumps) {
    std::vector<std::array<double, 3>> points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<std::array<int32_t, 3>> tris = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                                {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (int split = 0; split < 2; split++) {
        std::vector<std::array<int32_t, 3>> next;
        std::vector<std::pair<std::pair<int32_t, int32_t>, int32_t>> mids;
        const auto mid = [&](int32_t a, int32_t b) {
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            for (const auto& m : mids)
                if (m.first == key) return m.second;
            std::array<double, 3> p{};
            double len = 0;
            for (int k = 0; k < 3; k++) len += (p[k] = points[(size_t)a][k] + points[(size_t)b][k]) * p[k];
            for (double& v : p) v /= std::sqrt(len);
            points.push_back(p);
            mids.push_back({key, (int32_t)points.size() - 1});
            return (int32_t)points.size() - 1;
        };
        for (const auto& t : tris) {
            const int32_t ab = mid(t[0], t[1]), bc = mid(t[1], t[2]), ca = mid(t[2], t[0]);
            next.insert(next.end(), {{t[0], ab, ca}, {ab, t[1], bc}, {ca, bc, t[2]}, {ab, bc, ca}});
        }
        tris = next;
    }
    PartMesh m;
    for (const auto& p : points) {
        seed = seed * 1103515245u + 12345u;
        const double r = half * (1.0 + lumps * ((double)((seed >> 16) & 0xFF) / 255.0 - 0.5));
        m.vertices.push_back({(int32_t)std::lround(p[0] * r), (int32_t)std::lround(p[1] * r), (int32_t)std::lround(p[2] * r)});
        m.normals.push_back({(int32_t)std::lround(p[0] * kNormal), (int32_t)std::lround(p[1] * kNormal),
                             (int32_t)std::lround(p[2] * kNormal)});
    }
    for (const auto& t : tris) m.polygons.push_back(Tri(0, t[0], t[1], t[2], t[0], t[1], t[2]));
    // Laid out as the plain effect boxes are: the cube's radius and
    // attachment point, with the ball's mesh in place of the cube's.
    MkPakGeometry geo = mkdata_PakCube(half, {faces[0]}, {{0, half * 2, 0}});
    geo.vertices.clear(), geo.normals.clear(), geo.polygons.clear(), geo.faces.clear(), geo.uv.clear();
    Append(&geo, m);
    geo.faces = faces;
    MkPak p;
    p.name = name;
    p.radius = half * 2;
    p.baseHeight = half;
    p.geometries.push_back(std::move(geo));
    MkPakModel model;
    model.size = 0x1C000000;
    model.subObjects.push_back({0, 0, {0, 0, 0}});
    p.models.push_back(model);
    return p;
}

// A fire's materials over its life: a yellow flash that blooms into the
// flame's own orange and dies to a dull red.
std::vector<MkPakFace> FireFrames(int32_t frames, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<MkPakFace> faces;
    for (int32_t k = 0; k < frames; k++) {
        const double t = frames > 1 ? (double)k / (frames - 1) : 0.5;
        const double hot = std::max(0.0, 1.0 - 3.0 * t), cool = std::max(0.0, (t - 0.4) / 0.6);
        const auto mix = [&](uint8_t c, double flash, double ember) {
            return (uint8_t)std::clamp(std::lround(c + (flash - c) * hot * 0.5 + (ember - c) * cool * 0.7), 0L, 255L);
        };
        faces.push_back(Flat(mix(r, 255, 150), mix(g, 220, 45), mix(b, 120, 20)));
    }
    faces[0].frames = (uint8_t)frames;
    faces[0].link = 0;  // the object's own frame picks the material
    return faces;
}

// Beyond `near` the model is drawn as a plain box of `far` half size:
// big enough to stay a pixel far off, where the ball's small triangles
// fall between the screen's pixels and vanish.
void FarBox(MkPak* p, int32_t near, int32_t far, uint8_t r, uint8_t g, uint8_t b) {
    p->models[0].size = near;
    const MkPakFace face = Flat(r, g, b);
    MkPakGeometry box = mkdata_PakCube(far, {face, face, face, face, face, face}, {});
    box.radius = far * 2;
    p->geometries.push_back(std::move(box));
    MkPakModel model;
    model.size = 0x1C000000;
    model.subObjects.push_back({(int32_t)p->geometries.size() - 1, 0, {0, 0, 0}});
    p->models.push_back(model);
}

// The missile motor's effect, left every frame where the missile is and
// turned as it is: a puff just behind the tail (file y is aft), a flame in
// its first frame that cools to white smoke and thins to grey, so that the
// puffs left behind line up into a smoke trail.
MkPak MotorPuff(const char* name, int32_t half, int32_t aft, int32_t frames) {
    std::vector<MkPakFace> faces = {Flat(255, 190, 70)};
    for (int32_t k = 1; k < frames; k++) {
        const uint8_t grey = (uint8_t)(235 - 50 * (k - 1) / std::max(1, frames - 2));
        faces.push_back(Flat(grey, grey, grey));
    }
    faces[0].frames = (uint8_t)frames;
    faces[0].link = 0;  // the object's own frame picks the material
    MkPak p = Ball(name, half, faces, 0x57u, 0.35);
    // Drawn out along the flight path so that the puffs of a fast missile
    // still join up into a trail.
    for (MkPakXyz& v : p.geometries[0].vertices) v.y = v.y * 5 / 2 + aft;
    p.radius = p.geometries[0].radius = aft + half * 5;
    FarBox(&p, 0x200000, 0x2800, 225, 225, 225);
    return p;
}

// A debris piece: a flattened, very lumpy ball that reads as a torn shard;
// its four materials (picked by the piece's frame) are the shades of
// painted, bare and burnt metal.
MkPak Shard(const char* name, int32_t half) {
    std::vector<MkPakFace> faces = {Flat(105, 100, 92), Flat(150, 150, 155), Flat(45, 40, 36), Flat(85, 90, 80)};
    faces[0].frames = 4;
    faces[0].link = 0;
    MkPak p = Ball(name, half, faces, 0xDEu, 0.9);
    for (MkPakXyz& v : p.geometries[0].vertices) v = {v.x, v.y * 6 / 10, v.z * 3 / 10};
    return p;
}

// A round's impact on the ground: a low lumpy mound that flashes yellow
// white in its first frame, then hangs as tan dust that settles to grey.
MkPak ImpactPuff(const char* name, int32_t half, int32_t frames) {
    std::vector<MkPakFace> faces = {Flat(255, 235, 160)};
    for (int32_t k = 1; k < frames; k++) {
        const int32_t t = frames > 2 ? 40 * (k - 1) / (frames - 2) : 0;
        faces.push_back(Flat((uint8_t)(170 - t), (uint8_t)(145 - t / 2), (uint8_t)(110 - t / 4)));
    }
    faces[0].frames = (uint8_t)frames;
    faces[0].link = 0;
    MkPak p = Ball(name, half, faces, 0xE4u, 0.6);
    for (MkPakXyz& v : p.geometries[0].vertices) v.z = v.z * 7 / 10;
    return p;
}

struct EffectBall {
    const char* file;
    bool fire;  // a fire's frames, else one material
    uint32_t seed;
    double lumps;
};
// The fireballs, the flames and the smoke and flak puffs; the missile's
// motor effect and the debris have shapes of their own (above).
const EffectBall kEffectBalls[] = {
    {"ex1.pak", true, 0xE1u, 0.5},     {"ex2.pak", true, 0xE2u, 0.5},
    {"ex5.pak", true, 0xE5u, 0.45},    {"ex6.pak", true, 0xE6u, 0.45},   {"flames.pak", true, 0xF1u, 0.6},
    {"fsmoke.pak", false, 0x5Eu, 0.4}, {"flak.pak", false, 0xF7u, 0.5},
};

}  // namespace

bool mkdata_EffectModel(const std::string& file, int32_t half, uint8_t r, uint8_t g, uint8_t b, MkPak* out) {
    if (file == "strail.pak") {
        // From the missile's tail aft (the effect is drawn at twice the
        // model's size).
        *out = MotorPuff("strail", half, 0x0600 + half * 5 / 2, 4);
        return true;
    }
    if (file == "ex4.pak") {
        *out = ImpactPuff("ex4", half, 4);
        return true;
    }
    if (file == "debris.pak") {
        *out = Shard("debris", half);
        return true;
    }
    for (const EffectBall& e : kEffectBalls) {
        if (file != e.file) continue;
        const std::string set = file.substr(0, file.find('.'));
        int32_t frames = 1;
        for (const EffectFrames& f : kEffectFrames)
            if (file == f.file) frames = f.frames;
        *out = Ball(set.c_str(), half, e.fire ? FireFrames(frames, r, g, b) : std::vector<MkPakFace>{Flat(r, g, b)},
                    e.seed, e.lumps);
        return true;
    }
    return false;
}

void mkdata_EffectFramesPatch(const std::string& file, std::vector<uint8_t>* pak) {
    if (!pak || pak->size() < 72) return;
    for (const EffectFrames& e : kEffectFrames)
        if (file == e.file) (*pak)[70] = e.frames;
}

int mkdata_WriteEffects(const std::string& dir) {
    for (const EjectShape& s : kEjectShapes) {
        std::string set = s.file;
        set = set.substr(0, set.find('.'));
        std::vector<uint8_t> data = mkdata_PakBuild(Shape(set.c_str(), s.parts));
        if (data.empty()) return -1;
        mkdata_PffAdd("KRX.PFF", s.file, std::move(data));
    }
    const MkPak particles[] = {Streak(), Flake("flake1", 0x200, 200, 200, 205), Flake("flake2", 0x280, 235, 235, 235),
                               Spray("spray1", 0x600, 200, 205, 215), Spray("spray2", 0x600, 225, 225, 225)};
    for (const MkPak& p : particles) {
        std::vector<uint8_t> data = mkdata_PakBuild(p);
        if (data.empty()) return -1;
        mkdata_PffAdd("KRX.PFF", p.name + ".pak", std::move(data));
    }
    // The density map: a shower over a band of the map's south-east, dry
    // elsewhere (64 x 64 cells, row z).
    std::vector<uint8_t> density(64 * 64, 0);
    for (int z = 40; z < 48; z++)
        for (int x = 40; x < 48; x++) density[z * 64 + x] = (uint8_t)(x < 44 ? 128 : 255);
    // A shower over the runway's east half and the field beyond it,
    // where the climb-out goes; the start at the runway's west end stays
    // dry. The map repeats every 64 cells: the runway's cells 200..208
    // along x are 16..32 here, its centre line's row 302 is row 28.
    for (int z = 22; z < 34; z++)
        for (int x = 18; x < 30; x++) density[z * 64 + x] = 224;
    // A heavy shower over the lake's west shore, where the vehicles stand.
    for (int z = 14; z < 17; z++)
        for (int x = 30; x < 33; x++) density[z * 64 + x] = 255;
    return mkdata_WriteFile(dir, "PARTICLE.MAP", density);
}
