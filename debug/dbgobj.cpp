// Client debug records: debug paths, debug virtual keys, the bomb debug
// lists and the object listing line. Every record is a named global block
// kept in a doubly linked list, oldest first.
#include "debug/dbgobj.h"

#include <cstring>

#include "base/life.h"
#include "base/mem.h"
#include "base/text.h"
#include "debug/dbgoverlay.h"
#include "debug/debug_state.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/draw3d.h"
#include "sim/obj.h"

namespace {

// A list of records with previous and next links: head, tail, count.
template <class T>
struct Chain {
    // References to the owner's head, tail and count fields. A Chain is a temporary view, and
    // every link change lands in the owning block.
    T*& head;
    T*& tail;
    int32_t& count;

    // Appends at the tail, so the head is always the oldest record.
    void Append(T* node) {
        node->previous = tail;
        node->next = nullptr;
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = node;
        count++;
    }
    // Repairs the neighbours, or the head and tail when the node is at an end, then clears the
    // node's own links.
    void Unlink(T* node) {
        if (node->previous)
            node->previous->next = node->next;
        else
            head = node->next;
        if (node->next)
            node->next->previous = node->previous;
        else
            tail = node->previous;
        node->previous = node->next = nullptr;
        count--;
    }
    // A record for one more entry: the oldest one taken off the list once
    // `keep` are held, else a new block (null when none can be had).
    T* Take(int32_t keep, const char* tag) {
        // With `keep` 3 and three records held, the head is unlinked (count 2), reused, and raised
        // back to 3 by the caller's Append. Its old contents are not cleared, so the caller must
        // write every field. A `keep` of 0 always allocates, with no limit.
        if (keep > 0 && count >= keep && head) {
            T* oldest = head;
            Unlink(oldest);
            return oldest;
        }
        return static_cast<T*>(mem_GlobalAllocNamed(tag, (int32_t)sizeof(T)));
    }
    void FreeAll(void) {
        // Always takes the current head, so each step sees the list already shortened.
        while (T* node = head) {
            Unlink(node);
            mem_GlobalFreeNamed(node);
        }
    }
    // Frees every record the test picks.
    template <class Test>
    void FreeIf(Test test) {
        for (T* node = head; node;) {
            // The next link is saved first, because Unlink clears the node's links before it is
            // freed.
            T* next = node->next;
            if (test(node)) {
                Unlink(node);
                mem_GlobalFreeNamed(node);
            }
            node = next;
        }
    }
};

// The virtual keys, bombs and bomb paths belong to the process block. The debug objects belong to
// the client level block, and each object carries its own list of points.
Chain<_CLIENT_DEBUGVIRTUALKEY> Keys(void) {
    DbgobjProcess& p = debug_Process.dbgobj;
    return {p.dbg_VirtualKeyHead, p.keyTail, p.dbg_VirtualKeyCount};
}
Chain<DbgDebugObject> Objects(void) {
    DbgobjClientLevel& l = debug_ClientLevel.dbgobj;
    return {l.dbg_DebugObjectHead, l.objectTail, l.dbg_DebugObjectCount};
}
Chain<_CLIENT_DEBUGOBJECT_COORD> Points(DbgDebugObject* o) { return {o->first, o->last, o->count}; }
Chain<_WEAPON_BOMBDEBUG> Bombs(void) {
    DbgobjProcess& p = debug_Process.dbgobj;
    return {p.dbg_BombDebugHead, p.bombTail, p.bombCount};
}
Chain<_WEAPON_BOMBDEBUGPATH> Paths(void) {
    DbgobjProcess& p = debug_Process.dbgobj;
    return {p.dbg_BombPathHead, p.pathTail, p.pathCount};
}

bool SamePoint(const FixWorldPos& a, const FixWorldPos& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

// ---- Debug virtual keys ----

void dbg_VirtualKeyAdd(uint32_t key) {
    Chain<_CLIENT_DEBUGVIRTUALKEY> keys = Keys();
    // Keeps only the most recent DBG_VIRTUAL_KEYS keys. When full, the oldest record is reused for
    // the new key.
    _CLIENT_DEBUGVIRTUALKEY* k = keys.Take(DBG_VIRTUAL_KEYS, "_CLIENT_DEBUGVIRTUALKEY");
    if (!k) return;
    k->key = key;
    keys.Append(k);
}

void dbg_VirtualKeysClear(void) { Keys().FreeAll(); }

// ---- Debug objects ----

DbgDebugObject* dbg_DebugObjectFind(int32_t key1, int32_t key2) {
    // A linear search on both keys; the first match is returned. Create does not check for
    // duplicates, so callers look here first.
    for (DbgDebugObject* o = debug_ClientLevel.dbgobj.dbg_DebugObjectHead; o; o = o->next)
        if (o->key1 == key1 && o->key2 == key2) return o;
    return nullptr;
}

DbgDebugObject* dbg_DebugObjectCreate(int32_t key1, int32_t key2, uint32_t colour) {
    // The new object goes at the end of the client level's list.
    auto* o = static_cast<DbgDebugObject*>(mem_GlobalAllocNamed("_CLIENT_DEBUGOBJECT", (int32_t)sizeof(DbgDebugObject)));
    if (!o) return nullptr;
    o->key1 = key1;
    o->key2 = key2;
    o->colour = colour;
    Objects().Append(o);
    return o;
}

_CLIENT_DEBUGOBJECT_COORD* dbg_DebugObjectAddCoord(DbgDebugObject* object, const FixWorldPos* point) {
    if (!object || !point) return nullptr;
    // A point equal to the current last point is skipped, and null is returned just as for a
    // failed allocation.
    if (object->last && SamePoint(object->last->point, *point)) return nullptr;
    Chain<_CLIENT_DEBUGOBJECT_COORD> points = Points(object);
    // Each object holds at most DBG_PATH_POINTS points; the oldest is dropped to make room.
    _CLIENT_DEBUGOBJECT_COORD* c = points.Take(DBG_PATH_POINTS, "_CLIENT_DEBUGOBJECT_COORD");
    if (!c) return nullptr;
    c->owner = object;
    c->point = *point;
    points.Append(c);
    return c;
}

void dbg_DebugObjectDestroy(DbgDebugObject* object) {
    if (!object) return;
    // Frees the object's points before unlinking and freeing the object itself.
    Points(object).FreeAll();
    Objects().Unlink(object);
    mem_GlobalFreeNamed(object);
}

void dbg_DebugObjectsClear(void) {
    while (DbgDebugObject* o = debug_ClientLevel.dbgobj.dbg_DebugObjectHead) dbg_DebugObjectDestroy(o);
    // Also resets the block's count and tail fields, not only its head.
    debug_ClientLevel.dbgobj = {};
}
// The paths are of the client level's objects: they go with its end.
LIFE_RESET(LIFE_CLIENT_LEVEL, dbg_DebugObjectsClear, "dbgobj")

void dbg_DebugObjectsDraw(void) {
    constexpr int32_t DIAMOND = 2;
    for (const DbgDebugObject* o = debug_ClientLevel.dbgobj.dbg_DebugObjectHead; o; o = o->next) {
        // Only the low byte of the colour is used, as the drawing slot.
        const int32_t slot = (int32_t)(o->colour & 0xFF);
        // Draws one line between each pair of consecutive points, then a diamond of size 2 at
        // every point. A path with a single point shows only its diamond.
        for (const _CLIENT_DEBUGOBJECT_COORD* c = o->first; c && c->next; c = c->next)
            draw_Line3D(&c->point, &c->next->point, slot);
        for (const _CLIENT_DEBUGOBJECT_COORD* c = o->first; c; c = c->next) draw_Diamond3D(&c->point, DIAMOND, slot);
    }
}

// ---- Bomb debug lists ----

void dbg_BombDebugOn(void) {
    // On and off both empty the two lists; they differ only in the recording flag.
    Bombs().FreeAll();
    Paths().FreeAll();
    debug_Process.dbgobj.dbg_BombRecording = 1;
}

void dbg_BombDebugOff(void) {
    Bombs().FreeAll();
    Paths().FreeAll();
    debug_Process.dbgobj.dbg_BombRecording = 0;
}

void dbg_BombDebugAdd(const ObjectRecord* weapon) {
    // Records nothing while recording is off.
    if (!debug_Process.dbgobj.dbg_BombRecording || !weapon) return;
    Chain<_WEAPON_BOMBDEBUG> bombs = Bombs();
    // `keep` is 0, so bomb records are never recycled and the list grows until removal or the next
    // on or off.
    _WEAPON_BOMBDEBUG* b = bombs.Take(0, "_WEAPON_BOMBDEBUG");
    if (!b) return;
    b->weapon = weapon;
    b->handle = obj_HandleMake(weapon);
    b->release = weapon->position;
    // Only a bomb aimed at an object has the target and aim triples.
    const ObjectRecord* target = weapon->target;
    b->hasTarget = target ? 1 : 0;
    b->target = target ? target->position : FixWorldPos{};
    // The aim point is read from the weapon's record as a _COMMON_DCB. Without a target, the
    // target and aim are both zero.
    b->aim = target ? reinterpret_cast<const _COMMON_DCB*>(weapon)->weapon.aimPoint : FixWorldPos{};
    bombs.Append(b);
}

void dbg_BombDebugRemove(const ObjectRecord* weapon) {
    if (!debug_Process.dbgobj.dbg_BombRecording || !weapon) return;
    // Removes every record that holds this weapon pointer.
    Bombs().FreeIf([weapon](const _WEAPON_BOMBDEBUG* b) { return b->weapon == weapon; });
}

void dbg_BombPathAdd(uint32_t key, const FixWorldPos* from, const FixWorldPos* to) {
    // A key of 0 is refused, along with null points and any call made while recording is off.
    if (!debug_Process.dbgobj.dbg_BombRecording || !key || !from || !to) return;
    Chain<_WEAPON_BOMBDEBUGPATH> paths = Paths();
    _WEAPON_BOMBDEBUGPATH* p = paths.Take(0, "_WEAPON_BOMBDEBUGPATH");
    if (!p) return;
    p->key = key;
    p->from = *from;
    p->to = *to;
    paths.Append(p);
}

void dbg_BombPathRemove(uint32_t key) {
    // Unlike the other bomb calls, this removal also runs while recording is off.
    Paths().FreeIf([key](const _WEAPON_BOMBDEBUGPATH* p) { return p->key == key; });
}

// ---- Object listing line ----

void dbg_ObjectListingLine(const ObjectRecord* object, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    // The buffer always ends up as a valid string, and is empty when there is no object.
    buffer[0] = 0;
    if (!object) return;
    char name[64];
    obj_DisplayName(object, name, sizeof name);
    size_t n = (size_t)text_Format("$%08lx \"%s\" ", buffer, size, object->serial, name);
    // Indexed by bit position. Bit 6 has no word and is skipped. For example, flags 0x82 add
    // "PLAYER NOAI ".
    static const char* const kFlagWords[8] = {"STATIC ", "PLAYER ", "ENEMY ", "FRIENDLY ",
                                              "NEUTRAL ", "WINGMAN ", nullptr, "NOAI "};
    for (int32_t bit = 0; bit < 8; bit++)
        if (kFlagWords[bit] && (object->flags & (1u << bit))) text_CatZ(buffer, kFlagWords[bit], size);
    // Measured again with strlen, because the flag words were appended after the first format.
    n = strlen(buffer);
    const ObjectRecord* from = net_Process.client.Client_PlayerObject;
    // With no player object, both distances print as 0.
    const int32_t d = from ? obj_Distance(from, object) : 0;
    n += (size_t)text_Format("d=%3.3lfnm", buffer + n, size - n, (double)d * 4.008877257799672e-8);
    const uint8_t f = object->flags;
    // The second distance is shown for player objects, and for objects that have neither the
    // static nor the wingman flag.
    if ((f & OBJ_FLAG_PLAYER) || !(f & (OBJ_FLAG_STATIC | OBJ_FLAG_WINGMAN))) {
        const int32_t d2 = from ? obj_DistanceHalf(from, object) >> 14 : 0;
        text_Format(" d2=%3.3lfnm", buffer + n, size - n, (double)d2 * 0.0006103515625);
    }
}
