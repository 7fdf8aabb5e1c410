// Joysticks, throttles, rudders and force-feedback effects.
#include "input/ejoy.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/dlist.h"
#include "base/mem.h"
#include "input/input_state.h"

namespace {

// The record each kind's routine works on.
constexpr size_t kKindRecordSize[EJOY_EFFECT_KINDS] = {
    sizeof(_EJOY_EFFECT_FORCE),  sizeof(_EJOY_EFFECT_RESISTENCE), sizeof(_EJOY_EFFECT_VIBRATE),
    sizeof(_EJOY_EFFECT_TWITCH), sizeof(_EJOY_EFFECT_TWITCH),     sizeof(_EJOY_EFFECT_SHOCK),
};

// Keeps the status text of a device call while debugging; returns the result.
int32_t Status(const char* label, int32_t result) {
    // Nothing is written unless the debug flag is set. Each call overwrites the text, so only the
    // latest device call's status is kept, as "label : name" cut to the buffer's size.
    if (input_Process.ejoy.ejoy_DebugFlag) {
        char name[48];
        ejoy_ResultName(result, name, sizeof name);
        snprintf(input_Process.ejoy.ejoy_LastStatus, sizeof input_Process.ejoy.ejoy_LastStatus, "%s : %s", label, name);
    }
    return result;
}

// ---- codes ----

void WatchUnlink(_EJOY_WATCHDOG* n) {
    // The node is unlinked before it is freed; the caller must pass a node that is still in the
    // watcher list.
    dlist_Unlink(input_Process.ejoy.watchHead, input_Process.ejoy.watchTail, n);
    mem_Free(n);
}

// A watcher may remove itself or another one (the remapping screen takes
// the input map's watcher away) while it is told of a code: removed nodes
// only lose their callback during the walk and are unlinked after it.
void Notify(int32_t code, int32_t down) {
    // The depth counts nested walks, since a callback can press or release another code, which
    // calls Notify again. Only the outermost walk, back at depth zero, sweeps the nodes whose
    // callback was cleared, so no walk frees a node that another walk is still standing on.
    input_Process.ejoy.notifyDepth++;
    for (_EJOY_WATCHDOG* w = input_Process.ejoy.watchHead; w; w = w->next)
        if (w->callback) w->callback(code, down);
    input_Process.ejoy.notifyDepth--;
    if (input_Process.ejoy.notifyDepth == 0 && input_Process.ejoy.deadWatchers) {
        input_Process.ejoy.deadWatchers = 0;
        for (_EJOY_WATCHDOG *w = input_Process.ejoy.watchHead, *next; w; w = next) {
            // The next pointer is read before WatchUnlink frees the node.
            next = w->next;
            if (!w->callback) WatchUnlink(w);
        }
    }
}

void Press(int32_t code) {
    // Presses are edge-triggered: a code already down is neither marked pressed again nor
    // reported, so a watcher hears one press per hold, however many frames the code stays down.
    if (input_Screen.ejoy.ejoy_CodeDown[code]) return;
    input_Screen.ejoy.ejoy_CodeDown[code] = 1;
    input_Screen.ejoy.ejoy_CodePressed[code] = 1;
    Notify(code, 1);
}

void Release(int32_t code) {
    // A code that is not down is ignored, so releasing every code, as ReleaseAll does, only tells
    // watchers about codes that were held.
    if (!input_Screen.ejoy.ejoy_CodeDown[code]) return;
    input_Screen.ejoy.ejoy_CodeReleased[code] = 1;
    input_Screen.ejoy.ejoy_CodeDown[code] = 0;
    Notify(code, 0);
}

void Set(int32_t code, bool down) {
    if (down)
        Press(code);
    else
        Release(code);
}

// Turns one axis reading into a pair of codes and a value in -1..1. The two divisors make both
// ends exact: 0 gives -1.0, 65535 gives 32767 / 32767 = 1.0, and 32768 gives 0.
void AxisRule(int32_t reading, int32_t deadZone, int32_t minusCode, int32_t plusCode, float* value) {
    // Readings run 0..65535 centred on 32768. With a dead zone of 4000, a reading of 28000 (below
    // 28768) holds the minus code, 30000 lets both go, and 37000 (above 36768) holds the plus
    // code.
    if (reading < 32768 - deadZone) {
        Press(minusCode);
        Release(plusCode);
    } else if (reading > 32768 + deadZone) {
        Release(minusCode);
        Press(plusCode);
    } else {
        Release(minusCode);
        Release(plusCode);
    }
    *value = reading <= 32768 ? (float)(reading - 32768) / 32768.0f : (float)(reading - 32768) / 32767.0f;
}

void HatRule(int32_t angle, int32_t base) {
    // 65535 is the centred hat: the any-direction code (base) and all four direction codes are let
    // go.
    if (angle == 65535) {
        for (int32_t i = 0; i < 5; i++) Release(base + i);
        return;
    }
    bool up = false, down = false, left = false, right = false;
    // Angles are hundredths of a degree clockwise from up, as DirectInput reports them. The bands
    // near the diagonals mix neighbouring directions, so 9000 gives right alone and 13500 gives
    // down and right.
    if (angle <= 2200)
        up = true;
    else if (angle <= 6800)
        up = right = true;
    else if (angle <= 11200)
        right = true;
    else if (angle <= 15000)
        down = right = true;
    else if (angle <= 20200)
        down = true;
    else if (angle <= 24800)
        down = left = true;
    else if (angle <= 29200)
        left = true;
    else if (angle <= 33800)
        up = left = true;
    else
        up = true;
    // The base code is held for any off-centre angle.
    Press(base);
    // Directions let go of first, so that a watcher never sees both of a
    // pair down on a sweep.
    if (!up) Release(base + 1);
    if (!down) Release(base + 2);
    if (!left) Release(base + 3);
    if (!right) Release(base + 4);
    if (up) Press(base + 1);
    if (down) Press(base + 2);
    if (left) Press(base + 3);
    if (right) Press(base + 4);
}

void ReleaseAll(void) {
    // Each code from 0 to EJOY_CODE_COUNT - 1 goes through Release, so watchers hear of every held
    // code.
    for (int32_t code = 0; code < EJOY_CODE_COUNT; code++) Release(code);
}

// Keeps a reading within 0..65535; for example, -20 becomes 0 and 70000 becomes 65535.
int32_t ClampReading(int32_t v) { return v < 0 ? 0 : v > 65535 ? 65535 : v; }

// Values with all of the low 16 bits set, or above 65535, become the centred 65535. So 0xFFFFFFFF
// reads as centred, while 18000 passes through.
int32_t HatReading(uint32_t pov) { return (pov & 0xFFFFu) == 0xFFFFu || pov > 0xFFFFu ? 65535 : (int32_t)pov; }

void ReadingsCentre(_EJOY_INFO* info) {
    // These are idle values: axes centred, throttle at 0, hats centred and no buttons. A poll that
    // fails part way leaves them in place.
    info->readX = info->readY = info->readRudder = info->readU = info->readV = 32768;
    info->readThrottle = 0;
    for (int32_t& h : info->readHat) h = 65535;
    info->buttons = 0;
}

void Unlink(_EJOY_INFO* info) {
    dlist_Unlink(input_Process.ejoy.ejoy_InfoHead, input_Process.ejoy.ejoy_InfoTail, input_Process.ejoy.ejoy_InfoCount, info);
}

}  // namespace

