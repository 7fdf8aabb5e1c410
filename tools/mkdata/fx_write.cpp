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
#include "world/pak.h"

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

// One part of a key shape, in file units, laid out with x across, y forward
// and z up (Shape turns them to the file's axes, whose y points aft):
// - a blob: a rounded box of half sizes `size` about `at`, an ellipsoid at
//   `round` 1 and squarer towards 0, standing along the direction `to`
//   (straight up when `to` is zero);
// - a limb: a tube with rounded ends from `at` to `to`, of radius size.x at
//   `at` and size.y at `to`;
// - a dome: a parachute canopy over a circle of radius size.x about `at`
//   rising size.z above it, its gores bulging between the seams;
// - a cord: a thin two-sided strip from `at` to `to`.
enum EjectKind { kBlob, kLimb, kDome, kCord };
struct Rgb {
    uint8_t r, g, b;
};
struct EjectPart {
    EjectKind kind;
    MkPakXyz size, at, to;
    Rgb colour;
    double round = 1.0;
    int32_t sides = 8, bands = 4;  // mesh steps round a blob and from pole to pole
    bool shine = false;            // a specular highlight (helmet, visor)
};

constexpr int32_t kNormal = 16384;
constexpr uint16_t kDoubleSided = 0x0040;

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

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec Unit(Vec a) {
    const double len = std::sqrt(Dot(a, a));
    return len > 0 ? a * (1.0 / len) : Vec{0, 0, 1};
}
Vec ToVec(MkPakXyz p) { return {(double)p.x, (double)p.y, (double)p.z}; }
MkPakXyz ToXyz(Vec v) { return {(int32_t)std::lround(v.x), (int32_t)std::lround(v.y), (int32_t)std::lround(v.z)}; }

// The axes across (u) and forward (v) of a part standing along w: u stays
// as near file x as it can, so that a limb's seams lie the same way in
// every key shape and the blend between them does not twist it.
void Frame(Vec w, Vec* u, Vec* v) {
    const Vec ref = std::abs(w.x) > 0.9 ? Vec{0, 1, 0} : Vec{1, 0, 0};
    *u = Unit(ref - w * Dot(ref, w));
    *v = Cross(w, *u);
}

void Vertex(PartMesh* m, Vec at, Vec normal) {
    m->vertices.push_back(ToXyz(at));
    m->normals.push_back(ToXyz(Unit(normal) * kNormal));
}

// A triangle of vertices that share their indices with their normals,
// turned to face (counter-clockwise in file axes) the way its corners'
// normals point.
void Facing(PartMesh* m, int32_t face, int32_t a, int32_t b, int32_t c) {
    const Vec pa = ToVec(m->vertices[(size_t)a]), pb = ToVec(m->vertices[(size_t)b]),
              pc = ToVec(m->vertices[(size_t)c]);
    const Vec out = ToVec(m->normals[(size_t)a]) + ToVec(m->normals[(size_t)b]) + ToVec(m->normals[(size_t)c]);
    if (Dot(Cross(pb - pa, pc - pa), out) < 0) std::swap(b, c);
    m->polygons.push_back(Tri(face, a, b, c, a, b, c));
}

// Joins `rings` rings of `sides` vertices, laid one after another from
// `first`, into bands, and closes either end on its tip vertex (-1: left
// open). `face` picks each band segment's face by its place round.
template <typename FaceOf>
void Stitch(PartMesh* m, FaceOf face, int32_t sides, int32_t rings, int32_t first, int32_t low, int32_t high) {
    const auto at = [&](int32_t ring, int32_t i) { return first + ring * sides + (i % sides); };
    for (int32_t i = 0; i < sides; i++) {
        if (low >= 0) Facing(m, face(i), low, at(0, i + 1), at(0, i));
        for (int32_t r = 0; r + 1 < rings; r++) {
            Facing(m, face(i), at(r, i), at(r, i + 1), at(r + 1, i + 1));
            Facing(m, face(i), at(r, i), at(r + 1, i + 1), at(r + 1, i));
        }
        if (high >= 0) Facing(m, face(i), high, at(rings - 1, i), at(rings - 1, i + 1));
    }
}

MkPakFace Flat(Rgb c, bool shine = false) {
    MkPakFace f = Flat(c.r, c.g, c.b);
    if (shine) f.specShift = 5, f.specPower = 3;
    return f;
}

