// The ejection sequence: a seat with the pilot is fired out of the aircraft
// and a chain of think routines flies it (seat, parachute opening, canopy
// descent, landing, standing; or landed on the seat when the parachute never
// opened), asking the view each frame for the step of its low chase camera
// that circles him (sim/viewreq.h). The pilot's shape is blended between key
// models as it goes.
#include "base/life.h"
#include "sim/eject.h"

#include <cstdlib>

#include "base/cvar.h"
#include "base/fix.h"
#include "base/math.h"
#include "base/units.h"
#include "input/ffb.h"
#include "platform/simlog.h"
#include "sim/flight_jet.h"
#include "sim/fx.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/upcalls.h"
#include "sim/viewreq.h"
#include "render/render.h"
#include "render/view.h"
#include "world/gamemode.h"
#include "world/objrec.h"
#include "world/plane_fields.h"
#include "sound/sndtrig.h"
#include "sound/speech.h"
#include "sound/sound_state.h"
#include "world/pak.h"
#include "world/terrain.h"
#include "world/world_state.h"


namespace {

// The drawn models of the pilot and the key models their shapes blend
// between.
enum : int32_t {
    // Each name indexes both kModelNames and g_models, so the two lists must stay in the same
    // order, and kModels, as the last name, gives the count for both.
    kSeat, kChute, kStand,                // drawn
    kSeatEmpty,                           // the seat falling away alone
    kSeatKey1, kSeatKey2,                 // seat
    kChuteKey1, kChuteKey2, kChuteKey3,   // parachute opening
    kLandKey1, kLandKey2,                 // landing and standing
    kModels
};
// A new model needs its enum name before kModels and its file name at the same position here.
const char* const kModelNames[kModels] = {
    "ejseat.pak", "ejchute.pak", "ejstand.pak", "ejempty.pak", "ejseat1.pak", "ejseat2.pak",
    "ejchut1.pak", "ejchut2.pak", "ejchut3.pak", "ejland1.pak", "ejland2.pak",
};
// Each slot stays null until Model first looks it up, and view_EjectStart empties all slots so
// every sequence looks them up again.
_PAK_HEADER* g_models[kModels] = {};

// A file that pak_LoadIfPresent does not find leaves the slot null, so the lookup is tried again
// on each later call and every caller must accept a null model.
_PAK_HEADER* Model(int32_t n) {
    // A data set without the sequence's models keeps the seat's own.
    if (!g_models[n]) g_models[n] = pak_LoadIfPresent(kModelNames[n]);
    return g_models[n];
}

// SeatFallThink removes the dropped seat when the frameCounter it starts from this runs out,
// unless the seat reaches the ground first.
constexpr int32_t kLaunchTime = 600;
constexpr int32_t kGravity = 0x52;
// The seat stops adding kGravity once motion.y is at or below this, so its fall speed has a floor.
constexpr int32_t kFallLimit = -0x2C00;
constexpr int32_t kSelfRight = 0xDAC0;
constexpr int32_t kDescentSpeed = -0x42AA;
// Landings and the canopy's floor put the pilot this far above the bilinear terrain height.
constexpr int32_t kClearance = 0x2000;
constexpr int32_t kLandingFrames = 16;

// Shifting left 7 and arithmetically right 7 sign-extends the low 25 bits: 0x1FFFFFF becomes -1,
// while 0x0FFFFFF stays 0x0FFFFFF.
int32_t Signed25(int32_t a) { return (int32_t)((uint32_t)a << 7) >> 7; }
// Negative results are not kept negative: the masked bits of their two's complement form are
// returned as the stored angle.
int32_t Wrap25(int64_t a) { return (int32_t)((uint64_t)a & FIX_ANGLE_MASK); }

// The camera's step for the state that runs this frame.
void CameraStep(ObjectRecord* pilot, int32_t state) { viewreq_Add(SIM_VIEW_EJECT_STEP, pilot, nullptr, state); }

// t of 0 gives model a's shape and 0x100 gives model b's, written into the pilot's current model;
// a null model on any side makes view_ModelMorph do nothing.
void Morph(ObjectRecord* pilot, int32_t a, int32_t b, int32_t t) {
    view_ModelMorph(pilot ? pilot->model : nullptr, Model(a), Model(b), t);
}

// Without the file the pilot keeps the model it already has.
void TakeModel(ObjectRecord* pilot, int32_t n) {
    _PAK_HEADER* m = Model(n);
    if (m) pilot->model = m;
}

// The rotate calls take only the vector, so they come after the sine and cosine set-up for these
// angles, and apply Z, then X, then Y.
FixVec3 Turned(FixVec3 v, const FixAngles& a) {
    FixSinCosBlock b;
    fix_SinCosAngles(a.heading, a.pitch, a.roll, &b);
    fix_TrigToDouble(&b);
    fix_RotateAboutZ(&v, &v);
    fix_RotateAboutX(&v, &v);
    fix_RotateAboutY(&v, &v);
    return v;
}

// The signed offsets are added as unsigned values, so a negative step wraps in two's complement
// and moves the position down.
void MoveBy(ObjectRecord* o, const FixVec3& d) {
    o->position.x += (uint32_t)d.x;
    o->position.y += (uint32_t)d.y;
    o->position.z += (uint32_t)d.z;
}

// Widened to 64 bits so comparing against terrain height plus kClearance cannot overflow.
int64_t Height(const ObjectRecord* o) { return (int64_t)o->position.y; }

// With no object the event is reset to fixed defaults, so the sound is not placed at any object;
// either way type, subtype and id are overwritten before it triggers.
void PlaySound(const ObjectRecord* at, uint16_t type, uint16_t subtype) {
    if (at) sndtrig_RequestAtObject(at);
    else sound_Process.sndtrig = SndTrigEvent{0, 0, 255, -1, 0, 0, nullptr, 0, 0, 0, 0};
    sound_Process.sndtrig.type = type;
    sound_Process.sndtrig.subtype = subtype;
    sound_Process.sndtrig.id = 0;
    sndtrig_Trigger(&sound_Process.sndtrig, sim_Flight.flight_jet.jet_SoundTable);
}

// An angle moves towards 0 by at most `limit`.
int32_t TowardsZero(int32_t angle, int32_t limit) {
    // Example: angle -0x10000 with limit 0xDAC0 clamps d to -0xDAC0 and gives -0x2540, and angle
    // 0x5000 is under the limit and goes straight to 0.
    const int32_t s = Signed25(angle);
    const int32_t d = s > limit ? limit : (s < -limit ? -limit : s);
    return Wrap25((int64_t)s - d);
}

// The pull back towards 0 builds up in swing, the angle moves by a quarter of that pull plus
// swing, and swing then loses 1/2^lossShift of itself. Example with pull 32 and shift 5: a = 3200
// gives change -100, swing -100, a new angle of 3075, and swing ends at -96.
void Pendulum(int32_t* angle, int32_t* swing, int32_t pull, int32_t lossShift) {
    const int32_t a = Signed25(*angle);
    const int32_t change = -(a / pull);
    *swing += change;
    int64_t next = (int64_t)a + change / 4 + *swing;
    *swing -= *swing >> lossShift;
    *angle = Wrap25(next);
}

// Pitch and roll each swing with their own stored swing, and heading is left alone.
void SwingBoth(ObjectRecord* o, int32_t pull, int32_t lossShift) {
    EffectObjectFields* f = fx_Fields(o);
    Pendulum(&o->angles.pitch, &f->swingPitch, pull, lossShift);
    Pendulum(&o->angles.roll, &f->swingRoll, pull, lossShift);
}

// v moves towards target by at most limit without passing it: 0 towards -0x42AA with limit 200
// gives -200.
int32_t Towards(int32_t v, int32_t target, int32_t limit) {
    if (v < target) return v + limit < target ? v + limit : target;
    return v - limit > target ? v - limit : target;
}

// Raises the object to terrain plus kClearance when it sinks below that; it never lowers it.
void StayAboveGround(ObjectRecord* o) {
    const int64_t floor = (int64_t)terrain_HeightBilinear(&o->position) + kClearance;
    if (Height(o) < floor) o->position.y = (uint32_t)floor;
}

// The falling seat after the parachute opened.
void SeatFallThink(ObjectRecord* o) {
    o->motion.y -= kGravity;
    MoveBy(o, o->motion);
    obj_ApplyAngularRates(o);
    // The seat goes when its counter runs out or it reaches the terrain, whichever comes first.
    if (--o->frameCounter <= 0 || Height(o) <= terrain_HeightBilinear(&o->position)) obj_Remove(o, nullptr);
}

void SeatDrop(ObjectRecord* pilot) {
    // If no record can be spawned there is simply no falling seat, and the parachute goes on
    // without it.
    ObjectRecord* seat = fx_EffectSpawnAtObject(sim_Process.fx.fx_TypeSeat, &pilot->position);
    if (!seat) return;
    if (_PAK_HEADER* m = Model(kSeatEmpty)) seat->model = m;
    seat->drawKind = OBJ_DRAW_OBJECT;
    seat->secondPass = nullptr;
    seat->angles = pilot->angles;
    // The offset and the speed are given in the pilot's own frame and turned by his angles, so the
    // seat leaves him in the same direction whatever his attitude.
    MoveBy(seat, Turned(FixVec3{0, -0x4400, -0x400}, pilot->angles));
    seat->motion = Turned(FixVec3{0, -0x2710, -0x1F40}, pilot->angles);
    seat->rates = {0, 0x20000, 0x8000};
    seat->frameCounter = kLaunchTime;
    seat->think = SeatFallThink;
}

// The empty aircraft glides on and falls until it meets the ground, where
// it blows up.
void PilotlessThink(ObjectRecord* o) {
    // Gravity is only added while motion.y is above -0x6000, which caps the wreck's fall speed.
    if (o->motion.y > -0x6000) o->motion.y -= kGravity;
    MoveBy(o, o->motion);
    const int64_t ground = terrain_HeightBilinear(&o->position);
    if (Height(o) > ground) return;
    o->position.y = (uint32_t)ground;
    // With think cleared the explosion and wreck happen once, and the hidden record stays where it
    // hit.
    o->think = nullptr;
    o->drawKind = OBJ_DRAW_NONE;
    fx_KillExplosion(&o->position);
    fx_WreckSpawn(&o->position);
    plat_SimLog("eject", "aircraft down %u %u", o->position.x, o->position.z);
}

// The canopy's sink: the vertical speed eases towards the canopy's rate
// and a fast drift is braked.
void Sink(ObjectRecord* pilot) {
    // The vertical speed moves 200 per frame towards kDescentSpeed whether the pilot was falling
    // faster or slower.
    pilot->motion.y = Towards(pilot->motion.y, kDescentSpeed, 200);
    const int32_t ax = std::abs(pilot->motion.x), az = std::abs(pilot->motion.z);
    // Horizontal speed is estimated as the larger axis plus a quarter of the smaller: ax 3000 and
    // az 400 give 3100, which is over 2000, so both axes brake by 0x100 this frame.
    const int32_t speed = ax > az ? ax + az / 4 : az + ax / 4;
    if (speed > 2000) {
        pilot->motion.x = Towards(pilot->motion.x, 0, 0x100);
        pilot->motion.z = Towards(pilot->motion.z, 0, 0x100);
    }
    MoveBy(pilot, pilot->motion);
}

// Every landing path ends here: the pilot is set at the given height, stopped, given the next
// think and model, and the counters are reset for the landing steps before the sequence's end is
// announced.
void Land(ObjectRecord* pilot, int64_t height, ObjectRoutine next, int32_t model, int32_t show) {
    pilot->position.y = (uint32_t)height;
    pilot->motion = {};
    pilot->think = next;
    TakeModel(pilot, model);
    EffectObjectFields* f = fx_Fields(pilot);
    f->launchCounter = kLandingFrames;
    f->morphWeight = 0;
    view_SequenceEnd(show);
}

// The ejecting pilot is one of the client level's objects.
void EjectClientLevelForget(void) { sim_ClientLevel.eject = {}; }

}  // namespace
// EjectClientLevelForget, which empties sim_ClientLevel.eject including the stored pilot and the
// morph switch, is given to LIFE_RESET with the client level's lifetime.
LIFE_RESET(LIFE_CLIENT_LEVEL, EjectClientLevelForget, "eject")

