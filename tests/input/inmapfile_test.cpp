// The input map file: its text form read and written, opening the map with
// the defaults behind it, the report and the joystick buttons' trigger
// arrangement.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "inmapfile_fixture.h"
#include "fixtures/scoped.h"
#include "input/input_state.h"

namespace {

// Each line gets a CRLF ending, which is the ending the written form uses. For example,
// Lines({"a", ""}) gives "a\r\n\r\n", so an empty string stands for a blank line.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// Every written map starts with these three comment lines. The written-form, round-trip and open
// tests all build their expected text on top of them.
const std::string kHeader = Lines({
    "//#################################################",
    "//#  Tarvesk Input Mapping System Resource File",
    "//#################################################",
});

// The joystick sections, with lines for some layouts.
std::string JoystickSections(const std::vector<std::pair<int32_t, std::string>>& bindings) {
    std::string s;
    // Every layout in the table gets a header, even one with no lines under it, so the expected
    // text lists all layouts in table order. Each header is preceded by a blank line. The table
    // ends at the entry whose name is null.
    for (const InmapLayout* l = inmap_JoystickLayouts; l->name; l++) {
        s += "\r\nJOYSTICK " + std::string(l->name) + "\r\n";
        for (auto& [layout, line] : bindings)
            if (layout == l->layout) s += line + "\r\n";
    }
    return s;
}

// A binding line of the defaults' text: the name in a 25-wide field (the
// longest default action names have 23 characters).
std::string Bound(const std::string& name, const std::string& rest) {
    // The padding fills the name to 25 characters, and one more space follows, so the binding text
    // starts at column 27. The leading CRLF makes a text.find match start at a line start. For
    // example, Bound("KEYS", "DIVIDE") gives "\r\nKEYS" followed by 21 + 1 spaces and
    // "DIVIDE\r\n".
    return "\r\n" + name + std::string(25 - name.size(), ' ') + " " + rest + "\r\n";
}

// One expected input. Its fields are compared in this order against an _INMAP_INPUT's kind,
// layout, code, modifiers and hold.
struct InputWant {
    int32_t kind, layout, code, modifiers, hold;
};

// The one action of a map and its inputs.
void ExpectInputs(_INMAP* m, const char* action, std::vector<InputWant> want, const std::string& text) {
    // The inputs are walked from inputHead along actionNext and compared with want position by
    // position, so the order of want is the order the map keeps them in. The text argument is only
    // the failure message.
    _INMAP_ACTION* a = inmap_ActionFind(m, action);
    ASSERT_NE(a, nullptr) << text;
    // The count is asserted first, so want[i] stays in range during the walk. A failed ASSERT
    // returns only from this helper, not from the calling test.
    ASSERT_EQ(a->inputCount, (int32_t)want.size()) << text;
    size_t i = 0;
    for (_INMAP_INPUT* in = a->inputHead; in; in = in->actionNext, i++) {
        EXPECT_EQ(in->kind, want[i].kind) << text;
        EXPECT_EQ(in->layout, want[i].layout) << text;
        EXPECT_EQ(in->code, want[i].code) << text;
        EXPECT_EQ(in->modifiers, want[i].modifiers) << text;
        EXPECT_EQ(in->hold, want[i].hold) << text;
    }
}

}  // namespace

// ---- the written form ----------------------------------------------------------

