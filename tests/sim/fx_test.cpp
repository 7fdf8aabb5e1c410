// Visual effects, trails, the ejection sequence and the falling particle
// field, stepped frame by frame on the client's effect pools.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "fx_fixture.h"
#include "base/math.h"
#include "input/inmap.h"
#include "render/fx.h"
#include "sim/fx.h"
#include "render/particle.h"
#include "render/render.h"
#include "sim/eject.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/viewreq.h"
#include "render/view.h"
#include "world/plane_fields.h"
#include "world/level.h"
#include "world/pak.h"
#include "render/frame_hooks.h"
#include "world/world_state.h"

namespace {

// For f frames the sprite is removed after 8·f thinks and shows frame i first at think 8·i+1; with
// f = 4 it goes after 32 thinks and frames 0 to 3 appear at thinks 1, 9, 17 and 25.
TEST_F(FxTest, ASpriteOfFFramesLivesEightFFramesAndStepsAFrameEveryEight) {
    for (int32_t f : {1, 4, 8}) {
        Frames(f);
        const FixWorldPos at = {0x10000000, 0x500000, 0x10000000};
        ObjectRecord* s = fx_SmallExplosion(&at);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->drawKind, OBJ_DRAW_SPRITE_SCALED);
        EXPECT_EQ(fx_Fields(s)->spriteSize, 190);
        int32_t thinks = 0;
        // -1 marks a frame not yet seen.
        std::vector<int32_t> firstSeen(f, -1);
        // The 1000 cap ends the loop if the sprite never flags itself.
        while (!Removed(s) && thinks < 1000) {
            s->think(s);
            thinks++;
            // The think that flags removal is not counted as showing a frame.
            if (!Removed(s) && s->frame < f && firstSeen[s->frame] < 0) firstSeen[s->frame] = thinks;
        }
        EXPECT_EQ(thinks, 8 * f) << f;
        for (int32_t i = 0; i < f; i++) EXPECT_EQ(firstSeen[i], 8 * i + 1) << f << " frame " << i;
        // Flushing the pool's added and removed records lets the next frame count start without
        // the previous sprite.
        net_DcbPoolFlushAdditions(&world_ClientLevel.objarray.level_ClientArrays.common, nullptr);
        net_DcbPoolFlushRemovals(&world_ClientLevel.objarray.level_ClientArrays.common, nullptr);
    }
}

// A burst of 3 takes 3 records; the one the burst leaves current starts at speed 0x6000, never
// goes negative, stops before think 160 and is removed at exactly think 160.
TEST_F(FxTest, DebrisSlowsToAStopWithinItsLifeAndNeverGoesBackwards) {
    const FixWorldPos at = {0x10000000, 0x500000, 0x10000000};
    fx_DebrisBurst(&at, 3);
    ASSERT_EQ(Taken(&world_ClientLevel.objarray.level_ClientArrays.common), 3);
    ObjectRecord* d = sim_ServerLevel.obj.obj_Current;
    ASSERT_EQ(d->think, fx_DebrisThink);
    EXPECT_EQ(d->speed, 0x6000);
    int32_t frames = 0, stoppedAt = -1;
    FixWorldPos last = d->position;
    while (!Removed(d) && frames < 1000) {
        d->think(d);
        frames++;
        ASSERT_GE(d->speed, 0);
        if (d->speed == 0 && stoppedAt < 0) stoppedAt = frames;
        // Skipping the think on which speed first reached zero, since the position may still
        // change on that step; after it, x and y must hold.
        if (stoppedAt >= 0 && stoppedAt < frames && !Removed(d)) {
            EXPECT_EQ(d->position.x, last.x);
            EXPECT_EQ(d->position.y, last.y);
        }
        last = d->position;
    }
    EXPECT_EQ(frames, 160);
    EXPECT_GT(stoppedAt, 0);
    EXPECT_LT(stoppedAt, 160);
}

// The distance is passed in directly: up to and including 0x5F00000 an effect is made, one unit
// past it none is.
TEST_F(FxTest, ANearbyWeaponEffectIsMadeOnlyNearTheCamera) {
    const struct {
        int32_t away;
        bool made;
    } cases[] = {{0x1000, true}, {0x5F00000, true}, {0x5F00001, false}, {0x7000000, false}};
    for (const auto& c : cases) {
        ObjectRecord w{};
        w.position.z = (uint32_t)c.away;
        w.angles = {0x100, 0x200, 0x300};
        ObjectRecord* e = weapon_SpawnNearbyEffect(&w, c.away);
        EXPECT_EQ(e != nullptr, c.made) << std::hex << c.away;
        // A made effect has no think of its own, draws through fx_SpriteThinkPass, keeps the
        // weapon's roll and takes scale 0x20000.
        if (e) {
            EXPECT_EQ(e->think, nullptr);
            EXPECT_EQ(e->secondPass, fx_SpriteThinkPass);
            EXPECT_EQ(e->angles.roll, 0x300);
            EXPECT_EQ(e->scale, 0x20000);
        }
    }
}