// A superquadric: `round` 1 gives the ellipsoid, smaller values flatten
// its sides into a box with rounded edges (a cushion, a torso).
double SignedPow(double v, double e) { return std::copysign(std::pow(std::abs(v), e), v); }
PartMesh BlobMesh(const EjectPart& p) {
    PartMesh m;
    m.faces.push_back(Flat(p.colour, p.shine));
    const Vec w = (p.to.x | p.to.y | p.to.z) ? Unit(ToVec(p.to)) : Vec{0, 0, 1};
    Vec u, v;
    Frame(w, &u, &v);
    const Vec at = ToVec(p.at), size = ToVec(p.size);
    const double e = p.round, n = 2.0 - p.round;
    const auto put = [&](double eta, double om) {
        const double ce = std::cos(eta), se = std::sin(eta), co = std::cos(om), so = std::sin(om);
        const Vec local = {SignedPow(ce, e) * SignedPow(co, e) * size.x, SignedPow(ce, e) * SignedPow(so, e) * size.y,
                           SignedPow(se, e) * size.z};
        const Vec normal = {SignedPow(ce, n) * SignedPow(co, n) / size.x, SignedPow(ce, n) * SignedPow(so, n) / size.y,
                            SignedPow(se, n) / size.z};
        Vertex(&m, at + u * local.x + v * local.y + w * local.z, u * normal.x + v * normal.y + w * normal.z);
    };
    put(-M_PI / 2, 0);
    for (int32_t k = 1; k < p.bands; k++)
        for (int32_t i = 0; i < p.sides; i++) put(-M_PI / 2 + M_PI * k / p.bands, 2.0 * M_PI * i / p.sides);
    put(M_PI / 2, 0);
    Stitch(&m, [](int32_t) { return 0; }, p.sides, p.bands - 1, 1, 0, (int32_t)m.vertices.size() - 1);
    return m;
}

// A surface turned about the axis from `from` along `w`: `profile` holds
// (distance along, radius) pairs, a radius of 0 at either end making a
// tip. `bulge` widens every even step round, leaving the odd ones as the
// seams between a canopy's gores; `face` picks each step's face.
template <typename FaceOf>
void Lathe(PartMesh* m, Vec from, Vec w, const std::vector<std::pair<double, double>>& profile, int32_t sides,
           double bulge, FaceOf face) {
    Vec u, v;
    Frame(w, &u, &v);
    const size_t last = profile.size() - 1;
    const bool lowTip = profile.front().second == 0, highTip = profile.back().second == 0;
    const int32_t base = (int32_t)m->vertices.size();
    int32_t low = -1, high = -1;
    for (size_t k = 0; k <= last; k++) {
        // The profile's normal: square to the line through its neighbours.
        const auto& prev = profile[k > 0 ? k - 1 : 0];
        const auto& next = profile[k < last ? k + 1 : last];
        const double ta = next.first - prev.first, tr = next.second - prev.second;
        const double len = std::max(1e-9, std::hypot(ta, tr));
        const double na = -tr / len, nr = ta / len;
        const double a = profile[k].first, r = profile[k].second;
        if (r == 0 && (k == 0 || k == last)) {
            (k == 0 ? low : high) = (int32_t)m->vertices.size();
            Vertex(m, from + w * a, w * (k == 0 ? -1.0 : 1.0));
            continue;
        }
        for (int32_t i = 0; i < sides; i++) {
            const double om = 2.0 * M_PI * i / sides;
            const Vec out = u * std::cos(om) + v * std::sin(om);
            Vertex(m, from + w * a + out * (r * ((i & 1) ? 1.0 : bulge)), w * na + out * nr);
        }
    }
    const int32_t rings = (int32_t)profile.size() - (lowTip ? 1 : 0) - (highTip ? 1 : 0);
    Stitch(m, face, sides, rings, base + (lowTip ? 1 : 0), low, high);
}

// Limbs: round ends half a sphere of the limb's radius there, so that
// the joints overlap and the figure holds together.
PartMesh LimbMesh(const EjectPart& p) {
    PartMesh m;
    m.faces.push_back(Flat(p.colour, p.shine));
    const Vec from = ToVec(p.at), d = ToVec(p.to) - from;
    const double len = std::sqrt(Dot(d, d)), r0 = p.size.x, r1 = p.size.y, s = std::sqrt(0.5);
    Lathe(&m, from, Unit(d), {{-r0, 0}, {-r0 * s, r0 * s}, {0, r0}, {len, r1}, {len + r1 * s, r1 * s}, {len + r1, 0}},
          p.sides, 1.0, [](int32_t) { return 0; });
    return m;
}