TEST_F(InmapFileTest, WrittenFormIsExact) {
    _INMAP* m = NewMap();
    inmap_VersionSet(m, 56);
    inmap_ThresholdSet(m, 2000);
    inmap_ScaleSet(m, 0.5f);
    // The names are given in mixed case and written upper-case. Without inmap_ActionsSort, the
    // keyboard section keeps creation order. STICK_LEFT has no inputs at all, so it is written
    // after every joystick section as "NONE".
    _INMAP_ACTION* fire = inmap_ActionCreate(m, "Fire_Cannon", -1, 0, nullptr);
    inmap_ActionCreate(m, "stick_left", -1, 0, nullptr);
    _INMAP_ACTION* gear = inmap_ActionCreate(m, "GEAR", -1, 0, nullptr);
    _INMAP_ACTION* look = inmap_ActionCreate(m, "LOOK_FORWARD", -1, 0, nullptr);
    // The arguments after the action are kind, layout, code, modifiers and hold. In the expected
    // text, hold 1 becomes "HOLD" and joystick code 31 becomes "B1".
    inmap_InputCreate(fire, INMAP_KIND_KEYBOARD, 0, 'Z', 0, 1);
    inmap_InputCreate(fire, INMAP_KIND_JOYSTICK, 0, 31, 0, 1);
    // A layout-7 joystick input goes under that layout's JOYSTICK header, not under layout 0's.
    inmap_InputCreate(fire, INMAP_KIND_JOYSTICK, 7, 31, INMAP_MOD_CTRL, 0);
    // Modifiers 7 are written "CTRL SHIFT ALT", which shows CTRL, SHIFT and ALT as three separate
    // bits.
    inmap_InputCreate(gear, INMAP_KIND_KEYBOARD, 0, 'G', 7, 0);
    inmap_InputCreate(gear, INMAP_KIND_MOUSE, 0, 0, 0, 0);  // never written
    inmap_InputCreate(look, INMAP_KIND_JOYSTICK, 12, 17, 0, 0);
    // Both of LOOK_FORWARD's keyboard inputs leave no line: one because the key has no name, one
    // because its layout is not in the table. The action still gets "LOOK_FORWARD NONE" in the
    // keyboard section, while its layout-12 joystick input is written as HAT2_UP.
    inmap_InputCreate(look, INMAP_KIND_KEYBOARD, 0, 0xFF, 0, 0);  // a key without a name
    inmap_InputCreate(look, INMAP_KIND_KEYBOARD, 3, 'Q', 0, 0);   // a layout not in the table

    // The name field is as wide as the map's longest action name plus two, followed by one space.
    // LOOK_FORWARD has 12 characters, so the field is 14 and FIRE_CANNON (11) is followed by 3 + 1
    // = 4 spaces. "8 Inputs" counts all eight created inputs, including the three that produce no
    // line.
    std::string want = kHeader + Lines({
                                     "// 4 Actions, 8 Inputs",
                                     "",
                                     "VERSION_NUMBER 56",
                                     "THROTTLE_THRESHOLD 2000",
                                     "JOYSTICK_SCALE 0.500000",
                                     "",
                                     "",
                                     "KEYBOARD STANDARD",
                                     "FIRE_CANNON    HOLD Z",
                                     "GEAR           CTRL SHIFT ALT G",
                                     "LOOK_FORWARD   NONE",
                                 }) +
                       JoystickSections({{0, "FIRE_CANNON    HOLD B1"},
                                         {7, "FIRE_CANNON    CTRL B1"},
                                         {12, "LOOK_FORWARD   HAT2_UP"}}) +
                       Lines({"", "STICK_LEFT     NONE"});
    EXPECT_EQ(Format(m), want);

    // The file holds the same bytes, and nothing is left beside it.
    ASSERT_EQ(inmap_TextWrite(m, "KRX.INP"), 0);
    // inmap_TextWrite produces the same bytes as the in-memory format, and a successful write
    // leaves no KRX.INP.new behind.
    EXPECT_EQ(ReadText("KRX.INP"), want);
    EXPECT_FALSE(Exists("KRX.INP.new"));

    // A cut buffer is still terminated and the full length is reported.
    char small[10];
    // Like snprintf, the return value is the full length of the text. Only 9 characters plus the
    // terminator fit in the 10-byte buffer.
    EXPECT_EQ(inmap_TextFormat(m, small, sizeof small), want.size());
    EXPECT_EQ(std::string(small), want.substr(0, 9));
}

TEST_F(InmapFileTest, ReadAndWriteRoundTripByteExact) {
    // A map as the program writes it reads back to the same bytes, the
    // defaults as well as one with every kind of line.
    _INMAP* defaults = NewMap(inmap_DefaultBindings);
    // The version is set and the actions are sorted so that the text matches what opening the map
    // writes; InmapOpenTest::SetUp builds its defaults_ the same way.
    inmap_VersionSet(defaults, 56);
    inmap_ActionsSort(defaults);
    std::string text = Format(defaults);

    // This text covers the highest threshold (65535), two lines of one action, every modifier with
    // HOLD, a binding in the last layout (17), an action named CTRL, and an action with no input.
    // Names of up to 13 characters give a field of 15, so WAYPOINT_PREV is followed by 2 + 1 = 3
    // spaces.
    std::string own = kHeader + Lines({
                                    "// 4 Actions, 5 Inputs",
                                    "",
                                    "VERSION_NUMBER 56",
                                    "THROTTLE_THRESHOLD 65535",
                                    "JOYSTICK_SCALE 0.250000",
                                    "",
                                    "",
                                    "KEYBOARD STANDARD",
                                    "WAYPOINT_PREV   CTRL N",
                                    "WAYPOINT_PREV   SHIFT N",
                                    "ZOOM_IN_FAST    HOLD SHIFT S",
                                }) +
                      JoystickSections({{0, "ZOOM_IN_FAST    HOLD CTRL SHIFT ALT HAT1"},
                                        {17, "CTRL            HOLD B16"}}) +
                      Lines({"", "MY_OWN_ACTION   NONE"});
    // Each text must come back byte for byte, both from Parse plus Format and from loading one
    // file and writing another.
    for (const std::string& t : {text, own}) {
        _INMAP* m = Parse(t);
        ASSERT_NE(m, nullptr) << input_Process.inmapfile.inmap_TextError;
        EXPECT_EQ(Format(m), t);
        // Through the files too.
        WriteText("KRX.INP", t);
        _INMAP* loaded = inmap_TextLoad("KRX.INP");
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(inmap_TextWrite(loaded, "COPY.INP"), 0);
        inmap_MapFree(loaded);
        EXPECT_EQ(ReadText("COPY.INP"), t);
    }
    // Every default binding becomes an input of the defaults map.
    EXPECT_EQ(defaults->inputCount, INMAP_DEFAULT_COUNT);
}

