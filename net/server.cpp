// The server: its start and stop, its frame (rules, players, world,
// receiving and one packet to every player), its drawing, the lookups of
// players and objects, and the checks of the records players send.
#include "net/server.h"
#include "net/squadron.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/math.h"
#include "base/mem.h"
#include "base/text.h"
#include "base/units.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/pal_hicolor.h"
#include "display/vid.h"
#include "input/ekey.h"
#include "net/bridge.h"
#include "net/client.h"
#include "net/censor.h"
#include "net/console.h"
#include "net/driver.h"
#include "net/msg.h"
#include "net/server_calls.h"
#include "platform/process.h"
#include "platform/simlog.h"
#include "platform/winmsg.h"
#include "base/appstr.h"
#include "input/cursor.h"
#include "base/runner.h"
#include "base/settings.h"
#include "sim/ai.h"
#include "sim/flight.h"
#include "sim/hit.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/trig.h"
#include "sim/weapon.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "net/levelseq.h"
#include "world/levelseq.h"
#include "world/model.h"
#include "world/objarray.h"
#include "world/pak.h"
#include "world/terrain.h"
#include "net/upcalls.h"
#include "net/net_state.h"
#include "sim/upcalls.h"
#include "world/world_state.h"

namespace {

// Non-zero sharedProcess is the case the start's log calls "host": a client flies on this machine
// beside the server. Zero, with a network game, is the case it calls "dedicated". Start, frame,
// draw and stop all branch on it.
bool LocalPlayer(void) { return world_Process.level.level_GameMode.sharedProcess != 0; }
bool NetworkGame(void) { return !world_Process.level.level_GameMode.singlePlayer; }

// Null when the player buffer is not allocated or i is outside 0..SERVER_PLAYERS-1. It does not
// look at inUse; callers that need a live slot check that themselves.
PlayerSlot* SlotAt(int32_t i) {
    if (!net_Flight.server.Server.player || i < 0 || i >= SERVER_PLAYERS) return nullptr;
    return &net_Flight.server.Server.player[i];
}

// Each signed component is taken bit for bit as unsigned, so a negative coordinate wraps to a high
// world position rather than being clamped.
FixWorldPos WorldOf(const FixVec3& v) { return FixWorldPos{(uint32_t)v.x, (uint32_t)v.y, (uint32_t)v.z}; }

void SlotLog(const char* what, int32_t slot) { plat_SimLog("slot", "%s %d", what, slot); }

}  // namespace

// ---- Start, frame, draw, stop ----

int32_t Server_RecordCreate(void) {
    // Clearing the whole record first drops any pointers an earlier server left without freeing
    // them. Server_Stop frees through the anchor before it clears the same record.
    net_Flight.server = {};
    net_Process.server.ServerPlayerPtr = nullptr;
    net_Process.server.ServerPlayerObject = nullptr;
    net_Process.server.slot = -1;
    // The anchor is taken before the other buffers. The failure path below and Server_Stop free
    // through this anchor alone, never through the buffers one by one.
    net_Flight.server.Server.anchor = mem_AllocEx(0, 4, "Server Anchor");
    Server_LoadRingClear();
    net_Flight.server.Server.player =
        static_cast<PlayerSlot*>(mem_AllocEx(sizeof(PlayerSlot) * SERVER_PLAYERS, 4, "Player Buffer"));
    net_Flight.server.Server.send_buffer_ptr =
        static_cast<uint8_t*>(mem_AllocEx(SERVER_SEND_BUFFER_SIZE, 4, "Server.send_buffer_ptr"));
    net_Flight.server.Server.send_buffer_size = 0;
    net_Flight.server.Server.tmpTags =
        static_cast<ServerTagEntry*>(mem_AllocEx(SERVER_TMP_BUFFER_SIZE, alignof(ServerTagEntry), "Server TMP Buffer"));
    // If any of the three buffers is missing, the record is unwound and -1 is returned.
    // Server_Start then logs the failure and ends the flight instead of running a server with no
    // slots.
    if (!net_Flight.server.Server.player || !net_Flight.server.Server.send_buffer_ptr || !net_Flight.server.Server.tmpTags) {
        if (net_Flight.server.Server.anchor) mem_FreeFrom(net_Flight.server.Server.anchor);
        level_ListsForget();
        net_Flight.server = {};
        return -1;
    }
    // Every slot starts not in use. Squadron 0xFFFF is neither 0 nor 1, so a player reset before
    // any player-type message takes stored[0] (see OnPlayerReset).
    memset(net_Flight.server.Server.player, 0, sizeof(PlayerSlot) * SERVER_PLAYERS);
    for (int32_t i = 0; i < SERVER_PLAYERS; i++) net_Flight.server.Server.player[i].squadron = 0xFFFF;
    Server_EventPoolCreate();
    net_Flight.server.Server.objectSerial = 0xFFFFFFFFu;  // the last static serial: none yet
    // Until the level sets the timing: single-player values.
    net_Flight.server.Server.updateInterval = 2;
    net_Flight.server.Server.updateMask = 1;
    net_Flight.server.Server.extrapolationShift = 1;
    // Until this is set, Server_Frame does nothing but report whether the client still flies.
    net_Flight.server.Server.running = 1;
    return 0;
}

// The id is always stored. The game number is also written little-endian into bytes 8..11 after
// the "TARV" tag, but only when that tag is present. For example, 4321 (0x10E1) becomes E1 10 00
// 00.
void Server_LocalGameNumberSet(int32_t gameNumber) {
    net_Process.player.player_ApplicationId = (uint32_t)gameNumber;
    uint8_t* tarv = net_Process.player.player_DescriptorBuffer + PLAYER_DESCRIPTOR_CHUNKS;
    if (memcmp(tarv, "TARV", 4) != 0) return;
    for (int32_t i = 0; i < 4; i++) tarv[8 + i] = (uint8_t)(net_Process.player.player_ApplicationId >> (8 * i));
}

