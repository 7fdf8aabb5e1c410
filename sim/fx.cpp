// Visual effects: sprites, smoke, fragments, fire, debris, wrecks and the
// composite explosions built from them. Each effect is a record of the
// client's effect pools that steps itself every frame and removes itself
// when its life runs out. An empty pool only means fewer effects. The
// pictures are the renderer's.
#include "sim/fx.h"

#include <cstring>

#include "base/fix.h"
#include "base/math.h"
#include "platform/simlog.h"
#include "world/objrec.h"
#include "world/level.h"
#include "world/objarray.h"
#include "world/pak.h"
#include "world/terrain.h"
#include "sim/obj.h"
#include "sim/objmove.h"
#include "sim/sim_state.h"
#include "base/life.h"


namespace {

// Pairs a model file name with the effect-type slot it fills; fx_TypeFromModel writes the slot
// into each entry whose name matches.
struct TypeModel {
    const char* name;
    int32_t* type;
};
// Which fixed model each effect type draws with.
const TypeModel kTypeModels[] = {
    {"flak.pak", &sim_Process.fx.fx_TypeFlak},        {"ex1.pak", &sim_Process.fx.fx_TypeSmallExplosion}, {"ex2.pak", &sim_Process.fx.fx_TypeKillSprite},
    {"debris.pak", &sim_Process.fx.fx_TypeDebris},    {"flames.pak", &sim_Process.fx.fx_TypeFragment},    {"fsmoke.pak", &sim_Process.fx.fx_TypeSmoke},
    {"husk1.pak", &sim_Process.fx.fx_TypeWreck},      {"ex4.pak", &sim_Process.fx.fx_TypeImpact},         {"ex5.pak", &sim_Process.fx.fx_TypeGroundBurst},
    {"ex6.pak", &sim_Process.fx.fx_TypeGroundFire},   {"strail.pak", &sim_Process.fx.fx_TypeNearby},      {"paper.pak", &sim_Process.fx.fx_TypeSeat},
};

// Camera distance above which weapon_SpawnNearbyEffect makes nothing; it is compared as a plain
// signed integer.
constexpr int32_t kNearbyRange = 0x5F00000;
// Draw flags of new effects. Sprites take kSprite alone, puffs, fragments and fires take kSprite
// with kScaled, debris and the nearby effect take kScaled alone, and wrecks take none.
constexpr uint8_t kSprite = 0x04;
constexpr uint8_t kScaled = 0x10;

// Every random draw in these routines goes through here, so the order of draws inside a spawner
// decides which value feeds which field.
uint32_t Rnd(void) { return math_EffectRandom(); }

// State kept for the process. g_taken is read by Explosion straight after a spawn to change the
// record that spawn just made.
struct FxProcessLocal {
    // The record the last take gave (the explosions lift what they just made).
    ObjectRecord* g_taken = nullptr;
    // Roll given to fragments. Each fx_FragmentSpawn XORs its index into it, so the roll depends
    // on the run of indices so far: from 0, indices 9, 8 and 7 give 9, then 1, then 6.
    int32_t g_lastRoll = 0;
};
FxProcessLocal g_process;
// These references alias the record's fields, so the code below reads them as plain globals.
constexpr ObjectRecord*& g_taken = g_process.g_taken;
constexpr int32_t& g_lastRoll = g_process.g_lastRoll;

// Only a successful take updates g_taken. When the pool is empty it keeps the previous record,
// which is why callers read it only after a success.
ObjectRecord* Take(int32_t type, const FixWorldPos* p) {
    ObjectRecord* o = fx_EffectTake(type, p);
    if (o) g_taken = o;
    return o;
}

// Frame count of the record's model. It is at least 1 even with no record or model, so a life of
// Frames * k is never zero.
int32_t Frames(const ObjectRecord* o) { return fx_ModelFrames(o ? o->model : nullptr); }

// The routines, draw flags and draw kind of a new effect; no second pass.
void Routines(ObjectRecord* o, ObjectRoutine think, uint8_t flags, ObjectDrawKind draw) {
    o->think = think;
    o->secondPass = nullptr;
    o->drawFlags = flags;
    o->drawKind = draw;
}

// Life - 1; at 0 the effect removes itself (true).
bool LifeOut(ObjectRecord* o) {
    // The decrement comes first. A life of 3 thinks twice and is removed on the third call, and a
    // life of 0 or less is removed at once.
    if (--fx_Fields(o)->life > 0) return false;
    obj_Remove(o, nullptr);
    return true;
}

// Life, age and frame shift of a sprite.
void SpriteLife(ObjectRecord* o, int32_t life, uint8_t shift) {
    // fx_SpriteThink shows frame frameCounter >> shift. With shift 3 each frame lasts 8 steps, so
    // a life of Frames * 8 plays the animation through exactly once.
    EffectObjectFields* f = fx_Fields(o);
    f->life = life;
    f->frameShift = shift;
    o->frameCounter = 0;
    o->frame = 0;
}

// Returns null when the pool is empty. size is stored cut to 16 bits.
ObjectRecord* SpriteAt(int32_t type, const FixWorldPos* p, int32_t size) {
    ObjectRecord* o = Take(type, p);
    if (!o) return nullptr;
    Routines(o, fx_SpriteThink, kSprite, OBJ_DRAW_SPRITE_SCALED);
    SpriteLife(o, Frames(o) * 8, 3);
    fx_Fields(o)->spriteSize = (uint16_t)size;
    return o;
}

// A sprite standing on the terrain under the position.
ObjectRecord* GroundSprite(ObjectRecord* o) {
    // Takes the record straight from the caller's Take, so a null from an empty pool passes
    // through. The draw flags stay as the take gave them.
    if (!o) return nullptr;
    o->think = fx_SpriteThink;
    o->secondPass = nullptr;
    o->drawKind = OBJ_DRAW_OBJECT;
    o->angles = {};
    SpriteLife(o, Frames(o) * 8, 3);
    obj_GroundHeightSet(o, -1);
    return o;
}

// Adds a signed offset to an unsigned world coordinate with wrap-around, so negative offsets move
// the coordinate down without signed overflow.
uint32_t Add(uint32_t a, int32_t d) { return a + (uint32_t)d; }

// Adds one step of velocity per call; each coordinate wraps modulo 2^32.
void Move(ObjectRecord* o, const FixVec3& v) {
    o->position.x = Add(o->position.x, v.x);
    o->position.y = Add(o->position.y, v.y);
    o->position.z = Add(o->position.z, v.z);
}

// Turns v by heading, pitch and roll in the order given by `order`
// ("yxz": about y, then x, then z).
void Turn(FixVec3* v, int32_t heading, int32_t pitch, int32_t roll, const char* order) {
    FixSinCosBlock b;
    fix_SinCosAngles(heading, pitch, roll, &b);
    fix_TrigToDouble(&b);
    // The rotations run in string order, each on the result of the last. Any character other than
    // 'y' or 'x' rotates about z.
    for (const char* c = order; *c; c++) {
        if (*c == 'y') fix_RotateAboutY(v, v);
        else if (*c == 'x') fix_RotateAboutX(v, v);
        else fix_RotateAboutZ(v, v);
    }
}

// Multiplies by factor/256 in 64 bits. For example 0x6666 with factor 0xE0 gives 26214 * 224 / 256
// = 22937 (0x5999), and a factor of 0x100 leaves v unchanged.
int32_t Scaled(int32_t v, uint32_t factor) { return (int32_t)(((int64_t)v * factor) >> 8); }

// A smoke puff thrown off a fragment or a fire.
void PuffFrom(const ObjectRecord* src, int32_t offsetMask, int32_t scaleMask, int32_t lifeFactor, uint8_t shift,
              int32_t ageMask, int32_t ageDivisor) {
    FixWorldPos at = src->position;
    // offsetMask must be one less than a power of two for this to centre the offset: 0xFFFF gives
    // offsets from -0x8000 to 0x7FFF on each axis.
    const int32_t half = (offsetMask + 1) / 2;
    at.x = Add(at.x, (int32_t)(Rnd() & (uint32_t)offsetMask) - half);
    at.y = Add(at.y, (int32_t)(Rnd() & (uint32_t)offsetMask) - half);
    at.z = Add(at.z, (int32_t)(Rnd() & (uint32_t)offsetMask) - half);
    ObjectRecord* p = Take(sim_Process.fx.fx_TypeSmoke, &at);
    if (!p) return;
    Routines(p, fx_PuffThink, kSprite | kScaled, OBJ_DRAW_OBJECT);
    // The new scale is the mean of a random value under scaleMask and the source's scale.
    p->scale = (int32_t)(((int64_t)(Rnd() & (uint32_t)scaleMask) + src->scale) / 2);
    SpriteLife(p, Frames(p) * lifeFactor, shift);
    // r moves the puff forward in its animation and cuts its life by the same amount, so it starts
    // already aged. An older source gives an older puff.
    const int32_t r = (int32_t)(Rnd() & (uint32_t)ageMask) + src->frameCounter / ageDivisor;
    p->frameCounter += r;
    fx_Fields(p)->life -= r;
    // The life is floored at 1, so even an over-aged puff lasts one think.
    if (fx_Fields(p)->life <= 0) fx_Fields(p)->life = 1;
}

// The kill and air explosions: fragments, fires, then three sprites; an
// empty pool ends a loop but never the steps after it.
void Explosion(const FixWorldPos* p, uint32_t fireMask, bool upwards) {
    if (!p) return;
    const FixWorldPos centre = *p;
    // n runs from 2 to 9, and the loop counts i from n down to 0. That makes 3 to 10 fragments,
    // all with indices inside fx_FragmentSpawn's 0..9.
    const int32_t n = 2 + (int32_t)(Rnd() & 7);
    for (int32_t i = n; i >= 0; i--) {
        // A failed spawn leaves g_taken on an older record, so the loop breaks before reading it.
        if (fx_FragmentSpawn(&centre, i) < 0) break;
        if (upwards) {
            EffectObjectFields* f = fx_Fields(g_taken);
            // Makes the vertical speed positive and adds 0x200, so every fragment of a kill
            // explosion starts out rising.
            f->velocity.y = (f->velocity.y < 0 ? -f->velocity.y : f->velocity.y) + 0x200;
        }
    }
    // Air explosions (mask 15) make 4 to 19 fires, and kill explosions (mask 7) make 4 to 11.
    const int32_t m = 4 + (int32_t)(Rnd() & fireMask);
    for (int32_t i = 0; i < m; i++) {
        if (fx_FireSpawn(&centre) < 0) break;
        if (upwards) {
            EffectObjectFields* f = fx_Fields(g_taken);
            f->velocity.y = (f->velocity.y < 0 ? -f->velocity.y : f->velocity.y) + 0x200;
        }
    }
    for (int32_t i = 0; i < 3; i++) {
        FixWorldPos at = centre;
        // Each sprite lands within -0x10000..0xFFFF of the centre on every axis.
        at.x = Add(at.x, (int32_t)(Rnd() & 0x1FFFF) - 0x10000);
        at.y = Add(at.y, (int32_t)(Rnd() & 0x1FFFF) - 0x10000);
        at.z = Add(at.z, (int32_t)(Rnd() & 0x1FFFF) - 0x10000);
        ObjectRecord* s = SpriteAt(sim_Process.fx.fx_TypeKillSprite, &at, 190);
        if (!s) break;
        // Frames * 16 at shift 4 still plays the animation once, but at half the rate of
        // SpriteAt's own life.
        SpriteLife(s, Frames(s) * 16, 4);
    }
}

// A random horizontal offset of the given length.
FixVec3 RandomOffset(uint32_t lengthMask) {
    // The length is drawn from 0 to lengthMask, then turned about y by a random heading, so y
    // stays 0.
    FixVec3 v = {0, 0, (int32_t)(Rnd() & lengthMask)};
    Turn(&v, (int32_t)(Rnd() & FIX_ANGLE_MASK), 0, 0, "y");
    return v;
}

void Blast(const FixWorldPos* p, int32_t count, uint32_t lengthMask) {
    if (!p) return;
    const FixWorldPos centre = *p;
    int32_t made = 0;
    // Each sprite stands at the terrain height under its random offset. The loop stops at the
    // first empty pool, and the log reports how many were made.
    for (int32_t i = 0; i < count; i++) {
        const FixVec3 d = RandomOffset(lengthMask);
        FixWorldPos at = {Add(centre.x, d.x), centre.y, Add(centre.z, d.z)};
        at.y = (uint32_t)terrain_HeightBilinear(&at);
        // The cell flag marks water: land takes the small explosion.
        ObjectRecord* s = terrain_CellFlagGet(&at) ? fx_GroundBurstSpawn(&at) : fx_SmallExplosion(&at);
        if (!s) break;
        // fx_DelayThink counts this random 0..31 down before the sprite starts animating, so the
        // blast's sprites go off staggered.
        s->frameCounter = (int32_t)(Rnd() & 31);
        s->think = fx_DelayThink;
        s->drawKind = OBJ_DRAW_SPRITE;
        made++;
    }
    plat_SimLog("fx", "blast %u %u %u sprites=%d", centre.x, centre.y, centre.z, (int)made);
}

}  // namespace
LIFE_PROCESS_RECORD(g_process)

