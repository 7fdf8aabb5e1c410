// Starting the real program headless and reading what it wrote.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RunResult {
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
    // The processor time the program used (user and system) and the time it
    // ran on the wall clock, in seconds.
    double cpuSeconds = 0, wallSeconds = 0;
    long peakKb = 0;  // the program's largest resident set, in kB
};

// Runs <build folder>/<program> (or <program> when it is a full path) with `args` in `cwd`, with the environment
// entries `env` ("NAME=value") added to a headless environment. A run launched straight into a game
// (KRX_LAUNCH) without arguments gets the SOFTWARE word, so its flight is drawn in software, unless `env`
// holds kRunCard (then the project's card draws it, as the settings choose).
inline constexpr const char* kRunCard = "KRX_RUN_CARD=1";
// With "KRX_RUN_FILE_LIMIT=N" in `env`, the program runs under a file-size
// limit of N kilobytes, set as bash's `ulimit -f N` sets it (the
// signal of a write past it left as the shell leaves it), on the program
// alone: its output reaches the test through a pipe, which the limit does
// not cut (standard output then comes with standard error).
inline constexpr const char* kRunFileLimit = "KRX_RUN_FILE_LIMIT=";
RunResult run_Program(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                      const std::vector<std::string>& env);

// A fresh copy of the sample data set in a temporary folder. With `frames`,
// an empty folder dir/frames is made in it for the frame dumps and *frames
// names it; on any failure both are empty.
std::string run_FreshDataDir(const std::string& name, std::string* frames = nullptr);
// The folder run_FreshDataDir makes for `name` (known before it is made: the
// other side of a game waits for lines of its simulation log, `sim.log`).
std::string run_DataDirName(const std::string& name);
// The script step that waits until the file `path` holds `text`.
std::string run_WaitFile(const std::string& path, const std::string& text);
// A UDP port free on this machine at the call, for a game hosted by a run
// ("KRX_LAUNCH=dedicated:" + port), so that runs in parallel do not meet.
std::string run_FreePort(void);
// Writes the pilot file of slot 1 into a run's folder: the call sign
// "Goose" at the campaign's mission.
void run_PilotWrite(const std::string& dir, int campaign, int mission);
// Held while a run hosts or searches on the game's own port (the host and
// multiplayer screens know no other): runs of this machine, other trees'
// included, take the port in turn. Released when it goes.
struct RunGamePortLock {
    RunGamePortLock();
    ~RunGamePortLock();
    RunGamePortLock(const RunGamePortLock&) = delete;
    RunGamePortLock& operator=(const RunGamePortLock&) = delete;
    int fd = -1;
};

// Writes the settings file of a first short run in `dir` with the software
// colour depth set to `bits`; false when that run or file failed.
bool run_SetSoftwareDepth(const std::string& dir, int bits);
// Writes the settings file of a first short run in `dir`, then sets each
// "KEY value" line of `lines` in it; false when that run failed or a key is
// not in the file.
bool run_SetSettings(const std::string& dir, const std::vector<std::string>& lines);

// A run of krx of `ticks` ticks in `dir`, with the input script (none when
// empty; written to dir/script.txt) and the `extra` environment entries; with
// `log`, the simulation log goes to dir/sim.log and is read back into *log.
RunResult run_Krx(const std::string& dir, const std::string& script, int ticks, std::string* log,
                  const std::vector<std::string>& extra = {});

// The same run launched straight into a single-player flight
// (KRX_LAUNCH=single), its frame dumps (if any) named by tick; the simulation
// log is written even without `log`.
RunResult run_SingleFlight(const std::string& dir, const std::string& script, int ticks, std::string* log,
                           const std::vector<std::string>& extra = {});

// The simulation log of a single-player flight (see run_SingleFlight) in a
// fresh data folder `name`; empty, with a test failure, when the folder could
// not be made or the run failed.
std::string run_FlightLog(const std::string& name, const std::string& script, int ticks);

