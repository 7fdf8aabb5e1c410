// The client half of a game: the player's aircraft, the copies of the
// server's objects, the flight's drawing and one packet a frame to the
// server. Runs in the bridge state beside the server, or alone against a
// remote server.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/list.h"
#include "base/math.h"
#include "net/msg.h"
#include "net/player.h"
#include "sim/upcalls.h"
#include "sound/sndtrig.h"

struct ObjectRecord;

constexpr uint32_t CLIENT_OPTION_HOT_KEY = 0x02;  // the debug hot key is on
// Flight state byte (CLIENT_FLIGHT_*), shared with the server and the
// aircraft code; the debriefing page's choice is one of its values.
enum : uint8_t {
    CLIENT_FLIGHT_FLYING = 0,
    CLIENT_FLIGHT_END = 1,
    CLIENT_FLIGHT_RESTART = 2,    // fly the level again
    CLIENT_FLIGHT_RESET = 3,      // the server reset the level
    CLIENT_FLIGHT_RESET_END = 4,  // end: the server reset the level or starts the next
};
constexpr int32_t CLIENT_LAUNCH_LOST = -7;

// Client slots back to empty: the reset step of every level start.
void Client_ResetSlots(void);
// The client counters at a level reset.
void Client_CountersReset(void);
// Binds the player's aircraft object to the views and resets the view, the
// chat input line and the request byte.
void Client_BindPlayerObject(void);
// Hands the simulation's requests of the player's view to the view, in the
// order they were made, and copies back what the simulation reads of it
// (sim/viewreq.h): before the client or the server touches the view
// itself, after the events received and the objects' pass, at the frame's
// end (net/client_view.cpp).
void Client_ViewRequestsApply(void);
// The client's part of the mission's start: the slots and the player block
// cleared, the player object bound and linked to its owner, the sound
// sources and the object sounds started.
void Client_MissionStartReset(void);
// The slots and the player block cleared at the client level's stop; the
// palette fades in again.
void Client_BlockClear(void);
// The client's start-up reset of the sound sources and the player object's
// sounds.
void Client_StartupReset(void);
void Client_StartObjectSounds(void);
// Starts an object's sounds: its engine sound source at its position (the
// object keeps its id), then its aircraft type's sound at a pitch a little
// off natural. The key of that sound, 0 when none played.
int32_t Client_ObjectSoundsStart(ObjectRecord* object);
// Every 4th client frame: a copy's engine source follows it (volume 128,
// heard only while status bit 0 is set).
void Client_ObjectSoundUpdate(ObjectRecord* object);
// Every 4th client frame: the two looping warning tones, at the eye in a
// cockpit view and out of hearing otherwise. Tone 1 warns of what the
// server's warning byte reports, tone 2 is the missile's lock or seeker tone.
void Client_WarningTones(void);
// In a cockpit view, every client frame before the listener moves to the
// eye: the player's engine source and the two warning tones are put at the
// eye, so they sound inside the pilot's head (straight ahead, in both ears
// alike) however fast he flies and wherever he looks.
void Client_OwnSoundsAtEye(const FixVec3& eye);
// The level's four warning sounds (null: that tone is silent).
constexpr int32_t CLIENT_WARNING_SOUNDS = 4;
struct MixSample;
// Their names in the level's sound-trigger table: the threat warning
// (warning bits 0-1), the attack mark (bit 2), the missile's lock and the
// IR seeker's tone.
constexpr const char* Client_WarningSoundNames[CLIENT_WARNING_SOUNDS] = {"WARN_THREAT", "WARN_MARK", "MISSILE_LOCK",
                                                                         "SEEKER_TONE"};