int32_t fx_ModelFrames(const _PAK_HEADER* model) {
    // The frame count comes from bits 16 to 23 of word68. A zero count or a missing model gives 1.
    const int32_t n = model ? (int32_t)((model->word68 >> 16) & 0xFF) : 0;
    return n > 0 ? n : 1;
}

void fx_TypeFromModel(const char* name, int32_t slot) {
    if (!name) return;
    // Every matching entry is set. A name with no match, or a null name, changes nothing.
    for (const TypeModel& t : kTypeModels)
        if (!strcmp(t.name, name)) *t.type = slot;
}

// ---- Spawners ----

ObjectRecord* fx_SmallExplosion(const FixWorldPos* position) { return SpriteAt(sim_Process.fx.fx_TypeSmallExplosion, position, 190); }

ObjectRecord* fx_FlakBurst(const FixWorldPos* position) {
    if (position) plat_SimLog("fx", "flak %u %u %u", position->x, position->y, position->z);
    // A flak burst is a sprite of size 95, half the 190 used for small explosions.
    return SpriteAt(sim_Process.fx.fx_TypeFlak, position, 95);
}

ObjectRecord* fx_ModelPuffSpawn(const ObjectRecord* object) {
    if (!object) return nullptr;
    ObjectRecord* o = Take(sim_Process.fx.fx_TypeSmoke, &object->position);
    if (!o) return nullptr;
    Routines(o, fx_PuffThink, kSprite | kScaled, OBJ_DRAW_OBJECT);
    o->scale = 0x2000;
    // At shift 2, a life of Frames * 4 plays the animation once at four steps per frame.
    SpriteLife(o, Frames(o) * 4, 2);
    return o;
}