// A single-player flight (see run_SingleFlight) in a fresh data folder `name`,
// its frames dumped every `every` ticks and the `extra` environment entries
// added; with `bits`, the software colour depth is set to it first. Returns
// the frames folder, empty (with a test failure) when the run failed.
// The script with every line's tick moved on by `ticks`.
std::string run_Later(const std::string& script, int ticks);

std::string run_DumpedFlight(const std::string& name, const std::string& script, int ticks, int every,
                             int bits = 0, std::string* log = nullptr, const std::vector<std::string>& extra = {});

// One side of a game of two programs on loopback, paced by the wall clock
// (KRX_REALTIME): a fresh data folder `name`, the run's script (none when
// empty), length and further environment entries; the run fills in the
// folder, its result and its simulation log.
struct RunPeer {
    std::string name;
    std::string script;
    int ticks = 0;
    std::vector<std::string> env;
    std::string dir;
    RunResult result;
    std::string log;
    // "KEY value" lines set in the folder's settings file before the run.
    std::vector<std::string> settings;
    // Changes the fresh data folder before the run (false: a failure).
    std::function<bool(const std::string& dir)> prepare;
};
// Runs the host in a thread of its own and the joiner beside it until both
// end; false (nothing run) when a data folder or its settings could not be
// made. A joiner launched into a join (KRX_LAUNCH=join:) of a host launched
// into hosting starts once the host's server runs.
bool run_HostAndJoin(RunPeer& host, RunPeer& joiner);
// A host and joiners launched into a join, each in a process of his own:
// each joiner starts once the host's server runs and the joiner before him
// has his slot active (slots count from `firstSlot`: 1 beside a host who
// plays), so that they come in in their order. Each joiner's run writes
// `joinerN.end` into the host's folder when it ends (N from 0), which the
// host's script may wait for.
bool run_HostAndJoiners(RunPeer& host, const std::vector<RunPeer*>& joiners, int firstSlot);
// The end of a host's script that stays on until the joiner's run has ended
// (run_HostAndJoin then writes the host's `joiner.end`) and closes 20 ticks
// later.
inline constexpr const char* kRunAfterTheJoiner = "0 wait file joiner.end ended\n20 close\n";
// The tick at which a wait of the run ended, from its standard error: `what`
// as the line names it (`log "client startup number="`, `screen "WndMain"`,
// `file "PATH" holding "TEXT"`); -1 when it did not end.
long run_WaitEnd(const std::string& err, const std::string& what);
// Waits of the run tests: a joiner's flight has started (his client read the
// level's start-up record; its client half starts before, while he waits for
// the level); a host's server has taken its first remote player.
// kRunJoinerFlown names the first wait's end for run_WaitEnd.
inline constexpr const char* kRunJoinerFlies = "0 wait log client startup number=\n";
inline constexpr const char* kRunJoinerFlown = "log \"client startup number=\"";
inline constexpr const char* kRunJoinerIn = "0 wait log slot active 0\n";

// Script lines that type the text at the tick: key down, character and key
// up for each character.
// The script of a take-off and climb-out in the sample aircraft: the roll,
// the stick pulled back for the rotation, gear up, then the autopilot holds
// the wings level. Up and clear of the ground by tick 1100.
inline constexpr const char* kRunClimbOut = "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n"
                                            "1000 key 7\n1050 key L\n";

// A bombing run of a player of the second squadron in a network game, from
// his start: the roll, the rotation, and one bomb in the climb that bursts
// on the take-off line just past the runway's first cell (where the radar
// site of "RADAR.ORF" and team B's flag on the capture-the-flag maps stand).
// The player's own server takes the release up to 16 ticks after the key,
// from the aircraft as it then is: in the climb each tick throws the bomb
// about 190,000 units further, so the key falls where every one of those
// 16 bursts within the blast's reach of that point (the earliest about 1.35
// million units short of it, the latest about 1.6 million past).
inline constexpr const char* kRunBombTheTakeOffLine =
    "170 key BACK\n580 keydown DOWN\n680 keyup DOWN\n550 key 5\n636 key SPACE\n";

