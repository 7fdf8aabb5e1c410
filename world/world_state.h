// The world room's state: one record per span, whose members are the
// records of the room's modules (each module keeps its record's type in its
// own header and clears its member through the record's name).
#pragma once

#include "world/dcbpool.h"
#include "world/level.h"
#include "world/levelseq.h"
#include "world/model.h"
#include "world/objarray.h"
#include "world/pak.h"
#include "world/terrain.h"

// For the program's run.
struct WorldProcess {
    DcbpoolProcess dcbpool;
    LevelProcess level;
    LevelseqProcess levelseq;
    PakProcess pak;
    TerrainProcess terrain;
};
extern WorldProcess world_Process;

// For a flight: cleared where it ends.
struct WorldFlight {
    LevelFlight level;
    LevelseqFlight levelseq;
    ModelFlight model;
    PakFlight pak;
    bool operator==(const WorldFlight&) const = default;
};
extern WorldFlight world_Flight;

// For the server's level: cleared at its stop or reload.
struct WorldServerLevel {
    LevelServerLevel level;
    ObjarrayServerLevel objarray;
    bool operator==(const WorldServerLevel&) const = default;
};
extern WorldServerLevel world_ServerLevel;

// For the client's level: cleared at its stop or a level change.
struct WorldClientLevel {
    LevelseqClientLevel levelseq;
    ModelClientLevel model;
    ObjarrayClientLevel objarray;
    bool operator==(const WorldClientLevel&) const = default;
};
extern WorldClientLevel world_ClientLevel;