// How far a client source is heard: where the view's attenuation reaches 0.
constexpr int32_t CLIENT_SOUND_RADIUS = 512 << 15;
// The player's engine source follows the player object at this volume
// (0..255) and pitch (16.16); the flight model sets both from its engine.
void Client_PlayerEngineSound(int32_t volume, int32_t pitch);
// The player's engine source's state byte (CLIENT_ENGINE_*, sim/upcalls.h).
void Client_PlayerEngineState(uint8_t state);
// The level's sound-trigger table (the product's sound file), loaded with
// the client level: at most 3 voices per sample and a minimum volume of 32;
// net_ClientLevel.client_sound.Client_SoundTriggers and the flight model's sim_Flight.flight_jet.jet_SoundTable point at it,
// and the engine loop and the four warning sounds are looked
// up in it. The previous level's table is freed first; a missing or damaged
// file leaves every client sound silent. The sounds of a client level,
// cleared with its end (Client_LevelSoundsFree):
struct ClientSoundClientLevel {
    MixSample* Client_WarningSounds[CLIENT_WARNING_SOUNDS]{};
    // The loop of the engine sources ("ENGINE" in the level's table), null
    // while no table is loaded.
    MixSample* Client_EngineSound = nullptr;
    SndTrigFile Client_LevelSounds{};
    // The table the event sounds play from (null: silent).
    SndTrigFile* Client_SoundTriggers = nullptr;
    bool operator==(const ClientSoundClientLevel&) const = default;
};
void Client_LevelSoundsLoad(void);
// Frees the table (by its heap id) and silences the tones; the client's stop.
void Client_LevelSoundsFree(void);
// The heap id stamped on every block of the level's sound table: the level
// markers and the client's anchor leave them alone.
constexpr uint32_t CLIENT_SOUND_HEAP_ID = 0x510D00;
// The debug paths of the client's copies (kind 0; kind 1 are the server's).
constexpr int32_t CLIENT_DEBUG_PATHS = 0;

// The client half of a game: the enter, frame, draw and leave steps.
void Client_Start(void);
int32_t Client_Frame(void);
// True while the single-player pause holds the flight: the client's objects,
// its own aircraft among them, stand where they are.
bool Client_FlightHeld(void);
// The client's draw: the first draw's clear; while it flies and this process
// shows the game, the flight's frame (net_FrameDraw) of what the player's
// flight asks for and the open screen, then the map closed on a view switch,
// the card's swap and the fade-in.
void Client_Draw(void);
void Client_Stop(void);
// The server goes on to another level while the game goes on: the client
// forgets the level it flies in and waits for the next start-up record.
void Client_LevelLeave(void);

// ---- The client block ----

constexpr uint32_t CLIENT_SEND_BUFFER_SIZE = 16384;
constexpr uint32_t CLIENT_MESSAGE_NODES = 96;
constexpr uint32_t CLIENT_RECORD_MAX = 140;  // the longest queued record
constexpr uint32_t CLIENT_CONFIRM_TAGS = 128;
constexpr uint32_t CLIENT_TMP_TAGS = 16384 / 4;

// One queued message: the pool node (its serial is the tag), then the wire
// record as it goes into every packet until confirmed or spent.
struct ClientQueuedMessage {
    ListNode node;
    uint16_t kind;        // 1..22 by message type, for traces
    int32_t sendCount;    // packet builds left; below zero: last copy sent
    uint32_t source;      // source object
    uint16_t length;
    uint8_t record[CLIENT_RECORD_MAX];
};

// The fly-in camera: the camera frame, its heading turn (degrees) and the
// three eye offsets with the targets they ease toward.
struct ClientCamera {
    MathFrame frame;
    float heading;
    float eye[3];
    float easeTarget[3];
    int32_t state;        // 1, 2, 93 counting down, 0 done
    uint16_t viewAngle;
    bool operator==(const ClientCamera&) const = default;
};