// The pause, victory, console-line, hold and level-request flags are reset first, so nothing
// carries over from an earlier game on the same process.
void Server_Start(void) {
    net_Process.server.Server_Paused = 0;
    net_Process.server.Server_Victory = 0;
    net_Process.server.Server_LineMode = 0;
    net_Process.server.Server_Line[0] = 0;
    net_Process.server.Server_F12Toggle = 0;
    net_Process.server.Server_Hold = 0;
    net_Process.server.Server_LevelRequest = 0;
    Server_PlaneCountersClear();
    model_DymodFreeAll(&world_Flight.model.model_ServerDymods);

    // An internet or local-network game gets a number its players and the
    // master server know it by. The generator is seeded from the clock's
    // seconds, the same for servers started together (and for every run on
    // the headless virtual clock): the number drawn moves on by the
    // process's id, which no two programs running at once share.
    int32_t gameNumber = 0;
    // Only providers -1 and -2 draw a number; any other provider keeps 0. drawn starts at 0, and
    // the modulo keeps the sum in 0..8999 while the sum is not negative. Example: drawn 8500 and
    // process id 1234 give (8500+1234) % 9000 = 734, so the game number is 1734.
    if (settings_Process.app_Settings.CURRENT_PROVIDER == -1 || settings_Process.app_Settings.CURRENT_PROVIDER == -2) {
        const int64_t drawn = math_RandomRange(1000, 9999) - 1000;
        gameNumber = 1000 + (int32_t)((drawn + plat_ProcessSelfId()) % 9000);
    }

    // The number lives in a local because Server_RecordCreate clears net_Flight.server. It is
    // stored only after creation succeeds.
    if (Server_RecordCreate() != 0) {
        plat_SimLog("server", "start failed");
        net_Process.client.Client_FlightState = CLIENT_FLIGHT_END;
        return;
    }
    net_Flight.server.Server.gameNumber = gameNumber;
    if (LocalPlayer()) Server_LocalGameNumberSet(gameNumber);
    // The rules table must be in place before level_LoadServer, because the level start calls the
    // rules' count hook for each placed static object.
    Server_SelectRules();
    level_LoadServer();
    // The timing is set again after the level has loaded. In both cases updateMask is the interval
    // minus one and extrapolationShift is log2 of the interval: 2/1/1 for single player, 16/15/4
    // for a network game.
    if (world_Process.level.level_GameMode.singlePlayer) {
        net_Flight.server.Server.updateInterval = 2;
        net_Flight.server.Server.updateMask = 1;
        net_Flight.server.Server.extrapolationShift = 1;
    } else {
        net_Flight.server.Server.updateInterval = 16;
        net_Flight.server.Server.updateMask = 15;
        net_Flight.server.Server.extrapolationShift = 4;
    }
    net_Flight.server.Server.frame = 1;
    net_Flight.server.Server.framesWithPlayers = 0;
    net_Flight.server.Server.framesWithoutPlayers = 0;
    // Only a dedicated server fades its own display out here. fadeInPending makes the first
    // Server_StateDraw fade back in over 32 steps. The two statistics buffers hold 32 ints each,
    // and statsIndex (frame & 31) walks them. A failed allocation leaves a null buffer and is not
    // fatal.
    if (!LocalPlayer()) {
        if (world_Process.level.level_GameMode.display) {
            level_PaletteFadeOut(world_Process.level.level_PaletteCopy, 16);
            net_Flight.server.Server.fadeInPending = 1;
        }
        for (int32_t i = 0; i < 2; i++) {
            net_Flight.server.Server.stats[i] = static_cast<int32_t*>(mem_AllocEx(32 * 4, 4, "Server statistics"));
            if (net_Flight.server.Server.stats[i]) memset(net_Flight.server.Server.stats[i], 0, 32 * 4);
        }
        app_CursorShowAll();
    }
    Server_ChatLogCreate(LocalPlayer() ? 0 : 24);
    sys_LocalTimeGet(&net_Process.server_page.Server_StartTime);
    sys_DateTimeFormat(net_Process.server.startTime, sizeof net_Process.server.startTime, &net_Process.server_page.Server_StartTime);
    // The master server hears of the game only when this machine hosts a network game.
    // Server_Frame refreshes the announcement every 1024 frames; Server_Stop deletes it and, on a
    // dedicated server, closes it.
    if (world_Process.level.level_GameMode.hosting && NetworkGame()) {
        Server_AnnounceOpen();
        Server_AnnounceRefresh();
    }
    plat_SimLog("server", "start mode=%s interval=%d",
                world_Process.level.level_GameMode.singlePlayer ? "single"
                : LocalPlayer()             ? "host"
                                            : "dedicated",
                net_Flight.server.Server.updateInterval);
}

// Each in-use slot advances once per frame, before the world steps and before this frame's packets
// are read. Data received now therefore starts its glide on the next frame.
void Server_PlayersStep(void) {
    if (!net_Flight.server.Server.player) return;
    for (int32_t i = 0; i < SERVER_PLAYERS; i++) {
        PlayerSlot* s = &net_Flight.server.Server.player[i];
        if (!s->inUse) continue;
        s->framesSince++;
        ObjectRecord* a = s->aircraft;
        if (a) {
            // The record keeps its motion as a direction scaled by the speed;
            // the step is its motion, the launch velocity of what it drops.
            a->motion = FixVec3{(int32_t)(((int64_t)a->velocity.x * a->speed) >> 16),
                                (int32_t)(((int64_t)a->velocity.y * a->speed) >> 16),
                                (int32_t)(((int64_t)a->velocity.z * a->speed) >> 16)};
            // It glides to the state its client reported last and waits there
            // for the next report. Carried on past it, a client that reports
            // less often than every other interval (a slow machine) would
            // have each glide overshoot further than the last: its aircraft,
            // parked or flying, flung across the world.
            if (s->glideFrames > 0) {
                // The glide length and the velocity come from Server_OnPlayerData, with k = 65536
                // / n. Example: a report 1600 units further along x with n = 16 gives a step of
                // about 100 per frame, so after 16 frames the aircraft stands at the reported
                // position.
                s->glideFrames--;
                a->position.x += (uint32_t)a->motion.x;
                a->position.y += (uint32_t)a->motion.y;
                a->position.z += (uint32_t)a->motion.z;
                // Angles stay 25-bit fractions of a turn.
                a->angles.heading = (int32_t)(((uint32_t)a->angles.heading + (uint32_t)a->rates.heading) & 0x1FFFFFF);
                a->angles.pitch = (int32_t)(((uint32_t)a->angles.pitch + (uint32_t)a->rates.pitch) & 0x1FFFFFF);
                a->angles.roll = (int32_t)(((uint32_t)a->angles.roll + (uint32_t)a->rates.roll) & 0x1FFFFFF);
            }
            // The aircraft's own respawn countdown (its frame counter: the
            // server's record runs no routine of its own).
            if (s->countdown) s->countdown--;
            // aiClass is replaced by the reported category on every player-data record. This
            // second countdown therefore runs only while the client keeps bit 0 set. When it
            // reaches zero, the player alone is sent text 563, or an empty line if that text is
            // missing.
            if ((a->aiClass & 1) && a->frameCounter > 0) {
                if (--a->frameCounter == 0) {
                    const char* text = app_StringGet(563);
                    Server_CallSendText(text ? text : "", SERVER_TO_PLAYER, i, 1);
                }
            }
        }
        // This is the decay half of the chat flood guard: OnChat adds SERVER_CHAT_FLOOD_FRAMES per
        // message and refuses messages while the counter is above zero.
        if (s->chatFlood > 0) s->chatFlood--;
        s->frameCount++;
        // A kicked player hears why, then leaves as if he had left himself;
        // his session ends with the same words, so his game ends there.
        if (s->kickFrames && --s->kickFrames == 0) {
            net_DriverPlayerRemove(s->netPlayerId, SERVER_KICKED_TEXT);
            // The leaving player's net id is handed over through Server_SessionNetId, which is set
            // just before the call.
            net_Process.server_join.Server_SessionNetId = (int32_t)s->netPlayerId;
            Server_PlayerLeft();
        }
    }
}