ObjectRecord* fx_ImpactSpriteSpawn(const ObjectRecord* object) {
    return object ? GroundSprite(Take(sim_Process.fx.fx_TypeImpact, &object->position)) : nullptr;
}

ObjectRecord* fx_GroundBurstSpawn(const FixWorldPos* position) {
    if (position) plat_SimLog("fx", "burst %u %u %u", position->x, position->y, position->z);
    return GroundSprite(Take(sim_Process.fx.fx_TypeGroundBurst, position));
}

ObjectRecord* fx_AirBurstSpawn(const FixWorldPos* position) {
    return GroundSprite(Take(sim_Process.fx.fx_TypeGroundFire, position));
}

ObjectRecord* fx_GroundFireSpawn(const ObjectRecord* object) {
    // fx_EffectSpawnAtObject is used instead of Take, so g_taken is not updated here, nor in
    // fx_WreckSpawn.
    return object ? GroundSprite(fx_EffectSpawnAtObject(sim_Process.fx.fx_TypeGroundFire, &object->position)) : nullptr;
}

ObjectRecord* fx_WreckSpawn(const FixWorldPos* position) {
    ObjectRecord* o = fx_EffectSpawnAtObject(sim_Process.fx.fx_TypeWreck, position);
    if (position) plat_SimLog("fx", "wreck %u %u %u%s", position->x, position->y, position->z, o ? "" : " none");
    if (!o) return nullptr;
    Routines(o, fx_WreckThink, 0, OBJ_DRAW_OBJECT);
    EffectObjectFields* f = fx_Fields(o);
    f->life = 1200;
    // A countdown of 0 makes the first think emit smoke at once. After that the countdown is reset
    // to 30, giving one puff every 30 thinks for the wreck's 1200-think life.
    f->countdown = 0;
    return o;
}