TEST_F(InmapFileTest, DefaultMapTextSpotChecks) {
    _INMAP* m = NewMap(inmap_DefaultBindings);
    inmap_VersionSet(m, 56);
    inmap_ActionsSort(m);
    std::string text = Format(m);
    // The default names need Bound's fixed 25-wide field: the longest have 23 characters, and 23 +
    // 2 = 25.
    for (const std::string& line : {
             Bound("AUTO_SPIN_CAMERA", "CTRL SHIFT ALT O"),
             Bound("STICK_UP", "HOLD UP"),
             Bound("HUD_BRIGHTEN", "LESSTHAN"),
             Bound("KEYS", "DIVIDE"),
             Bound("WINGMAN_GOHOME", "ALT 9"),
             std::string("\r\nJOYSTICK WINGMAN_INTERCEPTOR\r\n"),
             Bound("CAMERA_UP", "HOLD HAT2_UP"),
             Bound("THROTTLE_LEFT", "HOLD SHIFT THROTTLE"),
         })
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // No action of the defaults is without inputs.
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

// ---- reading ------------------------------------------------------------------

TEST_F(InmapFileTest, BindingLineSyntax) {
    constexpr int32_t KB = INMAP_KIND_KEYBOARD, MS = INMAP_KIND_MOUSE, JS = INMAP_KIND_JOYSTICK;
    // The cases show the line rules. Names and words are case-insensitive. NONE clears the hold
    // and modifiers read so far, and also a key already read. The last key name wins. Unknown
    // words are ignored. Quotes around a key name are dropped, and tabs separate words. A JOYSTICK
    // or KEYBOARD header takes a name or a number and sets that kind's layout; a bare header sets
    // layout 0. The kind of an input comes from its key name, so under "JOYSTICK 4" an F1 stays a
    // keyboard key in keyboard layout 3.
    struct Case {
        std::string text;
        std::vector<InputWant> want;  // of FIRE_CANNON
    } cases[] = {
        {"FIRE_CANNON HOLD NONE Z", {{KB, 0, 'Z', 0, 0}}},
        {"FIRE_CANNON Z X", {{KB, 0, 'X', 0, 0}}},
        {"fire_cannon ctrl Shift ALT hold z", {{KB, 0, 'Z', 7, 1}}},
        {"FIRE_CANNON CTRL Z NONE", {}},
        {"FIRE_CANNON BOGUS 12 Z WORDS", {{KB, 0, 'Z', 0, 0}}},
        {"FIRE_CANNON", {}},
        {"FIRE_CANNON \"NUMPAD*\"", {{KB, 0, 0x6A, 0, 0}}},
        {"\tFIRE_CANNON\t\tNUMPAD_MINUS  ", {{KB, 0, 0x6D, 0, 0}}},
        {"FIRE_CANNON ?", {{KB, 0, 0xBF, 0, 0}}},
        {"FIRE_CANNON MOUSE_LEFT", {{MS, 0, 0, 0, 0}}},
        {"JOYSTICK FCS\nFIRE_CANNON HAT_UP", {{JS, 2, 12, 0, 0}}},
        {"JOYSTICK cyberman2\nKEYBOARD STANDARD\nFIRE_CANNON B16 A", {{KB, 0, 'A', 0, 0}}},
        {"JOYSTICK 17\nFIRE_CANNON B16", {{JS, 17, 46, 0, 0}}},
        {"JOYSTICK 9\nJOYSTICK\nFIRE_CANNON B1", {{JS, 0, 31, 0, 0}}},
        {"KEYBOARD 3\nJOYSTICK 4\nFIRE_CANNON F1\nFIRE_CANNON THROTTLE\nFIRE_CANNON MOUSE_RIGHT",
         {{KB, 3, 0x70, 0, 0}, {JS, 4, 4, 0, 0}, {MS, 0, 2, 0, 0}}},
        // Two lines of one action, in any letter case, add to it.
        {"FIRE_CANNON Z\r\nFire_Cannon X\r\n", {{KB, 0, 'Z', 0, 0}, {KB, 0, 'X', 0, 0}}},
        // Comments and blank lines.
        {"// FIRE_CANNON Z\n\n   \nFIRE_CANNON\n//FIRE_CANNON X", {}},
    };
    for (const Case& c : cases) {
        _INMAP* m = Parse(c.text);
        ASSERT_NE(m, nullptr) << c.text << ": " << input_Process.inmapfile.inmap_TextError;
        // Every case makes exactly one action, even when it gets no input. Actions read from text
        // have id -1 and no handler until the report binds them.
        EXPECT_EQ(m->actionCount, 1) << c.text;
        ExpectInputs(m, "FIRE_CANNON", c.want, c.text);
        _INMAP_ACTION* a = inmap_ActionFind(m, "FIRE_CANNON");
        EXPECT_EQ(a->id, -1);
        EXPECT_EQ(a->handler, nullptr);
    }
    // Only comments: no action at all.
    _INMAP* empty = Parse("// FIRE_CANNON Z\r\n\r\n");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->actionCount, 0);
}

