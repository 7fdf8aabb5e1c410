// Aircraft descriptors and families, their registries, the player's
// aircraft record and the hook wrappers.
#include "sim/plane.h"

#include <cstddef>
#include <cstring>

#include "base/dlist.h"
#include "base/mem.h"
#include "base/units.h"
#include "input/input_state.h"
#include "input/instate.h"
#include "platform/simlog.h"
#include "sim/flight_jet.h"
#include "sim/loadout.h"
#include "base/life.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "sim/upcalls.h"


namespace {

// The shipped type as the program starts.
const _PLANE_TYPE kTypeKrx = {
    "KRX",
    "krx.pak",
    "krx_ai.pak",
    "krxvrtc.pak",
    "krxvrtcn.pak",
    "krxglass.pak",
    "rmount.pak",
    "rail.pak",
    0x0006FF6E,
    0,
    loadout_PlayerSetup,
    0x448,
    {{nullptr, jet_Create, jet_Release, jet_Restart, jet_Frame, jet_Draw3D, jet_DebugReadouts, jet_StoreDisplay,
      jet_Refuel, jet_Repair, jet_CockpitStep, jet_ClientFrame, jet_FrameDraw, jet_SightRay, jet_WeaponChanged}},
    {},
    {0x200, 69, 80},
    0,
    {-16384, -6000, 0x18000, 0, 0x80000},
    12,
    14,
    10,
    nullptr,
    nullptr,
    0,
    -1,
    nullptr,
    {0.0f, 0.35f, 0.6f, 0.7f, 1.0f, 1.5f, 0.1f, 0.2f, 0.25f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.75f, 0.8f, 0.9f},
    {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f},
    sizeof(_PLANE_JET) - sizeof(_PLANE),
    0x1800,
    {34, 35},  // the vapour trails leave the wingtips ("Vapor Wingtip Left", "Right")
};

// Null-terminated lists of the built-in families and types. plane_Init registers them in this
// order, so on an empty registry the families get indices 0 to 4.
_PLANE_FAMILY* const g_familyList[] = {&sim_Process.plane.families[0], &sim_Process.plane.families[1], &sim_Process.plane.families[2], &sim_Process.plane.families[3],
                                       &sim_Process.plane.families[4], nullptr};
_PLANE_TYPE* const g_typeList[] = {&sim_Process.plane.plane_TypeKrx, nullptr};

// The index is the record's place counted from the head. For example, with A, B and C at 0, 1 and
// 2, unregistering B leaves A at 0 and C at 1.
template <typename Registry, typename Record>
void Renumber(Registry& reg) {
    int32_t i = 0;
    for (Record* r = reg.head; r; r = r->next) r->registryIndex = i++;
}

// Both return whether the registry changed; the caller then renumbers it.
template <typename Registry, typename Record>
bool Register(Registry& reg, Record* r) {
    // A null record, or one already registered, leaves the list alone and returns false, so
    // registering the same record twice neither links it twice nor renumbers.
    if (!r || (r->registryFlags & PLANE_TYPE_REGISTERED)) return false;
    dlist_AddTail(&reg, r);
    r->registryFlags |= PLANE_TYPE_REGISTERED;
    return true;
}

// The PLANE_TYPE_REGISTERED bit marks families as well as types. Index -1 marks a record no longer
// in the list.
template <typename Registry, typename Record>
bool Unregister(Registry& reg, Record* r) {
    if (!r || !(r->registryFlags & PLANE_TYPE_REGISTERED)) return false;
    dlist_Unlink(&reg, r);
    r->registryFlags &= ~PLANE_TYPE_REGISTERED;
    r->registryIndex = -1;
    return true;
}

// Returns the first match from the head, so when two records share a name the earlier registered
// one wins.
template <typename Record>
Record* Find(Record* head, const char* name) {
    if (!name) return nullptr;
    // The comparison is bounded by the field because a 16-character name fills it with no
    // terminator. The strlen test then requires the terminator to fall inside the field, so a
    // longer name such as "ABCDEFGHIJKLMNOPQ" never matches a field holding "ABCDEFGHIJKLMNOP".
    for (Record* r = head; r; r = r->next)
        if (strncmp(r->name, name, sizeof r->name) == 0 && strlen(name) < sizeof r->name) return r;
    return nullptr;
}

// A hook of the current descriptor copy, called only while a record exists:
// a failed creation leaves no record for the hooks to work on.
int32_t Call(int32_t slot, intptr_t argument) {
    // A result of 0 means no record, an empty slot or a hook that returned 0; callers cannot tell
    // these apart.
    if (!sim_Flight.plane.plane_Current) return 0;
    // Hooks are read from the descriptor copy made by plane_Create, not through the record's
    // descriptor pointer.
    PlaneHook hook = sim_Process.plane.plane_CurrentDescriptor.hooks.slot[slot];
    return hook ? hook(argument) : 0;
}

// Name text of a descriptor for the log, never longer than its field.
void NameOf(const _PLANE_TYPE* t, char* out, size_t size) {
    // size must be at least 1. The callers pass the field size plus one, so all 16 characters fit
    // with their terminator.
    size_t n = strnlen(t->name, sizeof t->name);
    if (n >= size) n = size - 1;
    memcpy(out, t->name, n);
    out[n] = '\0';
}

}  // namespace