ObjectRecord* fx_WreckSpawnAlt(const FixWorldPos* position) { return fx_WreckSpawn(position); }

ObjectRecord* weapon_SpawnNearbyEffect(ObjectRecord* object, int32_t cameraDistance) {
    // No think routine is set. The animation advances only through the second pass,
    // fx_SpriteThinkPass, and the effect takes the source object's angles.
    if (!object || cameraDistance > kNearbyRange) return nullptr;
    ObjectRecord* o = Take(sim_Process.fx.fx_TypeNearby, &object->position);
    if (!o) return nullptr;
    o->think = nullptr;
    o->secondPass = fx_SpriteThinkPass;
    o->drawKind = OBJ_DRAW_OBJECT;
    o->drawFlags = kScaled;
    o->angles = object->angles;
    o->scale = 0x20000;
    SpriteLife(o, Frames(o) * 8, 3);
    return o;
}

// ---- Composite spawners ----

void fx_AirExplosion(const FixWorldPos* position) {
    if (position) plat_SimLog("fx", "air %u %u %u", position->x, position->y, position->z);
    Explosion(position, 15, false);
}

void fx_KillExplosion(const FixWorldPos* position) {
    if (position) plat_SimLog("fx", "kill %u %u %u", position->x, position->y, position->z);
    Explosion(position, 7, true);
}

