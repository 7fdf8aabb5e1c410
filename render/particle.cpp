// The falling particle field: rain and snow in a box around the viewer.
// Emitters fall through the box and release particles where the level's
// density map asks for them; the particles fall by kind, drift with a
// slowly turning wind, wrap around the box so that the field follows the
// viewer, and leave a short splash when they reach the ground.
#include "render/particle.h"

#include <cstring>

#include "base/cvar.h"
#include "base/file.h"
#include "base/life.h"
#include "base/math.h"
#include "display/otw.h"
#include "render/draw3d.h"
#include "render/frame_hooks.h"
#include "world/objgeom.h"
#include "render/object.h"
#include "render/render.h"
#include "render/view.h"
#include "world/objrec.h"
#include "world/pak.h"
#include "world/level.h"
#include "world/terrain.h"

// The field's state lives in this process record; `F` below is a reference to its render_Particles
// member, so every helper here works on that one shared field.
ParticleProcess particle_Process;
LIFE_PROCESS_RECORD(particle_Process)

namespace {

constexpr int32_t kHalfBox = 0x40000;
// Edge of the cubic box in x, y and z. It is a power of two, so RandomIn can mask with kBox - 1.
// Positions that leave the box are moved back by whole multiples of it.
constexpr int32_t kBox = 0x80000;
// Caps every wrap loop, so a coordinate far outside the box cannot make a loop run without end.
constexpr int32_t kWrapSteps = 100;
constexpr int32_t kEmitterFall = 0x4000;
constexpr int32_t kEmitterCeiling = 0x7530000;
// A splash lives this many frames. Its animation frame is age / 2, so frames 0 to 7.
constexpr int32_t kSplashAge = 16;
// Frames per wind phase. The phase cycles through 0 to 6, which are the seven rows of the table in
// WindTarget.
constexpr int32_t kPhaseFrames = 400;
constexpr int32_t kWindStep = 64;
// The two distance bands of the emitter ranks.
constexpr int32_t kBandNear = 96;
// An emitter of rank below kBandNear releases kind 1 (streaks), ranks kBandNear to kBandFar - 1
// release kind 2, and the rest release kind 4. For example, density 128 lets ranks 0 to 127
// release: 96 of them streaks and 32 of them kind 2.
constexpr int32_t kBandFar = 192;
// A rain streak nearer the eye than this is not drawn: so close it would
// stand across the view as a wide grey bar for the frame it passes by
// (from this depth on it is some 30 pixels long at most).
constexpr int32_t kStreakNearest = 0x20000;

// The field's own small models, loaded when the data set has them (a
// missing one is not drawn): a thin streak for the fast kind, flakes for
// the slower two, and the splashes of the fast kind and of the others.
const char* const kModelNames[3] = {"streak.pak", "flake1.pak", "flake2.pak"};
const char* const kSplashNames[2] = {"spray1.pak", "spray2.pak"};

ParticleField& F = particle_Process.render_Particles;

// Detaches n from l, which it must currently be in. Head and tail are patched when n is at an end,
// and n's links are cleared.
template <typename Node>
void Unlink(ParticleList<Node>& l, Node* n) {
    if (n->prev) n->prev->next = n->next;
    else l.head = n->next;
    if (n->next) n->next->prev = n->prev;
    else l.tail = n->prev;
    n->prev = n->next = nullptr;
    l.count--;
}

template <typename Node>
void Append(ParticleList<Node>& l, Node* n) {
    n->next = nullptr;
    n->prev = l.tail;
    if (l.tail) l.tail->next = n;
    else l.head = n;
    l.tail = n;
    l.count++;
}

// Moves the head of the free list to the tail of the active list. It returns nullptr when the pool
// is used up, and callers then simply create nothing.
template <typename Node>
Node* Take(ParticleList<Node>& freeList, ParticleList<Node>& active) {
    Node* n = freeList.head;
    if (!n) return nullptr;
    Unlink(freeList, n);
    Append(active, n);
    return n;
}

template <typename Node>
void Release(ParticleList<Node>& active, ParticleList<Node>& freeList, Node* n) {
    Unlink(active, n);
    Append(freeList, n);
}

// Steps v toward target by at most step without overshooting. With v = 0, target = 100 and step =
// 64, it gives 64 and then 100.
int32_t Towards(int32_t v, int32_t target, int32_t step) {
    if (v < target) return v + step < target ? v + step : target;
    return v - step > target ? v - step : target;
}

void WindTarget(void) {
    static const int32_t kTargets[7][2] = {{0, 0},       {0, 0},       {0x4000, 0x3000}, {0x4000, -0x1000},
                                           {-0x2000, 0x5000}, {0, 0}, {0x4000, 0x3000}};
    int32_t x = kTargets[F.phase][0], z = kTargets[F.phase][1];
    // Detail 1 blends z into x and keeps three quarters of z. Phase 2, {0x4000, 0x3000}, becomes x
    // = 0x2000 + 0xC00 = 0x2C00 and z = 0xC00 + 0x1800 = 0x2400.
    if (F.detail == 1) {
        const int32_t nx = x / 2 + z / 4;
        z = z / 4 + z / 2;
        x = nx;
    } else if (F.detail == 2) {
        // Detail 2 sets both components to half of the table's z.
        x = z / 2;
        z = z / 2;
    }
    if (!F.windEnabled || F.forceOff) x = z = 0;
    F.windTarget[0] = x;
    F.windTarget[1] = z;
}

// Moves a coordinate back into [lo, lo + kBox) by steps of the box size.
uint32_t WrapInto(uint32_t v, uint32_t lo) {
    // The difference is tested as signed, so this works even where unsigned world coordinates wrap
    // past zero. With lo = 0x100000 and v = 0xF0000, the difference is -0x10000, one kBox is
    // added, and the result is 0x170000.
    for (int32_t i = 0; i < kWrapSteps && (int32_t)(v - lo) < 0; i++) v += kBox;
    for (int32_t i = 0; i < kWrapSteps && (int32_t)(v - lo) >= kBox; i++) v -= kBox;
    return v;
}

uint32_t RandomIn(uint32_t lo) { return lo + (math_CosmeticRandom() & (kBox - 1)); }

// Centres the box horizontally on the player when followPlayer is set and a player exists,
// otherwise on the view. Vertically it is centred too, but the bottom never goes below the
// terrain; when it is clamped, nearGround enables splashes.
void BoxPlace(void) {
    const ObjectRecord* follow = F.followPlayer ? render_PlayerObject() : nullptr;
    const FixWorldPos at = follow ? follow->position : view_State.position;
    F.left = at.x - kHalfBox;
    F.nearZ = at.z - kHalfBox;
    // Computed in 64 bits so that subtracting near the low end of the range cannot overflow.
    int64_t bottom = (int64_t)at.y - kHalfBox;
    const int64_t ground = terrain_HeightBilinear(&at);
    F.nearGround = 0;
    if (bottom < ground) {
        bottom = ground;
        F.nearGround = 1;
    }
    F.bottom = bottom;
    F.top = bottom + kBox;
}

int32_t Density(void) {
    if (F.forceOff) return 0;
    if (F.forceFull) return 255;
    const ObjectRecord* player = render_PlayerObject();
    const FixWorldPos at = F.followPlayer && player ? player->position : view_State.position;
    // Bits 22 to 27 of z and x pick a cell in the 64 by 64 map. Each cell is 0x400000 wide, and
    // the map repeats every 0x10000000.
    int32_t d = F.densityMap[((at.z >> 22) & 0x3F) * 64 + ((at.x >> 22) & 0x3F)];
    if (F.detail == 1) d /= 2;
    else if (F.detail == 2) d /= 4;
    else if (d > 191) d = 255;
    else if (d < 64) d = 0;
    return d;
}

// Creates one particle of the given kind at p's position. If the pool is empty the particle is
// silently not created.
void Release(ParticleNode* p, int32_t kind) {
    ParticleNode* n = Take(F.particleFree, F.particles);
    if (!n) return;
    n->x = p->x;
    n->y = p->y;
    n->z = p->z;
    n->kind = kind;
}

// Each emitter falls, unless paused, and is respawned at a random x, z in the box once it drops
// below the bottom. That respawn is the only point at which it may release a particle. Emitters
// above the top, left behind when the box moves down, are shifted down by whole box heights.
void EmittersStep(int32_t frames, int32_t density) {
    for (ParticleEmitter& e : F.emitters) {
        if (!F.paused) e.y -= (int64_t)frames * kEmitterFall;
        if (e.y < F.bottom) {
            e.x = RandomIn(F.left);
            e.z = RandomIn(F.nearZ);
            for (int32_t i = 0; i < kWrapSteps && e.y < F.bottom; i++) e.y += kBox;
            // Only ranks below the current density release, so the density is the share of the 256
            // ranks that produce particles. An emitter at or above kEmitterCeiling never releases.
            if (density > 0 && e.rank < density && e.y < kEmitterCeiling) {
                ParticleNode at = {};
                at.x = e.x;
                at.y = (int32_t)e.y;
                at.z = e.z;
                Release(&at, e.rank < kBandNear ? 1 : e.rank >= kBandFar ? 4 : 2);
            }
        } else {
            for (int32_t i = 0; i < kWrapSteps && e.y >= F.top; i++) e.y -= kBox;
        }
    }
}

void ParticlesStep(int32_t frames) {
    // next is read before anything else because Release relinks p onto the free list and clears
    // its links.
    for (ParticleNode* p = F.particles.head; p;) {
        ParticleNode* next = p->next;
        // Fall per frame by kind: streaks are fastest and kind 4 is slowest.
        const int32_t fall = p->kind == 1 ? 0x6000 : p->kind == 2 ? 0x2000 : 0x800;
        p->x += (uint32_t)(frames * F.wind[0]);
        p->z += (uint32_t)(frames * F.wind[1]);
        p->y -= frames * fall;
        // Wrapping x and z into the box is what makes the field travel with the viewer instead of
        // being left behind.
        p->x = WrapInto(p->x, F.left);
        p->z = WrapInto(p->z, F.nearZ);
        // A particle falling out of the bottom leaves a splash only when the bottom is the ground.
        // A streak gives splash kind 1 and the other kinds give kind 2.
        if (p->y < F.bottom) {
            if (F.nearGround) {
                if (SplashNode* s = Take(F.splashFree, F.splashes)) {
                    s->age = 0;
                    s->x = p->x;
                    s->y = p->y;
                    s->z = p->z;
                    s->kind = p->kind == 1 ? 1 : 2;
                }
            }
            Release(F.particles, F.particleFree, p);
        } else if (p->y >= F.top) {
            for (int32_t i = 0; i < kWrapSteps && p->y >= F.top; i++) p->y -= kBox;
            // After shifting down, a particle that ends up below zero height is dropped instead of
            // kept.
            if (p->y < 0) Release(F.particles, F.particleFree, p);
        }
        p = next;
    }
    for (SplashNode* s = F.splashes.head; s;) {
        SplashNode* next = s->next;
        s->age += frames;
        // Splashes are removed once their age reaches kSplashAge; ages add up the frames of each
        // batch.
        if (s->age >= kSplashAge) Release(F.splashes, F.splashFree, s);
        s = next;
    }
}

// `nearest`: a view depth below which it is not drawn (0: none).
void DrawOne(_PAK_HEADER* model, uint32_t x, int32_t y, uint32_t z, uint8_t flags, uint8_t frame, const FixAngles& a,
             int32_t nearest = 0) {
    // Draws through a temporary unit-scale ObjectRecord on the stack. A null model, one that was
    // absent from the data set, draws nothing.
    if (!model) return;
    ObjectRecord o = {};
    o.model = model;
    o.drawFlags = flags;
    o.scale = 0x10000;
    o.angles = a;
    o.frame = frame;
    o.position = FixWorldPos{x, (uint32_t)y, z};
    render_ObjectToViewSpaceC(&o);
    // The view position is computed first, so the nearest-depth test can skip the full draw.
    if (o.viewPosition.z < nearest) return;
    render_ObjectDrawC(&o);
}

// Corners 0 to 3 are the bottom ring and 4 to 7 the top ring; the last four edges join them
// vertically.
void DrawBox(void) {
    const uint32_t x0 = F.left, x1 = F.left + kBox, z0 = F.nearZ, z1 = F.nearZ + kBox;
    const uint32_t y0 = (uint32_t)F.bottom, y1 = (uint32_t)F.top;
    const FixWorldPos c[8] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
                              {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}};
    static const int32_t kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : kEdges) draw_Line3D(&c[e[0]], &c[e[1]], 15);
}

}  // namespace