void Server_WorldStep(void) {
    // The level links its objects into its own head of the server object
    // list; the server walks and flushes the same list.
    net_Flight.server.Server.objects = world_Flight.levelseq.level_ServerTables.objectList;
    // A paused single-player game or a held server runs no object routines. The pool flushes below
    // still run, so pending removals and additions are applied even while held.
    bool held = world_Process.level.level_GameMode.singlePlayer && net_Process.server.Server_Paused;
    if (!held && !net_Process.server.Server_Hold) {
        trig_CounterTick();
        // Every object thinks before any second pass runs, so a second pass sees the whole world
        // after this frame's thinking. Objects taken from the pool during the passes join the list
        // only at the flush.
        for (ObjectRecord* o = net_Flight.server.Server.objects; o; o = o->next)
            if (o->think) o->think(o);
        for (ObjectRecord* o = net_Flight.server.Server.objects; o; o = o->next)
            if (o->secondPass) o->secondPass(o);
    }
    DcbPool* group = &world_ServerLevel.objarray.level_ServerArrays.player;
    // Removals are flushed before additions. The resulting head is written back to the level's
    // table, so the level and the server keep walking one list.
    net_DcbPoolFlushRemovals(group, &net_Flight.server.Server.objects);
    net_DcbPoolFlushAdditions(group, &net_Flight.server.Server.objects);
    world_Flight.levelseq.level_ServerTables.objectList = net_Flight.server.Server.objects;
}

// Per frame at most SERVER_RECEIVE_PER_FRAME packets are read; the rest wait for later frames.
// dataReceived is cleared first so it marks only slots heard from during this call.
void Server_ReceiveAll(void) {
    if (!net_Flight.server.Server.player) return;
    for (int32_t i = 0; i < SERVER_PLAYERS; i++)
        if (net_Flight.server.Server.player[i].inUse) net_Flight.server.Server.player[i].dataReceived = 0;
    // The load counts packets of this frame only on a dedicated server. With a local player it is
    // not reset here.
    if (!LocalPlayer()) net_Process.server_status.Server_ReceiveLoad = 0;
    for (int32_t n = 0; n < SERVER_RECEIVE_PER_FRAME; n++) {
        size_t size = 0;
        int32_t sender = 0;
        const uint8_t* p = net_ReceivePacket(0, &size, &sender);
        if (!p) break;
        int32_t slot = Server_SlotOfSender(sender);
        // A packet from a sender with no slot is dropped but still counted in the load.
        if (slot >= 0) Server_ParsePacket(p, size, slot);
        net_Process.server_status.Server_ReceiveLoad++;
    }
    // Each slot heard from moves its expected report frame one interval on. Server_OnPlayerData
    // measures how early or late the next report is against this value; see the example there.
    for (int32_t i = 0; i < SERVER_PLAYERS; i++) {
        PlayerSlot* s = &net_Flight.server.Server.player[i];
        if (s->inUse && s->dataReceived) {
            s->dataReceived = 0;
            s->expectedFrames += net_Flight.server.Server.updateInterval;
        }
    }
}

namespace {

}  // namespace

// Texts 617 and 618 go to all players in that order. A missing text is skipped, and the victory
// flag is set either way.
void Server_GameEndAnnounce(void) {
    for (uint32_t id : {617u, 618u}) {
        const char* text = app_StringGet(id);
        if (text) Server_CallSendText(text, SERVER_TO_ALL, 0, 1);
    }
    net_Process.server.Server_Victory = 1;
}

// The steps run in this order: rules, players, world, receive, send. The return value is non-zero
// when the client is no longer flying, or when the console keys ask to leave.
int32_t Server_Frame(void) {
    if (!net_Flight.server.Server.running) return net_Process.client.Client_FlightState != CLIENT_FLIGHT_FLYING;
    Server_RulesFrame();
    Server_PlayersStep();
    Server_WorldStep();
    Server_ReceiveAll();
    Server_SendPlayers();
    net_Flight.server.Server.frame++;
    if (net_Flight.server.Server.playerCount > 0)
        net_Flight.server.Server.framesWithPlayers++;
    else
        net_Flight.server.Server.framesWithoutPlayers++;
    if (!LocalPlayer()) {
        Server_StatsFrameEnd();
        // frame & 31 cycles through 0..31, matching the 32 ints of each statistics buffer.
        // Server_StateDraw uses the same phase and draws the status when it is 0.
        net_Flight.server.Server.statsIndex = (int32_t)(net_Flight.server.Server.frame & 31);
        if (Server_ConsoleKeys()) return 1;
    }
    // With the mask, the announcement is refreshed once every 1024 frames, for example at frames
    // 1024, 2048 and so on.
    if ((net_Flight.server.Server.frame & 0x3FF) == 0) Server_AnnounceRefresh();
    Server_WindowTitleUpdate();
    // Request 2 reloads the map and request 1 starts the level sequence. Both clear the request
    // and advance the run number. Records that clients still send for the previous run then fail
    // the run checks in Server_OnPlayerData and Server_ParsePacket.
    if (net_Process.server.Server_LevelRequest == 2) {
        // The next map: every client is sent the start-up record of the new
        // level and loads it. The host's own client flies in the server's
        // level, so it leaves that level before it goes.
        if (LocalPlayer()) {
            call_IfSet(net_Process.upcalls.net_Cockpit.startTextShow);
            Client_LevelLeave();
        }
        plat_SimLog("server", "reload %s", world_Process.level.level_MissionNames.mission);
        level_ServerReload();
        net_Process.server.Server_LevelRequest = 0;
        Server_LevelRunAdvance();
    } else if (net_Process.server.Server_LevelRequest == 1) {
        level_StartSequence();
        net_Process.server.Server_LevelRequest = 0;
        Server_LevelRunAdvance();
    }
    return net_Process.client.Client_FlightState != CLIENT_FLIGHT_FLYING;
}

// Clients report this number in their player data. Motion records and most messages are applied
// only while it matches.
void Server_LevelRunAdvance(void) {
    net_Flight.server.Server.runNumber++;
    plat_SimLog("server", "run %u", net_Flight.server.Server.runNumber);
}

int32_t Server_StateFrame(void) { return Server_Frame(); }

// Only a running dedicated server draws: the status every 32 frames, and the pending fade-in once.
void Server_StateDraw(void) {
    if (LocalPlayer() || !net_Flight.server.Server.running) return;
    if ((net_Flight.server.Server.frame & 31) == 0) Server_StatusDraw();
    if (net_Flight.server.Server.fadeInPending) {
        net_Flight.server.Server.fadeInPending = 0;
        if (world_Process.level.level_GameMode.display) level_PaletteFadeIn(world_Process.level.level_PaletteCopy, 32);
    }
}

void Server_Stop(void) {
    Server_AnnounceDelete();
    Server_ChatLogFree();
    level_WaitTicks();
    level_PalrefRelease();
    level_TablesClear();
    // The frame count is kept for the final log line, because the record is cleared below.
    uint32_t frames = net_Flight.server.Server.frame;
    Server_PlayersFree();
    plat_SimLog("server", "sent packets=%u", net_Process.server_status.Server_PacketsSent);
    // Freeing from the anchor releases the server's buffers before the record that points at them
    // is cleared.
    if (net_Flight.server.Server.anchor) mem_FreeFrom(net_Flight.server.Server.anchor);
    net_Flight.server = {};
    net_Process.server.ServerPlayerPtr = nullptr;
    net_Process.server.ServerPlayerObject = nullptr;
    net_Process.server.slot = -1;
    level_ServerRecordsForget();
    runner_Process.app_Runner.nextState = runner_Process.app_Runner.followOn1;
    // With running cleared and this state set, a later Server_Frame returns 0 without doing
    // anything.
    net_Process.client.Client_FlightState = CLIENT_FLIGHT_FLYING;
    if (NetworkGame()) net_DriverGameClose();
    pal_SelectMatcher(0);
    mem_Heap2Reset();
    if (!LocalPlayer()) {
        if (world_Process.level.level_GameMode.display) level_PaletteFadeOut(world_Process.level.level_PaletteCopy, 16);
        Server_AnnounceClose();
    }
    pak_UnloadAll();
    model_DymodFreeAll(&world_Flight.model.model_ServerDymods);
    // Key 0 is every block nobody owns (the display's among them).
    if (world_Process.level.level_OwnerKey) mem_GlobalFreeByOwner(world_Process.level.level_OwnerKey);
    plat_SimLog("server", "stop frames=%u", frames);
}

