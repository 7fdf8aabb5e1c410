// The switch registry: names as the console types them, and the spans that
// put the switches back.
#include <gtest/gtest.h>

#include "base/cvar.h"
#include "base/life.h"
#include "fixtures/cvar.h"

namespace {

TEST(Cvar, FoundByTheWholeNameInAnyCase) {
    struct Case {
        const char* typed;
        int32_t id;  // -1: none
    } cases[] = {
        {"blur", CVAR_BLUR},
        {"DEV Framerate", CVAR_FRAME_RATE},
        {"weapon overlay", CVAR_WEAPON_OVERLAY},
        {"blur ", -1},
        {"blu", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        const CvarSwitch* s = cvar_Find(c.typed);
        EXPECT_EQ(s, c.id < 0 ? nullptr : &cvar_Switches[c.id]) << '"' << c.typed << '"';
    }
    EXPECT_EQ(cvar_Find(nullptr), nullptr);
}

// A server level's load and its stop clear the console's toggles, a
// flight's start and end put real time back; the run's switches stay.
TEST(Cvar, EachSpanPutsItsSwitchesBack) {
    CvarGuard guard;
    struct Case {
        LifeSpan span;
        bool begin;
    } cases[] = {{LIFE_SERVER_LEVEL, true}, {LIFE_SERVER_LEVEL, false}, {LIFE_FLIGHT, true}, {LIFE_FLIGHT, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.span << (c.begin ? " begin" : " end"));
        for (CvarSwitch& s : cvar_Switches) s.value = 7;
        if (c.begin)
            life_Begin(c.span);
        else
            life_End(c.span);
        for (const CvarSwitch& s : cvar_Switches)
            EXPECT_EQ(s.value, s.span == c.span ? s.defaultValue : 7) << s.name;
    }
}

}  // namespace