TEST_F(InmapFileTest, KeywordSyntax) {
    // With nothing given, the version is 0, the threshold 1024 and the scale 1.0. A later keyword
    // without a value resets its field to that default. The version saturates at INT32_MAX, the
    // threshold is clamped to 0..65535, and the scale is clamped to 0..1; 1e300 also reads as 1.0.
    struct Case {
        std::string text;
        int32_t version, threshold;
        float scale;
    } cases[] = {
        {"", 0, 1024, 1.0f},
        {"VERSION_NUMBER 56", 56, 1024, 1.0f},
        {"version_number 55", 55, 1024, 1.0f},
        {"VERSION_NUMBER 56\nVERSION_NUMBER", 0, 1024, 1.0f},
        {"VERSION_NUMBER 99999999999", INT32_MAX, 1024, 1.0f},
        {"THROTTLE_THRESHOLD 700", 0, 700, 1.0f},
        {"THROTTLE_THRESHOLD 70000", 0, 65535, 1.0f},
        {"THROTTLE_THRESHOLD -5", 0, 0, 1.0f},
        {"THROTTLE_THRESHOLD 99999999999999999999999", 0, 65535, 1.0f},
        {"THROTTLE_THRESHOLD 5\nTHROTTLE_THRESHOLD", 0, 1024, 1.0f},
        {"JOYSTICK_SCALE 0.25", 0, 1024, 0.25f},
        {"JOYSTICK_SCALE 2", 0, 1024, 1.0f},
        {"JOYSTICK_SCALE -1", 0, 1024, 0.0f},
        {"JOYSTICK_SCALE 1e300", 0, 1024, 1.0f},
        {"JOYSTICK_SCALE 0.5\nJOYSTICK_SCALE", 0, 1024, 1.0f},
    };
    for (const Case& c : cases) {
        _INMAP* m = Parse(c.text);
        ASSERT_NE(m, nullptr) << c.text << ": " << input_Process.inmapfile.inmap_TextError;
        EXPECT_EQ(m->version, c.version) << c.text;
        EXPECT_EQ(m->threshold, c.threshold) << c.text;
        EXPECT_FLOAT_EQ(m->scale, c.scale) << c.text;
        EXPECT_EQ(m->actionCount, 0) << c.text;
    }
}

// A mistyped number or layout takes its default, and a line that cannot be
// taken is skipped: the rest of the player's bindings stay.
TEST_F(InmapFileTest, DamagedLinesAreSkippedAndTheRestKept) {
    std::string longName(INMAP_ACTION_NAME_MAX + 1, 'A');
    struct Case {
        std::string text;  // between two good lines
        int32_t version, threshold;
        float scale;
        int32_t skipped;
        const char* reason;
    } cases[] = {
        {"VERSION_NUMBER fifty-six", 0, 1024, 1.0f, 0, ""},
        {"VERSION_NUMBER 56\nTHROTTLE_THRESHOLD 12x", 56, 1024, 1.0f, 0, ""},
        {"THROTTLE_THRESHOLD 700\nJOYSTICK_SCALE nan", 0, 700, 1.0f, 0, ""},
        {"JOYSTICK_SCALE 0.5\nJOYSTICK_SCALE inf", 0, 1024, 1.0f, 0, ""},
        {"JOYSTICK NO_SUCH_STICK\nKEYBOARD DVORAK", 0, 1024, 1.0f, 0, ""},
        {std::string(INMAP_LINE_MAX + 1, 'G'), 0, 1024, 1.0f, 1, "line 2 is longer than 1024 characters"},
        {"// " + std::string(2000, '#'), 0, 1024, 1.0f, 1, "line 2 is longer than 1024 characters"},
        {std::string("GEAR \0 H", 8), 0, 1024, 1.0f, 1, "line 2 holds a zero byte"},
        {longName + " Z", 0, 1024, 1.0f, 1, "line 2 has an action name longer than 255 characters"},
        {"\" //", 0, 1024, 1.0f, 1, "line 2 has an action name that is not one word"},
        {"\"GEAR DOWN\" G\n\"GEAR  UP\" U", 0, 1024, 1.0f, 2, "line 2 has an action name that is not one word"},
    };
    for (const Case& c : cases) {
        // The good lines on both sides show that a skipped line costs nothing around it.
        std::string text = "GEAR G\r\n" + c.text + "\r\nFLAPS F\r\n";
        _INMAP* m = Parse(text);
        ASSERT_NE(m, nullptr) << c.text << ": " << input_Process.inmapfile.inmap_TextError;
        EXPECT_EQ(m->version, c.version) << c.text;
        EXPECT_EQ(m->threshold, c.threshold) << c.text;
        EXPECT_FLOAT_EQ(m->scale, c.scale) << c.text;
        EXPECT_EQ(input_Process.inmapfile.inmap_TextSkipped, c.skipped) << c.text;
        EXPECT_STREQ(input_Process.inmapfile.inmap_TextSkipReason, c.reason) << c.text;
        EXPECT_EQ(m->actionCount, 2) << c.text;
        ExpectInputs(m, "GEAR", {{INMAP_KIND_KEYBOARD, 0, 'G', 0, 0}}, c.text);
        ExpectInputs(m, "FLAPS", {{INMAP_KIND_KEYBOARD, 0, 'F', 0, 0}}, c.text);
    }
    // An unknown layout is layout 0 for the lines under it.
    _INMAP* m = Parse("JOYSTICK FCS\nJOYSTICK NO_SUCH_STICK\nGEAR B3\n");
    ASSERT_NE(m, nullptr);
    ExpectInputs(m, "GEAR", {{INMAP_KIND_JOYSTICK, 0, 33, 0, 0}}, "unknown layout");
    // The longest lines and names that are taken.
    std::string line(INMAP_LINE_MAX, ' ');
    line.replace(0, 6, "GEAR G");
    EXPECT_NE(Parse(line + "\r\n"), nullptr) << input_Process.inmapfile.inmap_TextError;
    EXPECT_NE(Parse(std::string(INMAP_ACTION_NAME_MAX, 'A') + " Z"), nullptr) << input_Process.inmapfile.inmap_TextError;
    // inmap_TextError and inmap_TextSkipped describe the latest parse, which here took every line.
    EXPECT_EQ(input_Process.inmapfile.inmap_TextError[0], 0);
    EXPECT_EQ(input_Process.inmapfile.inmap_TextSkipped, 0);
    // A null map is refused with -1, while a null text of length 0 parses as empty and returns 0.
    EXPECT_EQ(inmap_TextParse(nullptr, "GEAR G", 6), -1);
    EXPECT_EQ(inmap_TextParse(NewMap(), nullptr, 0), 0);
}

