// The host screen's options as the game-type rules read them: the host
// screen's settings of the game type.
#include "net/host.h"

#include <cstring>

#include "base/settings.h"
#include "base/text.h"

namespace {

// A value out of the host screen's range (settings not read yet) takes the
// default.
int32_t Ranged(int32_t v, int32_t lo, int32_t hi, int32_t otherwise) { return v < lo || v > hi ? otherwise : v; }

}  // namespace

void mnu_HostOptionsGet(int32_t gameType, HostOptions* out) {
    if (!out) return;
    memset(out, 0, sizeof *out);
    const AppSettings& s = settings_Process.app_Settings;
    if (gameType == 0) {
        out->player = Ranged(s.DEATHMATCH_MAX_PLAYERS, 1, 16, 16);
        out->blackouts = s.DEATHMATCH_BLACKOUTS;
        out->share1 = s.DEATHMATCH_SPIN_DEATHS;
        out->terrainSeq = Ranged(s.DEATHMATCH_CHANGE_TYPE, 0, 2, HO_INCREMENTAL);
        out->rounds = Ranged(s.DEATHMATCH_ROUNDS_PER_CHANGE, 1, 99, 3);
        out->share2 = Ranged(s.DEATHMATCH_KILLS_PER_ROUND, 1, 99, 10);
        out->sw = s.deathmatchStores1;
        out->am = s.deathmatchStores2;
        return;
    }
    out->player = Ranged(s.RAW_MAX_PLAYERS, 1, 16, 16);
    out->blackouts = s.RAW_BLACKOUTS;
    out->share1 = s.RAW_GPS_ENABLED;
    out->terrainSeq = Ranged(s.RAW_CHANGE_TYPE, 0, 2, HO_INCREMENTAL);
    out->rounds = Ranged(s.RAW_GAMES_PER_CHANGE, 1, 99, 1);
    out->share2 = s.RAW_BOMBERS_GET_MISSILES;
    out->sw = Ranged(s.RAW_SIDE_SELECTION, 0, 2, HO_SIDE_FIRST);
    text_CopyZ(out->teamNames[0], s.RAW_SIDE1_PASSWORD, sizeof out->teamNames[0]);
    text_CopyZ(out->teamNames[1], s.RAW_SIDE2_PASSWORD, sizeof out->teamNames[1]);
}