// The climb-out (the quick mission's lighter aircraft rotated for 40 ticks,
// so it climbs as the fully tanked one did), full power, then the stick held
// back hard from tick 1150 to 1250; the follow view from tick 1215.
inline constexpr const char* kRunHardPull = "100 key BACK\n560 keydown DOWN\n600 keyup DOWN\n700 key G\n"
                                            "1000 key 7\n1050 key L\n"
                                            "1100 key 0\n1150 keydown DOWN\n1215 key F3\n1250 keyup DOWN\n";

// The main screen's quick mission button clicked, then Enter on the list:
// the first quick mission's briefing shows from tick 400.
inline constexpr const char* kRunToBriefing = "150 mouse 320 160\n160 lbutton down 320 160\n164 lbutton up 320 160\n"
                                              "400 key RETURN\n";

std::string run_TypeLine(int tick, const std::string& text);
// A line typed on the in-flight input line (T), where the console's words
// act and anything else goes to all players: T at the tick, the text two
// ticks later, Return two ticks after that.
std::string run_Say(int tick, const std::string& text);

struct _EIMAGE2;
// The open wing menu in a frame: order 0 (available at the start) shows its
// number in yellow and its text in white; order 1 (no attacker yet) is
// drawn plain in grey.
void run_ExpectWingMenuAtTheStart(const _EIMAGE2* menu);
// ---- The player's road through the menus into a flight ----
// From the main screen: Single Mission, Enter on the list (the briefing of the
// first quick mission), the briefing's Loadout button, a store put on the
// third station, Enter (back to the briefing), Enter (Fly): the flight starts
// a little after kRunMenuFlyTick, through the loading screen.
inline constexpr int kRunMenuFlyTick = 1000;
std::string run_MenuRoadToFlight(void);
// From the main screen: Campaign, pilot slot 1 named `name`, Enter twice (the
// first campaign mission's briefing), Enter (Fly): the mission's teletype page
// types, then the flight starts a little after kRunCampaignFlyTick + 250.
inline constexpr int kRunCampaignFlyTick = 700;
std::string run_CampaignRoadToFlight(const std::string& name);
// Leaving a flight as a player does from the tick: Escape (the abort menu),
// Y (yes), and on the debriefing that follows, 2 (back to the menus): the
// briefing the flight was flown from shows about 150 ticks later.
std::string run_LeaveFlight(int tick);
// A mouse click at (x, y): the pointer moved at the tick, the left button
// pressed 10 ticks later and let go after 4 more.
std::string run_Click(int tick, int x, int y);
// Text typed as a keyboard sends it, from the tick: key down and
// character, key up a tick later, two ticks a character.
std::string run_TypeSlowly(int tick, const std::string& text);

// What a player sees of a flight in a 640x480 dump of the cockpit view, in
// pixels of each part: blue sky in the top of the window, the HUD's bright
// green symbols, the lines on the left and right MFD screens (lighter than the
// screens' dark green), and the attitude ball's centre that is not black (a
// ball drawn with its shades).
struct RunFlightPicture {
    int32_t sky, hud, leftMfd, rightMfd, ball;
};
RunFlightPicture run_FlightPicture(const _EIMAGE2* cockpit);

// The left MFD's screen in a 640x480 defence panel view (NUMPAD4), where it
// fills the frame (or the right one's in the attack view), as a reader sees
// it: every pixel (RGB bytes, rows from the top).
inline constexpr int32_t kRunMfdPageWidth = 496, kRunMfdPageHeight = 372;
std::vector<uint8_t> run_MfdPageRgb(const _EIMAGE2* defence);
// The attitude ball in the middle of the console of a 640x480 cockpit view:
// its sky blue pixels, the slope (rows per column) of the white bars inside
// it, and the slope of its horizon (the first row of ground below the sky in
// each column of its middle), both least-squares lines, 0 when too few
// pixels.
int32_t run_BallSky(const _EIMAGE2* cockpit);
double run_BallBarSlope(const _EIMAGE2* cockpit);
double run_BallHorizonSlope(const _EIMAGE2* cockpit);
// The windows (x, y, w, h) of the angle of attack and vertical velocity
// tapes in a 640x480 navigation panel view, and the pixels of a rectangle
// that differ between two frames.
inline constexpr int32_t kRunAoaWindow[4] = {50, 335, 40, 80};
inline constexpr int32_t kRunVviWindow[4] = {552, 335, 40, 80};
int32_t run_Differ(const _EIMAGE2* a, const _EIMAGE2* b, const int32_t* rect);