// ---- Lookups ----

ObjectRecord* Server_FindPlayerById(uint32_t id) {
    // This is a linear search over the whole server object list. It returns the first object whose
    // serial matches, player or not, or null.
    for (ObjectRecord* o = net_Flight.server.Server.objects; o; o = o->next)
        if (o->serial == id) return o;
    return nullptr;
}

// Same walk as above, matched on netId.
ObjectRecord* Server_FindPlayerByNetId(uint32_t netId) {
    for (ObjectRecord* o = net_Flight.server.Server.objects; o; o = o->next)
        if (o->netId == netId) return o;
    return nullptr;
}

// Static objects hang in grid cells chained through freeLink. A hit needs an exact x and z; y is
// ignored.
ObjectRecord* Server_FindObjectAt(int32_t x, int32_t z) {
    ObjectRecord** heads = world_Process.terrain.depth_Level.staticHeads;
    if (!heads) return nullptr;
    // Negative coordinates would index before the grid: mask them into it.
    uint32_t ux = (uint32_t)x, uz = (uint32_t)z;
    // The shifted coordinate is masked into the grid's range, so a negative x such as -1
    // (0xFFFFFFFF) lands in the last column. This acts as a wrap when OBJ_GRID_SIZE is a power of
    // two.
    uint32_t cell = ((uz >> OBJ_GRID_SHIFT) & (OBJ_GRID_SIZE - 1)) * OBJ_GRID_SIZE +
                    ((ux >> OBJ_GRID_SHIFT) & (OBJ_GRID_SIZE - 1));
    for (ObjectRecord* o = heads[cell]; o; o = o->freeLink)
        if (o->position.x == ux && o->position.z == uz) return o;
    return nullptr;
}

// The return is 0 when the store may be used (taken from the loadout, or unlimited) and -1
// otherwise. The current sender is the slot in ServerPlayerPtr.
int32_t Server_TakeStore(int32_t weaponType) {
    PlayerSlot* s = net_Process.server.ServerPlayerPtr;
    if (!s) return -1;
    if (weaponType < 0 || weaponType >= SIM_WEAPON_TYPES) return -1;
    // A remote client's flags are not trusted in a network game.
    if ((s->playerFlags & SLOT_FLAG_UNLIMITED_STORES) && !(NetworkGame() && s->remote)) return 0;
    return plane_DecrementStore(&s->block.loadout, weaponType) == 0 ? 0 : -1;
}

// NET_SENDER_LOCAL maps to the first in-use slot with remote 0. Any other sender maps to the
// remote slot with the same net id. -1 means no slot, and the packet is dropped.
int32_t Server_SlotOfSender(int32_t sender) {
    if (!net_Flight.server.Server.player) return -1;
    for (int32_t i = 0; i < SERVER_PLAYERS; i++) {
        const PlayerSlot* s = &net_Flight.server.Server.player[i];
        if (!s->inUse) continue;
        if (sender == NET_SENDER_LOCAL ? s->remote == 0 : (s->remote && s->netPlayerId == (uint32_t)sender))
            return i;
    }
    return -1;
}

// ---- Duplicate check and player data ----

namespace {

// FNV-1a over the record's bytes.
uint64_t RecordCheck(const uint8_t* data, size_t size) {
    // The hash is only one part of the duplicate key. Tag, type and length must also match before
    // a record counts as seen.
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; i++) h = (h ^ data[i]) * 0x100000001B3ull;
    return h;
}

}  // namespace

// Returns 1 when the caller must drop the record and 0 when it may run. It also returns 1 when no
// sender is set, so handlers may use ServerPlayerPtr without a null check after this call.
int32_t Server_MessageTagCheck(const MsgRecord* record) {
    PlayerSlot* s = net_Process.server.ServerPlayerPtr;
    uint32_t tag = 0;
    // The handlers pass decoded records; anything shorter than a tag is
    // nothing to act on.
    if (!record || !le_Read32At(record->data, record->length, 4, &tag)) return 1;
    if (!s) return 1;
    // Every tag is queued for confirmation before the blocked and duplicate checks, so a resent
    // copy is confirmed again even though it is not run.
    if (s->confirmTags && s->confirmCount < SERVER_SLOT_TAGS) s->confirmTags[s->confirmCount++] = tag;
    // A blocked player's messages are confirmed and dropped, and not taken
    // for seen: were the block lifted, the next copy would run.
    if (s->blocked) return 1;
    // The entry goes to the packet's scratch list. Server_ParsePacket copies that list over the
    // slot's received tags at the end, so records are compared only against the previous packet.
    // Example: a copy resent in the next packet is dropped, but a copy arriving two packets later
    // runs again.
    const ServerTagEntry e{tag, record->type, record->length, RecordCheck(record->data, record->length)};
    if (net_Flight.server.Server.tmpTags && net_Flight.server.Server.tmpCount < SERVER_SCRATCH_TAGS)
        net_Flight.server.Server.tmpTags[net_Flight.server.Server.tmpCount++] = e;
    uint32_t n = s->receivedCount < SERVER_SLOT_TAGS ? s->receivedCount : SERVER_SLOT_TAGS;
    if (!s->receivedTags) n = 0;
    for (uint32_t i = 0; i < n; i++) {
        const ServerTagEntry& o = s->receivedTags[i];
        if (o.tag == e.tag && o.type == e.type && o.length == e.length && o.check == e.check) return 1;
    }
    return 0;
}

namespace {

// Wrapped difference of two 25-bit angles (object angles), sign-extended:
// both are taken to the top of 32 bits, subtracted, and brought back.
int32_t AngleDelta25(int32_t reported25, int32_t current25) {
    // Example: reported 0x0000010 against current 0x1FFFFF0. Shifted, that is 0x800 - 0xFFFFF800,
    // which wraps to 0x1000, and >>7 gives +32: the short way across the wrap, not almost a full
    // turn back.
    uint32_t d = ((uint32_t)reported25 << 7) - ((uint32_t)current25 << 7);
    return (int32_t)d >> 7;
}

// k is 65536 divided by a frame count, so the result shares the value out over those frames. For
// example, 1600 with k = 4096 gives 100.
int32_t Scale(int64_t value, int32_t k) { return (int32_t)((value * k) >> 16); }

}  // namespace