void view_ModelMorph(_PAK_HEADER* out, const _PAK_HEADER* a, const _PAK_HEADER* b, int32_t t) {
    if (sim_ClientLevel.eject.view_MorphDisable || !out || !a || !b) return;
    // The blended mesh is the first sub-object of the first model; a model without one, or with
    // non-positive counts, gives null and no blend.
    auto mesh = [](const _PAK_HEADER* m) -> PakGeometry* {
        if (m->modelCount <= 0 || !m->models || !m->models[0].model) return nullptr;
        const PakModel* level = m->models[0].model;
        if (level->subObjectCount <= 0 || !level->subObjects) return nullptr;
        return level->subObjects[0].geometry;
    };
    PakGeometry* o = mesh(out);
    const PakGeometry* ga = mesh(a);
    const PakGeometry* gb = mesh(b);
    // Blending into one of its own sources would overwrite vertices that are still being read.
    if (!o || !ga || !gb || o == ga || o == gb) return;
    // Only as many vertices as the smallest of the three meshes are blended; the rest of out keeps
    // its old positions.
    int32_t n = o->vertexCount;
    if (ga->vertexCount < n) n = ga->vertexCount;
    if (gb->vertexCount < n) n = gb->vertexCount;
    // Clamping lets callers run weights past the ends: the seat's weight, from -0x40 to over
    // 0x154, holds key 1 below 0 and key 2 above 0x100. Example: t 0x80 between x 100 and 300
    // gives 200.
    if (t < 0) t = 0;
    if (t > 0x100) t = 0x100;
    for (int32_t i = 0; i < n; i++) {
        const PakVertex& va = ga->vertices[i];
        const PakVertex& vb = gb->vertices[i];
        PakVertex& v = o->vertices[i];
        v.x = va.x + (int32_t)(((int64_t)vb.x - va.x) * t >> 8);
        v.y = va.y + (int32_t)(((int64_t)vb.y - va.y) * t >> 8);
        v.z = va.z + (int32_t)(((int64_t)vb.z - va.z) * t >> 8);
    }
}