// Returns the descriptor by value; changes to the copy never reach kTypeKrx.
_PLANE_TYPE plane_TypeKrxDefault(void) { return kTypeKrx; }

void fix_ObjectToFloatState(const ObjectRecord* object, FloatStateRecord* state) {
    fix_WorldAnglesToFrame(&object->position, &object->angles, &state->frame);
}

void fix_FloatStateToObject(const FloatStateRecord* state, ObjectRecord* object) {
    // The float velocity is scaled to fixed point once and stored as both the object's velocity
    // and its motion.
    fix_FrameToWorldAngles(&state->frame, &object->position, &object->angles);
    FixVec3 v;
    fix_FloatToIntScaled(&state->velocity, &v);
    object->velocity = v;
    object->motion = v;
}

uint32_t fix_PlaneFlagByte(void) {
    // Only the low byte survives: flying through armed. Flags from PLANE_STOPPED upward read as 0
    // here.
    return sim_Flight.plane.plane_Current ? (sim_Flight.plane.plane_Current->flags & 0xFF) : 0;
}

void plane_FamilyRegister(_PLANE_FAMILY* family) {
    // Renumbering runs only when the registry actually changed.
    if (Register(sim_Process.plane.plane_Families, family)) plane_FamilyRenumber();
}
void plane_TypeRegister(_PLANE_TYPE* type) {
    if (Register(sim_Process.plane.plane_Types, type)) plane_TypeRenumber();
}
void plane_FamilyUnregister(_PLANE_FAMILY* family) {
    if (Unregister(sim_Process.plane.plane_Families, family)) plane_FamilyRenumber();
}
void plane_TypeUnregister(_PLANE_TYPE* type) {
    if (Unregister(sim_Process.plane.plane_Types, type)) plane_TypeRenumber();
}

// Each unregister unlinks the current head, so the loop ends once the list is empty.
void plane_FamilyUnregisterAll(void) {
    while (sim_Process.plane.plane_Families.head) plane_FamilyUnregister(sim_Process.plane.plane_Families.head);
}

void plane_TypeUnregisterAll(void) {
    while (sim_Process.plane.plane_Types.head) plane_TypeUnregister(sim_Process.plane.plane_Types.head);
}

_PLANE_FAMILY* plane_FamilyFind(const char* name) { return Find(sim_Process.plane.plane_Families.head, name); }
_PLANE_TYPE* plane_TypeFind(const char* name) { return Find(sim_Process.plane.plane_Types.head, name); }

// The result points into one shared 17-byte buffer, which the next call overwrites.
const char* plane_PlayerExteriorModel(void) {
    char (&model)[17] = sim_Process.plane.exteriorModel;
    // The type is looked up by the copy's name, so the exterior model comes from the registered
    // descriptor of that name.
    const _PLANE_TYPE* type = plane_TypeFind(sim_Process.plane.plane_CurrentDescriptor.name);
    if (!type || !type->exteriorModel[0]) return nullptr;
    // Sixteen bytes are copied and a terminator is added at index 16, since the field may be full
    // with no terminator.
    memcpy(model, type->exteriorModel, 16);
    model[16] = 0;
    return model;
}
void plane_FamilyRenumber(void) { Renumber<PlaneFamilyRegistry, _PLANE_FAMILY>(sim_Process.plane.plane_Families); }
void plane_TypeRenumber(void) { Renumber<PlaneTypeRegistry, _PLANE_TYPE>(sim_Process.plane.plane_Types); }