// ---- status names ----

void ejoy_ResultName(int32_t result, char* buffer, size_t size) {
    static const struct {
        int32_t value;
        const char* name;
    } kNames[] = {
        {DI_OK, "DI_OK"},
        {S_FALSE, "S_FALSE"},
        {DI_POLLEDDEVICE, "DI_POLLEDDEVICE"},
        {DI_DOWNLOADSKIPPED, "DI_DOWNLOADSKIPPED"},
        {DI_EFFECTRESTARTED, "DI_EFFECTRESTARTED"},
        {DI_TRUNCATED, "DI_TRUNCATED"},
        {DI_TRUNCATEDANDRESTARTED, "DI_TRUNCATEDANDRESTARTED"},
        {DIERR_OLDDIRECTINPUTVERSION, "DIERR_OLDDIRECTINPUTVERSION"},
        {DIERR_BETADIRECTINPUTVERSION, "DIERR_BETADIRECTINPUTVERSION"},
        {DIERR_BADDRIVERVER, "DIERR_BADDRIVERVER"},
        {DIERR_DEVICENOTREG, "DIERR_DEVICENOTREG"},
        {DIERR_NOTFOUND, "DIERR_NOTFOUND"},
        {DIERR_INVALIDPARAM, "DIERR_INVALIDPARAM"},
        {DIERR_NOINTERFACE, "DIERR_NOINTERFACE"},
        {DIERR_GENERIC, "DIERR_GENERIC"},
        {DIERR_OUTOFMEMORY, "DIERR_OUTOFMEMORY"},
        {DIERR_UNSUPPORTED, "DIERR_UNSUPPORTED"},
        {DIERR_NOTINITIALIZED, "DIERR_NOTINITIALIZED"},
        {DIERR_ALREADYINITIALIZED, "DIERR_ALREADYINITIALIZED"},
        {DIERR_NOAGGREGATION, "DIERR_NOAGGREGATION"},
        {DIERR_OTHERAPPHASPRIO, "DIERR_OTHERAPPHASPRIO"},
        {DIERR_INPUTLOST, "DIERR_INPUTLOST"},
        {DIERR_ACQUIRED, "DIERR_ACQUIRED"},
        {DIERR_NOTACQUIRED, "DIERR_NOTACQUIRED"},
        {E_PENDING, "E_PENDING"},
        {DIERR_INSUFFICIENTPRIVS, "DIERR_INSUFFICIENTPRIVS"},
        {DIERR_DEVICEFULL, "DIERR_DEVICEFULL"},
        {DIERR_MOREDATA, "DIERR_MOREDATA"},
        {DIERR_NOTDOWNLOADED, "DIERR_NOTDOWNLOADED"},
        {DIERR_HASEFFECTS, "DIERR_HASEFFECTS"},
        {DIERR_NOTEXCLUSIVEACQUIRED, "DIERR_NOTEXCLUSIVEACQUIRED"},
        {DIERR_INCOMPLETEEFFECT, "DIERR_INCOMPLETEEFFECT"},
        {DIERR_NOTBUFFERED, "DIERR_NOTBUFFERED"},
        {DIERR_EFFECTPLAYING, "DIERR_EFFECTPLAYING"},
    };
    // A null buffer or a zero size writes nothing.
    if (!buffer || !size) return;
    for (const auto& n : kNames)
        if (n.value == result) {
            snprintf(buffer, size, "%s", n.name);
            return;
        }
    // Results not in the table print as decimal and as the eight hex digits of their 32-bit
    // pattern; for example, -1 gives "<-1 ($ffffffff)>".
    snprintf(buffer, size, "<%ld ($%8.8lx)>", (long)result, (unsigned long)(uint32_t)result);
}

// ---- identifier text ----

void ejoy_GuidToText(const uint8_t g[16], char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    if (!g) {
        buffer[0] = 0;
        return;
    }
    // The 32-bit group and the two 16-bit groups are read least significant byte first and printed
    // most significant first. The last eight bytes print in stored order, without braces.
    uint32_t d1 = (uint32_t)g[0] | ((uint32_t)g[1] << 8) | ((uint32_t)g[2] << 16) | ((uint32_t)g[3] << 24);
    uint32_t d2 = (uint32_t)g[4] | ((uint32_t)g[5] << 8);
    uint32_t d3 = (uint32_t)g[6] | ((uint32_t)g[7] << 8);
    snprintf(buffer, size, "%8.8lX-%4.4lX-%4.4lX-%2.2lX%2.2lX-%2.2lX%2.2lX%2.2lX%2.2lX%2.2lX%2.2lX", (unsigned long)d1,
             (unsigned long)d2, (unsigned long)d3, (unsigned long)g[8], (unsigned long)g[9], (unsigned long)g[10],
             (unsigned long)g[11], (unsigned long)g[12], (unsigned long)g[13], (unsigned long)g[14],
             (unsigned long)g[15]);
}

static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The && stops at the first non-hex character, so p[1] is not read when p[0] is the terminating
// NUL.
static bool PairAt(const char* p) { return HexValue(p[0]) >= 0 && HexValue(p[1]) >= 0; }

void ejoy_GuidFromText(const char* text, uint8_t g[16]) {
    if (!g) return;
    // The output is zeroed first, so a null text leaves all 16 bytes zero.
    memset(g, 0, 16);
    if (!text) return;
    uint8_t bytes[16] = {};
    const char* p = text;
    for (int i = 0; i < 16; i++) {
        // Exactly one non-hex character is skipped between pairs, so dashes and a leading brace
        // are passed over. A second one in a row, or the end of the text, stops parsing and leaves
        // the remaining bytes zero; "0102-0304" fills four bytes.
        if (!PairAt(p)) {
            if (!*p) break;
            p++;  // one separator
            if (!PairAt(p)) break;
        }
        // The first character is the high nibble: "A1" gives 10 * 16 + 1 = 161.
        bytes[i] = (uint8_t)(HexValue(p[0]) * 16 + HexValue(p[1]));
        p += 2;
    }
    // The text gives the first three groups most significant byte first.
    g[0] = bytes[3], g[1] = bytes[2], g[2] = bytes[1], g[3] = bytes[0];
    // The two 16-bit groups are swapped the same way, which makes this the inverse of
    // ejoy_GuidToText's byte order.
    g[4] = bytes[5], g[5] = bytes[4];
    g[6] = bytes[7], g[7] = bytes[6];
    memcpy(g + 8, bytes + 8, 8);
}

// ---- watchers ----