// The modules' records, and the names the rooms still read by name.
// world/dcbpool.h
inline DcbpoolProcess& dcbpool_Process = world_Process.dcbpool;
inline uint32_t& net_DcbSerialCounter = dcbpool_Process.net_DcbSerialCounter;
inline uint32_t& net_DcbNetworkCounter = dcbpool_Process.net_DcbNetworkCounter;
inline uint32_t& net_DcbOwnPlayerHigh = dcbpool_Process.net_DcbOwnPlayerHigh;
// world/level.h
inline LevelProcess& level_Process = world_Process.level;
inline LevelFlight& level_Flight = world_Flight.level;
inline LevelServerLevel& level_ServerLevel = world_ServerLevel.level;
inline GameModeFlags& level_GameMode = level_Process.level_GameMode;
inline LevelMissionNames& level_MissionNames = level_Process.level_MissionNames;
inline char (&level_UserMission)[256] = level_Process.level_UserMission;
inline int32_t& level_Region = level_Process.level_Region;
inline int32_t& level_TimeOfDay = level_Process.level_TimeOfDay;
inline int32_t& level_Night = level_Process.level_Night;
inline int32_t& level_TimeOfDayForced = level_Process.level_TimeOfDayForced;
inline int32_t& level_MapIndex = level_Process.level_MapIndex;
inline int32_t& level_LocaleOverride = level_Process.level_LocaleOverride;
inline const char* const*& level_SinglePlayerModels = level_Process.level_SinglePlayerModels;
inline uint8_t (&level_MissionOptionsFrontEnd)[LEVEL_MISSION_OPTIONS_SIZE] = level_Process.level_MissionOptionsFrontEnd;
inline uint8_t (&level_MissionOptions)[LEVEL_MISSION_OPTIONS_SIZE] = level_Process.level_MissionOptions;
inline PALREF*& level_Palref = level_Process.level_Palref;
inline LevelColourTables& level_Colours = level_Process.level_Colours;
inline const uint8_t* (&level_ColourCurrent)[LEVEL_COLOUR_KEYS] = level_Process.level_ColourCurrent;
inline int32_t (&level_Brighten)[5] = level_Process.level_Brighten;
inline int32_t& level_HazeDepth = level_Process.level_HazeDepth;
inline int32_t& level_HazeShift = level_Process.level_HazeShift;
inline uint32_t& level_Grey239Value = level_Process.level_Grey239Value;
inline uint32_t& level_SpaceValue = level_Process.level_SpaceValue;
inline int32_t& level_MfdColour = level_Process.level_MfdColour;
inline uint8_t (&level_PaletteCopy)[768] = level_Process.level_PaletteCopy;
inline uint32_t& level_OwnerKey = level_Process.level_OwnerKey;
inline LevelMarkers& level_Markers = level_Process.level_Markers;
inline uint8_t (&level_FlagArea)[76] = level_Process.level_FlagArea;
inline int32_t (&level_ClientPlayerLimits)[3] = level_Process.level_ClientPlayerLimits;
inline const char*& level_PackedNames = level_Process.level_PackedNames;
inline uint32_t& level_PackedNamesSize = level_Process.level_PackedNamesSize;
inline int32_t (&level_EffectModelSlots)[LEVEL_EFFECT_MODELS] = level_Process.level_EffectModelSlots;
inline uint8_t (&level_FlightState)[LEVEL_FLIGHT_STATE_SIZE] = level_Process.level_FlightState;
inline LevelWaypointList& level_WaypointList = level_Process.level_WaypointList;
inline _ORF*& level_Mission = level_ServerLevel.level_Mission;
inline uint8_t (&level_SoundTriggerRecords)[2][200] = level_ServerLevel.level_SoundTriggerRecords;
inline uint32_t& level_LoadTicks = level_ServerLevel.level_LoadTicks;
inline int32_t& level_Loading = level_ServerLevel.level_Loading;
inline int32_t (&level_ServerPlayerLimits)[3] = level_ServerLevel.level_ServerPlayerLimits;
inline void*& level_MenuTable = level_ServerLevel.level_MenuTable;
inline LevelLists& level_Lists = level_ServerLevel.level_Lists;
inline void*& level_GameData = level_Flight.level_GameData;
inline BitmapFont* (&level_Fonts)[LEVEL_FONTS] = level_Flight.level_Fonts;
inline LevelModelTable& level_Models = level_Flight.level_Models;
inline _PAK_HEADER* (&level_PlayerModel)[3] = level_Flight.level_PlayerModel;
inline uint8_t*& level_ShadeTable = level_Flight.level_ShadeTable;
// world/levelseq.h
inline LevelseqProcess& levelseq_Process = world_Process.levelseq;
inline LevelseqFlight& levelseq_Flight = world_Flight.levelseq;
inline LevelseqClientLevel& levelseq_ClientLevel = world_ClientLevel.levelseq;
inline LevelServerTables& level_ServerTables = levelseq_Flight.level_ServerTables;
inline LevelClientTables& level_ClientTables = levelseq_ClientLevel.level_ClientTables;
inline uint32_t& level_Counter = levelseq_Process.level_Counter;
inline int32_t& level_ExcludedType = levelseq_Process.level_ExcludedType;
inline uint8_t (&level_ClientState)[1176] = levelseq_ClientLevel.level_ClientState;
inline uint8_t (&level_ClientState2)[20] = levelseq_ClientLevel.level_ClientState2;
// world/model.h
inline ModelFlight& model_Flight = world_Flight.model;
inline ModelClientLevel& model_ClientLevel = world_ClientLevel.model;
inline DymodList& model_ServerDymods = model_Flight.model_ServerDymods;
inline DymodList& model_ClientDymods = model_ClientLevel.model_ClientDymods;
// world/objarray.h
inline ObjarrayServerLevel& objarray_ServerLevel = world_ServerLevel.objarray;
inline ObjarrayClientLevel& objarray_ClientLevel = world_ClientLevel.objarray;
inline LevelServerArrays& level_ServerArrays = objarray_ServerLevel.level_ServerArrays;
inline LevelClientArrays& level_ClientArrays = objarray_ClientLevel.level_ClientArrays;
inline DcbPool& level_ClientObjectArray = objarray_ClientLevel.level_ClientObjectArray;
inline DcbPool*& level_ClientStaticArray = objarray_ClientLevel.level_ClientStaticArray;
// world/pak.h
inline PakProcess& pak_Process = world_Process.pak;
inline PakFlight& pak_Flight = world_Flight.pak;
inline PakList& pak_List = pak_Flight.pak_List;
inline PakTextureTable& pak_Textures = pak_Flight.pak_Textures;
inline int32_t& pak_TextureWidth = pak_Process.pak_TextureWidth;
inline int32_t& pak_TextureHeight = pak_Process.pak_TextureHeight;
inline int32_t& pak_AspectCheck = pak_Process.pak_AspectCheck;
inline void (*&pak_ProgressRoutine)(void) = pak_Process.pak_ProgressRoutine;
// world/terrain.h
inline TerrainProcess& terrain_Process = world_Process.terrain;
inline DepthLevel& depth_Level = terrain_Process.depth_Level;
inline PALREF*& terrain_Palref = terrain_Process.terrain_Palref;