// The root mean square of the samples (both channels) of a KRX_AUDIODUMP
// WAV file between the two ticks (40 ticks a second from the moment sound
// output opened, which is the program's start); -1 when the file is short or
// not a 22050 Hz 16-bit stereo dump.
double run_WavRms(const std::string& wavFile, long fromTick, long toTick);
// The loudest tenth of a second (four ticks) in the window, by its root
// mean square as above; -1 as above.
double run_WavLoudestTenth(const std::string& wavFile, long fromTick, long toTick);
// In the same window (both channels mixed): the amplitude of one frequency,
// and the loudness of the changes from frame to frame (high for noise, low
// for the engine's drone); -1 as above.
double run_WavTone(const std::string& wavFile, long fromTick, long toTick, double hz);
double run_WavHiss(const std::string& wavFile, long fromTick, long toTick);
// The amplitude of one frequency in 22050 Hz samples (Goertzel's filter).
double run_Tone(const std::vector<double>& samples, double hz);
// In the same window (both channels mixed): the root mean square of what
// lies above `hz` (a steep high-pass, four poles), -1 as above.
double run_WavRmsAbove(const std::string& wavFile, long fromTick, long toTick, double hz);
// The same for each tick of the window, one value a tick (empty as above).
std::vector<double> run_WavRmsAboveByTick(const std::string& wavFile, long fromTick, long toTick, double hz);
// How strongly the power above `hz` pulses `rate` times a second in the
// window: the depth of that beat against the mean power (near 0 for steady
// noise, near 1 and above for sharp pulses at that rate); -1 as above.
double run_WavPulsing(const std::string& wavFile, long fromTick, long toTick, double hz, double rate);
// The samples of either channel at full scale (+-32767 or beyond) in the
// window, -1 as above.
long run_WavClipped(const std::string& wavFile, long fromTick, long toTick);

// The whole file as text (empty when missing).
std::string run_ReadAll(const std::string& path);
// For a test's own thread beside running programs: whether the file (another
// run's simulation log) comes to hold `text`, after the first `after` when
// that is not empty; looked at every 50 ms until it does, `stop` is set or
// four minutes have gone by. The bound only ends a run that went wrong (a
// loaded machine makes the programs slow).
bool run_Await(const std::string& file, const std::string& text, const std::string& after = std::string(),
               const std::atomic<bool>* stop = nullptr);
// The tick of the first simulation-log line holding `what`, or -1.
long run_LogTick(const std::string& log, const std::string& what);
// The lines of the log from the first of the tick or later on.
std::string run_LogFrom(const std::string& log, long tick);
// The crash lines about pilot `who` that the player was shown (any of the
// wordings a crash is told with).
int run_CrashLines(const std::string& log, const std::string& who);
struct _EIMAGE2;
// The frame dumped at the tick into the folder `dump` (null when missing);
// img_Free frees it.
_EIMAGE2* run_LoadFrame(const std::string& dump, long tick);
// The last frame dumped at or before the tick, looking back at most `back`
// ticks (a screen that does not change presents no frame); null when none.
_EIMAGE2* run_LoadFrameBefore(const std::string& dump, long tick, long back = 100);
// A 24-bit frame dump's pixel as 0xRRGGBB.
uint32_t run_PixelAt(const _EIMAGE2* img, int32_t x, int32_t y);
// The same pixel as its three channels, and the colour classes the frame
// checks use: sky blue, near black, and the ground's or a panel's green.
struct RunRgb {
    int r, g, b;
};
RunRgb run_Rgb(const _EIMAGE2* img, int32_t x, int32_t y);
// The rectangle (x, y, w, h) of a frame as RGB bytes, rows from the top (the
// form the stored-picture comparison takes).
std::vector<uint8_t> run_RectRgb(const _EIMAGE2* img, int32_t x, int32_t y, int32_t w, int32_t h);
// The rectangle (x, y, w, h) of the frame dumped at `tick` against its
// stored picture tests/fixtures/<folder>/<name> (KRX_GOLDEN_UPDATE=1 stores
// it anew): at most 2% of its pixels may stray by more than 8 in a channel.
// A stray crop is written to the test's folder.
void run_StoredCrop(const std::string& dump, long tick, int32_t x, int32_t y, int32_t w, int32_t h, const char* folder,
                    const char* name);