void view_SequenceEnd(int32_t show) {
    // Only the landing on the seat passes a nonzero show.
    if (show) cvar_Set(CVAR_OBJECT_LABELS, 2);  // every known object labelled
    // The pilot is down: the flight is over, and from here on only the
    // debriefing is drawn over the picture.
    if (world_Process.level.level_GameMode.singlePlayer) sim_Flight.plane_player.plane_FrameAsk.endOfFlight = 3;
    sim_Flight.plane_player.plane_FrameAsk.screen = RENDER_SCREEN_DEBRIEF;
    viewreq_Add(SIM_VIEW_EJECT_END, nullptr, nullptr, show);
}

void view_EjectStart(ObjectRecord* aircraft) {
    // The ejecting flag set below keeps a second call from spawning another pilot.
    if (!aircraft || sim_ClientLevel.viewreq.viewreq_State.ejecting) return;
    const PlanePlayerFields* fields = plane_PlayerFields(aircraft);
    if (!fields || fields->onGround) return;
    // The pilot first: with the pool empty nothing happens and the player
    // may try again.
    FixVec3 ahead = {0, 0, 0};
    // Without a current plane the pilot spawns at the aircraft's own position; otherwise he spawns
    // 8 metres along the third row of its orientation.
    if (sim_Flight.plane.plane_Current) {
        const auto& rot = sim_Flight.plane.plane_Current->orientation;
        const float k = 8.0f * FIX_FEET_PER_METRE * FIX_UNITS_PER_FOOT;
        ahead = FixVec3{(int32_t)(rot.m[2][0] * k), (int32_t)(rot.m[2][1] * k), (int32_t)(rot.m[2][2] * k)};
    }
    FixWorldPos at = aircraft->position;
    at.x += (uint32_t)ahead.x;
    at.y += (uint32_t)ahead.y;
    at.z += (uint32_t)ahead.z;
    ObjectRecord* pilot = fx_EffectSpawnAtObject(sim_Process.fx.fx_TypeSeat, &at);
    if (!pilot) {
        plat_SimLog("eject", "no pilot record");
        return;
    }
    // The models belong to this level: looked up anew for every sequence.
    for (_PAK_HEADER*& m : g_models) m = nullptr;
    // Speech is cut before anything else of the sequence plays.
    speech_Stop();
    sim_Flight.plane_player.plane_FrameAsk.screen = RENDER_SCREEN_EJECT;
    // The ejection is counted only for an aircraft with the player flag.
    if (aircraft->flags & OBJ_FLAG_PLAYER) sim_Flight.plane_player.plane_Stats.ejections++;
    sim_ClientLevel.viewreq.viewreq_State.ejecting = 1;
    PlaySound(nullptr, (uint16_t)sim_Process.plane.plane_CurrentDescriptor.aircraftSoundType, 9);

    TakeModel(pilot, kSeat);
    pilot->drawKind = OBJ_DRAW_AIRCRAFT;
    pilot->angles = aircraft->angles;
    Morph(pilot, kSeatKey1, kSeatKey2, 0);
    // The pilot keeps the aircraft's velocity plus a 0x4000 kick turned by its attitude.
    const FixVec3 up = Turned(FixVec3{0, 0x4000, 0}, aircraft->angles);
    pilot->motion = FixVec3{aircraft->motion.x + up.x, aircraft->motion.y + up.y, aircraft->motion.z + up.z};
    pilot->think = view_EjectSeatThink;
    pilot->secondPass = nullptr;
    pilot->frame = 0;
    pilot->drawFlags = 0;
    pilot->frameCounter = kLaunchTime;
    EffectObjectFields* f = fx_Fields(pilot);
    // The seat spins for 0x30 frames. Its weight rises 4 per frame from -0x40 until it passes
    // 0x154 at 344, then falls until it passes below -0x20 at -36 and stops there, holding key 1.
    f->launchCounter = 0x30;
    f->morphWeight = -0x40;
    f->morphRate = 4;
    f->settled = 0;
    // The pilot record is kept in the client level's eject state, which is emptied with that
    // level.
    sim_ClientLevel.eject.view_EjectPilot = pilot;

    aircraft->think = PilotlessThink;
    aircraft->secondPass = nullptr;
    // The aircraft neither flies nor is destroyed once its pilot has left it.
    if (sim_Flight.plane.plane_Current) sim_Flight.plane.plane_Current->flags &= ~3u;
    if (aircraft == sim_PlayerObject()) plane_AircraftAbandoned(aircraft);

    viewreq_Add(SIM_VIEW_EJECT_START, pilot);

    // Between 2 and 33 pieces of debris, from the low five bits of a random value.
    fx_DebrisBurst(&pilot->position, 2 + (int32_t)(math_EffectRandom() & 31));
    ffb_EventEject();
    plat_SimLog("eject", "start %u %u %u", pilot->position.x, pilot->position.y, pilot->position.z);
}

