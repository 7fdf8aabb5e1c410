// Avionics art and gauges as the cockpit panel module calls them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/greentable.h"

struct _PAK_HEADER;

constexpr int32_t AVIONKRX_BACKGROUNDS = 19;
// Gauge background buffers (the first 16 are allocated, the rest borrowed).
struct AvionkrxFlight {
    uint8_t* avionkrx_Backgrounds[AVIONKRX_BACKGROUNDS]{};
    _PAK_HEADER* avionkrx_GlassModel = nullptr;
    uint8_t* avionicScratchBuffer = nullptr;
    uint8_t* avionkrxRadarBuffer = nullptr;
    int32_t avion_HudGlassEnabled = 1;
    int32_t avion_HudGlassSuppressed = 0;
    int32_t avion_RadarRange = 0;
    int32_t avion_SweepPosition = 0;
    int32_t avion_SweepDirection = 1;
    bool operator==(const AvionkrxFlight&) const = default;
};
extern AvionkrxFlight avionkrx_Flight;

void avionkrx_LoadAvionicAssets(void);
void avionkrx_ReleaseAvionicAssets(void);
void avionkrx_RestoreLoresBackgrounds(void);
// The MFD panels (views 3 and 5) are cleared whole to this screen colour
// before a page draws; the cockpit model carries their bezels.
constexpr uint8_t AVIONKRX_MFD_SCREEN = 0x1B;
constexpr size_t AVIONKRX_MFD_PANEL_BYTES = 65536;
// The part of an MFD panel's outline that is its screen in the cockpit
// model: inside a bezel of a tenth of the width (docs/formats.md).
struct AvionRect {
    int32_t x0, y0, x1, y1;  // inclusive
};
AvionRect avionkrx_MfdScreen(int32_t rowWidth, int32_t rows);
void avionkrx_GaugeChangeDetect(void);
void avion_DisplayStateReset(void);
// Runs gauge routine `routine` (0, or 1 for a view's second routine) of
// cockpit view `view` into the current panel.
void avionkrx_GaugesDraw(int32_t view, int32_t routine);

// Refreshes the cockpit glass reflection texture.
void avionkrx_GlassReflectionRefresh(void);
// The threat warning's mask image over the threat panel.
void avionkrx_ThreatMaskDraw(void);

// The radar sweep picture: its range word (the MFD map zoom) and one step.
void avion_RadarSweep(void);

// Sizes of the scratch area (the rotated balls), the radar picture and the
// sensor image's side.
constexpr uint32_t AVION_SCRATCH_BYTES = 307200;
constexpr uint32_t AVION_RADAR_BYTES = 65536;
constexpr int32_t AVION_SENSOR_SIZE = 128;
// The virtual cockpit's panel file.
constexpr const char* AVION_PANEL_FILE = "KRXPANEL.VHB";

// Allocates the scratch area, clears the night byte and the display state.
void Avion_InitGeneralAvionics(void);

// The fading sensor image of the HUD glass and its noise table.
struct AvionkrxProcess {
    uint8_t avion_SensorImage[AVION_SENSOR_SIZE * AVION_SENSOR_SIZE]{};
    uint8_t avion_NoiseTable[1024]{};
    int32_t avion_ThreatStrength[9]{};
    int32_t avion_ThreatLevel[9]{};
};
extern AvionkrxProcess avionkrx_Process;
// Marks cell (x, y): 255 there, 128 on its four neighbours (wrapping);
// nothing outside the image.
void avion_SensorMarkCell(int32_t x, int32_t y);

// The sweep position (-48..48) and direction; one step of it.
void avion_SweepStep(void);

// The status page's stores summary: strength and level of nine classes from
// the ordnance manager's mounts (station part 68..90 read as 'D'..'Z').
void avion_ThreatSummary(void);
// Class of a station letter (-1 none); level of a weapon type (-1 none).
int32_t avion_ThreatClass(int32_t letter);
int32_t avion_ThreatTypeLevel(int32_t type);