// The sender globals are set here as well, so the handler works whether or not Server_ParsePacket
// set them. The flags, the reported run and the start-up or restart handling apply even to a stale
// record.
void Server_OnPlayerData(const uint8_t* record, size_t size, int32_t slot) {
    MsgPlayerData m;
    PlayerSlot* s = SlotAt(slot);
    if (!s || msg_PlayerDataDecode(record, size, &m) != 0) return;
    net_Process.server.ServerPlayerPtr = s;
    net_Process.server.ServerPlayerObject = s->aircraft;
    net_Process.server.slot = slot;
    s->lastDataTick = runner_Process.app_TickCount.load(std::memory_order_relaxed);
    s->playerFlags = m.playerFlags;
    s->reportedRun = m.runNumber;
    // A client with no level in a slot that flies waits for a start-up
    // record that no longer comes: it gets the level's again.
    if (m.runNumber == MSG_NO_LEVEL_RUN && s->active && !s->startupPending) Server_PlayerStartupRepeat(slot);
    if (s->restartRequest) Server_PlayerRestart(slot);
    // Only the motion part is skipped for a record of another run, or one whose frame is not newer
    // than the last one applied. Duplicates and records arriving out of order never move the
    // aircraft back.
    if (m.runNumber != net_Flight.server.Server.runNumber || m.frame <= s->lastSequence) return;
    s->lastSequence = m.frame;
    s->dataReceived = 1;
    // n counts the frames left until the report was due. Example with interval 16: a report on
    // time gives n = 32 - 16 = 16. One 8 frames late gives n = 8, so it glides 8 frames. Outside
    // 8..24 the timing is reset to a plain interval.
    int32_t n = s->expectedFrames - (int32_t)s->framesSince;
    int32_t interval = net_Flight.server.Server.updateInterval > 0 ? net_Flight.server.Server.updateInterval : 1;
    int32_t k;
    if (n > 7 && n < 25) {
        k = 65536 / n;
        s->glideFrames = n;
    } else {
        k = 65536 / interval;
        s->framesSince = 0;
        s->expectedFrames = interval;
        s->glideFrames = interval;
    }
    // The eye position arrives in whole units and is stored as 16.16.
    s->viewReference = FixVec3{(int32_t)m.eye[0] * 65536, (int32_t)m.eye[1] * 65536, (int32_t)m.eye[2] * 65536};
    ObjectRecord* a = s->aircraft;
    if (!a) return;
    // The velocity is the wrapped signed difference to the reported position, spread over the
    // glide by k. flight_SpeedFromVelocity then splits it into the direction and speed that
    // Server_PlayersStep multiplies back together.
    a->velocity.x = Scale((int32_t)((uint32_t)m.position.x - a->position.x), k);
    a->velocity.y = Scale((int32_t)((uint32_t)m.position.y - a->position.y), k);
    a->velocity.z = Scale((int32_t)((uint32_t)m.position.z - a->position.z), k);
    flight_SpeedFromVelocity(a);
    a->rates.heading = Scale(AngleDelta25(m.angles.heading, a->angles.heading), k);
    a->rates.pitch = Scale(AngleDelta25(m.angles.pitch, a->angles.pitch), k);
    a->rates.roll = Scale(AngleDelta25(m.angles.roll, a->angles.roll), k);
    a->aiClass = m.category;
    a->stateFlags = m.status;
    a->missionWord = (int32_t)m.aux;
    s->aux = m.aux;
    // A target serial of 0 leaves the aircraft's target unchanged. Kill events, the threat
    // reaction and trigger event 6 are posted only when the target differs from the last one, not
    // on every report of it.
    if (m.target) {
        ObjectRecord* t = Server_FindPlayerById(m.target);
        a->target = t;
        if (t && t != s->lastTarget) {
            s->lastTarget = t;
            ai_PostKillEvents(a, t);
            ai_ReactToThreat(t, a);
            sim_ServerLevel.trig.trig_Event = TriggerEvent{6, 0, 1, t->missionObject, 0, 0};
            trig_PostEvent();
        }
    }
    // A target of the air-combat class gets drawFlags bit 4 set while the client aims at it; it is
    // never cleared here.
    if (m.aimMode && a->target && (a->target->targetClass & OBJ_TARGET_AIR_COMBAT)) a->target->drawFlags |= 4;
    if (m.sightFlag) {
        s->markerFlag = m.sightFlag;
        s->markerPosition = m.sight;
    } else {
        s->markerFlag = 0;
    }
}

// ---- Message handlers ----