void view_EjectSeatThink(ObjectRecord* pilot) {
    if (!pilot) return;
    EffectObjectFields* f = fx_Fields(pilot);
    // The camera step is asked for every frame while this state runs.
    CameraStep(pilot, VIEW_EJECT_SEAT);

    pilot->angles.pitch = TowardsZero(pilot->angles.pitch, kSelfRight);
    pilot->angles.roll = TowardsZero(pilot->angles.roll, kSelfRight);
    if (pilot->motion.y > kFallLimit) pilot->motion.y -= kGravity;
    MoveBy(pilot, pilot->motion);
    // The spin only runs while the launch counter lasts; after that the seat just self-rights and
    // falls.
    if (f->launchCounter > 0) {
        f->launchCounter--;
        pilot->rates = {0, 0x10000, 0};
        obj_ApplyAngularRates(pilot);
    }
    f->morphWeight += f->morphRate;
    if (f->morphWeight > 0x154) f->morphRate = -f->morphRate;
    if (f->morphWeight < -0x20) f->morphRate = 0;
    Morph(pilot, kSeatKey1, kSeatKey2, f->morphWeight);

    // The rough terrain test comes first, and only a pilot also within kClearance of the bilinear
    // height lands on the seat; otherwise the crash feedback fires and the fall goes on.
    if (terrain_HeightMax4(&pilot->position) >= Height(pilot)) {
        ffb_EventCrash();
        const int64_t ground = (int64_t)terrain_HeightBilinear(&pilot->position) + kClearance;
        if (ground >= Height(pilot)) {
            plat_SimLog("eject", "landed on the seat");
            Land(pilot, ground, view_EjectLandedSeatThink, kSeat, 1);
            return;
        }
    }
    const int64_t above = Height(pilot) - terrain_HeightBilinear(&pilot->position);
    const int32_t p = std::abs(Signed25(pilot->angles.pitch));
    const int32_t r = std::abs(Signed25(pilot->angles.roll));
    // Near the ground the parachute opens at a wider attitude; higher up it also needs a steeper
    // attitude limit, a fall faster than 1000 per frame, and a height no more than 0x2710000 above
    // the terrain.
    const bool open = above < 0x3E8000 ? (p < 0x780000 && r < 0x780000)
                                       : (p < 0x400000 && r < 0x400000 && pilot->motion.y < -1000 && above <= 0x2710000);
    if (!open) return;
    viewreq_Add(SIM_VIEW_EJECT_CHUTE, pilot);
    TakeModel(pilot, kChute);
    pilot->think = view_EjectOpenThink;
    f->swingPitch = 0;
    f->swingRoll = 0;
    f->launchCounter = 0x40;
    f->morphWeight = 0;
    // The opening lasts 0x40 frames, and the same count runs the canopy's turn before the swinging
    // starts.
    f->turnCounter = 0x40;
    Morph(pilot, kChuteKey1, kChuteKey2, 0);
    PlaySound(pilot, 10, 5);
    ffb_EventParachute();
    // With morphs turned off the seat is not dropped either.
    if (!sim_ClientLevel.eject.view_MorphDisable) SeatDrop(pilot);
    plat_SimLog("eject", "parachute %u", pilot->position.y);
}

