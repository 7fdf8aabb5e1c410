// The server's traffic statistics and the dedicated server's status page
// with its receive-load graph.
#include <cstring>

#include "display/draw_line.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "display/otw.h"
#include "net/server.h"
#include "net/server_calls.h"
#include "net/net_state.h"
#include "platform/simlog.h"
#include "base/runner.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

// The page is laid out for 640 pixels across.
constexpr int32_t PAGE_WIDTH = 640;
// Graph geometry in 640-wide page units: bars start at x 200, 2 pixels apart, and rise from y 40
// by 4 pixels per unit of load.
constexpr int32_t GRAPH_X = 200;
constexpr int32_t GRAPH_BASE = 40;
constexpr int32_t GRAPH_STEP = 2;
constexpr int32_t GRAPH_UNIT = 4;
constexpr int32_t GRAPH_SLOT = 2;
constexpr int32_t CAPTION_SLOT = 15;
constexpr int32_t SHADOW_SLOT = 10;
constexpr uint32_t TICKS_PER_SECOND = 40;

// Fixed-point multiply with 16 fraction bits and a 64-bit intermediate. A scale of 65536 leaves v
// unchanged; 131072 doubles it.
int32_t Scaled(int32_t v, int32_t scale) { return static_cast<int32_t>((static_cast<int64_t>(v) * scale) >> 16); }

}  // namespace

void Server_LoadRingAdd(int32_t size) {
    ServerStatusProcess& st = net_Process.server_status;
    st.Server_LoadRing[st.ringIndex] = size;
    // Each packet size overwrites the oldest ring entry; the index wraps at SERVER_LOAD_RING. A
    // log line is written once per full turn of the ring.
    st.ringIndex = (st.ringIndex + 1) % SERVER_LOAD_RING;
    st.Server_PacketsSent++;
    if (st.Server_PacketsSent % SERVER_LOAD_RING == 0)
        plat_SimLog("server", "packets sent=%u frame=%u", st.Server_PacketsSent, net_Flight.server.Server.frame);
}

void Server_LoadRingClear(void) {
    ServerStatusProcess& st = net_Process.server_status;
    memset(st.Server_LoadRing, 0, sizeof st.Server_LoadRing);
    st.ringIndex = 0;
    st.Server_LoadRingAverage = 0;
    st.Server_PacketsSent = 0;
}

void Server_StatsFrameEnd(void) {
    if (world_Process.level.level_GameMode.sharedProcess) return;
    // The mask requires SERVER_STATS to be a power of two. Nothing here advances statsIndex.
    // Series 1 is written as 0.
    int32_t i = net_Flight.server.Server.statsIndex & (SERVER_STATS - 1);
    if (net_Flight.server.Server.stats[0]) net_Flight.server.Server.stats[0][i] = net_Process.server_status.Server_ReceiveLoad;
    if (net_Flight.server.Server.stats[1]) net_Flight.server.Server.stats[1][i] = 0;
}

void Server_LoadGraphDraw(void) {
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    if (!s.base || s.width <= 0 || !net_Flight.server.Server.stats[0]) return;
    // The page scale in 16.16 fixed point. For example, an 800-wide surface gives 81920, which is
    // 1.25.
    int32_t scale = static_cast<int32_t>((static_cast<int64_t>(s.width) << 16) / PAGE_WIDTH);
    for (int32_t n = 0; n < SERVER_STATS; n++) {
        // Reads from statsIndex onward and wraps, so the bars follow ring order starting at that
        // slot.
        int32_t value = net_Flight.server.Server.stats[0][(net_Flight.server.Server.statsIndex + n) & (SERVER_STATS - 1)];
        if (value < 0) value = 0;
        // Values over 10 reach the top line and no further.
        int64_t top = GRAPH_BASE - static_cast<int64_t>(GRAPH_UNIT) * value;
        int32_t y = top < 0 ? 0 : static_cast<int32_t>(top);
        int32_t x = Scaled(GRAPH_X + GRAPH_STEP * n, scale);
        draw_ClipLineC(x, Scaled(GRAPH_BASE, scale), x, Scaled(y, scale), GRAPH_SLOT);
    }
    const BitmapFont* font = world_Flight.level.level_Fonts[0];
    if (!font) return;
    static const char caption[] = "PACKET RECEIVE LOAD";
    font_DrawString(caption, font, Scaled(203, scale), Scaled(46, scale), SHADOW_SLOT, FONT_MODE_ONE_COLOUR);
    font_DrawString(caption, font, Scaled(202, scale), Scaled(45, scale), CAPTION_SLOT, FONT_MODE_ONE_COLOUR);
}

void Server_StatusDraw(void) {
    ServerStatusProcess& st = net_Process.server_status;
    uint32_t now = runner_Process.app_TickCount.load(std::memory_order_relaxed);
    // Frame rate is frames elapsed × 40 divided by ticks elapsed; for example, 20 frames over 20
    // ticks gives 40. It is skipped when no tick has passed (no division by zero) or when the
    // frame count went backwards.
    if (now != st.rateTick && net_Flight.server.Server.frame >= st.rateFrame)
        st.frameRate =
            static_cast<int32_t>((net_Flight.server.Server.frame - st.rateFrame) * TICKS_PER_SECOND / (now - st.rateTick));
    st.rateTick = now;
    st.rateFrame = net_Flight.server.Server.frame;
    int64_t sum = 0;
    for (int32_t v : st.Server_LoadRing) sum += v;
    // The average is taken over every ring entry, including the zeros left by
    // Server_LoadRingClear.
    st.Server_LoadRingAverage = static_cast<int32_t>(sum / SERVER_LOAD_RING);

    // The statistics above are updated even when the surface cannot be locked.
    if (!otw_LockSurface()) return;
    // The surface's own rows, however wide its pitch.
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    if (s.base && s.bytesPerRow > 0 && s.height > 0)
        memset(s.base, 0, static_cast<size_t>(s.bytesPerRow) * static_cast<size_t>(s.height));
    // The cleared surface gets the page first and the graph drawn over it, then it is unlocked and
    // presented.
    Server_StatusPageDraw();
    Server_LoadGraphDraw();
    otw_UnlockSurface();
    otw_PresentFrame();
}
