// The listener's side of the sound geometry: how far a world position lies
// from the current view position, and the positional part of a sound
// request made from it.
#include "render/view.h"

#include "sound/sndtrig.h"
#include "world/objrec.h"

int32_t view_ListenerDistance(const FixWorldPos* position) {
    if (!position) return 0;
    // World coordinates wrap: the offset is the shorter way round.
    FixVec3 offset = {(int32_t)(position->x - view_State.position.x), (int32_t)(position->y - view_State.position.y),
                      (int32_t)(position->z - view_State.position.z)};
    return fix_LengthExact(&offset);
}

void sndtrig_RequestAtPosition(const FixWorldPos* position) {
    if (!position) return;
    int32_t d = view_ListenerDistance(position);
    SndTrigEvent& ev = sndtrig_Event;
    ev.distance = (int32_t)((uint32_t)d * 16u);
    int32_t volume = 255 - (d >> 17);
    ev.volume = volume < 0 ? 0 : volume;
    ev.pan = d < 0x10000 ? 0
                         : view_TransformToCamera((int32_t)(position->x - view_State.position.x),
                                                  (int32_t)(position->y - view_State.position.y),
                                                  (int32_t)(position->z - view_State.position.z), d);
    ev.pitch = 0;
    ev.voice = -1;
    ev.flags = 0;
    ev.completion = nullptr;
}

void sndtrig_RequestAtObject(const ObjectRecord* object) {
    if (object) sndtrig_RequestAtPosition(&object->position);
}