void view_EjectOpenThink(ObjectRecord* pilot) {
    if (!pilot) return;
    EffectObjectFields* f = fx_Fields(pilot);
    CameraStep(pilot, VIEW_EJECT_OPEN);

    if (f->turnCounter > 0) {
        // The first 0x30 frames of the counter turn one way, and the last 16 turn back faster.
        pilot->rates = f->turnCounter > 16 ? FixAngles{0, 0x1D000, 0} : FixAngles{0, -0x22000, 0};
        obj_ApplyAngularRates(pilot);
        f->turnCounter--;
    } else {
        SwingBoth(pilot, 32, 5);
    }
    Sink(pilot);
    StayAboveGround(pilot);
    f->morphWeight += 8;
    // Weights under 0x100 blend opening keys 1 and 2; from 0x100 up, the low byte blends keys 2
    // and 3.
    if (f->morphWeight < 0x100) Morph(pilot, kChuteKey1, kChuteKey2, f->morphWeight);
    else Morph(pilot, kChuteKey2, kChuteKey3, f->morphWeight & 0xFF);
    if (--f->launchCounter > 0) return;
    pilot->think = view_EjectDescentThink;
    f->morphWeight = 0;
    f->morphRate = 4;
    plat_SimLog("eject", "descent %u", pilot->position.y);
}

