// Whole-program runs with sound: the headless device's WAV dump lasts as
// long as the run, and without a device the program says so once and runs
// on silently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/filetable.h"
#include "fixtures/dirs.h"
#include "platform/le.h"
#include "base/mem.h"
#include "fixtures/workdir.h"
#include "run_util.h"

namespace {

std::string AppString1(void) {
    mem_HeapSizesSet(0x100000, 0x10000, 0x10000);
    mem_HeapInit();
    FileTable* table = file_TableLoad((test_DataDir() + "/APPSTR.BIN").c_str());
    const FileTableEntry* e = file_TableEntryGet(table, 1);
    return e ? e->text : "<missing string>";
}

// The headless device's dump: 2205 frames every fourth tick from the
// moment sound opened, at the start of the run, so tick t begins at frame
// t x 2205 / 4.
struct AudioDump {
    std::vector<int16_t> frames;  // left, right interleaved
    bool ok = false;
};

AudioDump ReadDump(const std::string& wav) {
    AudioDump d;
    const std::string bytes = test_ReadText(wav);
    if (bytes.size() < 44 || bytes.compare(36, 4, "data") != 0) return d;
    d.frames.resize((bytes.size() - 44) / 2);
    memcpy(d.frames.data(), bytes.data() + 44, d.frames.size() * 2);
    d.ok = true;
    return d;
}

// The frames of ticks [from, to) of one channel (0 left, 1 right, 2 both
// mixed).
std::vector<double> Window(const AudioDump& d, long from, long to, int channel) {
    std::vector<double> out;
    const size_t count = d.frames.size() / 2;
    for (size_t f = (size_t)(from * 2205 / 4); f < (size_t)(to * 2205 / 4) && f < count; f++)
        out.push_back(channel == 2 ? (d.frames[2 * f] + d.frames[2 * f + 1]) / 2.0 : d.frames[2 * f + channel]);
    return out;
}

double Rms(const std::vector<double>& x) {
    double sum = 0;
    for (double v : x) sum += v * v;
    return x.empty() ? 0 : std::sqrt(sum / x.size());
}

// The amplitude of one frequency in the window (Goertzel).
double Tone(const std::vector<double>& x, double hz) { return run_Tone(x, hz); }

// The frequency of the strongest tone between `lo` and `hi` Hz (2 Hz
// steps).
double StrongestTone(const std::vector<double>& x, double lo, double hi) {
    double best = lo, most = -1;
    for (double hz = lo; hz <= hi; hz += 2) {
        const double a = Tone(x, hz);
        if (a > most) most = a, best = hz;
    }
    return best;
}

// The tenths of a second of the dump that a mono speaker (the two sides
// summed) would lose: those that carry more in (L - R) / 2, one side against
// the other, than in (L + R) / 2, each as "T s (sum RMS S, difference D)";
// tenths below an RMS of 100 are not heard and pass. `heard` counts the
// others.
std::string OutOfPhaseTenths(const AudioDump& d, int32_t* heard = nullptr) {
    std::ostringstream out;
    int32_t count = 0;
    for (size_t frame = 0; 2 * (frame + 2205) <= d.frames.size(); frame += 2205) {
        double sum = 0, difference = 0;
        for (size_t f = frame; f < frame + 2205; f++) {
            const double l = d.frames[2 * f], r = d.frames[2 * f + 1];
            sum += (l + r) * (l + r) / 4;
            difference += (l - r) * (l - r) / 4;
        }
        if (sum + difference < 100.0 * 100.0 * 2205) continue;
        count++;
        if (sum < difference)
            out << " " << (double)frame / 22050 << " s (sum RMS " << (int)std::sqrt(sum / 2205) << ", difference "
                << (int)std::sqrt(difference / 2205) << ")";
    }
    if (heard) *heard = count;
    return out.str();
}

// The engine is heard in every tenth of a second of [from, to).
void ExpectEngineThroughout(const AudioDump& d, long from, long to) {
    for (long t = from; t + 4 <= to; t += 4) {
        const double rms = Rms(Window(d, t, t + 4, 2));
        ASSERT_GT(rms, 800) << "silent at tick " << t;
    }
}

// Idle on the ground, then the afterburner: louder, and its turbine's whine
// a third higher (the loop's 2200 Hz, which idle plays at 1650 Hz; the
// engine may still be spooling up to it).
// At full afterburner the engine is a roar a small speaker plays: much of
// it lies above 300 Hz, and nothing clips.
void ExpectAfterburnerOverIdle(const std::string& wav, const AudioDump& d, long idleFrom, long idleTo, long abFrom,
                               long abTo) {
    const std::vector<double> idle = Window(d, idleFrom, idleTo, 2), ab = Window(d, abFrom, abTo, 2);
    EXPECT_GT(Rms(ab), 2.5 * Rms(idle)) << Rms(ab) << " " << Rms(idle);
    const double idleWhine = StrongestTone(idle, 1500, 2400), abWhine = StrongestTone(ab, 1500, 2400);
    EXPECT_NEAR(idleWhine, 1650, 40);
    EXPECT_GT(abWhine, 1.2 * idleWhine);
    const double above = run_WavRmsAbove(wav, abFrom, abTo, 300);
    EXPECT_GT(above * above, 0.3 * Rms(ab) * Rms(ab)) << above << " of " << Rms(ab);
    EXPECT_EQ(run_WavClipped(wav, idleFrom, abTo), 0);
}

TEST(KrxSoundRun, TheAudioDumpIsAsLongAsTheRun) {
    std::string dir = run_FreshDataDir("audiodump");
    ASSERT_FALSE(dir.empty());
    std::string wav = dir + "/run.wav";
    RunResult r = run_Program("krx", {}, dir, {"KRX_MAXTICKS=120", "KRX_AUDIODUMP=" + wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string bytes = test_ReadText(wav);
    ASSERT_GE(bytes.size(), 44u);
    LeReader h(bytes.data(), bytes.size());
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    h.seek(4);
    EXPECT_EQ(h.u32(), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    h.seek(20);
    EXPECT_EQ(h.u16(), 1);      // PCM
    EXPECT_EQ(h.u16(), 2);      // stereo
    EXPECT_EQ(h.u32(), 22050u);
    EXPECT_EQ(h.u32(), 88200u);
    EXPECT_EQ(h.u16(), 4);
    EXPECT_EQ(h.u16(), 16);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    h.seek(40);
    uint32_t data = h.u32();
    EXPECT_EQ(data, bytes.size() - 44);
    // 120 ticks of 25 ms: 3 s, 2205 frames every fourth tick from the
    // moment the device opened early in the start-up.
    uint32_t frames = data / 4;
    EXPECT_EQ(frames % 2205, 0u);
    EXPECT_LE(frames, 30u * 2205);
    EXPECT_GE(frames, 28u * 2205);
}

TEST(KrxSoundRun, WithoutADeviceItSaysSoAndRunsOn) {
    std::string dir = run_FreshDataDir("noaudio");
    ASSERT_FALSE(dir.empty());
    RunResult r = run_Program("krx", {}, dir, {"KRX_MAXTICKS=80", "KRX_AUDIO=none"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string line = ": " + AppString1() + "\n";
    size_t at = r.err.find(line);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("box: ", at), r.err.rfind('\n', at) + 1);
    EXPECT_EQ(r.err.find(line, at + 1), std::string::npos);  // once
    EXPECT_NE(r.err.find(" frame steps"), std::string::npos) << r.err;
}

// A flight heard in the dump: the engine from start to end, louder and
// higher on the afterburner (its loop is a two-channel file with an INFO
// list, as sound tools write them); the gun's burst, the missile's launch
// the heat seeker's tone and the cockpit's cue of the flares released each
// at its tick, with the aircraft rolling;
// objects beside the runway on the left are louder in the left channel.
TEST(KrxSoundRun, AFlightIsHeard) {
    const std::string dir = run_FreshDataDir("flightheard");
    ASSERT_FALSE(dir.empty());
    const std::string wav = dir + "/run.wav";
    std::string log;
    RunResult r = run_SingleFlight(dir,
                                   "100 key BACK\n300 keydown Z\n312 keyup Z\n330 key 3\n340 key SPACE\n"
                                   "360 key 0xC0\n400 key D\n",
                                   480, &log, {"KRX_AUDIODUMP=" + wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(run_LogTick(log, " weapon send bullet type=0\n"), 300) << log;
    ASSERT_EQ(run_LogTick(log, " weapon send missile type=2 target=0\n"), 340) << log;
    ASSERT_NEAR(run_LogTick(log, " client tone 2 SEEKER_TONE level=195\n"), 360, 2) << log;
    ASSERT_EQ(run_LogTick(log, " weapon decoy serial="), 400) << log;
    ASSERT_NE(r.out.find("flares\n"), std::string::npos) << r.out;
    const long start = run_LogTick(log, "client startup number=");
    ASSERT_GT(start, 0) << log;
    ASSERT_LT(start, 60) << log;
    const AudioDump d = ReadDump(wav);
    ASSERT_TRUE(d.ok);

    ExpectEngineThroughout(d, start + 4, 480);
    ExpectAfterburnerOverIdle(wav, d, start + 28, 96, 440, 480);
    // Nothing of the flight clips, the engine's start neither.
    EXPECT_EQ(run_WavClipped(wav, 0, 480), 0);
    // The cannon's burst: a buzz of broadband cracks over the engine's roar
    // while the trigger is held, not before it, pulsing at its rate of fire
    // (a hundred rounds a second).
    EXPECT_GT(run_WavRmsAbove(wav, 300, 312, 5000), 5 * run_WavRmsAbove(wav, 280, 296, 5000));
    const double buzz = run_WavPulsing(wav, 300, 312, 3000, 100);
    EXPECT_GT(buzz, 0.5);
    EXPECT_GT(buzz, 3 * run_WavPulsing(wav, 280, 296, 3000, 100));
    // The launch's rush of noise, bright over the engine's roar.
    EXPECT_GT(run_WavRmsAbove(wav, 340, 352, 5000), 5 * run_WavRmsAbove(wav, 320, 336, 5000));
    // The seeker's 400 Hz growl once the heat seeker is selected.
    EXPECT_GT(Tone(Window(d, 364, 400, 2), 400), 20 * Tone(Window(d, 320, 336, 2), 400));
    // The flares' cue (a voice on 330 Hz).
    EXPECT_GT(Tone(Window(d, 400, 416, 2), 330), 10 * Tone(Window(d, 380, 396, 2), 330));
    // On the roll, the objects on the left.
    EXPECT_GT(Rms(Window(d, 124, 232, 0)), 1.2 * Rms(Window(d, 124, 232, 1)));
}

// The same through the menus: the main screen's Single Mission, Enter on
// the list and on the briefing fly the first quick mission.
TEST(KrxSoundRun, AFlightFromTheMenusIsHeard) {
    const std::string dir = run_FreshDataDir("menuheard");
    ASSERT_FALSE(dir.empty());
    const std::string wav = dir + "/run.wav";
    std::string log;
    RunResult r = run_Krx(dir, std::string(kRunToBriefing) + "700 key RETURN\n800 key BACK\n", 1080, &log,
                          {"KRX_AUDIODUMP=" + wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long start = run_LogTick(log, "client startup number=");
    ASSERT_GE(start, 700) << log;
    ASSERT_LT(start, 800) << log;
    const AudioDump d = ReadDump(wav);
    ASSERT_TRUE(d.ok);
    ExpectEngineThroughout(d, start + 8, 1080);
    ExpectAfterburnerOverIdle(wav, d, start + 32, 796, 1040, 1080);
}

// Shot at in the air: the SAM site north of the field fires at the player
// on the runway; he takes off and climbs out with its missile's threat
// warning (a warble of 1000 and 1400 Hz) sounding until the missile hits
// him in the climb: the hit's crack (bright noise over a 150 Hz thump) and the
// damage warning's beeps (2400 Hz) are heard at that tick.
TEST(KrxSoundRun, AHitInTheAirAndItsWarningsAreHeard) {
    const std::string dir = run_FreshDataDir("hitheard");
    ASSERT_FALSE(dir.empty());
    const std::string wav = dir + "/run.wav";
    std::string log;
    const RunResult r = run_SingleFlight(dir, kRunClimbOut, 1000, &log, {"KRX_AUDIODUMP=" + wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long takeoff = run_LogTick(log, " player takeoff\n");
    ASSERT_GT(takeoff, 0) << log;
    const long warned = run_LogTick(log, " client tone 1 WARN_THREAT ");
    ASSERT_GT(warned, 0) << log;
    ASSERT_LT(warned, takeoff) << log;
    const size_t hitLine = log.find(" player hit serial=");
    ASSERT_NE(hitLine, std::string::npos) << log;
    const long hit = atol(log.c_str() + log.rfind('\n', hitLine) + 1);
    ASSERT_GT(hit, takeoff + 80) << log;
    ASSERT_LT(hit, 900) << log;
    const size_t off = log.find(" client tone 1 off ", hitLine);
    ASSERT_NE(off, std::string::npos) << log;
    const long quiet = atol(log.c_str() + log.rfind('\n', off) + 1) + 20;
    ASSERT_LE(quiet + 40, 1000) << log;
    // The warble in the climb, gone once the missile has struck.
    for (double hz : {1000.0, 1400.0})
        EXPECT_GT(run_WavTone(wav, takeoff + 40, takeoff + 80, hz), 20 * run_WavTone(wav, quiet, quiet + 40, hz)) << hz;
    EXPECT_GT(run_WavRmsAbove(wav, hit - 4, hit + 8, 5000), 5 * run_WavRmsAbove(wav, hit - 40, hit - 20, 5000));
    // (An aircraft of the field's traffic passes behind on the right just
    // before the hit: its engine's rumble is heard under the thump.)
    EXPECT_GT(run_WavTone(wav, hit - 4, hit + 16, 150), 3 * run_WavTone(wav, hit - 40, hit - 20, 150));
    EXPECT_GT(run_WavTone(wav, hit - 4, hit + 16, 2400), 20 * run_WavTone(wav, hit - 40, hit - 20, 2400));
}

// A crash is heard and ends the engine: at full afterburner just off the
// runway, a hard roll and the stick pushed put the aircraft into the
// ground. At the crash's tick a roar of broadband noise, the loudest sound
// of the flight: a boom well above the engine, that is still heard a second
// later and has not clipped; once it has died away the engine (its core's
// hum, 120 Hz at full afterburner, and its turbine's whine, 2200 Hz) is gone,
// where it played loud before. (An aircraft of the field's traffic flies over
// the wreck then, its own engine heard at its own Doppler-shifted pitch.)
// The flight fires no sound event the level's table leaves silent, and the
// table misses none of the game's events.
TEST(KrxSoundRun, ACrashIsHeardAndTheEngineFallsSilent) {
    const std::string dir = run_FreshDataDir("crashheard");
    ASSERT_FALSE(dir.empty());
    const std::string wav = dir + "/run.wav";
    std::string log;
    const RunResult r = run_SingleFlight(dir,
                                         "100 key BACK\n520 keydown DOWN\n570 keyup DOWN\n630 keydown LEFT\n"
                                         "640 keydown UP\n",
                                         1000, &log, {"KRX_AUDIODUMP=" + wav, "KRX_MISSION=NOSAM.ORF"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long crash = run_LogTick(log, " player crash land\n");
    ASSERT_GT(crash, 600) << log;
    ASSERT_LT(crash, 860) << log;
    const long before = crash - 48, after = crash + 104;
    EXPECT_GT(run_WavRmsAbove(wav, crash - 4, crash + 8, 5000), 10 * run_WavRmsAbove(wav, before, crash - 16, 5000));
    const double engine = run_WavRms(wav, before, crash - 16);
    EXPECT_GE(run_WavLoudestTenth(wav, crash - 2, crash + 40), 2 * engine) << engine;
    EXPECT_GT(run_WavRms(wav, crash + 40, crash + 44), engine / 2) << engine;
    EXPECT_EQ(run_WavClipped(wav, crash - 4, after), 0);
    const double hum = run_WavTone(wav, before, crash - 16, 120);
    EXPECT_GT(hum, 300);
    EXPECT_LT(run_WavTone(wav, after, after + 48, 120), hum / 20);
    EXPECT_GT(run_WavRmsAbove(wav, before, crash - 16, 300), 1000);
    const double whine = run_WavTone(wav, before, crash - 16, 2200);
    EXPECT_GT(whine, 30);
    EXPECT_LT(run_WavTone(wav, after, after + 48, 2200), whine / 20);
    // An aircraft passing the wreck from behind is heard on a mono speaker
    // too: its two sides are never in opposite phase.
    const AudioDump d = ReadDump(wav);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(OutOfPhaseTenths(d), "");
    EXPECT_EQ(log.find(" sound unmatched "), std::string::npos) << log;
    EXPECT_EQ(log.find(" client sound missing "), std::string::npos) << log;
}

// A fast flight heard from the cockpit: full afterburner from the runway, a
// take-off and a climb-out with the gear up, until the aircraft covers more
// than 0x10000 units a tick (a listener's "near" is less than that), then
// the cannon held for two seconds while the pilot turns his head to the
// left (the camera keys, Ctrl and the left arrow, turn the look a quarter
// turn in 64 ticks). Flown once for the cases below.
struct FastFlight {
    RunResult result;
    std::string log, wav;
    AudioDump dump;
    long start = -1;
    int32_t topSpeed = 0;  // the player's last logged speed, units a tick
};

const FastFlight& FastFlightHeard(void) {
    static FastFlight f = [] {
        FastFlight run;
        const std::string dir = run_FreshDataDir("fastheard");
        if (dir.empty()) return run;
        run.wav = dir + "/run.wav";
        run.result = run_SingleFlight(dir,
                                      "100 key BACK\n520 keydown DOWN\n570 keyup DOWN\n700 key G\n"
                                      "1080 keydown Z\n1090 keydown CONTROL\n1090 keydown LEFT\n"
                                      "1160 keyup LEFT\n1160 keyup CONTROL\n1160 keyup Z\n",
                                      1200, &run.log, {"KRX_AUDIODUMP=" + run.wav, "KRX_MISSION=NOSAM.ORF"});
        run.dump = ReadDump(run.wav);
        run.start = run_LogTick(run.log, "client startup number=");
        const size_t last = run.log.rfind(" player pos ");
        const size_t speed = last == std::string::npos ? last : run.log.find(" speed=", last);
        if (speed != std::string::npos) run.topSpeed = (int32_t)atol(run.log.c_str() + speed + 7);
        return run;
    }();
    return f;
}

// However fast the aircraft flies, its engine is heard in both ears alike:
// no tenth of the flight that can be heard carries more in the difference
// of its sides than in their sum, so a mono speaker loses nothing. And the
// pilot's own aircraft sounds inside his head: looking to the left at speed
// (the last half second of the turn of his head, most of the way to a
// quarter turn), its engine and its cannon are heard in both ears alike.
TEST(KrxSoundRun, AFastFlightKeepsBothSidesInPhaseAndThePilotsOwnAircraftCentred) {
    const FastFlight& f = FastFlightHeard();
    ASSERT_EQ(f.result.exitCode, 0) << f.result.err;
    ASSERT_TRUE(f.dump.ok);
    ASSERT_GT(f.start, 0) << f.log;
    ASSERT_GT(f.topSpeed, 0x10000) << f.log;
    ExpectEngineThroughout(f.dump, f.start + 4, 1200);
    int32_t heard = 0;
    EXPECT_EQ(OutOfPhaseTenths(f.dump, &heard), "");
    EXPECT_GT(heard, 250);
    const double left = Rms(Window(f.dump, 1140, 1160, 0)), right = Rms(Window(f.dump, 1140, 1160, 1));
    ASSERT_GT(left + right, 1600);
    EXPECT_LT(left, 1.15 * right);
    EXPECT_LT(right, 1.15 * left);
}

// The cannon held: one unbroken rattle at its rate of fire (a hundred
// rounds a second) well above the engine's roar, from the first round to
// the last, though each round's sound starts only at the next mixing block.
TEST(KrxSoundRun, TheCannonRattlesWithoutAGapWhileTheTriggerIsHeld) {
    const FastFlight& f = FastFlightHeard();
    ASSERT_EQ(f.result.exitCode, 0) << f.result.err;
    const long first = run_LogTick(f.log, " weapon send bullet type=0\n");
    ASSERT_EQ(first, 1080) << f.log;
    const size_t lastLine = f.log.rfind(" weapon send bullet type=0\n");
    const long last = atol(f.log.c_str() + f.log.rfind('\n', lastLine) + 1);
    ASSERT_GE(last, 1150) << f.log;
    const double engine = run_WavRms(f.wav, first - 40, first - 4);
    const double engineHiss = run_WavRmsAbove(f.wav, first - 40, first - 4, 3000);
    ASSERT_GT(engine, 800);
    std::ostringstream gaps;
    const std::vector<double> above = run_WavRmsAboveByTick(f.wav, first + 4, last, 3000);
    ASSERT_EQ(above.size(), (size_t)(last - first - 4));
    for (size_t i = 0; i < above.size(); i++)
        if (above[i] <= 3 * engineHiss) gaps << " " << first + 4 + (long)i << " (" << (int)above[i] << ")";
    EXPECT_EQ(gaps.str(), "") << "the engine's alone: " << engineHiss;
    EXPECT_GT(run_WavRms(f.wav, first + 4, last), 1.6 * engine) << engine;
    EXPECT_GT(run_WavPulsing(f.wav, first + 4, last, 3000, 100), 0.5);
    EXPECT_EQ(run_WavClipped(f.wav, first, last + 20), 0);
}

// The cockpit's tones come from the level's sound table: selecting the
// heat-seeking missile (the weapon key three times: gun, AIM120, AIM9M)
// starts the seeker tone, the next weapon silences it.
TEST(KrxSoundRun, TheHeatSeekerPlaysItsSeekerTone) {
    const std::string log = run_FlightLog("seekertone", "60 key 0xC0\n80 key 0xC0\n100 key 0xC0\n120 key 0xC0\n", 160);
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.find(" client sounds SKARVEL.PWF warnings=4\n"), std::string::npos) << log.substr(0, 3000);
    size_t aim9 = log.find(" weapon select 1 AIM9M ");
    ASSERT_NE(aim9, std::string::npos) << log;
    size_t tone = log.find(" client tone 2 SEEKER_TONE level=195\n", aim9);
    ASSERT_NE(tone, std::string::npos) << log;
    EXPECT_NE(log.find(" client tone 2 off level=0\n", tone), std::string::npos) << log;
    // The one threat of this flight is the SAM site north of the field: its
    // warning tone sounds only once its missile is on the way.
    const size_t threat = log.find(" client tone 1 ");
    if (threat != std::string::npos) {
        const size_t sam = log.find(" weapon sam serial=");
        ASSERT_NE(sam, std::string::npos) << log;
        EXPECT_GT(threat, sam) << log;
    }
}

}  // namespace

namespace {

// The left channel of a KRX_AUDIODUMP file, up to `frames` frames.
std::vector<int32_t> LeftSamples(const std::string& wav, size_t frames) {
    const std::string bytes = test_ReadText(wav);
    std::vector<int32_t> left;
    for (size_t at = 44; at + 4 <= bytes.size() && left.size() < frames; at += 4)
        left.push_back((int16_t)((uint8_t)bytes[at] | (uint8_t)bytes[at + 1] << 8));
    return left;
}

// The largest change between neighbouring samples from `from` to `to`.
int32_t LargestStep(const std::vector<int32_t>& s, size_t from, size_t to) {
    int32_t most = 0;
    for (size_t i = from; i + 1 < std::min(to, s.size()); i++) most = std::max(most, std::abs(s[i + 1] - s[i]));
    return most;
}

}  // namespace

// The intro movie's sound plays at the settings' volume: with every volume
// at 0 the intro is silent (it once played at full level whatever the
// settings said). At the saved volumes it is heard, and its end fades out
// rather than cutting off: no step between two samples as it ends is larger
// than the steps of its own tone (it once dropped from -7166 to -1792 in one
// sample).
TEST(KrxSoundRun, TheIntroFollowsTheVolumesAndEndsWithoutAClick) {
    constexpr size_t kSecond = 22050;
    const std::string quiet = run_FreshDataDir("intro_quiet");
    ASSERT_FALSE(quiet.empty());
    ASSERT_TRUE(run_SetSettings(quiet, {"SFX_VOLUME 0", "MUSIC_VOLUME 0", "DIALOG_VOLUME 0"}));
    RunResult r = run_Program("krx", {}, quiet, {"KRX_MAXTICKS=110", "KRX_AUDIODUMP=" + quiet + "/run.wav"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<int32_t> none = LeftSamples(quiet + "/run.wav", 3 * kSecond);
    ASSERT_GE(none.size(), 2 * kSecond);
    EXPECT_EQ(*std::max_element(none.begin(), none.end()), 0);
    EXPECT_EQ(*std::min_element(none.begin(), none.end()), 0);

    const std::string heard = run_FreshDataDir("intro_heard");
    ASSERT_FALSE(heard.empty());
    r = run_Program("krx", {}, heard, {"KRX_MAXTICKS=160", "KRX_AUDIODUMP=" + heard + "/run.wav"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<int32_t> s = LeftSamples(heard + "/run.wav", 4 * kSecond);
    ASSERT_GE(s.size(), 3 * kSecond + kSecond / 2);
    // The intro's tone in its first seconds; then the movie ends, and a
    // moment of silence comes before the main screen's music.
    const int32_t tone = LargestStep(s, kSecond, 2 * kSecond + kSecond / 2);
    EXPECT_GT(tone, 100);
    size_t end = 2 * kSecond + kSecond / 2;
    auto still = [&s](size_t at) {
        for (size_t i = at; i < at + 16; i++)
            if (std::abs(s[i]) > 3) return false;
        return true;
    };
    while (end + 16 < s.size() && !still(end)) end++;
    EXPECT_LT(end, 3 * kSecond + kSecond / 2);
    EXPECT_LE(LargestStep(s, 0, end + 16), tone * 5 / 4) << "the tone's own steps: " << tone;
}

// A flight launched straight from the environment plays at the saved
// effects volume, as one started through the menus does: at 0 it is silent
// (the launch road once left the mixer at full volume).
TEST(KrxSoundRun, ALaunchedFlightPlaysAtTheSavedEffectsVolume) {
    for (const char* volume : {"0", "255"}) {
        SCOPED_TRACE(volume);
        const std::string dir = run_FreshDataDir(std::string("launch_volume") + volume);
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(run_SetSettings(dir, {std::string("SFX_VOLUME ") + volume}));
        const std::string wav = dir + "/run.wav";
        std::string log;
        const RunResult r = run_SingleFlight(dir, "", 300, &log, {"KRX_AUDIODUMP=" + wav});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The engine's hum on the runway.
        const double rms = run_WavRms(wav, 200, 300);
        if (volume[0] == '0') {
            EXPECT_EQ(rms, 0.0);
            EXPECT_NE(log.find(" sound master=0"), std::string::npos) << log;
        } else {
            EXPECT_GT(rms, 100.0);
        }
    }
}