// The canopy: a skirt tucked in under the rim, the rim where the cords
// hold it, three rings up to the crown; the gores alternate two whites.
// Lit from both sides so the canopy's inside shows from below.
constexpr int32_t kCanopySides = 16;
constexpr double kRimLift = 0.12;  // the rim's height, a share of the rise
PartMesh DomeMesh(const EjectPart& p) {
    PartMesh m;
    MkPakFace cloth = Flat(p.colour), panel = Flat(Rgb{(uint8_t)(p.colour.r - 12), (uint8_t)(p.colour.g - 12),
                                                       (uint8_t)(p.colour.b - 8)});
    cloth.flags = panel.flags = kDoubleSided;
    m.faces = {cloth, panel};
    const double r = p.size.x, h = p.size.z;
    Lathe(&m, ToVec(p.at), Vec{0, 0, 1},
          {{-0.04 * h, 0.93 * r}, {kRimLift * h, r}, {0.5 * h, 0.9 * r}, {0.82 * h, 0.62 * r}, {0.97 * h, 0.28 * r},
           {h, 0}},
          kCanopySides, 1.06, [](int32_t i) { return ((i + 1) / 2) & 1; });
    return m;
}

// A strip whose width lies level and square to the cord, so it shows from
// the side however the cord runs.
PartMesh CordMesh(const EjectPart& p) {
    PartMesh m;
    MkPakFace cord = Flat(p.colour);
    cord.flags = kDoubleSided;
    m.faces.push_back(cord);
    constexpr double kHalfWidth = 0x0100;
    const Vec from = ToVec(p.at), to = ToVec(p.to), d = to - from;
    Vec across = Cross(d, Vec{0, 0, 1});
    across = Dot(across, across) > 0 ? Unit(across) * kHalfWidth : Vec{kHalfWidth, 0, 0};
    m.vertices = {ToXyz(from - across), ToXyz(from + across), ToXyz(to + across), ToXyz(to - across)};
    m.normals = {ToXyz(Unit(Cross(across, d)) * kNormal)};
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
    for (EjectPart x : parts) {
        // Forward is minus y in the file (the loader makes it world z).
        x.at.y = -x.at.y, x.to.y = -x.to.y;
        const PartMesh m = x.kind == kBlob   ? BlobMesh(x)
                           : x.kind == kLimb ? LimbMesh(x)
                           : x.kind == kDome ? DomeMesh(x)
                                             : CordMesh(x);
        for (const MkPakXyz& v : m.vertices) big = std::max({big, std::abs(v.x), std::abs(v.y), std::abs(v.z)});
        Append(&geo, m);
    }
    return OneGeometry(name, std::move(geo), big, big * 256);
}

// The pilot's orange survival suit, black boots, grey gloves and white
// helmet with its dark visor; the seat's greys and yellow firing handle;
// the canopy's white and the cords' light grey.
constexpr Rgb kSuit = {210, 70, 20}, kBoot = {38, 34, 32}, kGlove = {70, 70, 66}, kHelmet = {205, 205, 195},
              kVisor = {40, 46, 64}, kSeatFrame = {72, 74, 80}, kCushion = {92, 94, 86}, kHeadrest = {58, 60, 64},
              kHandle = {225, 185, 30}, kCloth = {242, 242, 238}, kLine = {180, 180, 170};