TEST_F(InmapFileTest, LoadRefusesMissingAndLargeFiles) {
    EXPECT_EQ(inmap_TextLoad("NOFILE.INP"), nullptr);
    EXPECT_EQ(inmap_TextLoad(nullptr), nullptr);
    // A file of INMAP_FILE_MAX + 1 bytes is refused as a whole, and the error says "larger than".
    WriteText("BIG.INP", std::string(INMAP_FILE_MAX + 1, '\n'));
    EXPECT_EQ(inmap_TextLoad("BIG.INP"), nullptr);
    EXPECT_NE(std::string(input_Process.inmapfile.inmap_TextError).find("larger than"), std::string::npos);
    // A damaged line is skipped and said so on standard error.
    WriteText("BAD.INP", "VERSION_NUMBER 56\r\nTHROTTLE_THRESHOLD lots\r\n\"GEAR UP\" G\r\nFLAPS F\r\n");
    testing::internal::CaptureStderr();
    _INMAP* bad = inmap_TextLoad("BAD.INP");
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->threshold, 1024);
    EXPECT_EQ(bad->inputCount, 1);
    EXPECT_EQ(err, "inmap_TextLoad: BAD.INP: 1 line(s) skipped, the first: line 3 has an action name that is not one "
                   "word\n");
    inmap_MapFree(bad);
    // Found whatever the letter case of the name.
    WriteText("krx.inp", "VERSION_NUMBER 56\r\nGEAR G\r\n");
    _INMAP* m = inmap_TextLoad("KRX.INP");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->version, 56);
    EXPECT_EQ(m->inputCount, 1);
    inmap_MapFree(m);
}

TEST_F(InmapFileTest, FailedWriteKeepsTheOldFile) {
    // An existing KRX.INP.new with other content must come through a failed write untouched.
    WriteText("KRX.INP", "old\r\n");
    WriteText("KRX.INP.new", "another copy's");
    _INMAP* m = NewMap(inmap_DefaultBindings);
    // The disk fills up half way through the new file.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 1000;
    int32_t result = 0;
    {
        // The limit and the signal disposition are restored on every exit from the block,
        // including an ASSERT that returns early.
        const ScopeExit restoreLimit([&old] {
            setrlimit(RLIMIT_FSIZE, &old);
            signal(SIGXFSZ, SIG_DFL);
        });
        signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        result = inmap_TextWrite(m, "KRX.INP");
    }
    // The write reports -1, and both old files keep their bytes. Only the two files written above
    // remain in the directory, so nothing temporary was left.
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadText("KRX.INP"), "old\r\n");
    EXPECT_EQ(ReadText("KRX.INP.new"), "another copy's");
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);  // no temporary left
    // A null map or a null path is refused with -1.
    EXPECT_EQ(inmap_TextWrite(nullptr, "KRX.INP"), -1);
    EXPECT_EQ(inmap_TextWrite(m, nullptr), -1);
}

// ---- opening the map --------------------------------------------------------------

class InmapOpenTest : public InmapFileTest {
protected:
    // Turning on every device and joystick layout 0 gives inmap_MapOpen something to copy;
    // CurrentFileIsKeptAsItIs checks where the values go.
    void SetUp() override {
        InmapFileTest::SetUp();
        settings_Process.app_Settings.JOYSTICK_ENABLE = 1;
        settings_Process.app_Settings.RUDDER_ENABLE = 1;
        settings_Process.app_Settings.THROTTLE_ENABLE = 1;
        settings_Process.app_Settings.JOYSTICK_LAYOUT = 0;
        input_Process.ejoy.ejoy_EnableFlag = 1;
        // The text the defaults give.
        _INMAP* d = NewMap(inmap_DefaultBindings);
        inmap_VersionSet(d, 56);
        inmap_ActionsSort(d);
        // defaults_ is the exact text inmap_MapOpen is expected to write when it falls back to the
        // defaults.
        defaults_ = Format(d);
    }
    std::string defaults_;
};

