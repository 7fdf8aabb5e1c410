// The level's start and stop sequences: the server's restart and reload,
// the client's start, reset and release, and the server's player objects.
#include "net/levelseq.h"

#include <cstring>

#include "base/app.h"
#include "base/cvar.h"
#include "base/life.h"
#include "base/math.h"
#include "base/mem.h"
#include "display/dsurf.h"
#include "display/rast.h"
#include "net/client.h"
#include "net/levelplace.h"
#include "net/player.h"
#include "net/server.h"
#include "net/server_calls.h"
#include "net/upcalls.h"
#include "net/net_state.h"
#include "input/vcursor.h"
#include "sim/fx.h"
#include "render/levelcolours.h"
#include "render/particle.h"
#include "render/render.h"
#include "render/sky.h"
#include "render/view.h"
#include "sim/eject.h"
#include "sim/ai.h"
#include "sim/goals.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/pose.h"
#include "sim/sim_state.h"
#include "sim/trig.h"
#include "sim/weapon.h"
#include "world/dcbpool.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/levelseq.h"
#include "world/model.h"
#include "world/objarray.h"
#include "world/orf.h"
#include "world/world_state.h"

namespace {

// The client's level ends: its static-object list goes with it. A server
// in this process fills that list in its own level load, before the client
// level begins, so the list is cleared here and not by a reset, which the
// client level's start would run too.
void ClientLevelEnd(void) {
    obj_ClientStaticsForget();
    life_End(LIFE_CLIENT_LEVEL);
}

void MissionOptionsRefresh(void) {
    if (!world_Process.level.level_GameMode.singlePlayer)
        memset(world_Process.level.level_MissionOptions, 0, sizeof world_Process.level.level_MissionOptions);
    else if (!world_Process.level.level_GameMode.quickMission)
        memcpy(world_Process.level.level_MissionOptions, world_Process.level.level_MissionOptionsFrontEnd, sizeof world_Process.level.level_MissionOptions);
}


}  // namespace

ObjectRecord* level_PlayerObjectCreate(int32_t n) {
    n &= 127;
    LevelServerTables* t = &world_Flight.levelseq.level_ServerTables;
    ObjectRecord* o = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.player);
    if (!o) return nullptr;
    net_ObjectListLink(&t->objectList, o);
    o->model = world_Flight.level.level_PlayerModel[0];
    o->modelSlot = 0;
    t->playerObjects[n] = o;
    LevelPlayerStart* s = &t->starts[n];
    s->startItems = nullptr;
    s->startItemCount = 0;
    if (s->record && world_ServerLevel.level.level_Mission) {
        OrfPlaced p;
        if (orf_PlacedGet(world_ServerLevel.level.level_Mission, static_cast<uint32_t>(s->placedIndex), &p)) {
            o->side = p.side;
            // A side without a start group gets no start items.
            if (p.side < world_ServerLevel.level.level_Mission->starts.count) {
                s->startItems = world_ServerLevel.level.level_Mission->starts.groups[p.side].items;
                s->startItemCount = world_ServerLevel.level.level_Mission->starts.groups[p.side].itemCount;
            }
        }
        o->typeIndex = world_Flight.levelseq.level_ServerTables.placed[s->placedIndex].typeIndex;
    }
    o->missionObject = s->objectNumber;
    o->player = static_cast<uint8_t>(n);
    o->think = nullptr;
    o->secondPass = nullptr;
    o->frameCounter = 0;  // no respawn countdown
    o->drawKind = OBJ_DRAW_AIRCRAFT;
    model_PoseBind(o);
    o->hit = Server_PlayerAircraftHit;
    o->hitPoints = 1024;
    o->hitPointsMax = 1024;
    obj_TypeListPush(o);
    // Player objects have no instance number: the byte carries the slot's
    // parity.
    o->instance = static_cast<uint8_t>(n & 1);
    o->position = s->position;
    o->angles = FixAngles{s->heading, 0, 0};
    plane_PlaceAtLevelStart(o);
    s->object = o;
    t->newestPlayer = o;
    obj_LabelAdd(o);
    return o;
}


namespace {

// Step 13: the level tables with the fixed models, the weapons' first; each
// effect model's slot is the type of its effect and, for the flare and the
// chaff, of the decoy.
void LevelTablesBuild(void) {
    level_TablesBegin();
    weapon_LoadModels();
    level_FixedModelsLoad();
    for (int32_t i = 0; i < LEVEL_EFFECT_MODELS; i++) {
        weapon_DecoyTypeFromModel(level_EffectModels[i], world_Process.level.level_EffectModelSlots[i]);
        fx_TypeFromModel(level_EffectModels[i], world_Process.level.level_EffectModelSlots[i]);
    }
    sky_ColourSetSelect();
    level_TablesEnd();
}

// Step 15: the sky and fog colours.
void SkyAndFog(void) {
    if (!world_Process.level.level_GameMode.display) return;
    level_HazeSet();
    level_CurrentColoursSelect();
    level_FogColoursSet();
    render_GlareColourFromLevel();
    sky_TextureLoad();
    level_ColourTablesBuild();
}

}  // namespace

