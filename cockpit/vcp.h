// Cockpit view state the eye routines set and the cockpit passes read, and
// the cockpit panel module: the 24 panel views, their caches, the drawing
// state save and restore and the panel redraw scheduler.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/fix.h"
#include "render/frame_hooks.h"  // the cockpit view words: panel, scale, availability, glass

// The cockpit passes of the frame: the cockpit model (panel views) and the
// 3D cockpit (which sets the cockpit-glass word for the HUD).
void vcp_CockpitModelPass(void);
void vcp_Cockpit3dPass(void);
// The 3D cockpit's model alone, as vcp_Cockpit3dPass draws it over the
// world (without the glass and the HUD): the frame gathers from it what
// the cockpit will cover.
void vcp_Cockpit3dModel(void);

constexpr int32_t VCP_VIEWS = 24;

// One cockpit view (row of the view table, by view number minus 1).
struct VcpView {
    const char* dayImage;    // texture keys "archive:file"
    const char* nightImage;
    int32_t rowWidth;        // pixel row length (8 bits), also the projection width
    int32_t image[4];        // x0, y0, x1, y1 in the panel image
    int32_t screen[4];       // x0, y0, x1, y1 in the 320 x 240 design space
    void (*draw)(void);      // 2D view routine, or null
};
extern const VcpView vcp_Views[VCP_VIEWS];

// Instrument groups: one dirty byte each (set by the change detector and
// the art loader, cleared when the group is repainted).
enum : int32_t {
    VCP_GROUP_ATTITUDE,
    VCP_GROUP_THREAT,
    VCP_GROUP_MFD_LEFT,
    VCP_GROUP_MFD_RIGHT,
    VCP_GROUP_ALTIMETER,
    VCP_GROUP_AIRSPEED,
    VCP_GROUP_HEADING,
    VCP_GROUP_AOA,
    VCP_GROUP_CATEGORY,
    VCP_GROUP_VVI,
    VCP_GROUP_ODOMETER,
    VCP_GROUP_NOZZLE,
    VCP_GROUP_RPM,
    VCP_GROUP_TEMPERATURE,
    VCP_GROUP_STICK,
    VCP_GROUP_GEAR,
    VCP_GROUP_SPARE,
    VCP_GROUPS
};

// Module state.
struct VcpFlight {
    uint8_t vcp_BackgroundsPending = 1;
    uint8_t vcp_PanelDirty = 1;
    uint8_t vcp_PanelTarget = 0;
    uint8_t vcp_FrameBudget = 0;
    uint8_t vcp_MfdAlternator = 0;
    int32_t vcp_LastView = 0;
    void* vcp_DeferredUpload = nullptr;
    void* vcp_CurrentTexture = nullptr;
    uint8_t vcp_NightByte = 0;
    const uint8_t* vcp_PixelCache[VCP_VIEWS]{};
    void* vcp_EntryCache[VCP_VIEWS]{};
    FixAngles vcp_SavedAngles{};
    bool operator==(const VcpFlight&) const = default;
};
extern VcpFlight vcp_Flight;
struct VcpProcess {
    uint8_t vcp_FullRepaintPending = 1;
    uint8_t vcp_FramePhase = 0;
    uint8_t* vcp_CurrentPixels = nullptr;
    uint8_t vcp_ColourTable[9]{};
    uint8_t vcp_WhiteIndex = 0;
    uint8_t vcp_DirtyFlags[VCP_GROUPS] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int32_t vcp_DisplayCentre[2]{};
    int32_t vcp_DisplayScale[2] = {65536, 65536};
    int32_t vcp_DisplayFactor = 0;
    uint8_t vcp_RectTable = 0;
    FixSinCosBlock vcp_DisplayTrig{};
    FixWorldPos vcp_PlotPosition{};
    FixAngles vcp_PlotAngles{};
};
extern VcpProcess vcp_Process;

// Cockpit hooks 1 to 5 and 8 of the shipped aircraft.
void vcp_PanelArtLoad(void);
void vcp_PanelArtFree(void);
void vcp_CockpitSetup(void);
void vcp_InstrumentsDraw(void);
void vcp_PanelViewDraw(void);
void vcp_PanelViewSelect(int32_t mode);

void vcp_PanelCacheClear(void);
// K from S.x and the MFD map zoom.
void vcp_DisplayFactorUpdate(void);
void vcp_ViewportFromRect(int32_t view);
// Returns 0, or -1 when the view's panel image is missing (nothing may then
// be drawn into it).
int32_t vcp_PanelTargetSelect(void);
void vcp_ScreenTargetSelect(void);
void vcp_DrawStatePush(void);
void vcp_DrawStatePop(void);
void vcp_DrawUpperRightConsole(void);
void vcp_DrawCentreConsole(void);
void vcp_DrawRightGauges(void);
void vcp_CentreConsoleRepaint(void);
// Cockpit hooks 6 and 9: the enlarged MFD view and both MFDs over the
// out-the-window frame.
void vcp_MfdEnlargedDraw(void);
void vcp_MfdOverlayDraw(void);
// The HUD panel (view 21): its background restored, the HUD's drawing word
// cleared and the texture uploaded.
constexpr int32_t VCP_HUD_VIEW = 21;
void vcp_HudPanelClear(void);
// The threat warning panel: the scope into the threat buffer, then its mask.
void vcp_DrawThreatPanel(void);

// Fills bytes bytes at dest with the 32-bit value (a tail that is not a
// multiple of 32 bytes is filled too, bytewise from the value's bytes).
void mem_FillDwords(void* dest, uint32_t value, size_t bytes);
void mem_FillDwordsC(void* dest, uint32_t value, size_t bytes);
