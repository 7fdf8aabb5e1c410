// The loading screen before every flight and the loadout screen with its
// aircraft preview.
#pragma once
#include <cstdint>

#include "display/dsurf.h"
#include "menu/chs.h"

struct _PAK_HEADER;
struct FileTable;

struct PALREF;
// The renderer's shading levels the preview changes for its draw.
struct MnuPreviewSaved {
    int32_t ambient, maximum;
    int32_t stored;
};
// The aircraft preview's words, for the program's run (the loadout screen's
// enter sets them up and its leave puts them back).
struct MnuPreviewProcess {
    // The surface the aircraft preview is drawn into: 640 by 480 in 16
    // bits over the screen, clipped to the preview rectangle.
    _DRAW_SURFACE mnu_PreviewSurface{};
    // The palette the preview model is drawn through ("genpak.pcx").
    PALREF* mnu_PreviewPalette = nullptr;
    MnuPreviewSaved saved{};
    uint8_t* shadeTable = nullptr;
};
// Light, palettes, shade table, surface and shading of the preview.
void mnu_LoadoutPreviewSetUp(void);
// The shading levels back as they were.
void mnu_LoadoutPreviewRestore(void);
// Clears the preview rectangle and draws the model with the stores of the
// ordnance manager, seen by the orbit camera (25-bit angles, distance in
// world units); nonzero when the model was drawn.
int32_t mnu_LoadoutPreviewDraw(_PAK_HEADER* model, int32_t yaw, int32_t pitch, int32_t distance);

// The count of a store key (0 when absent; 1 in a quick mission), and the
// count after adding delta (not below 0).
int32_t mnu_CampLoadoutCount(void* list, int32_t storeKey);
int32_t mnu_CampLoadoutAdjust(void* list, int32_t storeKey, int32_t delta);


// --- The loadout screen ---
constexpr int32_t MNU_LO_STATIONS = 5;
struct MnuLoadoutStation {
    char hardpoint[64];
    char area[64];
    char text[128];
    int32_t type;   // -1 none
    int32_t count;
};

struct MnuLoadoutState {
    int32_t described;        // weapon type described, -1 none
    int32_t marker;           // station marked, -1 none
    int32_t markerBlink;
    int32_t hoverDepth;
    int32_t areaHovers;
    int32_t dirty;
    int32_t flyIn;            // distance step of the fly-in
    const int32_t* spin;      // next pitch of the spin table
    int32_t yaw, pitch, distance;  // 25-bit turn fractions; distance in world units
    _PAK_HEADER* model;       // "loadkrx.pak", or "boo.pak", or none
    const char* modelName;
    FileTable* gameData;      // "QJGAME.BIN"
    void* mark;               // "mnu Loadout anchor"
};

// The loadout settings and screen, for the program's run (the screen's
// enter and the campaign's briefing set them anew).
struct MnuLoadoutProcess {
    // The tick count when the last flight was handed over (the loading
    // screen).
    uint32_t mnu_FlightStartTick = 0;
    // The front end's loadout settings: the campaign stock check (off until
    // a campaign's briefing turns it on with its list: every option is
    // offered) and the aircraft family of the hardpoint tables.
    int32_t mnu_StockCheck = 0;
    int32_t mnu_AircraftFamily = 0;
    // The current campaign's stock list.
    void* mnu_CampLoadoutList = nullptr;
    MnuLoadoutState mnu_Loadout{};
    // The stations' pointer zones.
    chs_Zone* zones[MNU_LO_STATIONS]{};
    // Text areas keep a pointer to their text: the screen's texts live here.
    char weaponTexts[6][128]{};
    char weightTexts[4][64]{};
    char simText[64]{};
    // The stations: hardpoint, text area, text, store type and count.
    MnuLoadoutStation mnu_LoadoutStations[MNU_LO_STATIONS + 1] = {
        {"Center", "TxtLOSel1", "", -1, 0},      {"HardPoint 4", "TxtLOSel2", "", -1, 0},
        {"HardPoint 3", "TxtLOSel3", "", -1, 0}, {"HardPoint 2", "TxtLOSel4", "", -1, 0},
        {"HardPoint 1", "TxtLOSel5", "", -1, 0}, {"", "", "", -1, 0},
    };
};

// The station texts from the ordnance manager's hardpoints.
void mnu_LoadoutStationTexts(void);
// The weapon texts of a store type (-1: the no-weapon texts of station).
void mnu_LoadoutWeaponTexts(int32_t station, int32_t type);
void mnu_LoadoutWeights(void);
// One draw's step of the preview's fly-in and spin.
void mnu_LoadoutPreviewStep(void);

void mnu_LoadoutStorePrev(int32_t station);
void mnu_LoadoutStoreNext(int32_t station);
void mnu_LoadoutPreviewControl(int32_t control);  // 0 yaw left, 1 yaw right, 2 zoom in, 3 zoom out
void mnu_LoadoutHover(int32_t station);
void mnu_LoadoutInfo(int32_t station);
void cbLOHoverX(int32_t);
void cbLOOutHover(int32_t);
void cbLOSimTog(int32_t);
void cbLODef(int32_t);
void cbLOAccept(int32_t);
void cbLOBack(int32_t);