void render_ParticleFieldSetup(void) {
    // Frees any previous field first, so that setting up again does not leak the pools.
    render_ParticleFieldFree();
    // The weather of the level's region and time of day: its density map,
    // none (all 0) where it names none.
    std::memset(F.densityMap, 0, sizeof F.densityMap);
    const char* map = level_ParticleMapName();
    const int32_t n = map[0] ? file_LoadRaw(map, F.densityMap, sizeof F.densityMap) : 0;
    // A short or failed read leaves no partial map behind: the whole map is zeroed, and Density
    // then returns 0 everywhere.
    if (n != (int32_t)sizeof F.densityMap) std::memset(F.densityMap, 0, sizeof F.densityMap);
    F.particleBlock = new ParticleNode[PARTICLE_NODES]();
    F.splashBlock = new SplashNode[PARTICLE_SPLASHES]();
    // Every pool node starts on its free list.
    for (int32_t i = 0; i < PARTICLE_NODES; i++) Append(F.particleFree, &F.particleBlock[i]);
    for (int32_t i = 0; i < PARTICLE_SPLASHES; i++) Append(F.splashFree, &F.splashBlock[i]);
    for (int32_t i = 0; i < PARTICLE_EMITTERS; i++) {
        ParticleEmitter& e = F.emitters[i];
        // Ranks spread evenly over 0 to 255, matching the 0 to 255 density scale.
        e.rank = (i * 256) / PARTICLE_EMITTERS;
        e.x = (uint32_t)(i * 0x9E3779B1u);
        e.z = (uint32_t)(i * 0x7F4A7C15u);
        // Each emitter is offset downward by a different share of the box. Wrapping moves only by
        // whole boxes, so these different offsets keep the emitters at different heights.
        e.y = -((int64_t)i * (kBox / PARTICLE_EMITTERS));
    }
    for (int32_t k = 0; k < 3; k++) F.models[k] = pak_LoadIfPresent(kModelNames[k]);
    for (int32_t k = 0; k < 2; k++) F.splashModels[k] = pak_LoadIfPresent(kSplashNames[k]);
    F.windEnabled = 1;
    F.scale = 0x10000;
    particle_Process.render_ParticleFieldReady = 1;
}