// Both explosions together fill a pool of 0, 1, 5 or 20 records exactly and no further, so running
// out of room only cuts the effect short.
TEST_F(FxTest, ExplosionsSpawnWhatThePoolHolds) {
    const FixWorldPos at = {0x10000000, 0x800000, 0x10000000};
    for (uint32_t room : {0u, 1u, 5u, 20u}) {
        Pools(room, 1);
        fx_AirExplosion(&at);
        fx_KillExplosion(&at);
        EXPECT_EQ(Taken(&world_ClientLevel.objarray.level_ClientArrays.common), (int32_t)room) << room;
    }
    // With room for all: fragments, fires and the three sprites of each.
    Pools(300, 1);
    // Pool and random sequence are both fresh, so the counts below come from a known start; the
    // ranges still allow for how many fragments and fires the random picks give.
    math_RandomReset();
    fx_KillExplosion(&at);
    int32_t sprites = 0, fragments = 0, fires = 0;
    // Walks the pool's raw memory one record size at a time and sorts records by their think
    // routine.
    for (uint32_t i = 0; i < world_ClientLevel.objarray.level_ClientArrays.common.count; i++) {
        ObjectRecord* r = (ObjectRecord*)((uint8_t*)world_ClientLevel.objarray.level_ClientArrays.common.memory + i * world_ClientLevel.objarray.level_ClientArrays.common.size);
        if (r->think == fx_SpriteThink) sprites++;
        if (r->think == fx_FragmentThink) {
            fragments++;
            // Greater than 0x200 - 1 means a vertical velocity of at least 0x200.
            EXPECT_GT(fx_Fields(r)->velocity.y, 0x200 - 1);  // thrown upwards
        }
        if (r->think == fx_FireThink) {
            fires++;
            EXPECT_GT(fx_Fields(r)->velocity.y, 0x200 - 1);
        }
    }
    EXPECT_EQ(sprites, 3);
    EXPECT_GE(fragments, 3);
    EXPECT_LE(fragments, 10);
    EXPECT_GE(fires, 4);
    EXPECT_LE(fires, 11);
}

// A bomb blast takes 64 records, each a delayed plain sprite sitting on the terrain, with a delay
// under 32 and within 0x200000 of the centre on x and z.
TEST_F(FxTest, ABombBlastSpreadsDelayedSpritesOnTheGround) {
    const FixWorldPos at = {0x10000000, 0x800000, 0x10000000};
    fx_BombBlast(&at);
    ASSERT_EQ(Taken(&world_ClientLevel.objarray.level_ClientArrays.common), 64);
    for (uint32_t i = 0; i < 64; i++) {
        ObjectRecord* r = (ObjectRecord*)((uint8_t*)world_ClientLevel.objarray.level_ClientArrays.common.memory + i * world_ClientLevel.objarray.level_ClientArrays.common.size);
        EXPECT_EQ(r->think, fx_DelayThink);
        EXPECT_EQ(r->drawKind, OBJ_DRAW_SPRITE);
        EXPECT_LT(r->frameCounter, 32);
        EXPECT_EQ((int64_t)r->position.y, terrain_HeightBilinear(&r->position));
        // Coordinates are unsigned; casting the difference to signed turns a position just below
        // the centre into a small negative offset.
        const int32_t dx = (int32_t)(r->position.x - at.x), dz = (int32_t)(r->position.z - at.z);
        EXPECT_LE(std::abs(dx), 0x200000);
        EXPECT_LE(std::abs(dz), 0x200000);
    }
    // The delay runs out, then the sprite plays.
    ObjectRecord* r = sim_ServerLevel.obj.obj_Current;
    r->frameCounter = 2;
    r->think(r);
    EXPECT_EQ(r->think, fx_DelayThink);
    r->think(r);
    EXPECT_EQ(r->think, fx_SpriteThink);
    EXPECT_EQ(r->frameCounter, 0);
    // A small pool ends the loop.
    Pools(5, 1);
    // A wide blast in a 5-record pool stops after 5.
    fx_WideBlast(&at);
    EXPECT_EQ(Taken(&world_ClientLevel.objarray.level_ClientArrays.common), 5);
}

