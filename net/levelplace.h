// The server's world made from the mission's placed records.
#pragma once

struct ObjectRecord;

// The server's set-up after a load: the random numbers warmed up, the
// labels and the AI's data cleared, the triggers reset, the placed objects
// walked, the units linked to their groups and the decoy lists cleared.
void level_ServerSetUp(void);
// Every placed record the mission's state lets through made into a static
// object, a player start point or an AI unit.
void level_PlacedObjectsWalk(void);
// The server's units linked to their groups, once the placed objects are
// walked: on the first set-up and on every restart.
void level_AiGroupsLink(void);
// A dynamic object put on the server's object list and its type's list, at
// the aircraft's start place where it is one.
void level_ObjectRegister(ObjectRecord* object);