void view_EjectDescentThink(ObjectRecord* pilot) {
    if (!pilot) return;
    CameraStep(pilot, VIEW_EJECT_DESCENT);
    // A weaker pull than the opening's 32 and a faster decay than its shift 5 give a slower swing
    // that dies out sooner.
    SwingBoth(pilot, 64, 4);
    Sink(pilot);
    // A pilot still above the rough height plus clearance skips the finer bilinear test.
    if ((int64_t)terrain_HeightMax4(&pilot->position) + kClearance < Height(pilot)) return;
    const int64_t ground = (int64_t)terrain_HeightBilinear(&pilot->position) + kClearance;
    if (ground < Height(pilot)) return;
    ffb_EventTouchdown();
    plat_SimLog("eject", "touchdown %u %u", pilot->position.x, pilot->position.z);
    Land(pilot, ground, view_EjectLandThink, kStand, 0);
    Morph(pilot, kLandKey1, kLandKey2, 0);
}

// The two landing steps: the pilot gets up from the landing pose.
void view_EjectLandThink(ObjectRecord* pilot) {
    if (!pilot) return;
    CameraStep(pilot, VIEW_EJECT_LAND);
    EffectObjectFields* f = fx_Fields(pilot);
    // Over the kLandingFrames of 16 frames at 0x10 each, the weight reaches 0x100 on the frame the
    // counter runs out, so the stand step follows after one pass.
    f->morphWeight += 0x10;
    Morph(pilot, kLandKey1, kLandKey2, f->morphWeight);
    if (--f->launchCounter > 0) return;
    f->launchCounter = kLandingFrames;
    pilot->think = f->morphWeight >= 0x100 ? view_EjectStandThink : view_EjectLandThink;
    // Standing pilots are set upright once, at the change of step.
    if (pilot->think == view_EjectStandThink) pilot->angles.pitch = pilot->angles.roll = 0;
}

void view_EjectStandThink(ObjectRecord* pilot) {
    // The standing pilot no longer moves; only the camera step is asked each frame.
    if (!pilot) return;
    CameraStep(pilot, VIEW_EJECT_STAND);
}

void view_EjectLandedSeatThink(ObjectRecord* pilot) {
    if (!pilot) return;
    // The sequence has already ended through Land, so only the camera keeps circling.
    CameraStep(pilot, VIEW_EJECT_LANDED_SEAT);
}
