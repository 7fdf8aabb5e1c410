// Cheat codes: three code words unlock them while the marker file exists,
// then each further word runs one cheat. Every word and file name is kept
// scrambled and compared through the keyed scrambler.
#include "debug/cheat.h"

#include <cstring>

#include "base/cvar.h"
#include "base/file.h"
#include "base/mem.h"
#include "debug/cheat_local.h"
#include "debug/console.h"
#include "debug/dbgtext.h"
#include "debug/debug_state.h"
#include "net/client.h"
#include "net/net_state.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"

const char cheat_Key[] = "krx flight line";

namespace {

// The marker file and the engine message file, scrambled; each use
// unscrambles a copy.
constexpr char kMarker[] = "MELQQC.ALC";
constexpr char kEngineFile[] = "GAUVZL.CZK";

// A file name of the scrambled ones above, unscrambled.
struct PlainName {
    char text[sizeof kMarker];
    explicit PlainName(const char (&scrambled)[sizeof kMarker]) {
        memcpy(text, scrambled, sizeof text);
        cheat_KeyedTransformText(text, cheat_Key);
    }
};
static_assert(sizeof kMarker == sizeof kEngineFile, "the file names are of one length");

const char* const kCodeWords[3] = {"jnfoabh", "oroqad", "ebacmzi"};

// Flight actions run once at the player's next flight-model step; they need
// a player object (and the move one its target).
void MoveToTarget(_PLANE* plane) {
    const ObjectRecord* o = net_Process.client.Client_PlayerObject;
    if (!o || !o->target) return;
    FloatStateRecord t = {};
    fix_ObjectToFloatState(o->target, &t);
    // 1000 m behind the target and 40 m above it, on its heading and with its
    // velocity.
    plane->orientation = t.frame.rot;
    plane->position = t.frame.pos;
    math_Vec3SubRow2Scaled(&plane->position, &t.frame.rot, 1000.0f);
    plane->position.y += 40.0f;
    plane->velocity = t.velocity;
}

void TurnAround(_PLANE* plane) {
    if (!net_Process.client.Client_PlayerObject) return;
    // Half a turn about the vertical: the side and nose axes change sign.
    for (int32_t row : {0, 2})
        for (float& v : plane->orientation.m[row]) v = -v;
    plane->velocity.x = -plane->velocity.x;
    plane->velocity.y = -plane->velocity.y;
    plane->velocity.z = -plane->velocity.z;
}

void Arm(void (*routine)(_PLANE*)) {
    if (!net_Process.client.Client_PlayerObject) return;
    sim_Flight.plane.plane_PendingRoutine = routine;
}

void Say(int32_t on, const char* yes, const char* no) { dbg_TextPrint(on ? yes : no); }

void CheatFast(void) {
    Say(cvar_Toggle(CVAR_FAST_MODE), "FAST MODE : ENABLED", "FAST MODE : DISABLED");
}
void CheatMove(void) { Arm(MoveToTarget); }
void CheatTurn(void) { Arm(TurnAround); }
void CheatFlag2(void) {
    const int32_t f = cvar_Toggle(CVAR_NO_DAMAGE);
    net_Process.client.Client_PlayerFlags = (uint8_t)(f ? net_Process.client.Client_PlayerFlags | CHEAT_STATE_FLAG2 : net_Process.client.Client_PlayerFlags & ~CHEAT_STATE_FLAG2);
    con_PrintString(f ? 942 : 943);
}
void CheatReload(void) {
    cheat_ReloadAction();
    dbg_TextPrint("RELOADED!");
}
void CheatRefuel(void) {
    plane_Refuel();
    dbg_TextPrint("REFUELED!");
}
void CheatUnlimited(void) {
    const int32_t on = cvar_Toggle(CVAR_UNLIMITED_STORES);
    net_Process.client.Client_PlayerFlags =
        (uint8_t)(on ? net_Process.client.Client_PlayerFlags | CHEAT_STATE_UNLIMITED : net_Process.client.Client_PlayerFlags & ~CHEAT_STATE_UNLIMITED);
    Say(on, "UNLIMITED AMMO : ENABLED", "UNLIMITED AMMO : DISABLED");
}
void CheatRecordBit(void) {
    if (sim_Flight.plane.plane_Current) sim_Flight.plane.plane_Current->flags ^= 0x8000;
}
void CheatNoCrash(void) { Say(con_NoCrashToggle(), "NO CRASH : ENABLED", "NO CRASH : DISABLED"); }
void CheatHeal(void) {
    cheat_HealAction();
    Client_SendPlayerReset(MSG_PLAYER_RESET_REPAIR);
    dbg_TextPrint("HEALED!");
}

void EngineMessageFree(void) {
    if (debug_Process.cheat.dbg_EngineMessage) mem_GlobalFreeNamed(debug_Process.cheat.dbg_EngineMessage);
    debug_Process.cheat.dbg_EngineMessage = nullptr;
}

void CheatEngineMessage(void) {
    if (debug_Process.cheat.dbg_EngineMessage) {
        EngineMessageFree();
        return;
    }
    const PlainName engineFile(kEngineFile);
    const int32_t size = file_FileSizeEx(engineFile.text);
    if (size < 0 || size > 0x7FFFFFFE) return;
    char* buffer = static_cast<char*>(mem_GlobalAllocNamed("EngineMsg", size + 1));
    if (!buffer) return;
    // Only what was read counts: the text ends there at the latest.
    int32_t got = 0;
    if (file_OpenEx(engineFile.text) >= 0) {
        got = file_Read(buffer, size);
        file_Close();
    }
    if (got <= 0) {
        mem_GlobalFreeNamed(buffer);
        return;
    }
    buffer[got] = 0;
    cheat_KeyedTransformCount(buffer, got, cheat_Key);
    debug_Process.cheat.dbg_EngineMessage = buffer;
}

void CheatFlag3(void) {
    const int32_t f = cvar_Toggle(CVAR_NO_COLLISION);
    con_PrintString(f ? 945 : 946);
}
void CheatVictory(void) { Client_SendVictory(); }

struct CheatRecord {
    const char* name;
    void (*handler)(void);
};
const CheatRecord kCheats[] = {
    {"jhfek", CheatFast},        {"lhacfv", CheatMove},         {"cochfmqji", CheatTurn},
    {"ieszxpdz", CheatFlag2},    {"trghbwbf", CheatReload},     {"hvzygw", CheatRefuel},
    {"garyqzi", CheatUnlimited}, {"onfxnpj", CheatRecordBit},   {"wapeqhahfoc", CheatNoCrash},
    {"orbq", CheatHeal},         {"gauvzluy", CheatEngineMessage}, {"uuoqad", CheatFlag3},
    {"vewhywx", CheatVictory},   {nullptr, nullptr},
};

}  // namespace

void cheat_ReloadAction(void) {
    if (net_Process.client.Client_PlayerObject) plane_ReloadStores(net_Process.client.Client_PlayerObject);
    Client_SendPlayerReset(MSG_PLAYER_RESET_LOADOUT);
}

void cheat_HealAction(void) {
    memset(sim_Flight.plane_player.plane_SystemsDamage, 0, sizeof sim_Flight.plane_player.plane_SystemsDamage);
    plane_HookRepair(0);
}

int32_t cheat_Command(const char* text) {
    if (!text) return 0;
    int32_t& stage = debug_Process.cheat.cheat_Stage;
    if (stage < 3) {
        if (stage == 0 && !file_Exists(PlainName(kMarker).text)) return 0;
        if (!cheat_KeyedCompare(text, kCodeWords[stage], cheat_Key)) return 0;
        if (++stage == 3) dbg_TextPrint("CHEATS ENABLED.");
        return 1;
    }
    for (const CheatRecord* c = kCheats; c->name; c++) {
        if (cheat_KeyedCompare(text, c->name, cheat_Key)) {
            c->handler();
            return 1;
        }
    }
    return 0;
}