// Counts frames since the last step. render_ParticleFieldStep consumes this count in one batch.
void render_ParticleFrameTick(void) { F.elapsed++; }

void render_ParticleFieldStep(void) {
    const int32_t n = F.elapsed;
    F.elapsed = 0;
    for (int32_t i = 0; i < n; i++) {
        // Wind is advanced frame by frame, so the phase timer and the Towards ramp do not depend
        // on how many frames each batch holds.
        if (++F.phaseTimer >= kPhaseFrames) {
            F.phaseTimer = 0;
            F.phase = F.phase >= 6 ? 0 : F.phase + 1;
        }
        WindTarget();
        F.wind[0] = Towards(F.wind[0], F.windTarget[0], kWindStep);
        F.wind[1] = Towards(F.wind[1], F.windTarget[1], kWindStep);
    }
    // Density and the box are refreshed even when no frame has elapsed, so the box always sits
    // around the current viewer.
    F.density = Density();
    BoxPlace();
    if (n <= 0) return;
    EmittersStep(n, F.density);
    ParticlesStep(n);
}

void render_ParticleFieldDraw(void) {
    render_ParticleFieldStep();
    // Locks the surface only if it is not already locked, and unlocks only in that case, leaving a
    // caller's lock as it was.
    const int32_t wasLocked = otw_Process.otw_State.locked;
    if (!wasLocked) otw_LockSurface();
    for (const ParticleNode* p = F.particles.head; p; p = p->next) {
        if (p->kind == 1) {
            // Rain streaks point along their fall.
            const FixWorldPos from = {p->x, (uint32_t)p->y, p->z};
            // The streak points from the particle toward where one frame of motion takes it: the
            // wind drift plus the kind-1 fall of 0x6000.
            const FixWorldPos to = {p->x + (uint32_t)F.wind[0], (uint32_t)(p->y - 0x6000), p->z + (uint32_t)F.wind[1]};
            const FixAngles a = {obj_Bearing(&from, &to), obj_ElevationReverse(&from, &to), 0};
            DrawOne(F.models[0], p->x, p->y, p->z, 0, 0, a, kStreakNearest);
        } else {
            // Kind 2 uses flake1 and kind 4 uses flake2. Both are drawn with RENDER_DRAW_FACING.
            DrawOne(F.models[p->kind == 2 ? 1 : 2], p->x, p->y, p->z, 0x4, 0, FixAngles{});
        }
    }
    for (const SplashNode* s = F.splashes.head; s; s = s->next)
        DrawOne(F.splashModels[s->kind == 1 ? 0 : 1], s->x, s->y, s->z, 0x4, (uint8_t)(s->age / 2), FixAngles{});
    if (cvar_Get(CVAR_PARTICLE_BOXES)) DrawBox();
    if (!wasLocked) otw_UnlockSurface();
}

void render_ParticleFieldFree(void) {
    // Setup calls this first, so it must leave pointers null and lists empty even when nothing was
    // allocated.
    delete[] F.particleBlock;
    delete[] F.splashBlock;
    F.particleBlock = nullptr;
    F.splashBlock = nullptr;
    F.particles = {};
    F.particleFree = {};
    F.splashes = {};
    F.splashFree = {};
    F.left = F.nearZ = 0;
    F.bottom = F.top = 0;
    F.nearGround = 0;
    F.phase = F.phaseTimer = 0;
    F.windTarget[0] = F.windTarget[1] = F.wind[0] = F.wind[1] = 0;
    F.elapsed = 0;
    F.scale = 0x10000;
    // The models go with the level.
    for (_PAK_HEADER*& m : F.models) m = nullptr;
    for (_PAK_HEADER*& m : F.splashModels) m = nullptr;
    // Clearing the ready flag marks the field as gone until the next setup.
    particle_Process.render_ParticleFieldReady = 0;
}