TEST_F(InmapOpenTest, MissingOrOutdatedFileGivesTheDefaultsAndIsKept) {
    // Besides a missing file, the cases are an older version, no version line, and a version that
    // cannot be read as a number. All of them lead to the defaults.
    const char* cases[] = {
        nullptr,  // no file
        "VERSION_NUMBER 55\r\nGEAR G\r\n",
        "GEAR G\r\n",  // no version line
        "VERSION_NUMBER 5x6\r\nGEAR G\r\n",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c ? c : "no file");
        // The backup from the previous case is removed, so Exists reflects only this case.
        std::filesystem::remove("KRX.INP.bak");
        if (c) WriteText("KRX.INP", c);
        testing::internal::CaptureStderr();
        _INMAP* m = inmap_MapOpen();
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m, input_Process.inmapfile.inmap_OpenMap);
        EXPECT_EQ(m->version, 56);
        EXPECT_EQ(m->threshold, 1024);
        EXPECT_EQ(m->inputCount, INMAP_DEFAULT_COUNT);
        // The file on disk is replaced by the default text, and its version is 56.
        EXPECT_EQ(ReadText("KRX.INP"), defaults_);
        // The player's old file is kept, and standard error says so.
        EXPECT_EQ(Exists("KRX.INP.bak"), c != nullptr);
        if (c) {
            EXPECT_EQ(ReadText("KRX.INP.bak"), c);
            EXPECT_NE(err.find("krx: KRX.INP could not be read and is replaced; the old file is kept as "
                               "KRX.INP.bak\n"),
                      std::string::npos)
                << err;
        }
        // Sorted by name, and bound to the action table by the report.
        EXPECT_STREQ(m->actionHead->name, "ABORT_MISSION");
        _INMAP_ACTION* fire = inmap_ActionFind(m, "FIRE_CANNON");
        EXPECT_EQ(fire->id, 293);
        EXPECT_EQ(fire->continuous, 1);
        EXPECT_NE(fire->handler, nullptr);
        EXPECT_EQ(inmap_ActionFind(m, "THROTTLE_LEFT")->handler, nullptr);
        EXPECT_TRUE(Exists("_inptmap.txt"));
        // Closing clears inmap_OpenMap. The report and the map file are removed so the next case
        // starts from the case's own file, or from none.
        inmap_MapClose();
        EXPECT_EQ(input_Process.inmapfile.inmap_OpenMap, nullptr);
        std::filesystem::remove("_inptmap.txt");
        std::filesystem::remove("KRX.INP");
    }
}

// One bad line in the player's file (a mistyped number, an unknown layout,
// an over-long comment, a quoted action name) costs that line at most: the
// file stays as the player wrote it, with every other binding in force.
TEST_F(InmapOpenTest, BadLinesKeepThePlayersBindingsAndFile) {
    std::string text = "VERSION_NUMBER 56\r\nTHROTTLE_THRESHOLD 3OOO\r\nJOYSTICK_SCALE .5.\r\n"
                       "KEYBOARD QWERTZ\r\nFIRE_CANNON HOLD Q\r\n// " +
                       std::string(1100, '-') +
                       "\r\n\"GEAR UP\" U\r\nGEAR CTRL G\r\nJOYSTICK NO_SUCH_STICK\r\nBRAKE B5\r\n" +
                       std::string("FLAPS \0 F\r\n", 11);
    WriteText("KRX.INP", text);
    testing::internal::CaptureStderr();
    _INMAP* m = inmap_MapOpen();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(m, nullptr);
    // Version 56 is current, so the damaged file is neither rewritten nor backed up, and no
    // "replace" message is printed.
    EXPECT_EQ(ReadText("KRX.INP"), text);
    EXPECT_FALSE(Exists("KRX.INP.bak"));
    EXPECT_EQ(m->threshold, 1024);
    EXPECT_FLOAT_EQ(m->scale, 1.0f);
    EXPECT_EQ(m->inputCount, 3);
    ExpectInputs(m, "FIRE_CANNON", {{INMAP_KIND_KEYBOARD, 0, 'Q', 0, 1}}, "fire");
    ExpectInputs(m, "GEAR", {{INMAP_KIND_KEYBOARD, 0, 'G', INMAP_MOD_CTRL, 0}}, "gear");
    ExpectInputs(m, "BRAKE", {{INMAP_KIND_JOYSTICK, 0, 35, 0, 0}}, "brake");
    EXPECT_EQ(inmap_ActionFind(m, "FLAPS"), nullptr);
    EXPECT_NE(err.find("KRX.INP: 3 line(s) skipped, the first: line 6 is longer than 1024 characters"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("replace"), std::string::npos) << err;
}

TEST_F(InmapOpenTest, CurrentFileIsKeptAsItIs) {
    // LF-only line endings and lower-case names are accepted in a current file.
    std::string text = "VERSION_NUMBER 56\nTHROTTLE_THRESHOLD 3000\nJOYSTICK_SCALE 0.5\nfire_cannon hold z\n";
    WriteText("KRX.INP", text);
    settings_Process.app_Settings.JOYSTICK_ENABLE = 0;
    settings_Process.app_Settings.RUDDER_ENABLE = 0;
    settings_Process.app_Settings.THROTTLE_ENABLE = 0;
    settings_Process.app_Settings.JOYSTICK_LAYOUT = 12;
    // Opening resets the keyboard layout to 0, whatever it was before.
    input_Process.inmap.inmap_KeyboardLayout = 5;
    _INMAP* m = inmap_MapOpen();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->inputCount, 1);
    EXPECT_EQ(ReadText("KRX.INP"), text);
    // Opening again gives the same map.
    EXPECT_EQ(inmap_MapOpen(), m);
    // The settings and the threshold went where they are used.
    EXPECT_EQ(input_Process.ejoy.ejoy_AxisSettings[EJOY_SET_THROTTLE], 3000);
    EXPECT_EQ(input_Process.ejoy.ejoy_EnableFlag, 0);
    EXPECT_EQ(input_Process.inmap.inmap_UseRudder, 0);
    EXPECT_EQ(input_Process.inmap.inmap_UseThrottle, 0);
    EXPECT_EQ(input_Process.inmap.inmap_JoystickLayout, 12);
    EXPECT_EQ(input_Process.inmap.inmap_KeyboardLayout, 0);
    EXPECT_FLOAT_EQ(m->scale, 0.5f);
    EXPECT_NE(inmap_ActionFind(m, "FIRE_CANNON")->handler, nullptr);
    inmap_MapClose();
    // Closing twice is harmless: the second close finds no open map.
    inmap_MapClose();
    EXPECT_EQ(input_Process.inmapfile.inmap_OpenMap, nullptr);
}