struct ClientRecord {
    void* anchor;                     // "Client Anchor"
    uint8_t* send_buffer;             // "Client.send_buffer"
    uint32_t sendLength;
    ListPool messagePool;
    ListNode* sendQueue;              // head: the newest
    uint32_t* confirmTags;            // "Client.confirm_buffer"
    uint32_t confirmCount;
    uint32_t* eventTags;              // "Client.event_tag_buffer"
    uint32_t eventTagCount;
    uint32_t* tmpTags;                // "Client.tmp_buffer"
    uint16_t tmpCount;
    uint16_t staticBatch;             // 0xFFFF: none applied
    uint8_t staticConfirmPending;
    uint8_t endFlag;
    uint8_t sightFlag;                // the packet holds the laser's sight point
    uint8_t firstDraw;
    uint8_t fadeInPending;
    uint8_t sessionLost;
    uint8_t objectDataArrived;        // an object update came in this receive
    uint8_t warning;                  // MSG_PLAYERINFO warning byte
    uint8_t infoFlag;                 // bit 0 of its flags byte
    int16_t infoScore;
    uint32_t frame;                   // client frame counter
    int32_t packetFrame;              // frames since the last resynchronisation
    int32_t expectedFrames;
    int32_t lastServerFrame;
    uint32_t outOfOrder;              // player information that came no later than the last taken
    uint32_t waitFrames;              // frames a remote client has waited for its level
    uint32_t serverRunNumber;
    int32_t interval, mask, lead;     // timing of the game kind
    int32_t sendResult;               // the driver's result of the last send
    uint32_t packetsSent;
    FixWorldPos sightPoint;
    ClientCamera camera;
    // Object copies.
    ObjectRecord* knownObjects;       // copies of the last update
    ObjectRecord* packetObjects;      // copies named in the packet being read
    int32_t newObjects;               // made by the last update
    int32_t keptObjects;              // updated by the last update
    int32_t reach;                    // 65536 / frames to the next update
    int32_t glide;                    // those frames: how long the reach carries a copy
    int32_t frameDistance;            // d of the last update, for the readout
    uint8_t objectsSynced;            // an update came since the start or reset
    int32_t threatDistance;           // least distance of the objects targeting the player, -1 none
    // Sounds: the player object's engine source and the key of its type's
    // sound, the two warning tone sources with what they play, and the
    // sound condition mask the client found at start (put back at stop).
    int32_t playerSounds[2];
    int32_t toneSource[2];
    const MixSample* toneSample[2];
    int32_t toneLevel[2];
    int32_t savedConditionMask;
    bool operator==(const ClientRecord&) const = default;
};
// The client's record for a flight: the client block, from the client's
// start to its stop. The stop frees the buffers it points to (they follow
// its anchor) and clears it whole; nothing points into them afterwards.
struct ClientFlight {
    ClientRecord Client{};
    bool operator==(const ClientFlight&) const = default;
};
// The client's state. Its words are put back where they are next used (the
// client's start and stop, a level's leave, the start-up record), not where
// a span ends: the process keeps them.
struct ClientProcess {
    // Index of the player's aircraft object, -1 while there is none.
    int32_t Client_PlayerObjectIndex = -1;
    // Client option bits (CLIENT_OPTION_*).
    uint32_t Client_OptionWord = 0;
    // Own player number, from the start-up record (shifted left by 16 it is
    // the high half of every network id the client's pools make,
    // world_Process.dcbpool.net_DcbOwnPlayerHigh).
    uint16_t Client_OwnPlayerNumber = 0;
    // Flight state byte (CLIENT_FLIGHT_*).
    uint8_t Client_FlightState = CLIENT_FLIGHT_FLYING;
    // A new start-up record came while flying: the stop starts the client
    // again.
    bool Client_NextLevel = false;
    // The tags of the queued messages run on from one client level to the
    // next: the server's duplicate check remembers the tags of the last
    // packet it had, which may be one of the level before, and a tag of it
    // given again to another message would drop that message.
    uint32_t Client_MessageSerial = 0;
    // Exit result: 0, or negative for an error end (-1 start-up data of
    // another version, -2 no player record free for the start-up).
    int32_t Client_ExitResult = 0;
    // The join result the client leaves for the launch and multiplayer
    // screens when the server refuses the player: 0 none, -1 bad host (also
    // for another application), -5 side full, -6 bad side password; and
    // CLIENT_LAUNCH_LOST when the game was lost, while the client waited for
    // its level or while it flew, and `Client_LeaveReason` says why.
    int32_t Client_LaunchStatus = 0;
    char Client_LeaveReason[128] = {};
    // The client's game flags (0: blackouts), squadron and team-play words,
    // its level run number and the capture-the-flag start flag of the
    // start-up record.
    int32_t Client_GameFlags[2]{};
    uint32_t Client_SquadronWord = 0;
    uint32_t Client_TeamPlayWord = 0;
    uint32_t Client_LevelRunNumber = 0xFFFFFFFFu;
    uint8_t Client_CtfStart = 0;
    // The player's aircraft object, null while there is none.
    ObjectRecord* Client_PlayerObject = nullptr;
    // The client's 0x54-byte player block and the three words after it (the
    // second is the client-started flag).
    uint8_t Client_PlayerBlock[0x54]{};
    int32_t Client_PlayerBlockTail[3]{};
    // Set to fade the palette in after the next drawn frame.
    int32_t Client_PaletteFadeRequest = 0;
    // The client's request byte.
    uint8_t Client_RequestByte = 0;
    // Set while the client runs as a client of a remote server only.
    int32_t Client_RemoteGame = 0;
    // An outside request to end the flight (the frame then leaves the state).
    int32_t Client_EndRequest = 0;
    // Player flags sent with every player data (bit 0 unlimited stores, bit
    // 1 no damage) and the aiming mode (2 locked target, 3 target object, 4
    // ground sight point).
    uint8_t Client_PlayerFlags = 0;
    uint8_t Client_AimMode = 0;
    // 1 while the server's status update for the local player has bit 0 of
    // its flags byte set: the situation picture then shows every aircraft
    // and missile.
    int32_t avion_LinkFlag = 0;
};