// A half width of 0x1000 puts the two ends 0x2000 apart; life 0x190000 reads as 25 in its upper 16
// bits, and the first segment's shade runs from 25 down to 16 before it goes at its thirteenth
// think.
TEST_F(FxTest, ATrailSegmentFadesFrom25To16AndGoesAtItsThirteenthThink) {
    ObjectRecord aircraft{};
    aircraft.position = FixWorldPos{0x10000000, 0x800000, 0x10000000};
    aircraft.motion = {0, 0, 0x4000};
    sim_ClientLevel.fx_trail.fx_TrailHalfWidth = {0x1000, 0, 0};
    sim_ClientLevel.fx_trail.fx_TrailLife = 0x190000;
    ObjectRecord* first = fx_TrailSegmentSpawn(&aircraft, nullptr);
    ASSERT_NE(first, nullptr);
    EffectObjectFields* f = fx_Fields(first);
    // The first segment reaches back by the last step; its end is the
    // attachment point, W to either side.
    EXPECT_EQ((int32_t)(f->endB.x - f->endA.x), 0x2000);
    // The step back along z equals the aircraft's motion of 0x4000.
    EXPECT_EQ((int32_t)(f->endA.z - f->startA.z), 0x4000);
    aircraft.position.z += 0x4000;
    // Each new segment begins on the previous one's ends, which keeps the trail unbroken.
    ObjectRecord* next = fx_TrailSegmentSpawn(&aircraft, first);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(fx_Fields(next)->startA.z, f->endA.z);
    EXPECT_EQ(fx_Fields(next)->startB.x, f->endB.x);

    // Once the segment is removed, the aircraft's slot that pointed at it reads null.
    PlanePlayerFields* links = plane_PlayerFields(&aircraft);
    links->trailSegment[0] = first;
    links->trailSegment[1] = nullptr;
    std::vector<int32_t> shades;
    int32_t thinks = 0;
    while (!Removed(first) && thinks < 50) {
        shades.push_back(f->life >> 16);
        first->think(first);
        thinks++;
    }
    EXPECT_EQ(thinks, 13);
    EXPECT_EQ(shades.front(), 25);
    EXPECT_EQ(shades.back(), 16);
    EXPECT_EQ(links->trailSegment[0], nullptr);
    // Below the least life no trail is laid.
    sim_ClientLevel.fx_trail.fx_TrailLife = 0xFFFFF;
    const int32_t before = Taken(&world_ClientLevel.objarray.level_ClientArrays.common);
    fx_TrailPairStep(&aircraft);
    EXPECT_EQ(Taken(&world_ClientLevel.objarray.level_ClientArrays.common), before);
    // Restored so later steps in this case would lay trails again.
    sim_ClientLevel.fx_trail.fx_TrailLife = 0x190000;
}

// ---- Ejection ----

PakVertex g_vertA[2], g_vertB[3], g_vertOut[4];
// File-level storage for the three one-model paks Mesh builds; they stay valid after Mesh returns.
PakGeometry g_geo[3];
PakSubObject g_sub[3];
PakModel g_level[3];
PakModelEntry g_entry[3];
_PAK_HEADER g_pak[3];

// Chains header, model entry, model, sub-object and geometry onto the given vertices; index i
// picks which of the three sets is overwritten, so three meshes can exist at once.
_PAK_HEADER* Mesh(int32_t i, PakVertex* v, int32_t n) {
    g_geo[i] = PakGeometry{};
    g_geo[i].vertexCount = n;
    g_geo[i].vertices = v;
    g_sub[i] = PakSubObject{};
    g_sub[i].geometry = &g_geo[i];
    g_level[i] = PakModel{0, 1, 0, &g_sub[i]};
    g_entry[i] = PakModelEntry{0, &g_level[i]};
    g_pak[i] = _PAK_HEADER{};
    g_pak[i].modelCount = 1;
    g_pak[i].models = &g_entry[i];
    return &g_pak[i];
}

