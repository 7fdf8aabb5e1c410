// Visual effects: explosions, fire, smoke, wrecks, debris and trails. They
// are client records from the effect pools, stepped by their own think
// routines until their life runs out; nothing of them goes over the network.
// Their pictures are the renderer's (render/fx.h); their fields are reached
// through fx_Fields (world/objarray.h).
#pragma once
#include <cstdint>

#include "base/fix.h"
#include "world/objarray.h"

struct ObjectRecord;
struct _PAK_HEADER;

// Effect type numbers (model slots) the level's art set-up fills; 0 until
// then.
struct FxProcess {
    int32_t fx_TypeFlak = 0;
    int32_t fx_TypeSmallExplosion = 0;
    int32_t fx_TypeKillSprite = 0;
    int32_t fx_TypeDebris = 0;
    int32_t fx_TypeFragment = 0;
    int32_t fx_TypeSmoke = 0;
    int32_t fx_TypeWreck = 0;
    int32_t fx_TypeImpact = 0;
    int32_t fx_TypeGroundBurst = 0;
    int32_t fx_TypeGroundFire = 0;
    int32_t fx_TypeNearby = 0;
    int32_t fx_TypeSeat = 0;
};
// Animation frames of an effect model (header byte 70); at least 1.
int32_t fx_ModelFrames(const _PAK_HEADER* model);
// The level loaded the fixed model `name` into `slot`: note the effect type
// it stands for.
void fx_TypeFromModel(const char* name, int32_t slot);

// Spawners: the new record, or null when the pool is empty.
ObjectRecord* fx_SmallExplosion(const FixWorldPos* position);
ObjectRecord* fx_FlakBurst(const FixWorldPos* position);
ObjectRecord* fx_ModelPuffSpawn(const ObjectRecord* object);
ObjectRecord* fx_ImpactSpriteSpawn(const ObjectRecord* object);
ObjectRecord* fx_GroundBurstSpawn(const FixWorldPos* position);
ObjectRecord* fx_AirBurstSpawn(const FixWorldPos* position);
ObjectRecord* fx_GroundFireSpawn(const ObjectRecord* object);
// A wreck (life 1200 frames) that smokes, from the second pool.
ObjectRecord* fx_WreckSpawn(const FixWorldPos* position);
ObjectRecord* fx_WreckSpawnAlt(const FixWorldPos* position);
// The trailing effect of an object near the camera: cameraDistance is the
// object's distance from it, which the client measures (none beyond
// 0x5F00000).
ObjectRecord* weapon_SpawnNearbyEffect(ObjectRecord* object, int32_t cameraDistance);

// Composite spawners; each spawns what the pool holds.
void fx_AirExplosion(const FixWorldPos* position);
void fx_KillExplosion(const FixWorldPos* position);
void fx_DebrisBurst(const FixWorldPos* position, int32_t count);
void fx_BombBlast(const FixWorldPos* position);
void fx_WideBlast(const FixWorldPos* position);
// Fragment n (0..9) and one fire at the position: 0, or -1 when the pool is
// empty.
int32_t fx_FragmentSpawn(const FixWorldPos* position, int32_t n);
int32_t fx_FireSpawn(const FixWorldPos* position);

// Think routines (the pictures are the renderer's, render/fx.h).
void fx_SpriteThink(ObjectRecord* object);
int32_t fx_SpriteThinkPass(ObjectRecord* object);
void fx_PuffThink(ObjectRecord* object);
void fx_DelayThink(ObjectRecord* object);
void fx_WreckThink(ObjectRecord* object);
void fx_WreckPuffThink(ObjectRecord* object);
void fx_FragmentThink(ObjectRecord* object);
void fx_FireThink(ObjectRecord* object);
void fx_DebrisThink(ObjectRecord* object);

// Trails. The flight model calls the pair step every frame the vapour trail
// shows; the life (16.16, at most 0x1F0000) is the flight model's to set.
// The point number and half-width vector W are the pair step's, for the
// segment spawner.
struct FxTrailClientLevel {
    int32_t fx_TrailLife = 0x190000;
    int32_t fx_TrailPoint = 0;
    FixVec3 fx_TrailHalfWidth{};
    bool operator==(const FxTrailClientLevel&) const = default;
};
void fx_TrailPairStep(ObjectRecord* aircraft);
ObjectRecord* fx_TrailSegmentSpawn(ObjectRecord* aircraft, ObjectRecord* previous);
void fx_TrailThink(ObjectRecord* object);