// A frame of a remote client waiting for its level: Escape leaves the game;
// a lost session ends it with the launch status CLIENT_LAUNCH_LOST. It waits
// as long as the session lasts, that is while the transport hears its server
// (a server loading a level, or late on a busy machine, still keeps the
// session alive), however many frames that takes. A client that left a
// level asks for its start-up record with a packet in every send frame.
void Client_WaitFrame(void);
// Receives and parses every waiting packet.
void Client_ReceiveAll(void);
// Parses one packet from the server.
void Client_ParsePacket(const uint8_t* packet, size_t size);
// Builds the packet of this frame and hands it to the bridge or the driver.
void Client_BuildAndSend(void);
// One step of the fly-in camera.
void Client_CameraStep(void);

// Tags of one MSG_EVENTDATA record: confirmed, and handled unless seen in
// the previous bundle.
void Client_EventBundle(const MsgRecord* record);
// The handlers of one event: the world handler runs only while the level
// run numbers agree; the flight handler for every new event.
void Client_EventWorld(const MsgRecord* event);
void Client_EventFlight(const MsgRecord* event);
// The object copies: updates, static batches, retirement at the end of a
// packet and the think pass of every frame.
void Client_ObjectData(const MsgRecord* record);
void Client_StaticData(const MsgRecord* record);
void Client_ObjectsRetire(void);
void Client_ThinkPass(void);
// Copies named by a packet that never ended go back to the known list.
void Client_ObjectsPacketStart(void);
// One step of a known copy (the terrain pass places the copies into the
// world cell grid, terrain_PlacedLists).
void Client_ObjectStep(ObjectRecord* object);
// 65536 / n for n = 0..25, entry 0 being 0.
extern const int32_t Client_ReachTable[26];
// Detaches a copy the client drops: cleared flags and a linger count that
// retires it at the end of the next packet, no sound, no target.
void Client_ObjectDetach(ObjectRecord* object);

// The object bookkeeping the statistics page reads, one read-only view.
struct NetBookkeeping {
    const ObjectRecord* serverObjects;
    const ObjectRecord* knownObjects;
    const ObjectRecord* packetObjects;
    const ObjectRecord* playerObjects;
    const ObjectRecord* clientObjectFree;  // free chain of the copies' pool
    const ObjectRecord* commonObjectFree;  // free chain of the client common pool
    const uint32_t* confirmTags;
    uint32_t confirmCount;
    int32_t keptObjects, newObjects, staticObjects;
    const ListNode* serverEventFree;
    const ListNode* firstSlotEvents;
    uint32_t outOfOrder;
    uint32_t frame;
};
NetBookkeeping net_Bookkeeping(void);
// Marks every slot of the player name table free (outside a bridge game).
void Client_PlayerNamesFree(void);