TEST_F(InmapOpenTest, ExtraBindingsFollowTheDefaults) {
    // The extra list ends at a null action. Its bindings are added after the defaults, so GEAR
    // gets a second input, and both are written into the new file. Joystick code 40 is written as
    // B10.
    static const InmapBinding extra[] = {
        {"LANTIRN_ENABLE", INMAP_KIND_KEYBOARD, 0, 'U', 0, 0},
        {"GEAR", INMAP_KIND_JOYSTICK, 0, 40, 0, 0},
        {nullptr, 0, 0, 0, 0, 0},
    };
    input_Process.inmapdefault.inmap_ExtraBindings = extra;
    _INMAP* m = inmap_MapOpen();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->inputCount, INMAP_DEFAULT_COUNT + 2);
    EXPECT_EQ(inmap_ActionFind(m, "GEAR")->inputCount, 2);
    std::string text = ReadText("KRX.INP");
    EXPECT_NE(text.find(Bound("LANTIRN_ENABLE", "U")), std::string::npos);
    EXPECT_NE(text.find(Bound("GEAR", "B10")), std::string::npos);
}

TEST_F(InmapOpenTest, ReportListsSupportedAndUnsupportedActions) {
    // LEFTOVER has no inputs but is still in the map, so it counts as mapped.
    WriteText("KRX.INP", "VERSION_NUMBER 56\r\nZOOM_IN S\r\nMY_OWN_ACTION X\r\nFIRE_CANNON Z\r\nLEFTOVER\r\n");
    ASSERT_NE(inmap_MapOpen(), nullptr);
    // The first two sections follow the file's order, which stays unsorted because the file is
    // current. The third section lists the rest of inmap_ActionTable in table order.
    std::string want = Lines({
        "//#################################################",
        "//  RUN-TIME INPUT MAPPING REPORT",
        "//#################################################",
        "",
        "// ACTIONS THAT ARE SUPPORTED AND MAPPED",
        "ZOOM_IN",
        "FIRE_CANNON",
        "",
        "// ACTIONS THAT ARE NOT SUPPORTED BUT MAPPED",
        "MY_OWN_ACTION",
        "LEFTOVER",
        "",
        "// ACTIONS THAT ARE SUPPORTED BUT NOT MAPPED",
    });
    for (const InmapActionDef* d = inmap_ActionTable; d->name; d++)
        if (strcmp(d->name, "ZOOM_IN") != 0 && strcmp(d->name, "FIRE_CANNON") != 0)
            want += std::string(d->name) + "\r\n";
    EXPECT_EQ(ReadText("_inptmap.txt"), want);

    // Binding again forgets what the table no longer has.
    _INMAP_ACTION* own = inmap_ActionFind(input_Process.inmapfile.inmap_OpenMap, "MY_OWN_ACTION");
    EXPECT_EQ(own->id, -1);
    own->id = 7;
    own->handler = inmap_ActionTable[0].handler;
    const InmapActionDef small[] = {{"ZOOM_IN", 291, 1, inmap_ActionTable[0].handler}, {nullptr, 0, 0, nullptr}};
    // Binding against a table holding only ZOOM_IN clears FIRE_CANNON's handler and gives
    // "zoom_in" (matched in any case) the id from the new table. A null report name still returns
    // 0.
    EXPECT_EQ(inmap_ReportWrite(input_Process.inmapfile.inmap_OpenMap, small, nullptr), 0);
    EXPECT_EQ(own->id, -1);
    EXPECT_EQ(own->handler, nullptr);
    EXPECT_EQ(inmap_ActionFind(input_Process.inmapfile.inmap_OpenMap, "FIRE_CANNON")->handler, nullptr);
    EXPECT_EQ(inmap_ActionFind(input_Process.inmapfile.inmap_OpenMap, "zoom_in")->id, 291);
    EXPECT_EQ(inmap_ReportWrite(nullptr, small, "_inptmap.txt"), -1);
}

// ---- joystick buttons ----------------------------------------------------------------