void level_LoadServer(void) {
    life_Begin(LIFE_SERVER_LEVEL);
    // Each flight's named blocks get an owner key of their own, so that its
    // stop frees them and nothing else (key 0 is every unowned block).
    world_Process.level.level_OwnerKey = mem_GlobalOwnerKeyNew();
    // The console's switches went back to their defaults as the span began;
    // the start-up option shows the frame rate from each level's start.
    if (app_Process.app_StartupOptions & APP_OPTION_FRAME_RATE) cvar_Set(CVAR_FRAME_RATE, 1);
    const uint32_t startTicks = level_ServerDataLoad(trig_ActionTable);
    LevelTablesBuild();
    level_MissionModelsLoad();
    SkyAndFog();
    level_ServerArraysCreate();
    level_ServerSetUp();
    tacmap_GoalsLoad();
    level_ServerLoadEnd(startTicks);
}

void level_LoadClient(const uint8_t* levelRecord, size_t recordSize) {
    life_Begin(LIFE_CLIENT_LEVEL);
    const bool shared = world_Process.level.level_GameMode.sharedProcess != 0;
    level_ClientLoadBegin();
    Client_LevelSoundsLoad();
    level_ClientFilesLoad();
    if (!shared) {
        level_ParseArtCfg();
        if (world_Process.level.level_Region < 0 || world_Process.level.level_Region > 9) world_Process.level.level_Region = 0;
        level_ModelTableStart();
        LevelTablesBuild();
    }
    // Beside the server too: the client level's start has just dropped the
    // sky the server's load set up (its deck texture among it), and every
    // player of a game sees the same sky.
    SkyAndFog();
    if (!shared) level_ClientModelsLoad(levelRecord, recordSize);
    level_CardFogSet();
    const char* const cursors[3] = {"VCURSOR1.PCX", "VCURSOR2.PCX", "VCURSOR3.PCX"};
    if (world_Process.level.level_GameMode.display && vcursor_Load(cursors) != 0) level_CursorsFailed(cursors);
    level_ClientArraysCreate();
    if (world_Process.level.level_GameMode.display) render_ParticleFieldSetup();
    level_ClientPlayerLimitsSet();
    level_PlayersPlaneChoose(plane_PlayerExteriorModel());
    if (level_PaletteCopyTake()) render_BasePaletteSet(world_Process.level.level_PaletteCopy);
    level_ClientLoadEnd();
}

void level_StartSequence(void) {
    level_WorkTablesClear();
    LevelServerTables saved = world_Flight.levelseq.level_ServerTables;
    level_TablesClear();
    // The player starts stay: the players are placed on them again.
    memcpy(world_Flight.levelseq.level_ServerTables.starts, saved.starts, sizeof saved.starts);
    level_RandomWarmUp();
    obj_ClearLabelCache();
    MissionOptionsRefresh();
    tacmap_GoalsUpdate();
    level_PoolRechain(&world_ServerLevel.objarray.level_ServerArrays.ai);
    level_PoolRechain(&world_ServerLevel.objarray.level_ServerArrays.common);
    level_PoolRechain(&world_ServerLevel.objarray.level_ServerArrays.statics);
    world_Flight.levelseq.level_ServerTables.objectList = nullptr;
    weapon_DecoyListsReset();
    ai_ClearModuleData();
    trig_Reset();
    level_PlacedObjectsWalk();
    // The players keep their aircraft objects: they join the new world.
    Server_PlayersReleaseObjects();
    level_AiGroupsLink();
    world_Process.levelseq.level_Counter++;
    // Every player starts again with the aircraft it chose.
    if (net_Flight.server.Server.player)
        for (int32_t i = 0; i < SERVER_PLAYERS; i++) {
            PlayerSlot* s = &net_Flight.server.Server.player[i];
            if (s->inUse) s->block = s->stored[s->squadron == 1 ? 1 : 0];
        }
}

void level_ServerReload(void) {
    world_Process.levelseq.level_Counter++;
    if (world_Process.level.level_Markers.serverStart && world_Process.level.level_Markers.serverEnd)
        mem_FreeBetween(world_Process.level.level_Markers.serverStart, world_Process.level.level_Markers.serverEnd);
    world_Process.level.level_Markers.serverStart = world_Process.level.level_Markers.serverEnd = nullptr;
    world_ServerLevel.level.level_Mission = nullptr;
    life_End(LIFE_SERVER_LEVEL);
    level_TablesClear();
    level_PalrefRelease();
    level_LoadServer();
    Server_PlayersPrepare();
}

void level_ClientStart(void) {
    view_StateReset();
    if (net_Process.upcalls.net_Cockpit.hookReset) net_Process.upcalls.net_Cockpit.hookReset();
    sky_StarFieldInit();
    sky_SunDefaultsSet();
    render_LightDirectionSet();
    view_Process.ViewedObject = world_Flight.levelseq.level_ServerTables.newestPlayer;
    weapon_DecoyListsReset();
}