_EJOY_WATCHDOG* ejoy_WatchdogAdd(EjoyWatchRoutine callback) {
    // A null callback is refused, because a cleared callback is how a removed watcher is marked
    // during a walk.
    if (!callback) return nullptr;
    _EJOY_WATCHDOG* n = (_EJOY_WATCHDOG*)mem_AllocEx(sizeof(_EJOY_WATCHDOG), 4, "_EJOY_WATCHDOG");
    if (!n) return nullptr;
    n->callback = callback;
    dlist_AddTail(input_Process.ejoy.watchHead, input_Process.ejoy.watchTail, n);
    return n;
}

void ejoy_WatchdogRemove(_EJOY_WATCHDOG* node) {
    if (!node) return;
    // Only a node found in the list is handled; any other pointer is ignored, judged by comparison
    // alone.
    _EJOY_WATCHDOG* n = input_Process.ejoy.watchHead;
    while (n && n != node) n = n->next;
    if (!n) return;
    // Inside a Notify walk the node cannot be freed. Clearing its callback makes the walk skip it,
    // and the outermost Notify unlinks it later.
    if (input_Process.ejoy.notifyDepth > 0) {
        n->callback = nullptr;
        input_Process.ejoy.deadWatchers++;
        return;
    }
    WatchUnlink(n);
}

// ---- code tables ----

void ejoy_StateClear(void) { input_Screen.ejoy = {}; }

void ejoy_ClearEdges(void) {
    // Only the edge flags are cleared; ejoy_CodeDown is kept, so a held code stays down without
    // being reported as pressed again.
    memset(input_Screen.ejoy.ejoy_CodePressed, 0, sizeof input_Screen.ejoy.ejoy_CodePressed);
    memset(input_Screen.ejoy.ejoy_CodeReleased, 0, sizeof input_Screen.ejoy.ejoy_CodeReleased);
}

void ejoy_ThrottleThresholdSet(int32_t threshold) {
    // The threshold is clamped to 0..65535: -5 becomes 0 and 70000 becomes 65535.
    input_Process.ejoy.ejoy_AxisSettings[EJOY_SET_THROTTLE] = threshold < 0 ? 0 : threshold > 65535 ? 65535 : threshold;
}

// ---- devices ----

int32_t ejoy_Init(uintptr_t instance, PlatHwnd window) {
    // The service needs neither the program instance nor the window.
    (void)instance;
    (void)window;
    // Shutting down first means a second ejoy_Init reopens every device instead of adding
    // duplicates to the list.
    ejoy_Shutdown();
    ejoy_DeviceSelect(nullptr);
    ejoy_StateClear();
    // On failure, started stays false, so ejoy_Shutdown will not call plat_JoyShutdown.
    if (Status("ejoy_Init::DirectInputCreate", plat_JoyInit()) < 0) return -1;
    input_Process.ejoy.started = true;
    int32_t count = plat_JoyCount();
    for (int32_t i = 0; i < count; i++) {
        PlatJoyDeviceInfo di;
        // A device whose description cannot be read is skipped.
        if (plat_JoyDeviceInfo(i, &di) < 0) continue;
        // A device that cannot be opened is left out; the others go on.
        ejoy_InfoCreate(di.instance.bytes, di.product.bytes, di.instanceName, di.productName);
    }
    // The preferred usable device becomes active. When no device is usable, ejoy_InfoPreferred
    // returns null and nothing is selected.
    ejoy_DeviceSelect(ejoy_InfoPreferred());
    return 0;
}

void ejoy_Shutdown(void) {
    while (input_Process.ejoy.ejoy_InfoHead) ejoy_InfoDestroy(input_Process.ejoy.ejoy_InfoHead);
    ejoy_DeviceSelect(nullptr);
    if (input_Process.ejoy.started) plat_JoyShutdown();
    input_Process.ejoy.started = false;
}

_EJOY_INFO* ejoy_InfoCreate(const uint8_t instanceGuid[16], const uint8_t productGuid[16], const char* instanceName,
                            const char* productName) {
    // The instance identifier is required. The product identifier and both names are optional, and
    // absent names are stored as empty text.
    if (!instanceGuid) return nullptr;
    PlatGuid instance;
    memcpy(instance.bytes, instanceGuid, 16);
    PlatJoy device = 0;
    if (Status("ejoy_InfoCreate::CreateDevice", plat_JoyOpen(&instance, &device)) < 0) return nullptr;
    // The device speaks the standard joystick state and is used exclusively
    // while the window is in front; the service works that way already.
    const char* iname = instanceName ? instanceName : "";
    const char* pname = productName ? productName : "";
    // Each name is cut to 255 characters, and both are stored with their terminators right after
    // the record in the same allocation, so freeing the record frees them. For example, "Stick"
    // and no product add 5 + 1 + 0 + 1 = 7 bytes.
    size_t ilen = strnlen(iname, 255), plen = strnlen(pname, 255);
    uint32_t size = (uint32_t)(sizeof(_EJOY_INFO) + ilen + 1 + plen + 1);
    _EJOY_INFO* info = (_EJOY_INFO*)mem_AllocEx(size, 4, "_EJOY_INFO");
    if (!info) {
        plat_JoyClose(device);
        return nullptr;
    }
    memset(info, 0, size);
    char* names = (char*)(info + 1);
    memcpy(names, iname, ilen);
    names[ilen] = 0;
    memcpy(names + ilen + 1, pname, plen);
    names[ilen + 1 + plen] = 0;
    info->instanceName = names;
    info->productName = names + ilen + 1;
    memcpy(info->instanceGuid, instanceGuid, 16);
    if (productGuid) memcpy(info->productGuid, productGuid, 16);
    info->device = device;
    ReadingsCentre(info);
    // The record is linked before capabilities are asked for, so the failure path below must
    // unlink it before freeing it.
    dlist_AddTail(input_Process.ejoy.ejoy_InfoHead, input_Process.ejoy.ejoy_InfoTail, input_Process.ejoy.ejoy_InfoCount, info);

    PlatJoyCaps caps{};
    if (Status("ejoy_InfoCreate::GetCapabilities", plat_JoyGetCaps(device, &caps)) < 0) {
        Unlink(info);
        mem_Free(info);
        plat_JoyClose(device);
        return nullptr;
    }
    // A usable device must be attached and have X and Y axes. The other axes and the hats are
    // probed only for a usable device, so an unusable one reports none of them.
    bool attached = (caps.flags & PLAT_JOYCAPS_ATTACHED) != 0;
    auto present = [&](uint32_t offset, const char* label) {
        return Status(label, plat_JoyObjectPresent(device, offset)) >= 0 ? 1 : 0;
    };
    info->usable = attached && present(DIJOFS_X, "ejoy_InfoCreate::GetObjectInfo(X)") &&
                   present(DIJOFS_Y, "ejoy_InfoCreate::GetObjectInfo(Y)");
    if (info->usable) {
        info->throttle = present(DIJOFS_Z, "ejoy_InfoCreate::GetObjectInfo(Z)");
        info->rudder = present(DIJOFS_RZ, "ejoy_InfoCreate::GetObjectInfo(Rz)");
        info->u = present(DIJOFS_SLIDER0, "ejoy_InfoCreate::GetObjectInfo(Slider0)");
        info->v = present(DIJOFS_SLIDER1, "ejoy_InfoCreate::GetObjectInfo(Slider1)");
        for (uint32_t h = 0; h < 4; h++)
            info->hat[h] = present(DIJOFS_POV0 + 4 * h, "ejoy_InfoCreate::GetObjectInfo(POV)");
    }
    // Force feedback comes from the capability flags alone and is recorded even for an unusable
    // device.
    info->forceFeedback = (caps.flags & PLAT_JOYCAPS_FORCEFEEDBACK) ? 1 : 0;
    // A stick whose centring spring cannot be switched still reads and
    // plays effects, so this one is not a reason to drop it.
    ejoy_InfoSetAutoCenter(info, 1);
    return info;
}

