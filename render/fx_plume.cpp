// The particle plume of the 3D card: rings of particles blown back from the
// emitter with a brighter core, their colour read from a ramp by their
// falling intensity, handed to the card as one array of records a frame.
#include <algorithm>
#include <cstring>

#include "base/fix.h"
#include "base/life.h"
#include "base/math.h"
#include "display/hw3d.h"
#include "display/hw3d_draw.h"
#include "display/project.h"
#include "render/fx.h"
#include "render/view.h"
#include "world/objrec.h"

// Starts zeroed, so the emitter's capacity is 0 until fx_PlumeReset runs; fx_PlumeEngine and
// fx_PlumeFrame treat a capacity outside 1..FX_PLUME_CAPACITY as a call to set it up.
FxPlumeProcess fx_plume_Process;
LIFE_PROCESS_RECORD(fx_plume_Process)

namespace {

// Each frame emits up to kRings × (kRingParticles + 1) = 44 particles: ten ring particles and one
// core particle per ring, until the 400 slots are full.
constexpr int32_t kRings = 4;
constexpr int32_t kRingParticles = 10;
// A quarter turn is 128 steps, so a full turn is 512, and the ten directions 0, 51, …, 459 sit
// nearly evenly around it.
constexpr int32_t kRingStep = 51;        // sine-table steps between directions
// In card units: ring 3 starts 3 × 1280 = 3840 behind the origin.
constexpr int32_t kRingSpacing = 1280;   // axial offset between rings
// The ramp moves this much a frame, so going from 0 to FX_PLUME_RAMP_MAX (4608) takes 36 frames.
constexpr int32_t kRampStep = 128;
constexpr int32_t kQuarterTurn = 128;    // sine-table steps from sine to cosine

// Rebuilt by Submit each frame; only the first `count` entries are handed to the card.
_HW3D_PARTICLE g_records[FX_PLUME_CAPACITY];

// The sign bit is masked off, so the masks and shifts below always give non-negative values.
int32_t Random(void) { return math_CosmeticRandomNext() & 0x7FFFFFFF; }

// Blown straight back, a little faster or slower each.
FixVec3 Velocity(void) { return {0, 0, -(Random() & 0x3F) - 5120}; }

// When the emitter is full, the particle is dropped without notice. Its colour is read from the
// ramp entry at intensity >> 8: for example, 5000 reads entry 19, and anything past 16383 reads
// the last entry.
void Emit(FxPlumeEmitter& e, const FixVec3& at, int32_t size, int32_t life, int32_t alpha, int32_t intensity,
          int32_t step, uint8_t core) {
    if (e.count >= e.capacity) return;
    FxPlumeEmitter::Particle& p = e.particles[e.count];
    e.position[e.count] = at;
    p.velocity = Velocity();
    p.size = size;
    p.life = life;
    p.alpha = (uint8_t)std::clamp(alpha, 0, 255);
    p.intensity = intensity;
    p.step = step;
    p.core = core;
    p.active = 1;
    p.colour = e.colours[std::clamp(intensity >> 8, 0, FX_PLUME_RAMP - 1)];
    e.count++;
}

// Runs every frame, whether or not the emitter is enabled; `enabled` only gates the ramp in
// fx_PlumeFrame.
void Emission(FxPlumeEmitter& e) {
    const int32_t* sine = fix_SinTable();
    for (int32_t ring = 0; ring < kRings && e.count < e.capacity; ring++) {
        const int32_t offset = ring * kRingSpacing;
        for (int32_t k = 0; k < kRingParticles && e.count < e.capacity; k++) {
            const int32_t a = Random();
            // A radius of 128..255: bit 7 is always set.
            const int64_t radius = (a & 0x7F) | 0x80;
            const int64_t sn = sine[k * kRingStep], cs = sine[k * kRingStep + kQuarterTurn];
            // x follows the sine and y the cosine of the ring direction. z lies behind the origin
            // by the ring's offset plus 0..1023.
            const FixVec3 at = {e.origin.x + (int32_t)((radius * sn * 24) >> 16),
                                e.origin.y + (int32_t)((radius * cs * 24) >> 16),
                                e.origin.z - offset - (Random() & 0x3FF)};
            // ramp >> 9 runs 0..9 over the ramp's range, so ring particles start with alpha 8..11
            // at ramp 0 and 17..20 at full ramp.
            const int32_t alpha = (e.ramp >> 9) - ((a >> 5) & 3) + 11;
            // The intensity is the ramp plus 0..4095. It falls 80 a frame, so from ramp 0 a ring
            // particle lasts at most about 52 frames, well inside its 1000-frame life.
            Emit(e, at, 10240, 1000, alpha, e.ramp + ((Random() & 0xFFFF) >> 4), -80, 0);
        }
        // One core particle per ring, at the origin itself: bigger, hotter by 7168, slower to cool
        // (−48 a frame) and shorter-lived.
        Emit(e, e.origin, 0x4000, 500, (e.ramp >> 9) + 8, e.ramp + 7168, -48, 1);
    }
}

// Particles are removed when their life, alpha or intensity runs out. Removal swaps in the last
// particle, so the order of particles is not kept. Each survivor moves by its velocity, cools by
// its step, has its colour re-read and loses one alpha a frame.
void Update(FxPlumeEmitter& e) {
    for (int32_t i = 0; i < e.count;) {
        FxPlumeEmitter::Particle& p = e.particles[i];
        p.life--;
        if (p.life <= 0 || p.alpha == 0 || p.intensity <= 0) {
            // The last particle takes the slot; it is looked at next.
            e.count--;
            e.particles[i] = e.particles[e.count];
            e.position[i] = e.position[e.count];
            continue;
        }
        FixVec3& at = e.position[i];
        // The sums are made in unsigned arithmetic, so they wrap instead of overflowing as signed
        // values.
        at.x = (int32_t)((uint32_t)at.x + (uint32_t)p.velocity.x);
        at.y = (int32_t)((uint32_t)at.y + (uint32_t)p.velocity.y);
        at.z = (int32_t)((uint32_t)at.z + (uint32_t)p.velocity.z);
        p.intensity += p.step;
        p.colour = e.colours[std::clamp(p.intensity >> 8, 0, FX_PLUME_RAMP - 1)];
        int32_t alpha = p.alpha - 1;
        // Once the core has cooled below 4096, it fades twice as fast.
        if (p.core && p.intensity < 4096) alpha--;
        p.alpha = (uint8_t)std::max(alpha, 0);
        i++;
    }
}

// Model space to view space: the aircraft's rotation, then the view's,
// then the aircraft's place before the camera.
void Submit(FxPlumeEmitter& e, ObjectRecord* aircraft) {
    // Nothing is built when there are no particles, when the card is not active, or when it offers
    // no record-list entry.
    if (e.count <= 0 || !hw3d_Process.hw3d_Active || !hw3d_Process.hw3d_Descriptor.recordList) return;
    // Kept between calls; only the first `count` entries hold this frame's points.
    static FixVec3 view[FX_PLUME_CAPACITY];
    FixSinCosBlock block;
    // The aircraft's angles become the current rotation, which fix_RotateAllInverse applies to
    // each particle in the loop below.
    fix_SinCosAngles(aircraft->angles.heading, aircraft->angles.pitch, aircraft->angles.roll, &block);
    fix_TrigToDouble(&block);
    for (int32_t i = 0; i < e.count; i++) {
        const FixVec3& at = e.position[i];
        // Card units back to world units (a quarter): the default origin z of −0x18000 becomes
        // −0x6000.
        const FixVec3 model = {at.x >> FX_PLUME_UNIT_SHIFT, at.y >> FX_PLUME_UNIT_SHIFT, at.z >> FX_PLUME_UNIT_SHIFT};
        fix_RotateAllInverse(&view[i], &model);
    }
    // The view matrix replaces the aircraft's rotation here. The first loop must therefore finish
    // for every particle before the second loop starts.
    fix_TrigToDouble(&view_State.viewMatrix);
    for (int32_t i = 0; i < e.count; i++) {
        FixVec3& v = view[i];
        fix_RotateAll(&v, &v);
        v.x = (int32_t)((uint32_t)v.x + (uint32_t)aircraft->viewPosition.x);
        v.y = (int32_t)((uint32_t)v.y + (uint32_t)aircraft->viewPosition.y);
        v.z = (int32_t)((uint32_t)v.z + (uint32_t)aircraft->viewPosition.z);
        const FxPlumeEmitter::Particle& p = e.particles[i];
        _HW3D_PARTICLE& r = g_records[i];
        r = _HW3D_PARTICLE{};
        r.colour = p.colour;
        r.active = p.active;
        r.alpha = p.alpha;
        r.core = p.core;
        r.x = v.x, r.y = v.y, r.z = v.z;
        r.vx = p.velocity.x, r.vy = p.velocity.y, r.vz = p.velocity.z;
        r.life = p.life;
        r.intensity = p.intensity;
        r.intensityStep = p.step;
        r.size = p.size;
        // Only points more than 0x1000 in front are projected; the rest keep the zero screen place
        // and radius of the cleared record.
        if (v.z > 0x1000) {
            FixScreenPoint s;
            fix_ProjectToScreen(&v, &s);
            r.screenX = s.x, r.screenY = s.y;
            const FixVec3 edge = {v.x + (p.size >> FX_PLUME_UNIT_SHIFT), v.y, v.z};
            FixScreenPoint t;
            fix_ProjectToScreen(&edge, &t);
            // The screen distance to a point one size (in world units) to the side gives the
            // radius. Screen coordinates carry seven fraction bits (as DotsDraw's >> 7 reads
            // them), so /128 gives pixels, with a minimum of 1.
            r.radius = std::max((t.x - s.x) / 128, 1);
        }
    }
    hw3d_Process.hw3d_Descriptor.recordList(g_records, e.count, (int32_t)sizeof(_HW3D_PARTICLE));
}

}  // namespace