void level_ClientReset(void) {
    if (net_Process.upcalls.net_Debug.keysClear) net_Process.upcalls.net_Debug.keysClear();
    if (net_Process.upcalls.net_Debug.textReset) net_Process.upcalls.net_Debug.textReset();
    if (net_Process.upcalls.net_Cockpit.repeaterClear) net_Process.upcalls.net_Cockpit.repeaterClear();
    level_ClientPoolReset();
    view_MissionStartReset();
    Client_MissionStartReset();
    Client_CountersReset();
    view_StateReset();
    if (net_Process.upcalls.net_Cockpit.hookReset) net_Process.upcalls.net_Cockpit.hookReset();
    if (!world_Process.level.level_GameMode.sharedProcess) level_TablesClear();
    memset(world_ClientLevel.levelseq.level_ClientState, 0, sizeof world_ClientLevel.levelseq.level_ClientState);
    memset(world_ClientLevel.levelseq.level_ClientState2, 0, sizeof world_ClientLevel.levelseq.level_ClientState2);
    const SimStartPlace start = player_StartPlace(&net_Process.player.player_Startup);
    plane_PlaceForRespawn(net_Process.client.Client_PlayerObject, &start);
    if (world_Process.level.level_GameMode.singlePlayer) {
        sim_ServerLevel.trig.trig_Event = TriggerEvent{};
        sim_ServerLevel.trig.trig_Event.type = 6;
        sim_ServerLevel.trig.trig_Event.code = 4;
        trig_PostEvent();
    }
}

void level_ClientModelsFree(void) {
    if (!world_Process.level.level_GameMode.sharedProcess) level_PalrefRelease();
    for (_DYMOD* d = world_ClientLevel.model.model_ClientDymods.first; d; d = d->next) {
        if (d->anchorFront && d->anchorBack) mem_FreeBetween(d->anchorFront, d->anchorBack);
        d->anchorFront = d->anchorBack = nullptr;
    }
    model_DymodFreeAll(&world_ClientLevel.model.model_ClientDymods);
    world_Flight.level.level_PlayerModel[0] = world_Flight.level.level_PlayerModel[1] = world_Flight.level.level_PlayerModel[2] = nullptr;
    Client_LevelSoundsFree();
    // The flight's shade table goes with the client's memory: nothing may
    // draw through it afterwards.
    if (world_Flight.level.level_ShadeTable) {
        if (dsurf_Process.draw_Context.shadeTable == world_Flight.level.level_ShadeTable) dsurf_Process.draw_Context.shadeTable = nullptr;
        if (rast_Process.poly_SpanState.shadeTable == world_Flight.level.level_ShadeTable) rast_Process.poly_SpanState.shadeTable = nullptr;
        world_Flight.level.level_ShadeTable = nullptr;
    }
    if (world_Process.level.level_Markers.clientStart && world_Process.level.level_Markers.clientEnd)
        mem_FreeBetween(world_Process.level.level_Markers.clientStart, world_Process.level.level_Markers.clientEnd);
    world_Process.level.level_Markers.clientStart = world_Process.level.level_Markers.clientEnd = nullptr;
    if (!world_Process.level.level_GameMode.sharedProcess) {
        // The object searches' lists held the client's objects.
        obj_ListsReset();
        level_TablesClear();
        level_ListsForget();
    }
    Client_BlockClear();
    ClientLevelEnd();
}

void level_ClientRecordsForget(void) {
    level_ClientArraysForget();
    // Without a server in the process the object searches' lists hold only
    // the client's objects, which went with its memory: a client that starts
    // again on the next map must not walk them.
    if (!world_Process.level.level_GameMode.sharedProcess) obj_ListsReset();
    sim_ServerLevel.obj.obj_Current = nullptr;
    view_ModesForget();
    sim_ServerLevel.weapon_hit.weapon_LastLaunch = nullptr;
    weapon_DecoyListsReset();
    world_Process.level.level_Markers.clientStart = world_Process.level.level_Markers.clientEnd = nullptr;
    // A client of a remote game made the level lists in its own level's
    // memory, which its stop has freed.
    if (!world_Process.level.level_GameMode.sharedProcess) level_ListsForget();
    ClientLevelEnd();
}


void level_ServerRecordsForget(void) {
    level_ServerArraysForget();
    obj_ListsReset();
    obj_ClearLabelCache();
    world_Process.level.level_Markers.serverStart = world_Process.level.level_Markers.serverEnd = nullptr;
    // The mission and the level lists went with the level's memory: a
    // client that later joins another game in this process has no mission
    // and names its terrain from the host's start-up record.
    world_ServerLevel.level.level_Mission = nullptr;
    level_ListsForget();
    life_End(LIFE_SERVER_LEVEL);
}