void fx_DebrisBurst(const FixWorldPos* position, int32_t count) {
    if (!position) return;
    for (int32_t i = 0; i < count; i++) {
        // Each component lies in -0x1000000..0xFFFFFF. The normalized vector is the direction, and
        // the same three raw values become the starting angles.
        const int32_t a = (int32_t)(Rnd() & 0x1FFFFFF) - 0x1000000;
        const int32_t b = (int32_t)(Rnd() & 0x1FFFFFF) - 0x1000000;
        const int32_t c = (int32_t)(Rnd() & 0x1FFFFFF) - 0x1000000;
        FixVec3 d = {a, b, c};
        fix_Normalize(&d);
        ObjectRecord* o = Take(sim_Process.fx.fx_TypeDebris, position);
        if (!o) return;
        o->scale = 0x18000 + (int32_t)(Rnd() & 0x1FFFF);
        // The frame comes from the low two bits of the random scale.
        o->frame = (uint8_t)(o->scale & 3);
        Routines(o, fx_DebrisThink, kScaled, OBJ_DRAW_OBJECT);
        o->velocity = d;
        o->angles = {a, b, c};
        o->speed = 0x6000;
        // fx_DebrisThink counts this down as the lifetime. The loss per think grows by 2, so after
        // k thinks the total loss is k(k+1): 0x6000 = 24576 reaches 0 at think 157, just before
        // removal at 160.
        o->frameCounter = 160;
        fx_Fields(o)->speedLoss = 0;
    }
}

void fx_BombBlast(const FixWorldPos* position) { Blast(position, 64, 0x1FFFFF); }

void fx_WideBlast(const FixWorldPos* position) { Blast(position, 256, 0x3FFFFF); }

namespace {
const FixVec3 kFragmentDirections[10] = {
    {0x3333, 0x3333, 0x3333},  {-0x3333, 0x3333, -0x3333}, {0x3333, 0x3333, -0x3333}, {-0x3333, 0x3333, 0x3333},
    {0, 0, 0x6666},            {0x6666, 0, 0},             {0, 0, -0x6666},           {-0x6666, 0, 0},
    {-0x3333, 0x1999, 0x1999}, {0x1999, -0x1999, -0x3333},
};
}  // namespace