// The blend factor runs from 0 to 256 and is clamped outside it, and only as many vertices as the
// smaller source holds (2 here) are written; at t = 128, x goes 0→256 to 128, y 100→300 to 200 and
// z -100→100 to 0.
TEST(ModelMorph, BlendsOverTheSmallestVertexCount) {
    for (PakVertex& v : g_vertA) v = PakVertex{0, 100, -100, {}};
    for (PakVertex& v : g_vertB) v = PakVertex{256, 300, 100, {}};
    for (PakVertex& v : g_vertOut) v = PakVertex{7, 7, 7, {}};
    _PAK_HEADER* a = Mesh(0, g_vertA, 2);
    _PAK_HEADER* b = Mesh(1, g_vertB, 3);
    _PAK_HEADER* out = Mesh(2, g_vertOut, 4);
    const struct {
        int32_t t, x, y, z;
    } cases[] = {{0, 0, 100, -100}, {128, 128, 200, 0}, {256, 256, 300, 100}, {400, 256, 300, 100}, {-5, 0, 100, -100}};
    for (const auto& c : cases) {
        view_ModelMorph(out, a, b, c.t);
        EXPECT_EQ(g_vertOut[1].x, c.x) << c.t;
        EXPECT_EQ(g_vertOut[1].y, c.y) << c.t;
        EXPECT_EQ(g_vertOut[1].z, c.z) << c.t;
        EXPECT_EQ(g_vertOut[2].x, 7);  // beyond the smallest count
    }
    // With morphing switched off the call leaves the output alone, so vertex 0 keeps x = 0 from
    // the last blend at t = -5.
    sim_ClientLevel.eject.view_MorphDisable = 1;
    view_ModelMorph(out, b, a, 0);
    sim_ClientLevel.eject.view_MorphDisable = 0;
    EXPECT_EQ(g_vertOut[0].x, 0);  // left as the last blend made it
}

// An empty special pool leaves no record for the pilot, so no ejection starts, no view request is
// queued and no screen is asked for.
TEST_F(EjectTest, WithNoRecordForThePilotNothingHappens) {
    Pools(300, 0);
    view_EjectStart(&aircraft);
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.ejecting, 0);
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.count, 0);
    EXPECT_EQ(sim_Flight.plane_player.plane_FrameAsk.screen, 0);
    // On the ground nothing happens either.
    Pools(300, 4);
    plane_PlayerFields(&aircraft)->onGround = 1;
    view_EjectStart(&aircraft);
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.ejecting, 0);
}

TEST_F(EjectTest, TheSequenceRunsFromSeatToStandingAndEndsOnTheInformationPage) {
    // Starting 0x800000 above the terrain gives the pilot room to go through every state before
    // landing.
    aircraft.position.y = (uint32_t)(terrain_HeightBilinear(&aircraft.position) + 0x800000);
    view_EjectStart(&aircraft);
    ObjectRecord* pilot = sim_ClientLevel.eject.view_EjectPilot;
    ASSERT_NE(pilot, nullptr);
    std::vector<ObjectRoutine> states = {pilot->think};
    // Each state asks the view for its camera step every frame, first of
    // what it asks; the canopy's opening and the end are asked once each.
    std::vector<int32_t> steps;
    int32_t chutes = 0, ends = 0;
    // The 5000-frame cap stops the loop if the standing state is never reached.
    for (int32_t i = 0; i < 5000 && pilot->think != view_EjectStandThink; i++) {
        // Clearing the queue each frame makes items[0] the first request of this frame's think.
        sim_ClientLevel.viewreq.viewreq_State.count = 0;
        pilot->think(pilot);
        ASSERT_GE(sim_ClientLevel.viewreq.viewreq_State.count, 1);
        const SimViewRequest& step = sim_ClientLevel.viewreq.viewreq_State.items[0];
        ASSERT_EQ(step.kind, SIM_VIEW_EJECT_STEP);
        EXPECT_EQ(step.object, pilot);
        // A step is recorded only when it changes, so each state's step appears once in the list.
        if (steps.empty() || steps.back() != step.value) steps.push_back(step.value);
        for (int32_t k = 1; k < sim_ClientLevel.viewreq.viewreq_State.count; k++) {
            chutes += sim_ClientLevel.viewreq.viewreq_State.items[k].kind == SIM_VIEW_EJECT_CHUTE;
            ends += sim_ClientLevel.viewreq.viewreq_State.items[k].kind == SIM_VIEW_EJECT_END;
        }
        // States are recorded on change the same way, giving the order in which the think routine
        // was swapped.
        if (pilot->think != states.back()) states.push_back(pilot->think);
    }
    const std::vector<ObjectRoutine> expected = {view_EjectSeatThink, view_EjectOpenThink, view_EjectDescentThink,
                                                 view_EjectLandThink, view_EjectStandThink};
    EXPECT_EQ(states, expected);
    const std::vector<int32_t> expectedSteps = {VIEW_EJECT_SEAT, VIEW_EJECT_OPEN, VIEW_EJECT_DESCENT, VIEW_EJECT_LAND};
    EXPECT_EQ(steps, expectedSteps);
    EXPECT_EQ(chutes, 1);
    EXPECT_EQ(ends, 1);
    // The sequence ends by asking for the debrief screen with the pilot not below the terrain.
    EXPECT_EQ(sim_Flight.plane_player.plane_FrameAsk.screen, RENDER_SCREEN_DEBRIEF);
    EXPECT_GE((int64_t)pilot->position.y, terrain_HeightBilinear(&pilot->position));
}