void ejoy_InfoDestroy(_EJOY_INFO* info) {
    if (!info) return;
    // The whole list is searched; a pointer that is not linked is left alone.
    bool linked = false;
    for (_EJOY_INFO* i = input_Process.ejoy.ejoy_InfoHead; i; i = i->next)
        if (i == info) linked = true;
    if (!linked) return;
    // Effects are stopped, then destroyed one by one; ejoy_EffectDestroy unlinks the head each
    // time, so the loop ends.
    ejoy_InfoEffectsStop(info);
    while (info->effectHead) ejoy_EffectDestroy(info->effectHead);
    // Deselecting first keeps ejoy_ActiveDevice from pointing at freed memory.
    if (input_Process.ejoy.ejoy_ActiveDevice == info) ejoy_DeviceSelect(nullptr);
    Unlink(info);
    plat_JoyUnacquire(info->device);
    plat_JoyClose(info->device);
    mem_Free(info);
}

void ejoy_DeviceSelect(_EJOY_INFO* info) {
    input_Process.ejoy.ejoy_ActiveDevice = info;
    // Presence is reset before copying, so selecting null leaves every feature reported absent.
    input_Process.ejoy.ejoy_Present = EjoyPresence{};
    if (!info) return;
    input_Process.ejoy.ejoy_Present.xy = info->usable;
    input_Process.ejoy.ejoy_Present.throttle = info->throttle;
    input_Process.ejoy.ejoy_Present.rudder = info->rudder;
    input_Process.ejoy.ejoy_Present.u = info->u;
    input_Process.ejoy.ejoy_Present.v = info->v;
    for (int i = 0; i < 4; i++) input_Process.ejoy.ejoy_Present.hat[i] = info->hat[i];
    input_Process.ejoy.ejoy_Present.forceFeedback = info->forceFeedback;
}

_EJOY_INFO* ejoy_InfoFirstUsable(void) {
    for (_EJOY_INFO* i = input_Process.ejoy.ejoy_InfoHead; i; i = i->next)
        if (i->usable) return i;
    return nullptr;
}

_EJOY_INFO* ejoy_InfoPreferred(void) {
    _EJOY_INFO* chosen = nullptr;
    for (_EJOY_INFO* i = input_Process.ejoy.ejoy_InfoHead; i; i = i->next) {
        if (!i->usable) continue;
        // The first usable device is kept unless a later usable one has force feedback and the
        // kept one does not. With A (no feedback) followed by B and C (both with feedback), B is
        // chosen.
        if (!chosen || (!chosen->forceFeedback && i->forceFeedback)) chosen = i;
    }
    return chosen;
}

_EJOY_INFO* ejoy_InfoFindByGuid(const uint8_t guid[16]) {
    if (!guid) return nullptr;
    for (_EJOY_INFO* i = input_Process.ejoy.ejoy_InfoHead; i; i = i->next)
        if (memcmp(i->instanceGuid, guid, 16) == 0) return i;
    return nullptr;
}

int32_t ejoy_InfoSetAutoCenter(_EJOY_INFO* info, int32_t on) {
    // Without force feedback, no property call is made and -1 is returned.
    if (!info || !info->forceFeedback) return -1;
    return Status("ejoy_InfoSetAutoCenter::SetProperty", plat_JoySetAutoCenter(info->device, on)) < 0 ? -1 : 0;
}

int32_t ejoy_InfoAcquire(_EJOY_INFO* info) {
    if (!info) return -1;
    int32_t r = Status("ejoy_InfoAcquire::Acquire", plat_JoyAcquire(info->device));
    if (r < 0) return -1;
    // S_FALSE means the device was already acquired: 0 is returned and effects are left alone. A
    // fresh acquisition returns 1 after resetting every effect's cached values, so each routine's
    // next update sends again.
    if (r == S_FALSE) return 0;
    // Effects on the device are gone or stale after a new acquisition.
    for (_EJOY_EFFECT* e = info->effectHead; e;) {
        // The next pointer is taken before the routine runs.
        _EJOY_EFFECT* next = e->next;
        ejoy_EffectSend(e, EJOY_MSG_RESET);
        e = next;
    }
    return 1;
}

int32_t ejoy_InfoPoll(_EJOY_INFO* info) {
    if (!info) return -1;
    // Readings are centred before any device call, so each early -1 leaves idle values for
    // ejoy_InputRead.
    ReadingsCentre(info);
    if (ejoy_InfoAcquire(info) < 0) return -1;
    if (Status("ejoy_InfoPoll::Poll", plat_JoyPoll(info->device)) < 0) return -1;
    PlatJoyState s;
    if (Status("ejoy_InfoPoll::GetDeviceState", plat_JoyGetState(info->device, &s)) < 0) return -1;
    uint32_t buttons = 0;
    // Only the first 16 buttons count. A button is down when its high bit (0x80) is set, which
    // sets bit b of buttons for button b.
    for (int b = 0; b < 16; b++)
        if (s.rgbButtons[b] & 0x80) buttons |= 1u << b;
    info->buttons = buttons;
    if (info->usable) {
        // X and Y are taken only for a usable device, and the other axes and hats only when
        // present; the rest keep their centred values.
        info->readX = ClampReading(s.lX);
        info->readY = ClampReading(s.lY);
    }
    if (info->throttle) info->readThrottle = ClampReading(s.lZ);
    if (info->rudder) info->readRudder = ClampReading(s.lRz);
    if (info->u) info->readU = ClampReading(s.rglSlider[0]);
    if (info->v) info->readV = ClampReading(s.rglSlider[1]);
    for (int h = 0; h < 4; h++)
        if (info->hat[h]) info->readHat[h] = HatReading(s.rgdwPOV[h]);
    return 0;
}