int32_t fx_FragmentSpawn(const FixWorldPos* position, int32_t n) {
    // Bad input returns -1 before any draw. Past this point the random draws and the g_lastRoll
    // change happen even when the take then fails.
    if (!position || n < 0 || n > 9) return -1;
    const int32_t heading = (int32_t)(Rnd() & 0x3FFFFF) - 0x200000;
    const int32_t pitch = (int32_t)(Rnd() & 0x1FFFFF) - 0x100000;
    g_lastRoll ^= n;
    FixVec3 v = kFragmentDirections[n];
    Turn(&v, heading, pitch, g_lastRoll, "yxz");
    ObjectRecord* o = Take(sim_Process.fx.fx_TypeFragment, position);
    if (!o) return -1;
    Routines(o, fx_FragmentThink, kSprite | kScaled, OBJ_DRAW_OBJECT);
    // Indices below 4 start from the smaller base scale.
    o->scale = (int32_t)(Rnd() & 0x1FFF) + (n < 4 ? 0x2000 : 0x4000);
    // k runs from 0xE0 to 0xFF, so the speed is between 7/8 and 255/256 of the table direction.
    const uint32_t k = (Rnd() & 31) + 0xE0;
    EffectObjectFields* f = fx_Fields(o);
    f->velocity = {Scaled(v.x, k), Scaled(v.y, k), Scaled(v.z, k)};
    o->frameCounter = (int32_t)(Rnd() & 31) + 4;
    // frameCounter rises as life falls, and their sum stays 0x80. The counter therefore ends near
    // 0x7F, and the frame shown (>> 4) at most 7.
    f->life = 0x80 - o->frameCounter;
    return 0;
}

int32_t fx_FireSpawn(const FixWorldPos* position) {
    if (!position) return -1;
    const int32_t heading = (int32_t)(Rnd() & 0x1FFFFFF);
    const int32_t pitch = (int32_t)(Rnd() & 0xFFFFFF) - 0x800000;
    FixVec3 v = {0, 0, 0x6666};
    Turn(&v, heading, pitch, 0, "xy");
    ObjectRecord* o = Take(sim_Process.fx.fx_TypeSmoke, position);
    if (!o) return -1;
    Routines(o, fx_FireThink, kSprite | kScaled, OBJ_DRAW_OBJECT);
    o->scale = (int32_t)(Rnd() & 0x1FFF) + 0x2000;
    // Fires use k from 0xA0 to 0xBF, a slower scaling than fragments.
    const uint32_t k = (Rnd() & 31) + 0xA0;
    fx_Fields(o)->velocity = {Scaled(v.x, k), Scaled(v.y, k), Scaled(v.z, k)};
    SpriteLife(o, Frames(o) * 8, 3);
    return 0;
}

// ---- Think routines ----

void fx_SpriteThink(ObjectRecord* object) {
    if (!object) return;
    if (LifeOut(object)) return;
    EffectObjectFields* f = fx_Fields(object);
    // The frame is taken from the counter before the increment, so the first think shows frame 0.
    object->frame = (uint8_t)(object->frameCounter >> f->frameShift);
    object->frameCounter++;
}

int32_t fx_SpriteThinkPass(ObjectRecord* object) {
    fx_SpriteThink(object);
    return 0;
}

void fx_PuffThink(ObjectRecord* object) {
    if (!object) return;
    // Each think the scale grows by 1/256 of itself plus 0x300.
    object->scale += (object->scale >> 8) + 0x300;
    fx_SpriteThink(object);
}

void fx_DelayThink(ObjectRecord* object) {
    if (!object) return;
    // Life is not spent while waiting. At 0 the sprite is handed to fx_SpriteThink with the
    // counter at 0, so its animation starts from the first frame.
    if (--object->frameCounter <= 0) {
        object->frameCounter = 0;
        object->think = fx_SpriteThink;
    }
}