// ---- Particle field ----

class ParticleTest : public FxTest {
protected:
    // The field is built fully each step because of forceFull; Height then raises the camera from
    // this y = 0 start.
    void SetUp() override {
        FxTest::SetUp();
        render_ParticleFieldSetup();
        particle_Process.render_Particles.forceFull = 1;
        view_State.position = FixWorldPos{0x10000000, 0, 0x10000000};
    }
    void TearDown() override {
        render_ParticleFieldFree();
        particle_Process.render_Particles = ParticleField{};
        FxTest::TearDown();
    }
    // Advances n frame ticks, then runs one field step; Frames(0) steps with no tick elapsed.
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; i++) render_ParticleFrameTick();
        render_ParticleFieldStep();
    }
    // Puts the camera the given height above the terrain under it.
    void Height(int64_t aboveGround) {
        view_State.position.y = (uint32_t)(terrain_HeightBilinear(&view_State.position) + aboveGround);
    }
};

// After 40 steps the field holds particles; a step with no elapsed tick keeps every particle's x
// and y, the list's length and emitter 0's height unchanged.
TEST_F(ParticleTest, WithNoFrameElapsedNothingMoves) {
    Height(0x1000000);
    for (int32_t i = 0; i < 40; i++) Frames(3);
    ASSERT_GT(particle_Process.render_Particles.particles.count, 0);
    std::vector<ParticleNode> before;
    for (ParticleNode* p = particle_Process.render_Particles.particles.head; p; p = p->next) before.push_back(*p);
    const int64_t emitter = particle_Process.render_Particles.emitters[0].y;
    Frames(0);
    size_t i = 0;
    for (ParticleNode* p = particle_Process.render_Particles.particles.head; p; p = p->next, i++) {
        ASSERT_LT(i, before.size());
        EXPECT_EQ(p->x, before[i].x);
        EXPECT_EQ(p->y, before[i].y);
    }
    EXPECT_EQ(i, before.size());
    EXPECT_EQ(particle_Process.render_Particles.emitters[0].y, emitter);
}

// At 0x1000000 above the ground the field is not near the ground and makes no splashes; at 0x1000
// it is, splashes appear, and each one is younger than 16.
TEST_F(ParticleTest, SplashesOnlyNearTheGround) {
    Height(0x1000000);
    for (int32_t i = 0; i < 200; i++) Frames(2);
    EXPECT_EQ(particle_Process.render_Particles.nearGround, 0);
    EXPECT_GT(particle_Process.render_Particles.particles.count, 0);
    EXPECT_EQ(particle_Process.render_Particles.splashes.count, 0);
    Height(0x1000);
    for (int32_t i = 0; i < 200 && particle_Process.render_Particles.splashes.count == 0; i++) Frames(2);
    EXPECT_EQ(particle_Process.render_Particles.nearGround, 1);
    EXPECT_GT(particle_Process.render_Particles.splashes.count, 0);
    for (SplashNode* s = particle_Process.render_Particles.splashes.head; s; s = s->next) EXPECT_LT(s->age, 16);
}

// With wind on, 30 steps of 100 ticks leave some wind; forceOff then brings both wind parts and
// the density to zero within 10 more steps.
TEST_F(ParticleTest, ForceOffStillsTheWindAndEmptiesTheSky) {
    particle_Process.render_Particles.windEnabled = 1;
    for (int32_t i = 0; i < 30; i++) Frames(100);
    EXPECT_NE(particle_Process.render_Particles.wind[0] | particle_Process.render_Particles.wind[1], 0);
    particle_Process.render_Particles.forceOff = 1;
    for (int32_t i = 0; i < 10; i++) Frames(100);
    EXPECT_EQ(particle_Process.render_Particles.wind[0], 0);
    EXPECT_EQ(particle_Process.render_Particles.wind[1], 0);
    EXPECT_EQ(particle_Process.render_Particles.density, 0);
    // Freeing leaves nothing behind and marks the field as not set up.
    render_ParticleFieldFree();
    EXPECT_EQ(particle_Process.render_ParticleFieldReady, 0);
    EXPECT_EQ(particle_Process.render_Particles.particles.count, 0);
}

}  // namespace