void ejoy_InputRead(void) {
    _EJOY_INFO* info = input_Process.ejoy.ejoy_ActiveDevice;
    if (!input_Process.ejoy.ejoy_EnableFlag || !info || !info->usable) {
        // Codes still down are let go through the watchers first, so that
        // nothing bound to them stays held.
        ReleaseAll();
        // Clearing afterwards also wipes the released edges that ReleaseAll just set, so only the
        // watchers learn of those releases.
        ejoy_StateClear();
        return;
    }
    // A failed poll still runs every rule below on the centred readings, so buttons and stick
    // codes are let go.
    bool read = ejoy_InfoPoll(info) == 0;
    // The 16 buttons map onto 16 consecutive codes starting at EJOY_CODE_BUTTON1.
    for (int b = 0; b < 16; b++) Set(EJOY_CODE_BUTTON1 + b, (info->buttons >> b) & 1u);
    AxisRule(info->readX, input_Process.ejoy.ejoy_AxisSettings[EJOY_SET_X], EJOY_CODE_STICK_LEFT, EJOY_CODE_STICK_RIGHT,
             &input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_X]);
    AxisRule(info->readY, input_Process.ejoy.ejoy_AxisSettings[EJOY_SET_Y], EJOY_CODE_STICK_UP, EJOY_CODE_STICK_DOWN,
             &input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_Y]);
    if (info->throttle) {
        // A failed read has no throttle position: it is not taken as a move
        // (its centred reading would stand for full throttle).
        int32_t t = 65536 - info->readThrottle;
        // The reading is inverted, so 0 gives t = 65536. The change is measured from the last
        // accepted position, so slow drift builds up: with threshold 1000 and last 40000, t =
        // 40500 is a change of 500 and lets go of the code, while a later 41200 (change 1200) is
        // accepted.
        int32_t change = t - input_Process.ejoy.throttleLast;
        if (read && (change > input_Process.ejoy.ejoy_AxisSettings[EJOY_SET_THROTTLE] || -change > input_Process.ejoy.ejoy_AxisSettings[EJOY_SET_THROTTLE])) {
            input_Process.ejoy.throttleLast = t;
            // The value runs from 1.0 at reading 0 down to 0.0 at 65535. The code stays down while
            // successive polls keep moving past the threshold, and is let go on the first poll
            // that does not.
            input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_THROTTLE] = (float)(65535 - info->readThrottle) / 65535.0f;
            Press(EJOY_CODE_THROTTLE);
        } else {
            Release(EJOY_CODE_THROTTLE);
        }
    }
    if (info->rudder)
        AxisRule(info->readRudder, input_Process.ejoy.ejoy_AxisSettings[EJOY_SET_RUDDER], EJOY_CODE_RUDDER_LEFT, EJOY_CODE_RUDDER_RIGHT,
                 &input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_RUDDER]);
    if (info->u)
        AxisRule(info->readU, input_Process.ejoy.ejoy_AxisSettings[EJOY_SET_U], EJOY_CODE_U_MINUS, EJOY_CODE_U_PLUS,
                 &input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_U]);
    if (info->v)
        AxisRule(info->readV, input_Process.ejoy.ejoy_AxisSettings[EJOY_SET_V], EJOY_CODE_V_MINUS, EJOY_CODE_V_PLUS,
                 &input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_V]);
    for (int h = 0; h < 4; h++)
        if (info->hat[h]) HatRule(info->readHat[h], EJOY_CODE_HAT1 + 5 * h);
}

// ---- effects: records ----

_EJOY_EFFECT* ejoy_EffectCreate(_EJOY_INFO* device, const char* name, int32_t kind, int32_t recordSize,
                                EjoyEffectRoutine routine) {
    // The record must hold at least the common header and be no larger than 0x10000 bytes. The
    // name, cut to 63 characters, is stored after the record in the same allocation.
    if (!device || !routine || recordSize < (int32_t)sizeof(_EJOY_EFFECT) || recordSize > 0x10000) return nullptr;
    // A record too small for its kind's values would be written past its end.
    if (kind >= 0 && kind < EJOY_EFFECT_KINDS && (size_t)recordSize < kKindRecordSize[kind]) return nullptr;
    const char* n = name ? name : "";
    size_t len = strnlen(n, 63);
    uint32_t size = (uint32_t)recordSize + (uint32_t)len + 1;
    _EJOY_EFFECT* e = (_EJOY_EFFECT*)mem_AllocEx(size, 4, "_EJOY_EFFECT");
    if (!e) return nullptr;
    memset(e, 0, size);
    char* copy = (char*)e + recordSize;
    memcpy(copy, n, len);
    copy[len] = 0;
    e->name = copy;
    e->kind = kind;
    e->size = recordSize;
    e->routine = routine;
    e->device = device;
    // The index is the count before appending, which is the effect's 0-based position in the
    // device's list.
    e->index = device->effectCount;
    dlist_AddTail(device->effectHead, device->effectTail, device->effectCount, e);
    // A failed CREATE goes through ejoy_EffectDestroy, which sends DESTROY to the routine. So
    // DESTROY has to cope with handles that were never made; StopAndRelease skips null ones.
    if (routine(e, EJOY_MSG_CREATE) != 0) {
        ejoy_EffectDestroy(e);
        return nullptr;
    }
    // RESET primes the routine's cached values so that the first UPDATE is sent.
    routine(e, EJOY_MSG_RESET);
    return e;
}

void ejoy_EffectDestroy(_EJOY_EFFECT* effect) {
    if (!effect) return;
    _EJOY_INFO* device = effect->device;
    // The routine is told while the effect is still linked and its device is still set.
    if (effect->routine) effect->routine(effect, EJOY_MSG_DESTROY);
    if (device) {
        dlist_Unlink(device->effectHead, device->effectTail, device->effectCount, effect);
        // Keep the numbers dense.
        int32_t index = 0;
        // Removing the effect at index 1 of 0, 1, 2 leaves indices 0 and 1.
        for (_EJOY_EFFECT* e = device->effectHead; e; e = e->next) e->index = index++;
    }
    mem_Free(effect);
}

int32_t ejoy_EffectSend(_EJOY_EFFECT* effect, int32_t message) {
    if (!effect || !effect->routine) return -1;
    // The routine's own result is returned, or -1 if the effect or its routine is null.
    return effect->routine(effect, message);
}

int32_t ejoy_InfoEffectsStop(_EJOY_INFO* device) {
    if (!device) return -1;
    // Each STOP result is ignored; any non-null device gives 0.
    for (_EJOY_EFFECT* e = device->effectHead; e; e = e->next) ejoy_EffectSend(e, EJOY_MSG_STOP);
    return 0;
}

_EJOY_EFFECT* ejoy_EffectFind(_EJOY_INFO* device, int32_t kind) {
    if (!device) return nullptr;
    // The first effect of that kind, in list order, is returned.
    for (_EJOY_EFFECT* e = device->effectHead; e; e = e->next)
        if (e->kind == kind) return e;
    return nullptr;
}

// ---- effects: the kinds ----