TEST_F(InmapOpenTest, TriggerFiresCurrentWeaponRemap) {
    // Layout 0 has B1 to B4. The FCS layout (2) has B4 and B5.
    WriteText("KRX.INP",
              "VERSION_NUMBER 56\r\n"
              "JOYSTICK STANDARD\r\n"
              "FIRE_CANNON HOLD B1\r\n"
              "FIRE_CURRENT_WEAPON HOLD B2\r\n"
              "JETTISON_CURRENT_WEAPON CTRL SHIFT B2\r\n"
              "SELECT_WEAPON_NEXT B3\r\n"
              "TARGET_NEXT B4\r\n"
              "JOYSTICK FCS\r\n"
              "TARGET_NEXT HOLD ALT B4\r\n"
              "GEAR B5\r\n");
    _INMAP* m = inmap_MapOpen();
    ASSERT_NE(m, nullptr);
    // The report is removed so that its return shows the remap wrote it again.
    std::filesystem::remove("_inptmap.txt");
    // B1 inputs are dropped, B2 and B3 move down one button each, and TARGET_NEXT's B4 becomes B3.
    // A new continuous CTRL action holds B4 in each layout that had a B4 binding. B5 is left
    // alone.
    inmap_JoystickButtonsRemap();

    constexpr int32_t JS = INMAP_KIND_JOYSTICK;
    ExpectInputs(m, "FIRE_CANNON", {}, "B1 dropped");
    ExpectInputs(m, "FIRE_CURRENT_WEAPON", {{JS, 0, 31, 0, 1}}, "B2 to B1");
    // JETTISON_CURRENT_WEAPON keeps its modifiers (3, CTRL and SHIFT) when it moves from B2 to B1.
    ExpectInputs(m, "JETTISON_CURRENT_WEAPON", {{JS, 0, 31, 3, 0}}, "B2 to B1");
    ExpectInputs(m, "SELECT_WEAPON_NEXT", {{JS, 0, 32, 0, 0}}, "B3 to B2");
    ExpectInputs(m, "TARGET_NEXT", {{JS, 0, 33, 0, 0}, {JS, 2, 33, 4, 1}}, "B4 copied to B3");
    ExpectInputs(m, "CTRL", {{JS, 0, 34, 0, 1}, {JS, 2, 34, 0, 1}}, "B4 held as CTRL");
    ExpectInputs(m, "GEAR", {{JS, 2, 35, 0, 0}}, "B5 stays");
    // CTRL was made, so the report came again and bound it.
    _INMAP_ACTION* ctrl = inmap_ActionFind(m, "CTRL");
    EXPECT_EQ(ctrl->continuous, 1);
    EXPECT_EQ(ctrl->id, 209);
    EXPECT_NE(ctrl->handler, nullptr);
    std::string report = ReadText("_inptmap.txt");
    // FIRE_CANNON stays listed as supported and mapped although it now has no inputs. CTRL is
    // added at the end of that section.
    EXPECT_NE(report.find("MAPPED\r\nFIRE_CANNON\r\nFIRE_CURRENT_WEAPON"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nCTRL\r\n\r\n// ACTIONS THAT ARE NOT"), std::string::npos) << report;

    // With CTRL already there the report is not written again.
    std::filesystem::remove("_inptmap.txt");
    // With CTRL already present, the remap runs again without writing the report. The new B1 is
    // dropped again, and CTRL's B4 inputs are copied onto B3 while keeping B4.
    inmap_JoystickButtonsRemap();
    EXPECT_FALSE(Exists("_inptmap.txt"));
    ExpectInputs(m, "FIRE_CURRENT_WEAPON", {}, "second run drops the new B1");
    // CTRL's own B4 inputs are copied onto B3 as well.
    ExpectInputs(m, "CTRL", {{JS, 0, 34, 0, 1}, {JS, 2, 34, 0, 1}, {JS, 0, 33, 0, 1}, {JS, 2, 33, 0, 1}},
                 "CTRL keeps B4");
}

TEST_F(InmapOpenTest, RemapOfTheActiveMapTakesEffect) {
    WriteText("KRX.INP",
              "VERSION_NUMBER 56\r\nFIRE_CANNON HOLD B1\r\nFIRE_CURRENT_WEAPON HOLD B2\r\nGEAR CTRL G\r\n"
              "TARGET_NEXT B4\r\n");
    _INMAP* m = inmap_MapOpen();
    ASSERT_NE(m, nullptr);
    // The map is activated before the remap, and afterwards the active map is still m.
    ASSERT_EQ(inmap_MapActivate(m), 0);
    inmap_JoystickButtonsRemap();
    EXPECT_EQ(input_Process.inmap.inmap_ActiveMap, m);
    // The trigger fires the current weapon; B4 is a Ctrl that makes CTRL+G.
    inmap_JoystickWatch(31, 1);
    inmap_JoystickWatch(34, 1);
    inmap_PollBegin();
    EXPECT_TRUE(input_Process.actions.inmap_InputCurrent.flags & INPUT_FIRE_WEAPON);
    EXPECT_FALSE(input_Process.actions.inmap_InputCurrent.flags & INPUT_FIRE_CANNON);
    EXPECT_TRUE(input_Process.actions.inmap_InputCurrent.flags & INPUT_CTRL);
    // With B4 still down, G counts as CTRL+G and sets INPUT_GEAR, matching "GEAR CTRL G".
    ekey_KeyDown('G', 0);
    inmap_PollBegin();
    EXPECT_TRUE(input_Process.actions.inmap_InputCurrent.flags & INPUT_GEAR);
    // Closing the open map also clears the active map, so the last remap has no map to change.
    inmap_MapClose();
    EXPECT_EQ(input_Process.inmap.inmap_ActiveMap, nullptr);
    inmap_JoystickButtonsRemap();  // no open map: nothing
}