// Does not touch fx_PlumePass; the emitter is left off and empty until fx_PlumeEngine turns it on.
void fx_PlumeReset(void) {
    FxPlumeEmitter& e = fx_plume_Process.fx_Plume;
    e.enabled = e.fading = 0;
    e.ramp = 0;
    e.count = 0;
    e.capacity = FX_PLUME_CAPACITY;
    e.origin = {0, 0, -0x18000};  // the tail, until the engine tells the exhaust's place
    // Dark smoke, through red and orange, to a white-hot core.
    for (int32_t i = 0; i < FX_PLUME_RAMP; i++) {
        // t runs 0..255 across the 64 entries. At i = 0 the colour is (48, 24, 24). At i = 32, t =
        // 129 gives (255, 138, 24). At i = 63, every channel is 255.
        const int32_t t = i * 255 / (FX_PLUME_RAMP - 1);
        const int32_t r = std::min(48 + t * 2, 255), g = std::clamp(t * 2 - 120, 24, 255),
                      b = std::clamp(t * 3 - 480, 24, 255);
        // Packed as 0x00BBGGRR, the layout FxPlumeEmitter::colours declares.
        e.colours[i] = (uint32_t)b << 16 | (uint32_t)g << 8 | (uint32_t)r;
    }
}

// Each call sets the pass and the emitter on, and sets fading whenever the afterburner is off; the
// ramp itself moves only in fx_PlumeFrame.
void fx_PlumeEngine(int32_t afterburner, const FixVec3* exhaust) {
    FxPlumeEmitter& e = fx_plume_Process.fx_Plume;
    if (e.capacity <= 0 || e.capacity > FX_PLUME_CAPACITY) fx_PlumeReset();
    fx_plume_Process.fx_PlumePass = 1;
    e.enabled = 1;
    e.fading = afterburner ? 0 : 1;
    // A null or all-zero exhaust keeps the previous origin. Otherwise the world place is shifted
    // up by two into card units, through unsigned values so that the shift cannot overflow as a
    // signed value.
    if (exhaust && (exhaust->x | exhaust->y | exhaust->z))
        e.origin = {(int32_t)((uint32_t)exhaust->x << FX_PLUME_UNIT_SHIFT), (int32_t)((uint32_t)exhaust->y << FX_PLUME_UNIT_SHIFT),
                    (int32_t)((uint32_t)exhaust->z << FX_PLUME_UNIT_SHIFT)};
}

// Does nothing for a null aircraft. The order matters: Update runs right after Emission, so new
// particles age and move once before their first Submit.
void fx_PlumeFrame(ObjectRecord* aircraft) {
    FxPlumeEmitter& e = fx_plume_Process.fx_Plume;
    if (!aircraft) return;
    if (e.capacity <= 0 || e.capacity > FX_PLUME_CAPACITY) fx_PlumeReset();
    if (e.enabled) {
        if (e.fading)
            e.ramp = std::max(e.ramp - kRampStep, 0);
        else
            e.ramp = std::min(e.ramp + kRampStep, FX_PLUME_RAMP_MAX);
    }
    Emission(e);
    Update(e);
    Submit(e, aircraft);
}