// Session callbacks: the session or the server's player is gone (string
// 830), and a notice with one text (string 831), which is also the reason
// the game ended when the session goes next.
void Client_SessionLost(void);
void Client_SessionNotice(const char* text);
// The game is over for this remote client (its session was lost or closed,
// the server put the player out, the level it names cannot be loaded here):
// the flight ends with the launch status CLIENT_LAUNCH_LOST, and the screen
// the game was joined from shows the reason (the first one given stays).
void Client_GameOver(const char* reason);

// ---- Senders: each queues one record; none when the pool is empty ----

void Client_SendChat(uint16_t mode, const char* text);
void Client_SendBulletFired(uint32_t bulletId, const FixWorldPos* position, const FixVec3* velocity,
                            const FixAngles* angles, uint8_t weaponType);
void Client_SendBulletHit(uint32_t target, uint32_t bulletId);
void Client_SendLaunchMissile(uint32_t weaponType, uint32_t target, const FixVec3* launchPoint,
                              const uint32_t weaponWords[2], const FixVec3* targetPosition);
void Client_SendLaunchBomb(const FixVec3* aimPoint, const FixVec3* launchPoint, uint8_t weaponType);
void Client_SendJettisonWeapon(const FixVec3* launchPoint, uint32_t weaponType);
void Client_SendPlayerReset(uint16_t flags);
void Client_SendPlayerCrash(void);
void Client_SendEcmDrop(const FixWorldPos* position, uint16_t kind);
void Client_SendPlayerTrig(uint16_t value, uint16_t trigger);
// The player's messages the simulation queued (sim/events.h), sent in their
// order; each queued message of the client's own and each packet built sends
// them first, and so does the frame before its number moves on.
void Client_PlayerMessagesSend(void);
// Those never sent dropped (the client's start and stop).
void Client_PlayerMessagesDrop(void);
void Client_SendWingCommand(uint16_t command);
void Client_SendPlayerType(uint16_t type);
void Client_SendMidair(void);
void Client_SendStartupConfirm(uint32_t number);
void Client_SendSquadRequest(const char* name, const char* password);
void Client_SendResponse(uint16_t kind, uint32_t value);
void Client_SendLaunchFuelPlane(void);
void Client_SendVictory(void);
// Plain-call forms for the menu and cockpit code.
void Client_CallSendPlayerType(int32_t type);
void Client_CallSendWingCommand(int32_t command);

// ---- Event handlers ----

// What the server's events write for the pages and the cockpit: the player
// name table (net_Process.player.player_Table: 42-byte slots, name at +0, aircraft text at +22,
// side at +38, squadron word at +40, 0xFFFF in a free slot), the score table
// and the results of the two game-over events.
struct ClientDisplayRecords {
    PlayerTableEntry* names;
    int32_t nameCount;
    uint32_t scoreCount;
    MsgScoreEntry scores[EVENT_SCORES_MAX];
    int32_t ctfResult;
    int32_t dmResult;
};
// The events' state, put back where it is next used (the client's start,
// a level reset): the process keeps it.
struct ClientEventProcess {
    // The name table is the players' table (the room's record points it
    // there).
    ClientDisplayRecords Client_PlayerDisplayRecords{nullptr, PLAYER_TABLE_SIZE, 0, {}, 0, 0};
    // Level resets the server announced during this run.
    int32_t Client_LevelResetCount = 0;
    // The last air or ground explosion: the view that watched a removed
    // object turns to it.
    bool lastExplosionSet = false;
    FixWorldPos lastExplosion{};
};

// Takes a client copy out of play: flags cleared, retired at the end of the
// next packet, no sound, no longer a target or viewed.
void Client_ObjectDetach(ObjectRecord* object);
// The client copy with that serial id, null when the client has none.
ObjectRecord* Client_ObjectFind(uint32_t serial);
// Frames a remote bullet stamped with the server frame's low 16 bits is
// moved ahead: the wrapped distance to the last server frame, at most 64.
int32_t Client_BulletAdvanceFrames(uint16_t stamp);
