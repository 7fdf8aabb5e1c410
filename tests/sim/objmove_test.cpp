// Placement and motion of object records: the frame-stamped cell grid of
// moving objects, the motion step along the attitude, the animation tick and
// the effects' ground test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "render/object.h"
#include "sim/objmove.h"
#include "render/terrain_draw.h"
#include "sim/obj.h"
#include "world/terrain.h"
#include "fixtures/scoped.h"
#include "world/world_state.h"

namespace {

// The grid arrays are vectors owned by the test and plugged into depth_Level; ScopedValue puts the
// level's old contents back when the test ends, so the level never keeps pointers into these
// vectors after they are gone.
TEST(FrameCellGrid, AStaleCellIsEmptiedBeforeItTakesAnObject) {
    std::vector<ObjectRecord*> heads(TERRAIN_PATCHES, nullptr);
    std::vector<uint32_t> stamps(TERRAIN_PATCHES, 0);
    const ScopedValue keepLevel(world_Process.terrain.depth_Level);
    world_Process.terrain.depth_Level.dynamicHeads = heads.data();
    world_Process.terrain.depth_Level.dynamicStamps = stamps.data();
    ObjectRecord a{}, b{}, c{};
    // All three objects fall in one cell: x holds 5 in the bits from 25 up and z holds 7, while
    // the extra 0x100 in x stays below those bits.
    for (ObjectRecord* o : {&a, &b, &c}) o->position = FixWorldPos{5u << 25 | 0x100, 0, 7u << 25};
    // Row 7 times a row width of 128 plus column 5: 7 * 128 + 5 = 901.
    const uint32_t cell = 7 * 128 + 5;
    terrain_draw_Process.terrain_Pass.frameStamp = 5;
    obj_FrameCellInsert(&a);
    EXPECT_EQ(heads[cell], &a);
    EXPECT_EQ(stamps[cell], 5u);
    // Next frame: last frame's object is gone from the cell.
    terrain_draw_Process.terrain_Pass.frameStamp = 6;
    // The stored stamp 5 differs from the frame's 6, so the cell is reset before b goes in: b
    // heads it with a null link and a can no longer be reached from the cell.
    obj_FrameCellInsert(&b);
    EXPECT_EQ(heads[cell], &b);
    EXPECT_EQ(b.freeLink, nullptr);
    // Within one frame an insert pushes at the front, so c becomes the head and links to b.
    obj_FrameCellInsert(&c);
    EXPECT_EQ(heads[cell], &c);
    EXPECT_EQ(c.freeLink, &b);
}

// Headings 0, 0x800000 and 0x1000000 should give the unit directions +z, +x and -z, with 0x10000
// standing for one.
TEST(ObjectMotion, StepsAlongTheAttitudeAtItsSpeed) {
    const struct {
        int32_t heading;
        int32_t x, z;  // expected direction
    } cases[] = {{0, 0, 0x10000}, {0x800000, 0x10000, 0}, {0x1000000, 0, -0x10000}};
    for (const auto& c : cases) {
        ObjectRecord o{};
        o.angles.heading = c.heading;
        o.position = FixWorldPos{0x1000000, 0x200000, 0x1000000};
        o.speed = 0x20000;
        fx_EffectThink(&o);
        EXPECT_NEAR(o.velocity.x, c.x, 4) << c.heading;
        EXPECT_NEAR(o.velocity.z, c.z, 4) << c.heading;
        // The step is velocity times speed in 16.16: for heading 0x800000, 0x10000 * 0x20000 >> 16
        // = 0x20000 along x, and the position moves by exactly that step once.
        EXPECT_EQ(o.motion.x, (int32_t)(((int64_t)o.velocity.x * 0x20000) >> 16));
        // Positions are unsigned, so the difference is cast to int32_t to read the -0x20000 step
        // along z for heading 0x1000000.
        EXPECT_EQ((int32_t)(o.position.x - 0x1000000u), o.motion.x);
        EXPECT_EQ((int32_t)(o.position.z - 0x1000000u), o.motion.z);
    }
    // No speed: no step.
    ObjectRecord still{};
    // The object has a velocity but zero speed, so integration must leave its position untouched.
    still.position = FixWorldPos{1, 2, 3};
    still.velocity = FixVec3{0x10000, 0, 0};
    obj_MotionIntegrate(&still);
    EXPECT_EQ(still.position.x, 1u);
}

TEST(ObjectMotion, AnimationTicksEveryFourFrames) {
    ObjectRecord o{};
    // With the counter at 2, the first tick keeps frame 0 and the second moves to frame 1 with the
    // counter at 4; four more ticks then advance the frame exactly once.
    o.frameCounter = 2;
    obj_FrameTick(&o);
    EXPECT_EQ(o.frame, 0);
    obj_FrameTick(&o);
    EXPECT_EQ(o.frame, 1);
    EXPECT_EQ(o.frameCounter, 4);
    for (int i = 0; i < 4; i++) obj_FrameTick(&o);
    EXPECT_EQ(o.frame, 2);
}

TEST(ObjectMotion, EffectsMeetTheGround) {
    const ScopedValue keepLevel(world_Process.terrain.depth_Level);
    // Every height sample is 8, so the ground under the test point is a fixed positive value.
    std::vector<uint8_t> heights(512 * 512, 8);
    world_Process.terrain.depth_Level.heightMap = heights.data();
    ObjectRecord o{};
    o.position = FixWorldPos{0x3000000, 0, 0x3000000};
    const int32_t ground = terrain_HeightBilinear(&o.position);
    ASSERT_GT(ground, 0);
    const struct {
        int32_t above;
        int32_t hit;
    } cases[] = {{-1, 1}, {0, 1}, {1, 0}};
    for (const auto& c : cases) {
        // One unit below the ground and exactly at it both count as a hit; one unit above is a
        // miss.
        o.position.y = (uint32_t)(ground + c.above);
        EXPECT_EQ(fx_EffectGroundTest(&o), c.hit) << c.above;
    }
    // Placed on the ground: the height under it plus the model's base.
    obj_GroundHeightSet(&o, -1);
    EXPECT_EQ(o.position.y, (uint32_t)ground);
    // With a base of 0x160 the expected height is exactly 0x16.
    obj_GroundHeightSet(&o, 0x160);
    EXPECT_EQ(o.position.y, 0x16u);
}

}  // namespace