namespace {

// A hit of the sender's aircraft on the target, through its damage routine.
void HitWith(ObjectRecord* target) {
    // Every hit from a client does the same fixed damage: 80 at scale 1.0 (0x10000), with no
    // debris and weapon type 0, whatever the client claims. A null target, or one without a damage
    // routine, is ignored.
    if (!target || !target->hit) return;
    sim_ServerLevel.weapon_hit.sim_HitRecord.hitter = net_Process.server.ServerPlayerObject;
    sim_ServerLevel.weapon_hit.sim_HitRecord.damage = 80;
    sim_ServerLevel.weapon_hit.sim_HitRecord.scale = 0x10000;
    sim_ServerLevel.weapon_hit.sim_HitRecord.debris = 0;
    sim_ServerLevel.weapon_hit.sim_HitRecord.weaponType = 0;
    target->hit(target);
}

// EVENT_SCORES to the players of the kind.
void ScoresTo(int32_t kind, int32_t target) {
    net_Process.server_event.Server_OutgoingEvent.kind = kind;
    net_Process.server_event.Server_OutgoingEvent.target = target;
    Server_QueueScores();
}

// Launches, bombs and jettisons need this, and it also keeps LaunchDone from meeting a null
// aircraft.
bool AircraftAlive(void) {
    return net_Process.server.ServerPlayerObject && net_Process.server.ServerPlayerObject->hitPoints > 0;
}

// Bounded copy of a text field of a record into a terminated line.
void TextCopy(char* out, size_t outSize, const char* in, size_t inSize) {
    // Copying stops at inSize characters, at a NUL, or when the output is full, and the output is
    // always terminated. Callers pass the field size plus one, so a full unterminated 32-byte
    // field keeps all 32 characters and the terminator.
    size_t n = 0;
    while (n < inSize && n + 1 < outSize && in[n]) {
        out[n] = in[n];
        n++;
    }
    out[n] = 0;
}

void OnChat(const MsgRecord* r) {
    MsgChat m;
    if (msg_ChatDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    PlayerSlot* s = net_Process.server.ServerPlayerPtr;
    // A message sent while the counter is still above zero is dropped and extends the wait by
    // another SERVER_CHAT_FLOOD_FRAMES. A player who keeps sending therefore stays muted until he
    // stops.
    if (s->chatFlood > 0) {
        s->chatFlood += SERVER_CHAT_FLOOD_FRAMES;
        return;
    }
    s->chatFlood += SERVER_CHAT_FLOOD_FRAMES;
    char text[sizeof m.text + 1];
    TextCopy(text, sizeof text, m.text, sizeof m.text);
    // A censored line is not relayed. The sender alone gets text 619.
    if (chat_CensorCheck(text)) {
        const char* refusal = app_StringGet(619);
        if (refusal) Server_CallSendText(refusal, SERVER_TO_PLAYER, net_Process.server.slot, 1);
        return;
    }
    if (m.mode == 1)
        Server_CallSendText(text, SERVER_TO_SIDE, s->side, 1);
    else
        Server_CallSendText(text, SERVER_TO_ALL, 0, 1);
}

// Most frames a bullet is advanced for the sender's latency.
constexpr int32_t BULLET_LATENCY_MAX = 32;

// The bullet is built from a common-pool record as weapon type 0, then moved forward by the time
// it has spent on its way from the client.
void OnBulletFired(const MsgRecord* r) {
    MsgBullet m;
    if (msg_BulletFiredDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    if (!net_Process.server.ServerPlayerObject) return;
    ObjectRecord* b = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.common);
    if (!b) return;
    b->position = WorldOf(m.position);
    b->velocity = m.velocity;
    b->angles = m.angles;
    weapon_SetCurrentType(0);
    weapon_InitBullet(b);
    b->owner = net_Process.server.ServerPlayerObject;
    // The frame difference wraps at 16 bits; a wild one is clamped.
    int32_t d = (int16_t)(uint16_t)((net_Process.server.ServerPlayerPtr->lastSequence & 0xFFFF) - m.frame);
    if (d < 0) d = -d;
    if (d > BULLET_LATENCY_MAX) d = BULLET_LATENCY_MAX;
    int64_t step = (int64_t)d * 2 * b->speed;
    b->position.x += (uint32_t)(((int64_t)b->velocity.x * step) >> 16);
    b->position.y += (uint32_t)(((int64_t)b->velocity.y * step) >> 16);
    b->position.z += (uint32_t)(((int64_t)b->velocity.z * step) >> 16);
    // The bullet is announced through Server_QueueBullet with the client's weapon type and flag,
    // rather than as an ordinary object.
    b->serverFlags |= OBJ_SERVER_NO_SEND;
    Server_QueueBullet(b, m.weaponType, m.flag);
    Client_PoolLinkToOwner(b);
}

void OnBulletHit(const MsgRecord* r) {
    MsgBulletHit m;
    if (msg_BulletHitDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    HitWith(Server_FindPlayerById(m.target));
}

// The target that the launch handler set is cleared again, so it serves only the launch. Callers
// check AircraftAlive first, so the aircraft here is not null.
void LaunchDone(ObjectRecord* weapon) {
    if (weapon) weapon->serverFlags |= OBJ_SERVER_CREATED;
    net_Process.server.ServerPlayerObject->target = nullptr;
}

void OnLaunchMissile(const MsgRecord* r) {
    MsgLaunchMissile m;
    if (msg_LaunchMissileDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    // The signed cast catches values with the top bit set; the unsigned compare catches those past
    // the last type.
    if ((int32_t)m.weaponType < 0 || m.weaponType >= (uint32_t)SIM_WEAPON_TYPES) return;
    if (!AircraftAlive() || Server_TakeStore((int32_t)m.weaponType) != 0) return;
    ObjectRecord* a = net_Process.server.ServerPlayerObject;
    ObjectRecord* target = nullptr;
    // Bit 0 of byPosition selects a static at the exact ground position. Otherwise a non-zero
    // serial is looked up, and no target is used for serial 0.
    if (m.byPosition & 1)
        target = Server_FindObjectAt(m.targetPosition.x, m.targetPosition.z);
    else if (m.target)
        target = Server_FindPlayerById(m.target);
    a->target = target;
    // The launch record is filled before weapon_LaunchMissileObject runs, which reads it together
    // with the current weapon type.
    sim_Flight.weapon_fly.weapon_LaunchRecord.position = m.launchPoint;
    sim_Flight.weapon_fly.weapon_LaunchRecord.value[0] = (int32_t)m.weaponWords[0];
    sim_Flight.weapon_fly.weapon_LaunchRecord.value[1] = (int32_t)m.weaponWords[1];
    weapon_SetCurrentType((int32_t)m.weaponType);
    LaunchDone(weapon_LaunchMissileObject(a));
}

void OnLaunchBomb(const MsgRecord* r) {
    MsgLaunchBomb m;
    if (msg_LaunchBombDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    if (m.weaponType >= SIM_WEAPON_TYPES) return;
    if (!AircraftAlive() || Server_TakeStore(m.weaponType) != 0) return;
    sim_Flight.weapon_fly.weapon_LaunchRecord.position = m.launchPoint;
    weapon_SetCurrentType(m.weaponType);
    FixWorldPos aim = WorldOf(m.aimPoint);
    // The aim point is passed only when the client sent one; otherwise the bomb gets null.
    LaunchDone(weapon_LaunchBombObject(net_Process.server.ServerPlayerObject, m.hasAimPoint ? &aim : nullptr));
}

void OnJettison(const MsgRecord* r) {
    MsgJettisonWeapon m;
    if (msg_JettisonWeaponDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    if (m.weaponType >= (uint32_t)SIM_WEAPON_TYPES) return;
    if (!AircraftAlive() || Server_TakeStore((int32_t)m.weaponType) != 0) return;
    sim_Flight.weapon_fly.weapon_LaunchRecord.position = m.launchPoint;
    weapon_SetCurrentType((int32_t)m.weaponType);
    LaunchDone(weapon_SpawnReleasedStore(net_Process.server.ServerPlayerObject));
}

void Stop(ObjectRecord* a) {
    a->velocity = FixVec3{0, 0, 0};
    a->rates = FixAngles{0, 0, 0};
    a->speed = 0;
}

// Each flag acts on its own, so one reset can repair, reload and move together. The event is
// queued whatever the flags.
void OnPlayerReset(const MsgRecord* r) {
    MsgPlayerReset m;
    if (msg_PlayerResetDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    ObjectRecord* a = net_Process.server.ServerPlayerObject;
    PlayerSlot* s = net_Process.server.ServerPlayerPtr;
    if (!a) return;
    if (m.flags & MSG_PLAYER_RESET_REPAIR) {
        a->hitPoints = 0x400;
        // Its death took it off the type list in single player: back in the
        // world, it is found by the searches again.
        obj_TypeListPush(a);
    }
    // A squadron of 1 takes stored[1]. Any other value, including the 0xFFFF set at creation,
    // takes stored[0].
    if (m.flags & MSG_PLAYER_RESET_LOADOUT) s->block = s->stored[s->squadron == 1 ? 1 : 0];
    if (m.flags & MSG_PLAYER_RESET_POSITION) {
        a->position = WorldOf(m.position);
        Stop(a);
        // A moved aircraft also stops, and the rules are told of the respawn.
        Server_RulesReset(net_Process.server.slot);
    }
    // The range is taken around the aircraft; the event itself carries no
    // position.
    FixWorldPos at = a->position;
    Server_CallQueueEvent(EVENT_PLAYERRESET, a->serial, &at, SERVER_IN_RANGE | SERVER_NO_POSITION, net_Process.server.slot,
                          0x4A380000u, 0x400);
}

void OnPlayerCrash(const MsgRecord* r) {
    MsgPlayerPosition m;
    if (msg_PlayerCrashDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    ObjectRecord* a = net_Process.server.ServerPlayerObject;
    if (!a) return;
    a->position = WorldOf(m.position);
    Stop(a);
    // Everyone in range except the sender hears of the crash; the sender's own client already
    // knows.
    Server_CallQueueEvent(EVENT_GRNDEXPLODE, a->serial, &a->position, SERVER_IN_RANGE | SERVER_TO_ALL_EXCEPT,
                          net_Process.server.slot, 0x3E580000u, 4);
    Server_CrashTextSend();
    Server_RulesDeath(net_Process.server.slot);
    Server_ClearTargetsOf(a);
}

void OnEcmDrop(const MsgRecord* r) {
    MsgEcmDrop m;
    if (msg_EcmDropDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    // The decoy position arrives in whole units and becomes 16.16 world coordinates.
    FixWorldPos at{(uint32_t)((int32_t)m.x * 65536), (uint32_t)((int32_t)m.y * 65536), (uint32_t)((int32_t)m.z * 65536)};
    Server_CallQueueEvent(EVENT_ECMDROP, m.kind, &at, SERVER_IN_RANGE | SERVER_TO_ALL_EXCEPT, net_Process.server.slot,
                          0x2F80000u, 2);
    if (!net_Process.server.ServerPlayerObject) return;
    sim_Flight.weapon_fly.weapon_LaunchRecord.position = FixVec3{(int32_t)at.x, (int32_t)at.y, (int32_t)at.z};
    sim_ServerLevel.weapon_decoy.weapon_DecoySpawn.silent = 1;
    // Kind 0 makes a flare and any other kind chaff. The silent flag is set just before, and the
    // event above already told the other players.
    ObjectRecord* o = m.kind == 0 ? weapon_FlareCreate(net_Process.server.ServerPlayerObject)
                                  : weapon_ChaffCreate(net_Process.server.ServerPlayerObject);
    if (o) o->serverFlags |= OBJ_SERVER_NO_SEND;
}

void OnPlayerTrig(const MsgRecord* r) {
    MsgPlayerTrig m;
    if (msg_PlayerTrigDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    // Values 5 and 4 first run their AI actions on the sender's aircraft. Every value is then
    // posted as trigger event 6 on the named trigger.
    if (m.value == 5) ai_TriggerKind5Action(net_Process.server.ServerPlayerObject);
    if (m.value == 4) ai_TriggerKind4Action(net_Process.server.ServerPlayerObject);
    sim_ServerLevel.trig.trig_Event = TriggerEvent{6, 0, m.value, m.trigger, 0, 0};
    trig_PostEvent();
}

void OnBulletHitStatic(const MsgRecord* r) {
    MsgBulletHitStatic m;
    if (msg_BulletHitStaticDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    ObjectRecord* t = Server_FindObjectAt(m.position.x, m.position.z);
    if (!t) return;
    // Bits 2 and 3 of the side byte are the capture-the-flag team bits (rules_ObjectTeam). In a
    // network game, a player's hits on statics of his own team do nothing.
    if (NetworkGame() && net_Process.server.ServerPlayerObject &&
        (t->side & net_Process.server.ServerPlayerObject->side & 0x0C))
        return;
    HitWith(t);
}

void OnWingCommand(const MsgRecord* r) {
    MsgWord m;
    if (msg_WingCommandDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    // Orders outside 0..SIM_WING_COMMANDS-1 are ignored.
    if (m.value >= SIM_WING_COMMANDS || !net_Process.server.ServerPlayerObject) return;
    plane_WingmanOrder(net_Process.server.ServerPlayerObject, m.value);
}

void OnPlayerType(const MsgRecord* r) {
    MsgWord m;
    if (msg_PlayerTypeDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    PlayerSlot* s = net_Process.server.ServerPlayerPtr;
    // The squadron is kept in the slot and, for a player id inside the table, in the player table
    // too. The loadout here takes stored[0] only for 0 and stored[1] for any other value.
    s->squadron = m.value;
    if (s->playerId < (uint32_t)PLAYER_TABLE_SIZE) net_Process.player.player_Table[s->playerId].squadron = m.value;
    s->block = s->stored[m.value == 0 ? 0 : 1];
    Server_CallSendName(net_Process.server.slot);
    // Text 770 or 771, formatted with the player's name, goes to his side only.
    const char* format = app_StringGet(m.value == 0 ? 770 : 771);
    if (!format) return;
    char text[160];
    text_Format(format, text, sizeof text, s->name ? s->name : "");
    Server_CallSendText(text, SERVER_TO_SIDE, s->side, 1);
}

void OnMidair(const MsgRecord* r) {
    MsgPlayerPosition m;
    if (msg_MidairDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    // With collisions off, nothing happens at all. With damage off for the game or the slot, the
    // explosion is still shown but the aircraft is unharmed.
    if (Server_NoCollision()) return;
    FixWorldPos at = WorldOf(m.position);
    Server_CallQueueEvent(EVENT_AIREXPLODE, 0, &at, SERVER_IN_RANGE | SERVER_TO_ALL_EXCEPT, net_Process.server.slot,
                          0x3E580000u, 0x400);
    PlayerSlot* s = net_Process.server.ServerPlayerPtr;
    if (Server_NoDamage() || Server_SlotNoDamage(s)) return;
    ObjectRecord* a = net_Process.server.ServerPlayerObject;
    if (!a) return;
    Server_TargetsForget(a);
    // Only a living aircraft is killed and loses a point, so a repeated midair record costs the
    // player no more than one point.
    if (a->hitPoints > 0) {
        a->hitPoints = 0;
        s->score--;
        Server_RulesScore(net_Process.server.slot);
        ScoresTo(SERVER_TO_ALL, 0);
    }
}

void OnStartupConfirm(const MsgRecord* r) {
    MsgStartupConfirm m;
    if (msg_StartupConfirmDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    PlayerSlot* s = net_Process.server.ServerPlayerPtr;
    // A confirmation of an earlier start-up record has a different serial and is ignored. The slot
    // stays pending until the current one is confirmed.
    if (m.number != s->startupSerial) return;
    s->startupPending = 0;
    s->active = 1;
    // A player who joins, and every player after a map change, learns the
    // names of all the others: each name was told to the players in the
    // game when its own player came in.
    Server_QueueNamesTo(net_Process.server.slot);
    ScoresTo(SERVER_TO_PLAYER, net_Process.server.slot);
    SlotLog("active", net_Process.server.slot);
}

void OnSquadRequest(const MsgRecord* r) {
    MsgSquadRequest m;
    if (msg_SquadRequestDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    // Without a squadron buffer, requests are ignored and no name is resent.
    if (!net_Process.squadron.tacmap_SquadronBuffer) return;
    char name[sizeof m.name + 1], password[sizeof m.password + 1];
    TextCopy(name, sizeof name, m.name, sizeof m.name);
    TextCopy(password, sizeof password, m.password, sizeof m.password);
    tacmap_SquadronJoin(net_Process.server.ServerPlayerPtr, name, password);
    Server_CallSendName(net_Process.server.slot);
}

void OnResponse(const MsgRecord* r) {
    MsgResponse m;
    if (msg_ResponseDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    // Kind 2 moves the squadron announcement on. Kind 3 resends the scores, but only when it names
    // the current run.
    if (m.kind == 2)
        Server_SquadronAnnounceNext(net_Process.server.slot);
    else if (m.kind == 3 && m.value == net_Flight.server.Server.runNumber)
        ScoresTo(SERVER_TO_PLAYER, net_Process.server.slot);
}

constexpr int32_t TANKER_LIFETIME = 2400;

void OnLaunchFuelPlane(const MsgRecord* r) {
    MsgLaunchFuelPlane m;
    if (msg_LaunchFuelPlaneDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    // A frame with a non-finite value would poison the tanker's flight.
    const float* v = &m.frame.pos.x;
    // The whole frame is read as consecutive floats starting at pos.x. One NaN or infinity drops
    // the launch before any pool record is taken.
    for (size_t i = 0; i < sizeof m.frame / sizeof(float); i++)
        if (!std::isfinite(v[i])) return;
    ObjectRecord* t = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.ai);
    if (!t) return;
    // The record may have been a unit destroyed earlier in the game.
    obj_RecordClear(t);
    fix_FloatToWorld(&m.frame.pos, &t->position);
    // The tanker lives TANKER_LIFETIME frames, counted in its frame counter, and flies by
    // weapon_TankerThink.
    t->frameCounter = TANKER_LIFETIME;
    t->think = weapon_TankerThink;
    t->drawKind = OBJ_DRAW_OBJECT;
    t->target = nullptr;
    Client_PoolLinkToOwner(t);
}

void OnPlayerExploded(const MsgRecord* r) {
    MsgTagOnly m;
    if (msg_PlayerExplodedDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    Server_PlayerExploded();
}

void OnVictory(const MsgRecord* r) {
    MsgTagOnly m;
    if (msg_VictoryDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    // Victory ends a round only in network games. Game type 0 is deathmatch. Otherwise the
    // sender's team comes from the parity of his player id: even is team A and odd is team B, as
    // rules.h numbers the teams.
    if (world_Process.level.level_GameMode.singlePlayer) return;
    if (settings_Process.app_Settings.HOST_GAME_TYPE == 0)
        Server_RulesDeathmatchEnd();
    else
        Server_RulesFlagEnd((int32_t)(net_Process.server.ServerPlayerPtr->playerId & 1));
}

void OnConsoleCommand(const MsgRecord* r) {
    MsgConsoleCommand m;
    if (msg_ConsoleCommandDecode(r->data, r->length, &m) != 0 || Server_MessageTagCheck(r)) return;
    // Only the player at this machine runs console commands.
    if (net_Process.server.ServerPlayerPtr->remote) return;
    char line[sizeof m.text + 1];
    TextCopy(line, sizeof line, m.text, sizeof m.text);
    Server_ConsoleCommand(line);
}

void OnStaticConfirm(const MsgRecord* r) {
    MsgStaticConfirm m;
    // Confirmations skip the tag check: they are neither confirmed back nor dropped as duplicates.
    if (msg_StaticConfirmDecode(r->data, r->length, &m) != 0) return;
    Server_ConfirmStatics(net_Process.server.ServerPlayerPtr, m.batch);
}

void OnMsgConfirm(const MsgRecord* r) {
    MsgMsgConfirm m;
    if (msg_MsgConfirmDecode(r->data, r->length, &m) != 0) return;
    // Tags are read one by one by index. A tag that cannot be read stops the rest, while those
    // already confirmed stay confirmed.
    for (uint32_t i = 0; i < m.count; i++) {
        uint32_t tag;
        if (msg_MsgConfirmTag(r->data, r->length, i, &tag) != 0) return;
        Server_EventConfirmed(net_Process.server.ServerPlayerPtr, tag);
    }
}

typedef void (*ServerHandler)(const MsgRecord* r);
struct ServerHandlerEntry {
    uint16_t type;
    ServerHandler handler;
    bool anyRun;  // housekeeping: whatever the client's level run
};
// A record type not listed here is skipped. Entries marked true run whatever run the client
// reports. The rest run only when the client's reported run is the current one, so weapon records
// from a previous map are dropped until the client reports the new run.
const ServerHandlerEntry kHandlers[] = {
    {MSG_CHAT, OnChat, true},
    {MSG_BULLETFIRED, OnBulletFired, false},
    {MSG_BULLETHIT, OnBulletHit, false},
    {MSG_LAUNCHMISSILE, OnLaunchMissile, false},
    {MSG_LAUNCHBOMB, OnLaunchBomb, false},
    {MSG_JETTISONWEAPON, OnJettison, false},
    {MSG_PLAYERRESET, OnPlayerReset, false},
    {MSG_PLAYERCRASH, OnPlayerCrash, false},
    {MSG_ECMDROP, OnEcmDrop, false},
    {MSG_PLAYERTRIG, OnPlayerTrig, false},
    {MSG_BULLETHIT_ST, OnBulletHitStatic, false},
    {MSG_WINGCOMMAND, OnWingCommand, false},
    {MSG_PLAYERTYPE, OnPlayerType, false},
    {MSG_MIDAIR, OnMidair, false},
    {MSG_STARTUPCONFIRM, OnStartupConfirm, true},
    {MSG_SQUADREQUEST, OnSquadRequest, true},
    {MSG_RESPONSE, OnResponse, true},
    {MSG_LAUNCH_FUELPLANE, OnLaunchFuelPlane, false},
    {MSG_PLAYER_EXPLODED, OnPlayerExploded, false},
    {MSG_VICTORY, OnVictory, false},
    {MSG_CONSOLECOMMAND, OnConsoleCommand, false},
    {MSG_STATICCONFIRM, OnStaticConfirm, false},
    {MSG_MSGCONFIRM, OnMsgConfirm, true},
};

}  // namespace

void Server_ParsePacket(const uint8_t* packet, size_t size, int32_t slot) {
    PlayerSlot* s = SlotAt(slot);
    if (!s || !s->inUse || !packet) return;
    // The scratch tag list is reset at the start, so it holds this packet's records only.
    net_Flight.server.Server.tmpCount = 0;
    // Everything in the packet is the sender's, whatever record comes first.
    net_Process.server.ServerPlayerPtr = s;
    net_Process.server.ServerPlayerObject = s->aircraft;
    net_Process.server.slot = slot;
    MsgWalker w;
    msg_WalkBegin(&w, packet, size);
    MsgRecord r;
    int32_t got;
    while ((got = msg_WalkNext(&w, &r)) == 1) {
        if (r.type == MSG_PLAYERDATA) {
            // The owner byte must name the sender's own slot.
            if (r.length < 23 || r.data[22] != (uint8_t)slot) return;
            Server_OnPlayerData(r.data, r.length, slot);
            continue;
        }
        for (const ServerHandlerEntry& e : kHandlers) {
            if (e.type != r.type) continue;
            // The search stops at the first entry of the type, whether or not its handler ran.
            if (e.anyRun || s->reportedRun == net_Flight.server.Server.runNumber) e.handler(&r);
            break;
        }
    }
    // A damaged packet keeps the records before the damage; their tags count
    // for the duplicate check of the next packet like any others.
    (void)got;
    // The squadron announcement starts once per slot, on its first packet.
    if (!s->firstPacket) {
        s->firstPacket = 1;
        Server_SquadronAnnounceStart(slot);
    }
    // The slot's tags are replaced, not appended, and capped at SERVER_SLOT_TAGS. This is why a
    // duplicate is caught only in the packet right after the one it first came in.
    uint32_t n = net_Flight.server.Server.tmpCount < SERVER_SLOT_TAGS ? net_Flight.server.Server.tmpCount : SERVER_SLOT_TAGS;
    if (!s->receivedTags) n = 0;
    if (n) memcpy(s->receivedTags, net_Flight.server.Server.tmpTags, n * sizeof(ServerTagEntry));
    s->receivedCount = n;
}