namespace {

// Whether an effect's record holds the values of the kind record T (a
// routine may be handed a record made for another kind).
template <typename T>
bool Fits(const _EJOY_EFFECT* effect) {
    // The recorded size decides, not the kind: a record smaller than T makes the routine return
    // -1.
    return effect && effect->size >= (int32_t)sizeof(T);
}

bool Succeeded(int32_t r) {
    // Only these results count as success; S_FALSE, DI_POLLEDDEVICE and every error do not.
    return r == DI_OK || r == DI_DOWNLOADSKIPPED || r == DI_EFFECTRESTARTED || r == DI_TRUNCATED ||
           r == DI_TRUNCATEDANDRESTARTED;
}

// Clamps, and reads a value that is not a number as 0 (or the nearer bound).
float Clamp(float v, float lo, float hi) {
    // For example, 1.5 against -1..1 gives 1, and NaN gives 0 wherever 0 lies in the range.
    if (std::isnan(v)) v = 0.0f;
    return v < lo ? lo : v > hi ? hi : v;
}

// A null gain pointer means full gain, 1.0.
float Gain(const float* gain) { return gain ? *gain : 1.0f; }

// -1 ms is infinite; the rest becomes microseconds.
uint32_t Micros(int32_t ms) {
    // Other negative values give 0. 250 ms gives 250000 µs, and a product reaching the infinite
    // value is held just below it, so a finite time is not turned into an infinite one.
    if (ms == -1) return PLAT_EFFECT_INFINITE;
    if (ms < 0) return 0;
    int64_t us = (int64_t)ms * 1000;
    return us >= (int64_t)PLAT_EFFECT_INFINITE ? PLAT_EFFECT_INFINITE - 1 : (uint32_t)us;
}

PlatEffectParams BaseParams(uint32_t duration) {
    PlatEffectParams p{};
    p.duration = duration;
    // 10000 is full scale, the same scale that the magnitudes and directions below use.
    p.gain = 10000;
    p.triggerButton = PLAT_EFFECT_NOTRIGGER;
    return p;
}

// A periodic force of the given magnitude and a 50 ms period.
PlatEffectParams PeriodicParams(uint32_t duration, uint32_t magnitude) {
    PlatEffectParams p = BaseParams(duration);
    p.periodMagnitude = magnitude;
    p.period = 50000;
    return p;
}

int32_t CreateOn(_EJOY_EFFECT* e, int32_t kind, const PlatEffectParams& p, PlatJoyEffect* out, const char* label) {
    // A device without force feedback gets no call and -1, so CREATE fails and ejoy_EffectCreate
    // discards the record.
    if (!e->device || !e->device->forceFeedback) return -1;
    return Status(label, plat_JoyEffectCreate(e->device->device, kind, &p, out)) < 0 ? -1 : 0;
}

// Download (re-acquiring after a failed one), actuators on, the parameters,
// then one start whatever the parameters answered. The parameters' result.
int32_t Send(_EJOY_INFO* info, PlatJoyEffect fx, const PlatEffectParams& p, uint32_t flags, const char* what,
             int32_t* result) {
    char label[96];
    snprintf(label, sizeof label, "%s::Download", what);
    // After a failed download, the device is unacquired and acquired again, and the steps go on
    // without another download; if either step fails, -1 is returned. A fresh acquisition resets
    // the device's effects through ejoy_InfoAcquire.
    if (Status(label, plat_JoyEffectDownload(fx)) < 0) {
        snprintf(label, sizeof label, "%s::Unacquire", what);
        if (Status(label, plat_JoyUnacquire(info->device)) < 0) return -1;
        if (ejoy_InfoAcquire(info) < 0) return -1;
    }
    snprintf(label, sizeof label, "%s::SendForceFeedbackCommand", what);
    // The actuator command's result is recorded only for debugging.
    Status(label, plat_JoySendCommand(info->device, DISFFC_SETACTUATORSON));
    snprintf(label, sizeof label, "%s::SetParameters", what);
    *result = Status(label, plat_JoyEffectSetParameters(fx, &p, flags | DIEP_START));
    snprintf(label, sizeof label, "%s::Start", what);
    Status(label, plat_JoyEffectStart(fx, 1, 0));
    return 0;
}

void StopAndRelease(PlatJoyEffect* fx, const char* label) {
    // A null handle does nothing, and the handle is zeroed after release, so a second call does
    // nothing as well.
    if (!*fx) return;
    Status(label, plat_JoyEffectStop(*fx));
    plat_JoyEffectRelease(*fx);
    *fx = 0;
}

}  // namespace

int32_t ejoy_EffectForceFunction(_EJOY_EFFECT* effect, int32_t message) {
    if (!Fits<_EJOY_EFFECT_FORCE>(effect)) return -1;
    _EJOY_EFFECT_FORCE* f = (_EJOY_EFFECT_FORCE*)effect;
    switch (message) {
    case EJOY_MSG_CREATE: {
        PlatEffectParams p = BaseParams(PLAT_EFFECT_INFINITE);
        // The constant force is made with no direction; UPDATE supplies the direction and
        // magnitude.
        return CreateOn(effect, PLAT_EFFECT_CONSTANT, p, &effect->effect, "ejoy_EffectForceFunctionCreate::CreateEffect");
    }
    case EJOY_MSG_DESTROY:
        StopAndRelease(&effect->effect, "ejoy_EffectForceFunctionDestroy::Stop");
        return 0;
    case EJOY_MSG_RESET:
        // Nothing sent yet: the next request always goes out. (Not a value a
        // request can have, unlike -1.0, which a clamped force reaches.)
        f->lastX = f->lastY = NAN;
        return 0;
    case EJOY_MSG_UPDATE: {
        _EJOY_INFO* info = effect->device;
        if (!effect->effect) return -1;
        int32_t acquired = ejoy_InfoAcquire(info);
        if (acquired < 0) return -1;
        float gain = Gain(f->gain);
        // The request is negated and clamped. At gain 1, x = 0.6 and y = 0.8 give directions -6000
        // and -8000 and magnitude 10000, while x = y = 1 gives length 14142, clamped to 10000.
        float x = Clamp(-(f->x * gain), -1.0f, 1.0f);
        float y = Clamp(-(f->y * gain), -1.0f, 1.0f);
        // Unchanged values are skipped only when the device was already acquired; a fresh
        // acquisition always resends.
        if (acquired == 0 && x == f->lastX && y == f->lastY) return 0;
        PlatEffectParams p = BaseParams(PLAT_EFFECT_INFINITE);
        p.direction[0] = (int32_t)(x * 10000.0f);
        p.direction[1] = (int32_t)(y * 10000.0f);
        double len = std::sqrt((double)p.direction[0] * p.direction[0] + (double)p.direction[1] * p.direction[1]);
        p.magnitude = (int32_t)Clamp((float)len, 0.0f, 10000.0f);
        int32_t r = 0;
        if (Send(info, effect->effect, p, DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_DURATION,
                 "ejoy_EffectForceFunctionStart", &r) < 0)
            return -1;
        // The last values are kept only after success, so a failed send is tried again on the next
        // update.
        if (!Succeeded(r)) return -1;
        f->lastX = x;
        f->lastY = y;
        return 0;
    }
    case EJOY_MSG_STOP:
        if (effect->effect) Status("ejoy_EffectForceFunctionStop::Stop", plat_JoyEffectStop(effect->effect));
        // Stopping forgets the last values, so the next update starts the effect again.
        f->lastX = f->lastY = NAN;
        return 0;
    default:
        return -1;
    }
}

