/*
 * Keeps a fixed table of named switches, each with a current value, a default and a lifespan.
 * Switches are toggled by id or found by name without regard to case, and the server-level and
 * flight resets registered below restore defaults only for switches of that span.
 */
#include "base/cvar.h"

#include "base/text.h"

// Only time compression starts at and resets to 1; every other switch defaults to 0.
CvarSwitch cvar_Switches[CVAR_COUNT] = {
    {"blur", 0, 0, LIFE_SERVER_LEVEL},
    {"mmx", 0, 0, LIFE_SERVER_LEVEL},
    {"weapon overlay", 0, 0, LIFE_SERVER_LEVEL},
    {"bomb overlay", 0, 0, LIFE_SERVER_LEVEL},
    {"object overlay", 0, 0, LIFE_SERVER_LEVEL},
    {"unlimited stores", 0, 0, LIFE_SERVER_LEVEL},
    {"no damage", 0, 0, LIFE_SERVER_LEVEL},
    {"no collision", 0, 0, LIFE_SERVER_LEVEL},
    {"particle boxes", 0, 0, LIFE_SERVER_LEVEL},
    {"dev framerate", 0, 0, LIFE_SERVER_LEVEL},
    {"dev cardstats", 0, 0, LIFE_SERVER_LEVEL},
    {"dev hitpoints", 0, 0, LIFE_SERVER_LEVEL},
    {"dev signatures", 0, 0, LIFE_SERVER_LEVEL},
    {"fast", 0, 0, LIFE_PROCESS},
    {"object labels", 0, 0, LIFE_PROCESS},
    {"time compression", 1, 1, LIFE_FLIGHT},
};

namespace {

void ServerLevelReset(void) { cvar_SpanReset(LIFE_SERVER_LEVEL); }
void FlightReset(void) { cvar_SpanReset(LIFE_FLIGHT); }

// Both registrations run during static initialisation; the OR only gives them one initialiser, and
// its value is unused.
[[maybe_unused]] const int32_t g_lifeRegistered = life_Register(LIFE_SERVER_LEVEL, ServerLevelReset, "cvar") |
                                                  life_Register(LIFE_FLIGHT, FlightReset, "cvar");

}  // namespace

// Any nonzero value counts as on, so toggling 5 gives 0 and toggling 0 gives 1.
int32_t cvar_Toggle(CvarId id) {
    int32_t& v = cvar_Switches[id].value;
    v = v ? 0 : 1;
    return v;
}

CvarSwitch* cvar_Find(const char* name) {
    if (!name) return nullptr;
    for (CvarSwitch& s : cvar_Switches)
        if (text_EqualNoCase(s.name, name)) return &s;
    return nullptr;
}

void cvar_SpanReset(LifeSpan span) {
    for (CvarSwitch& s : cvar_Switches)
        if (s.span == span) s.value = s.defaultValue;
}