int32_t plane_FamilySlotByName(const char* name) {
    const _PLANE_FAMILY* f = plane_FamilyFind(name);
    // This is the family's own number field, not its registry index.
    return f ? (int32_t)f->number : -1;
}

int32_t plane_QueryRecordValue(const char* name) {
    const _PLANE_FAMILY* f = plane_FamilyFind(name);
    // An unknown name gives 0, the same as a family whose mount kind is 0.
    return f ? (int32_t)f->mountKind : 0;
}

void plane_Init(void) {
    // A second call before plane_Shutdown does nothing, so the built-ins are not registered twice.
    if (sim_Process.plane.initialised) return;
    for (_PLANE_FAMILY* const* f = g_familyList; *f; f++) plane_FamilyRegister(*f);
    for (_PLANE_TYPE* const* t = g_typeList; *t; t++) plane_TypeRegister(*t);
    // The copy is cleared so that no hook of an earlier run stays reachable through it.
    memset(&sim_Process.plane.plane_CurrentDescriptor, 0, sizeof sim_Process.plane.plane_CurrentDescriptor);
    sim_Process.plane.initialised = true;
}

void plane_Shutdown(void) {
    if (!sim_Process.plane.initialised) return;
    plane_FamilyUnregisterAll();
    // Release reads its hooks through the record's descriptor pointer and so does not depend on
    // the copy, which is cleared afterwards.
    plane_Release();
    plane_TypeUnregisterAll();
    memset(&sim_Process.plane.plane_CurrentDescriptor, 0, sizeof sim_Process.plane.plane_CurrentDescriptor);
    sim_Process.plane.initialised = false;
}

_PLANE* plane_Create(const _PLANE_TYPE* descriptor) {
    // At most one record exists. Even when the descriptor is null or the allocation fails, the old
    // record is gone and none is current.
    plane_Release();
    if (!descriptor) return nullptr;
    // The header is wider than the type counts it; the flight state follows.
    uint32_t rest = descriptor->recordSize > PLANE_RECORD_HEADER ? descriptor->recordSize - PLANE_RECORD_HEADER : 0;
    // Native flight state may be wider than the type counts it.
    if (descriptor->stateSize > rest) rest = descriptor->stateSize;
    // Sizes beyond 16 MiB of flight state are refused before allocating. KRX counts 0x448 = 1096
    // bytes, which leaves 1096 - 76 = 1020 bytes unless its stateSize is larger.
    if (rest > 0x1000000) return nullptr;
    const uint32_t size = (uint32_t)sizeof(_PLANE) + rest;
    auto* plane = static_cast<_PLANE*>(mem_AllocEx(size, alignof(_PLANE), "_PLANE"));
    if (!plane) return nullptr;
    // The whole block, header and flight state alike, starts zeroed; only the descriptor and
    // orientation are set here.
    memset(plane, 0, size);
    plane->descriptor = descriptor;
    // The identity matrix is set because an all-zero orientation would not be a valid rotation.
    plane->orientation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    sim_Flight.plane.plane_Current = plane;
    // Setting plane_Current and the copy before the hooks run lets the create hooks reach the new
    // record through the wrappers.
    sim_Process.plane.plane_CurrentDescriptor = *descriptor;
    // The throttle actions command the flown type's own settings.
    static_assert(sizeof descriptor->throttle == sizeof input_Process.actions.inmap_ThrottlePresets);
    memcpy(input_Process.actions.inmap_ThrottlePresets, descriptor->throttle, sizeof input_Process.actions.inmap_ThrottlePresets);
    char name[sizeof descriptor->name + 1];
    NameOf(descriptor, name, sizeof name);
    plat_SimLog("plane", "create %s", name);
    if (PlaneHook h = sim_Process.plane.plane_CurrentDescriptor.hooks.slot[PLANE_HOOK_CREATE]) h((intptr_t)plane);
    if (PlaneHook h = sim_Process.plane.plane_CurrentDescriptor.cockpitHooks.artLoad) h(0);
    // The current record is returned rather than the local pointer, so if a create hook released
    // it the caller gets null.
    return sim_Flight.plane.plane_Current;
}

void plane_RecordFromObject(_PLANE* plane, const ObjectRecord* object) {
    if (!plane || !object) return;
    FloatStateRecord st = {};
    // Only position and orientation come from the object; the record's velocity is left as it was.
    fix_ObjectToFloatState(object, &st);
    plane->position = st.frame.pos;
    plane->orientation = st.frame.rot;
}