int32_t ejoy_EffectResistenceFunction(_EJOY_EFFECT* effect, int32_t message) {
    if (!Fits<_EJOY_EFFECT_RESISTENCE>(effect)) return -1;
    _EJOY_EFFECT_RESISTENCE* r = (_EJOY_EFFECT_RESISTENCE*)effect;
    switch (message) {
    case EJOY_MSG_CREATE: {
        PlatEffectParams p = BaseParams(PLAT_EFFECT_INFINITE);
        // Both axes start from the same condition; each UPDATE replaces them.
        for (PlatCondition& c : p.condition) c = PlatCondition{0, 10000, -10000, 0, 0, 0};
        return CreateOn(effect, PLAT_EFFECT_SPRING, p, &effect->effect,
                        "ejoy_EffectResistenceFunctionCreate::CreateEffect");
    }
    case EJOY_MSG_DESTROY:
        StopAndRelease(&effect->effect, "ejoy_EffectResistenceFunctionDestroy::Stop");
        return 0;
    case EJOY_MSG_RESET:
        // -1 lies outside the clamped 0..1 range, so the next update is sent.
        r->lastA = r->lastB = r->lastC = r->lastD = -1.0f;
        return 0;
    case EJOY_MSG_UPDATE: {
        _EJOY_INFO* info = effect->device;
        if (!effect->effect) return -1;
        int32_t acquired = ejoy_InfoAcquire(info);
        if (acquired < 0) return -1;
        float gain = Gain(r->gain);
        float a = Clamp(r->a * gain, 0.0f, 1.0f), b = Clamp(r->b * gain, 0.0f, 1.0f);
        float c = Clamp(r->c * gain, 0.0f, 1.0f), d = Clamp(r->d * gain, 0.0f, 1.0f);
        if (acquired == 0 && a == r->lastA && b == r->lastB && c == r->lastC && d == r->lastD) return 0;
        // Each value scales to 0..10000, so 0.5 becomes 5000.
        int32_t A = (int32_t)(a * 10000.0f), B = (int32_t)(b * 10000.0f);
        int32_t C = (int32_t)(c * 10000.0f), D = (int32_t)(d * 10000.0f);
        PlatEffectParams p = BaseParams(PLAT_EFFECT_INFINITE);
        // Condition 0 takes b then a, and condition 1 takes d then c, in the same slots as the
        // create-time condition.
        p.condition[0] = PlatCondition{0, B, A, 0, 0, 0};
        p.condition[1] = PlatCondition{0, D, C, 0, 0, 0};
        // Each direction is the mean of its axis's pair: A = 2000 and B = 6000 give 4000.
        p.direction[0] = (A + B) / 2;
        p.direction[1] = (C + D) / 2;
        int32_t result = 0;
        if (Send(info, effect->effect, p, DIEP_DURATION | DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS,
                 "ejoy_EffectResistenceFunctionStart", &result) < 0)
            return -1;
        if (!Succeeded(result)) return -1;
        r->lastA = a, r->lastB = b, r->lastC = c, r->lastD = d;
        return 0;
    }
    case EJOY_MSG_STOP:
        if (effect->effect) Status("ejoy_EffectResistenceFunctionStop::Stop", plat_JoyEffectStop(effect->effect));
        r->lastA = r->lastB = r->lastC = r->lastD = -1.0f;
        return 0;
    default:
        return -1;
    }
}

int32_t ejoy_EffectVibrateFunction(_EJOY_EFFECT* effect, int32_t message) {
    if (!Fits<_EJOY_EFFECT_VIBRATE>(effect)) return -1;
    _EJOY_EFFECT_VIBRATE* v = (_EJOY_EFFECT_VIBRATE*)effect;
    switch (message) {
    case EJOY_MSG_CREATE: {
        PlatEffectParams p = PeriodicParams(PLAT_EFFECT_INFINITE, 10000);
        return CreateOn(effect, PLAT_EFFECT_SINE, p, &effect->effect, "ejoy_EffectVibrateFunctionCreate::CreateEffect");
    }
    case EJOY_MSG_DESTROY:
        StopAndRelease(&effect->effect, "ejoy_EffectVibrateFunctionDestroy::Stop");
        return 0;
    case EJOY_MSG_RESET:
        // -1 cannot be a clamped magnitude, so the next update is sent.
        v->lastMagnitude = -1.0f;
        return 0;
    case EJOY_MSG_UPDATE: {
        _EJOY_INFO* info = effect->device;
        if (!effect->effect) return -1;
        int32_t acquired = ejoy_InfoAcquire(info);
        if (acquired < 0) return -1;
        float m = Clamp(v->magnitude * Gain(v->gain), 0.0f, 1.0f);
        if (acquired == 0 && m == v->lastMagnitude) return 0;
        // A magnitude of 0.25 becomes 2500 of 10000, with the fixed 50 ms period.
        PlatEffectParams p = PeriodicParams(PLAT_EFFECT_INFINITE, (uint32_t)(m * 10000.0f));
        int32_t result = 0;
        // Only the duration and the periodic values are set; the vibration has no direction.
        if (Send(info, effect->effect, p, DIEP_DURATION | DIEP_TYPESPECIFICPARAMS, "ejoy_EffectVibrateFunctionStart",
                 &result) < 0)
            return -1;
        // The vibration's answer is not examined.
        v->lastMagnitude = m;
        return 0;
    }
    case EJOY_MSG_STOP:
        if (effect->effect) Status("ejoy_EffectVibrateFunctionStop::Stop", plat_JoyEffectStop(effect->effect));
        v->lastMagnitude = -1.0f;
        return 0;
    default:
        return -1;
    }
}

