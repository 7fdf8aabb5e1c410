// The world room's state: one record per span, whose members are the
// records of the room's modules, named through these records only (a
// module's reset clears its member: world_Flight.level = {}).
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