inline bool run_Blue(RunRgb c) { return c.b > c.r + 40 && c.b > c.g + 20; }
inline bool run_Dark(RunRgb c) { return c.r + c.g + c.b < 24; }
inline bool run_Green(RunRgb c) { return c.g > c.r + 24 && c.g > c.b + 24; }
// The ground under the horizon: neither sky nor black.
inline bool run_Ground(RunRgb c) { return !run_Blue(c) && !run_Dark(c); }
// How far apart two colours are (the length of their difference), and the
// commonest colour of the rectangle (x0, y0)-(x1, y1), ends excluded, among
// the pixels that pass the test.
int32_t run_Apart(RunRgb a, RunRgb b);
RunRgb run_Commonest(const _EIMAGE2* img, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     const std::function<bool(RunRgb)>& test);
// The multiplayer screen of a run whose search found a session (its
// script waited for the log line "menu sessions 1"): the session's name on
// the first session button, chosen (latched), reads against the button's
// face in the frame dumped into `dump` just after; a failure of the test
// when it does not.
void run_ExpectSessionListed(const std::string& err, const std::string& dump);
// How far strokes stand out from what they are drawn on: the HUD's ink from
// the sky about the middle of a 640x480 cockpit view; an MFD page's ink (its
// commonest colour other than the screen's) from its screen in a panel view
// where the screen fills the frame (the left MFD in the defence view, the
// right one in the attack view); the pod video page's cross-hair from the
// picture about it in such a view.
int32_t run_HudContrast(const _EIMAGE2* cockpit);
// The contrast ratio of two colours by their relative luminance in linear
// light ((L1 + 0.05) / (L2 + 0.05), the lighter over the darker: 1 to 21),
// and that of a text in the rectangle (x0, y0)-(x1, y1), ends excluded: its
// ink (the commonest colour at least 80 apart from the rectangle's
// commonest colour, its background) against that background; 0 when no
// pixel stands out so. `inkPixels` gets the count of such pixels.
double run_ContrastRatio(RunRgb a, RunRgb b);
double run_TextContrast(const _EIMAGE2* img, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        int32_t* inkPixels = nullptr);
int32_t run_PageContrast(const _EIMAGE2* panel);
int32_t run_PodCrossContrast(const _EIMAGE2* panel);
// Pixels of the rectangle (x0, y0)-(x1, y1), ends excluded, that pass the test.
template <class Test>
int32_t run_Count(const _EIMAGE2* img, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Test test) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++) n += test(run_Rgb(img, x, y)) ? 1 : 0;
    return n;
}
// Pixels about the middle of a follow view that stand out from the ground at
// its lower left: the player's aircraft.
int32_t run_AircraftPixels(const _EIMAGE2* follow);
// The same count in the frame dump file `file`, or -1 when it cannot be read.
int32_t run_CountInFile(const std::string& file, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        bool (*test)(RunRgb));
// The same count in the frame dumped at the tick into the folder `dump`.
int32_t run_CountInFrame(const std::string& dump, long tick, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         bool (*test)(RunRgb));