namespace {

// Twitch (the ramp runs from S to -S) and Jolt (from S to S / 2).
int32_t PairFunction(_EJOY_EFFECT* effect, int32_t message, bool jolt) {
    if (!Fits<_EJOY_EFFECT_TWITCH>(effect)) return -1;
    _EJOY_EFFECT_TWITCH* t = (_EJOY_EFFECT_TWITCH*)effect;
    const char* create = jolt ? "ejoy_EffectJoltFunctionCreate::CreateEffect" : "ejoy_EffectTwitchFunctionCreate::CreateEffect";
    const char* start = jolt ? "ejoy_EffectJoltFunctionStart" : "ejoy_EffectTwitchFunctionStart";
    const char* stop = jolt ? "ejoy_EffectJoltFunctionStop::Stop" : "ejoy_EffectTwitchFunctionStop::Stop";
    switch (message) {
    case EJOY_MSG_CREATE: {
        // Both parts are made with a 1 µs duration, and UPDATE sets the real ones. The ramp goes
        // from full to half for a jolt, or to full reverse for a twitch.
        PlatEffectParams ramp = BaseParams(1);
        ramp.rampStart = 10000;
        ramp.rampEnd = jolt ? 5000 : -10000;
        if (CreateOn(effect, PLAT_EFFECT_RAMP, ramp, &effect->effect, create) < 0) return -1;
        PlatEffectParams square = BaseParams(1);
        square.periodMagnitude = 10000;
        // The jolt's square is created with a 10 ms period, the twitch's with 50 ms.
        square.period = jolt ? 10000 : 50000;
        square.hasEnvelope = 1;
        // Without the square the ramp plays alone.
        if (CreateOn(effect, PLAT_EFFECT_SQUARE, square, &t->square, create) < 0) t->square = 0;
        return 0;
    }
    case EJOY_MSG_DESTROY:
        StopAndRelease(&effect->effect, stop);
        StopAndRelease(&t->square, stop);
        return 0;
    case EJOY_MSG_RESET:
        // There is no cache to reset: every UPDATE is sent.
        return 0;
    case EJOY_MSG_UPDATE: {
        _EJOY_INFO* info = effect->device;
        if (!effect->effect) return -1;
        if (ejoy_InfoAcquire(info) < 0) return -1;
        float gain = Gain(t->gain);
        float x = Clamp(-(t->x * gain), -1.0f, 1.0f);
        float y = Clamp(-(t->y * gain), -1.0f, 1.0f);
        int32_t X = (int32_t)(x * 10000.0f), Y = (int32_t)(y * 10000.0f);
        int32_t S = 0;
        // S is the length of the negated request. At gain 1, x = -0.3 and y = 0.4 give X = 3000, Y
        // = -4000 and S = 5000, so a twitch ramps from 5000 to -5000 and a jolt from 5000 to 2500.
        // A zero request gives S = 0.
        if (X || Y) S = (int32_t)Clamp((float)std::sqrt((double)X * X + (double)Y * Y), 0.0f, 10000.0f);
        uint32_t D = Micros(t->milliseconds);
        bool infinite = D == PLAT_EFFECT_INFINITE;
        // The ramp lasts half the duration: 200 ms gives D = 200000 µs and a 100000 µs ramp, while
        // infinite stays infinite.
        PlatEffectParams ramp = BaseParams(infinite ? PLAT_EFFECT_INFINITE : D / 2);
        ramp.direction[0] = X;
        ramp.direction[1] = Y;
        ramp.rampStart = S;
        ramp.rampEnd = jolt ? S / 2 : -S;
        int32_t result = 0;
        if (Send(info, effect->effect, ramp, DIEP_DURATION | DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS, start, &result) < 0)
            return -1;
        if (!Succeeded(result)) return -1;
        // The square follows only if it exists and directionFlag is set; otherwise the ramp's
        // success is the answer.
        if (!t->square || !t->directionFlag) return 0;
        PlatEffectParams square = BaseParams(D);
        // The square lasts the full duration at half the ramp's start, for example 2500 for S =
        // 5000, and its period is set back to 50 ms for both kinds.
        square.periodMagnitude = (uint32_t)(S / 2);
        square.period = 50000;
        square.hasEnvelope = 1;
        square.envelope = PlatEnvelope{(uint32_t)(S / 2), 0, 0, infinite ? 0 : D};
        if (Send(info, t->square, square, DIEP_DURATION | DIEP_ENVELOPE | DIEP_TYPESPECIFICPARAMS, start, &result) < 0)
            return -1;
        return Succeeded(result) ? 0 : -1;
    }
    case EJOY_MSG_STOP:
        if (effect->effect) Status(stop, plat_JoyEffectStop(effect->effect));
        // Both parts are stopped, the square only if it was made.
        if (t->square) Status(stop, plat_JoyEffectStop(t->square));
        return 0;
    default:
        return -1;
    }
}

}  // namespace

// Twitch and jolt share one body; the flag picks the ramp's end, the square's create-time period
// and the status labels.
int32_t ejoy_EffectTwitchFunction(_EJOY_EFFECT* effect, int32_t message) { return PairFunction(effect, message, false); }
int32_t ejoy_EffectJoltFunction(_EJOY_EFFECT* effect, int32_t message) { return PairFunction(effect, message, true); }

int32_t ejoy_EffectShockFunction(_EJOY_EFFECT* effect, int32_t message) {
    if (!Fits<_EJOY_EFFECT_SHOCK>(effect)) return -1;
    _EJOY_EFFECT_SHOCK* s = (_EJOY_EFFECT_SHOCK*)effect;
    switch (message) {
    case EJOY_MSG_CREATE: {
        // The shock is created at full strength with no end; UPDATE sets both.
        PlatEffectParams p = PeriodicParams(PLAT_EFFECT_INFINITE, 10000);
        p.hasEnvelope = 1;
        return CreateOn(effect, PLAT_EFFECT_SQUARE, p, &effect->effect, "ejoy_EffectShockFunctionCreate::CreateEffect");
    }
    case EJOY_MSG_DESTROY:
        StopAndRelease(&effect->effect, "ejoy_EffectShockFunctionDestroy::Stop");
        return 0;
    case EJOY_MSG_RESET:
        // Shock keeps no last values, so every UPDATE is sent.
        return 0;
    case EJOY_MSG_UPDATE: {
        _EJOY_INFO* info = effect->device;
        if (!effect->effect) return -1;
        if (ejoy_InfoAcquire(info) < 0) return -1;
        float m = Clamp(s->magnitude * Gain(s->gain), 0.0f, 1.0f);
        // A magnitude of 0.8 at gain 0.5 gives m = 0.4 and V = 4000, and 300 ms gives D = 300000
        // µs.
        int32_t V = (int32_t)(m * 10000.0f);
        uint32_t D = Micros(s->milliseconds);
        PlatEffectParams p = PeriodicParams(D, (uint32_t)V);
        p.hasEnvelope = 1;
        // The envelope's first value matches the magnitude, and its last field is D, or 0 when the
        // shock has no end.
        p.envelope = PlatEnvelope{(uint32_t)V, 0, 0, D == PLAT_EFFECT_INFINITE ? 0 : D};
        int32_t result = 0;
        if (Send(info, effect->effect, p, DIEP_DURATION | DIEP_ENVELOPE | DIEP_TYPESPECIFICPARAMS,
                 "ejoy_EffectShockFunctionStart", &result) < 0)
            return -1;
        return Succeeded(result) ? 0 : -1;
    }
    case EJOY_MSG_STOP:
        if (effect->effect) Status("ejoy_EffectShockFunctionStop::Stop", plat_JoyEffectStop(effect->effect));
        return 0;
    default:
        return -1;
    }
}