void fx_WreckThink(ObjectRecord* object) {
    if (!object) return;
    object->frame++;
    if (LifeOut(object)) return;
    EffectObjectFields* f = fx_Fields(object);
    if (--f->countdown > 0) return;
    f->countdown = 30;
    ObjectRecord* p = Take(sim_Process.fx.fx_TypeSmoke, &object->position);
    if (!p) return;
    EffectObjectFields* pf = fx_Fields(p);
    // Drift lies in 5..20 on each horizontal axis, so the puffs of a wreck all lean the same
    // general way.
    pf->driftX = (int32_t)(Rnd() & 15) - 7 + 12;
    pf->driftZ = (int32_t)(Rnd() & 15) - 7 + 12;
    pf->velocity = {0, 0x1000, 0};
    Routines(p, fx_WreckPuffThink, kSprite | kScaled, OBJ_DRAW_OBJECT);
    pf->life = 512;
    p->frameCounter = 0;
    pf->countdown = 0;
    p->scale = 0xC000;
}

void fx_WreckPuffThink(ObjectRecord* object) {
    if (!object) return;
    if (LifeOut(object)) return;
    EffectObjectFields* f = fx_Fields(object);
    // countdown is reused here as a growing step: it rises by 8 each think, so the scale grows
    // ever faster. The upward speed gains 6 each think and the drift is added every think.
    f->countdown += 8;
    object->scale += f->countdown;
    f->velocity.x += f->driftX;
    f->velocity.z += f->driftZ;
    f->velocity.y += 6;
    Move(object, f->velocity);
    object->frameCounter++;
    // The frame changes once every 128 thinks.
    object->frame = (uint8_t)(object->frameCounter >> 7);
}

void fx_FragmentThink(ObjectRecord* object) {
    if (!object) return;
    if (LifeOut(object)) return;
    EffectObjectFields* f = fx_Fields(object);
    // A puff comes off every eighth count, once the counter reaches 32. A fragment that starts at
    // 35 waits until 40.
    if ((object->frameCounter & 7) == 0 && object->frameCounter >= 32) PuffFrom(object, 0xFFFF, 0xFFFF, 16, 4, 31, 8);
    object->frame = (uint8_t)(object->frameCounter >> 4);
    object->frameCounter++;
    Move(object, f->velocity);
    // Horizontal speed loses 1/128 each think, and vertical speed falls by a fixed 0x52.
    f->velocity.x -= f->velocity.x >> 7;
    f->velocity.z -= f->velocity.z >> 7;
    f->velocity.y -= 0x52;
}

void fx_FireThink(ObjectRecord* object) {
    if (!object) return;
    if (LifeOut(object)) return;
    EffectObjectFields* f = fx_Fields(object);
    // Fires puff every fourth count with tighter offset and scale masks. The drag of 1/256 applies
    // on all three axes, plus the same 0x52 fall on y.
    if ((object->frameCounter & 3) == 0) PuffFrom(object, 0x3FFF, 0xFFF, 8, 3, 15, 16);
    object->frame = (uint8_t)(object->frameCounter >> 4);
    object->frameCounter++;
    Move(object, f->velocity);
    f->velocity.x -= f->velocity.x >> 8;
    f->velocity.y -= (f->velocity.y >> 8) + 0x52;
    f->velocity.z -= f->velocity.z >> 8;
}

void fx_DebrisThink(ObjectRecord* object) {
    if (!object) return;
    // Counts down the lifetime set at spawn. The record is removed before any motion on the last
    // think.
    if (--object->frameCounter <= 0) {
        obj_Remove(object, nullptr);
        return;
    }
    obj_MotionIntegrate(object);
    EffectObjectFields* f = fx_Fields(object);
    f->speedLoss += 2;
    object->speed -= f->speedLoss;
    if (object->speed < 0) object->speed = 0;
    // Every think each angle turns by 0x140000, masked to FIX_ANGLE_MASK so it wraps.
    object->angles.heading = (int32_t)(((uint32_t)object->angles.heading + 0x140000) & FIX_ANGLE_MASK);
    object->angles.pitch = (int32_t)(((uint32_t)object->angles.pitch + 0x140000) & FIX_ANGLE_MASK);
    object->angles.roll = (int32_t)(((uint32_t)object->angles.roll + 0x140000) & FIX_ANGLE_MASK);
}