void plane_RecordToObject(const _PLANE* plane, ObjectRecord* object) {
    if (!plane || !object) return;
    FloatStateRecord st = {};
    st.frame.pos = plane->position;
    st.frame.rot = plane->orientation;
    st.velocity = plane->velocity;
    fix_FloatStateToObject(&st, object);
}

void plane_Release(void) {
    _PLANE* plane = sim_Flight.plane.plane_Current;
    if (!plane) return;
    const _PLANE_TYPE* d = plane->descriptor;
    // The argument is the record itself, as with the create hook.
    if (PlaneHook h = d->hooks.slot[PLANE_HOOK_RELEASE]) h((intptr_t)plane);
    if (PlaneHook h = d->cockpitHooks.artFree) h(0);
    // The record ends here: no routine the cockpit left pending runs on
    // the next one.
    sim_Flight.plane = {};
    char name[sizeof d->name + 1];
    // The name is read from the record's descriptor, which is not freed here, so logging after the
    // reset still works.
    NameOf(d, name, sizeof name);
    plat_SimLog("plane", "release %s", name);
    mem_Free(plane);
}

int32_t plane_HookSlot0Call(intptr_t argument) { return Call(PLANE_HOOK_SLOT0, argument); }
int32_t plane_HookRestart(intptr_t argument) { return Call(PLANE_HOOK_RESTART, argument); }
int32_t plane_HookDraw3D(intptr_t argument) { return Call(PLANE_HOOK_DRAW3D, argument); }
int32_t plane_HookReadoutsCall(intptr_t argument) { return Call(PLANE_HOOK_READOUTS, argument); }
int32_t plane_HookStoreDisplay(intptr_t argument) { return Call(PLANE_HOOK_STORE_DISPLAY, argument); }
int32_t plane_HookRefuel(intptr_t argument) { return Call(PLANE_HOOK_REFUEL, argument); }
int32_t plane_HookRepair(intptr_t argument) { return Call(PLANE_HOOK_REPAIR, argument); }
int32_t plane_HookSlot10Call(intptr_t argument) { return Call(PLANE_HOOK_SLOT10, argument); }
void plane_HookClientFrame(int32_t flag) { Call(PLANE_HOOK_CLIENT_FRAME, flag); }
int32_t plane_HookFrameDraw(intptr_t argument) { return Call(PLANE_HOOK_FRAME_DRAW, argument); }
int32_t plane_HookWeaponChanged(intptr_t argument) { return Call(PLANE_HOOK_WEAPON_CHANGED, argument); }

int32_t plane_HookSightRay(intptr_t argument) {
    // The flag is cleared before the call, so a value read afterwards comes only from this call's
    // hook. Without a record or a hook it stays 0.
    sim_Process.plane.plane_SightRayFlag = 0;
    return Call(PLANE_HOOK_SIGHT_RAY, argument);
}

int32_t plane_HookHud(intptr_t argument) {
    // The guard is the same as in Call, but the hook comes from the cockpit hooks of the copy.
    if (!sim_Flight.plane.plane_Current) return 0;
    PlaneHook hook = sim_Process.plane.plane_CurrentDescriptor.cockpitHooks.hud;
    return hook ? hook(argument) : 0;
}

int32_t plane_HookFrame(ObjectRecord* object) {
    const int32_t result = Call(PLANE_HOOK_FRAME, (intptr_t)object);
    _PLANE* plane = sim_Flight.plane.plane_Current;
    void (*routine)(_PLANE*) = sim_Flight.plane.plane_PendingRoutine;
    // The frame hook's result is returned unchanged whether or not the pending routine runs.
    if (!routine || !plane || !object) return result;
    FloatStateRecord state = {};
    // The routine sees the object's current position and orientation. The record's velocity is not
    // refreshed from the object.
    fix_ObjectToFloatState(object, &state);
    plane->position = state.frame.pos;
    plane->orientation = state.frame.rot;
    routine(plane);
    // The routine is cleared only after it returns.
    sim_Flight.plane.plane_PendingRoutine = nullptr;
    // The routine may have released the record.
    if (sim_Flight.plane.plane_Current != plane) return result;
    state.frame.pos = plane->position;
    state.frame.rot = plane->orientation;
    state.velocity = plane->velocity;
    // The routine's changes to position, orientation and velocity reach the object; velocity is
    // written both as velocity and as motion.
    fix_FloatStateToObject(&state, object);
    return result;
}