EjectPart Blob(MkPakXyz size, MkPakXyz at, Rgb c, double round, int32_t sides, int32_t bands, MkPakXyz up = {}) {
    return {kBlob, size, at, up, c, round, sides, bands};
}
EjectPart Limb(MkPakXyz from, MkPakXyz to, int32_t r0, int32_t r1, Rgb c, int32_t sides = 6) {
    return {kLimb, {r0, r1, 0}, from, to, c, 1.0, sides};
}
EjectPart Cord(MkPakXyz from, MkPakXyz to) { return {kCord, {}, from, to, kLine}; }
MkPakXyz Plus(MkPakXyz a, MkPakXyz b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The helmet, its visor over the face (forward) and the neck under it.
void Head(std::vector<EjectPart>* parts, MkPakXyz helmet, int32_t neckZ, int32_t neckY) {
    EjectPart shell = Blob({0x0700, 0x0780, 0x0800}, helmet, kHelmet, 1.0, 10, 6);
    shell.shine = true;
    EjectPart visor = Blob({0x0540, 0x0400, 0x0300}, Plus(helmet, {0, 0x0480, -0x0100}), kVisor, 0.8, 8, 4);
    visor.shine = true;
    parts->insert(parts->end(), {Blob({0x0380, 0x0380, 0x0400}, {0, neckY, neckZ}, kSuit, 1.0, 6, 4), shell, visor});
}

// One arm (side -1 or 1) from the shoulder to the glove.
void Arm(std::vector<EjectPart>* parts, int32_t side, MkPakXyz shoulder, MkPakXyz elbow, MkPakXyz hand) {
    const auto mirror = [&](MkPakXyz p) { return MkPakXyz{side * p.x, p.y, p.z}; };
    parts->insert(parts->end(), {Limb(mirror(shoulder), mirror(elbow), 0x0340, 0x02C0, kSuit),
                                 Limb(mirror(elbow), mirror(hand), 0x02C0, 0x0240, kSuit),
                                 Blob({0x0280, 0x0300, 0x0280}, mirror(hand), kGlove, 1.0, 6, 4)});
}

// One leg from the hip by the knee to the ankle, and the boot on it
// pointing forward.
void Leg(std::vector<EjectPart>* parts, int32_t side, MkPakXyz hip, MkPakXyz knee, MkPakXyz ankle) {
    const auto mirror = [&](MkPakXyz p) { return MkPakXyz{side * p.x, p.y, p.z}; };
    parts->insert(parts->end(), {Limb(mirror(hip), mirror(knee), 0x0500, 0x0400, kSuit),
                                 Limb(mirror(knee), mirror(ankle), 0x0400, 0x0300, kSuit),
                                 Blob({0x0340, 0x0680, 0x0280}, mirror(Plus(ankle, {0, 0x0380, -0x0180})), kBoot, 0.6,
                                      8, 4)});
}

// The seat: a cushioned pan, a back rounded at its corners, the headrest
// above it, the rails of its frame on either side of the back, and the
// yellow firing handle at the front of the pan.
std::vector<EjectPart> Seat() {
    return {Blob({0x1800, 0x1600, 0x0500}, {0, 0x0200, -0x0C00}, kCushion, 0.35, 10, 5),
            Blob({0x1600, 0x0500, 0x2200}, {0, -0x1800, 0x1000}, kSeatFrame, 0.35, 10, 6),
            Blob({0x0E00, 0x0600, 0x0900}, {0, -0x1800, 0x3500}, kHeadrest, 0.45, 8, 5),
            Limb({-0x1700, -0x1A00, -0x1000}, {-0x1500, -0x1A00, 0x3000}, 0x0280, 0x0280, kSeatFrame),
            Limb({0x1700, -0x1A00, -0x1000}, {0x1500, -0x1A00, 0x3000}, 0x0280, 0x0280, kSeatFrame),
            Limb({-0x0500, 0x1900, -0x0600}, {0x0500, 0x1900, -0x0600}, 0x0180, 0x0180, kHandle, 4)};
}

// The seat with the pilot sitting in it, thighs along the pan, shins down
// its front and hands on the firing handle; `reach` moves the shins
// forward and spreads the arms, `lean` tips the torso and helmet back, as
// the body stretches.
std::vector<EjectPart> SeatWithPilot(int32_t reach, int32_t lean) {
    std::vector<EjectPart> parts = Seat();
    const int32_t chest = -0x0A00 - lean;
    parts.push_back(Blob({0x0D00, 0x0700, 0x1200}, {0, chest, 0x1200}, kSuit, 0.5, 10, 6, {0, -lean, 0x1200}));
    Head(&parts, {0, -0x0A00 - 2 * lean, 0x3100}, 0x2500, -0x0A00 - 3 * lean / 2);
    for (int32_t side : {-1, 1}) {
        Arm(&parts, side, {0x0C00, chest - lean / 2, 0x1F00}, {0x1000 + reach / 2, chest + 0x0600, 0x0C00},
            {0x0380 + reach, 0x1700, -0x0200 + reach / 2});
        Leg(&parts, side, {0x0600, -0x0600, -0x0200}, {0x0700, 0x1A00 + reach * 3 / 4, -0x0200 + reach / 4},
            {0x0700, 0x1C00 + reach, -0x2000 + reach / 2});
    }
    return parts;
}

// The pilot upright, feet at `feet`: two legs apart by `stance` with the
// knees bent forward by `crouch`, the torso, the helmet, and the arms
// hanging at 0, raised on the risers at 0x1200, reaching forward below 0.
constexpr int32_t kLeg = 0x1800, kTorso = 0x1200;
std::vector<EjectPart> Figure(int32_t feet, int32_t crouch, int32_t stance, int32_t arms) {
    const int32_t leg = kLeg - crouch, torso = feet + 2 * leg + kTorso;
    std::vector<EjectPart> parts = {Blob({0x0C00, 0x0700, kTorso}, {0, 0, torso}, kSuit, 0.5, 10, 6)};
    Head(&parts, {0, 0, torso + kTorso + 0x0700}, torso + kTorso + 0x0100, 0);
    // The arm's pose between hanging (0), raised (1) and forward (-1).
    const double t = std::clamp(arms / (double)0x1200, -1.0, 1.0);
    const auto pose = [&](MkPakXyz down, MkPakXyz up, MkPakXyz forward) {
        const MkPakXyz& to = t >= 0 ? up : forward;
        const double k = std::abs(t);
        return MkPakXyz{(int32_t)std::lround(down.x + (to.x - down.x) * k),
                        (int32_t)std::lround(down.y + (to.y - down.y) * k),
                        (int32_t)std::lround(down.z + (to.z - down.z) * k)};
    };
    const MkPakXyz shoulder = {0x0C00, 0, torso + 0x0E00};
    const MkPakXyz elbow =
        Plus(shoulder, pose({0x0300, 0x0200, -0x1000}, {0x0A00, 0, 0x0600}, {0x0300, 0x0C00, -0x0A00}));
    const MkPakXyz hand =
        Plus(shoulder, pose({0x0400, 0x0600, -0x1E00}, {-0x0200, 0, 0x1400}, {-0x0200, 0x1A00, -0x0C00}));
    for (int32_t side : {-1, 1}) {
        Arm(&parts, side, shoulder, elbow, hand);
        Leg(&parts, side, {stance, 0, feet + 2 * leg + 0x0200}, {stance, crouch * 6 / 5, feet + leg},
            {stance, 0, feet + 0x0400});
    }
    return parts;
}

// The pilot hanging under a canopy of that radius and rise at `lift`: a
// cord from each seam of its rim to the riser over the shoulder on its
// side, and the risers down to the shoulders.
std::vector<EjectPart> UnderCanopy(int32_t radius, int32_t rise, int32_t lift) {
    constexpr int32_t kFeet = -0x2000;
    std::vector<EjectPart> parts = Figure(kFeet, 0, 0x0500, 0x1200);
    parts.push_back({kDome, {radius, radius, rise}, {0, 0, lift}, {}, kCloth});
    const int32_t shoulder = kFeet + 2 * kLeg + 2 * kTorso;
    const int32_t rim = lift + (int32_t)std::lround(kRimLift * rise);
    const auto riser = [&](int32_t side) { return MkPakXyz{side * 0x0A00, 0, shoulder + 0x1600}; };
    for (int32_t i = 1; i < kCanopySides; i += 2) {
        const double a = 2.0 * M_PI * i / kCanopySides;
        const MkPakXyz seam = {(int32_t)std::lround(radius * std::cos(a)), (int32_t)std::lround(radius * std::sin(a)),
                               rim};
        parts.push_back(Cord(seam, riser(seam.x > 0 ? 1 : -1)));
    }
    for (int32_t side : {-1, 1}) parts.push_back(Cord(riser(side), {side * 0x0B00, 0, shoulder}));
    return parts;
}

struct EjectShape {
    const char* file;
    std::vector<EjectPart> parts;
};
// Laid out with y forward: the pilot faces the way the aircraft flew.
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
        const MkPak shape = Shape(set.c_str(), s.parts);
        // A model of more polygons than this ends the program at load.
        if (shape.geometries[0].polygons.size() > (size_t)PAK_MODEL_POLYGONS_MAX) return -1;
        std::vector<uint8_t> data = mkdata_PakBuild(shape);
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
    // The density map of the overcast (64 x 64 cells, row z): rain
    // everywhere, streaks alone (a density below the first distance band's
    // 96 ranks), with heavier showers of streaks and flakes over a band of
    // the map's south-east and about the field.
    std::vector<uint8_t> density(64 * 64, 80);
    for (int z = 40; z < 48; z++)
        for (int x = 40; x < 48; x++) density[z * 64 + x] = (uint8_t)(x < 44 ? 128 : 255);
    // A shower over the runway's east half and the field beyond it,
    // where the climb-out goes; the start at the runway's west end has the
    // rain of the rest. The map repeats every 64 cells: the runway's cells 200..208
    // along x are 16..32 here, its centre line's row 302 is row 28.
    for (int z = 22; z < 34; z++)
        for (int x = 18; x < 30; x++) density[z * 64 + x] = 224;
    // A heavy shower over the lake's west shore, where the vehicles stand.
    for (int z = 14; z < 17; z++)
        for (int x = 30; x < 33; x++) density[z * 64 + x] = 255;
    return mkdata_WriteFile(dir, "PARTICLE.MAP", density);
}
