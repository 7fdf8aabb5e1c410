// The flight's noises, synthesised: the jet engine's loop, its spool-up and
// run-down, the cannon, blasts near and far, flak, the crash, the splash,
// the missile's launch and the afterburner's light and cut. Everything is
// seeded noise through simple filters, so the data set is the same in every
// build; the whole set is made once per process.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mkdata.h"

namespace {

constexpr double kRate = 22050.0;

// A small linear congruential generator: white noise in -1..1.
struct Noise {
    uint32_t s;
    double Next() {
        s = s * 1664525u + 1013904223u;
        return (double)((int32_t)(s >> 8) - 0x800000) / (double)0x800000;
    }
};

// One second-order section (the usual audio cookbook forms).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

enum FilterKind { kLow, kHigh, kBand };

Biquad Filter(FilterKind kind, double hz, double q) {
    const double w = 2 * M_PI * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    Biquad f;
    if (kind == kLow) f.b0 = (1 - c) / 2, f.b1 = 1 - c, f.b2 = (1 - c) / 2;
    else if (kind == kHigh) f.b0 = (1 + c) / 2, f.b1 = -(1 + c), f.b2 = (1 + c) / 2;
    else f.b0 = alpha, f.b1 = 0, f.b2 = -alpha;
    f.b0 /= a0, f.b1 /= a0, f.b2 /= a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

// `count` samples of noise through the filters in turn, scaled to an RMS
// of 1.
std::vector<double> Shaped(size_t count, uint32_t seed, std::vector<Biquad> filters) {
    Noise n{seed};
    std::vector<double> out(count);
    // The filters settle before the first kept sample.
    for (size_t i = 0; i < 2048 + count; i++) {
        double v = n.Next();
        for (Biquad& f : filters) v = f.Run(v);
        if (i >= 2048) out[i - 2048] = v;
    }
    double sum = 0;
    for (double v : out) sum += v * v;
    const double rms = count ? std::sqrt(sum / (double)count) : 0;
    if (rms > 0)
        for (double& v : out) v /= rms;
    return out;
}

// Samples of -1..1 scaled so that the loudest reaches `peak` of full scale.
std::vector<int16_t> Level(const std::vector<double>& x, double peak) {
    double most = 0;
    for (double v : x) most = std::max(most, std::fabs(v));
    std::vector<int16_t> out(x.size());
    const double k = most > 0 ? peak * 32767.0 / most : 0;
    for (size_t i = 0; i < x.size(); i++) out[i] = (int16_t)std::lround(std::clamp(x[i] * k, -32767.0, 32767.0));
    return out;
}

size_t Samples(double seconds) { return (size_t)(seconds * kRate); }

// A boom: the samples evened out to a steady loudness (each divided by the
// loudness about it, 20 ms smoothed) and through a soft saturation, then
// held at full for `hold` seconds and fading by e every `fade` seconds after
// that: its own texture (crack, body, rumble, crunches) with a loudness
// that stands above everything else at once and dies away over a couple of
// seconds.
std::vector<double> Boom(std::vector<double> x, double hold, double fade) {
    const double smooth = 1.0 / (0.02 * kRate);
    double power = 0;
    for (size_t i = 0; i < std::min<size_t>(x.size(), 441); i++) power += x[i] * x[i] / 441.0;
    for (size_t i = 0; i < x.size(); i++) {
        power += smooth * (x[i] * x[i] - power);
        const double t = (double)i / kRate;
        const double end = std::min(1.0, (double)(x.size() - 1 - i) / 441.0);
        const double even = power > 1e-12 ? x[i] / std::sqrt(power) : 0.0;
        x[i] = std::tanh(1.5 * even) * end * (t < hold ? 1.0 : std::exp(-(t - hold) / fade));
    }
    return x;
}

// A loop of noise: the noise run on past the loop's end is faded into its
// start, so the end meets the start without a step (equal power, as the
// two stretches are unrelated).
std::vector<double> LoopNoise(size_t count, size_t fade, uint32_t seed, std::vector<Biquad> filters) {
    std::vector<double> x = Shaped(count + fade, seed, std::move(filters));
    std::vector<double> out(x.begin(), x.begin() + (long)count);
    for (size_t i = 0; i < fade; i++) {
        const double t = (double)i / (double)fade;
        out[i] = x[i] * std::sin(0.5 * M_PI * t) + x[count + i] * std::cos(0.5 * M_PI * t);
    }
    return out;
}

// Takes the loop's one line at `hz` (whole periods in the loop) out of it,
// so that a tone there stands alone.
void RemoveLine(std::vector<double>* x, double hz) {
    double c = 0, s = 0;
    const size_t n = x->size();
    for (size_t i = 0; i < n; i++) {
        c += (*x)[i] * std::cos(2 * M_PI * hz * (double)i / kRate);
        s += (*x)[i] * std::sin(2 * M_PI * hz * (double)i / kRate);
    }
    for (size_t i = 0; i < n; i++)
        (*x)[i] -= 2.0 / (double)n *
                   (c * std::cos(2 * M_PI * hz * (double)i / kRate) + s * std::sin(2 * M_PI * hz * (double)i / kRate));
}

// The jet engine's loop, half a second: a broad roar (noise between a few
// hundred hertz and a kilohertz, falling steeply above it so that the
// cockpit's warning tones stand clear of it), a low rumble with the core's
// hum on 120 Hz under it, and the turbine's whine on 2200 Hz. The tones fit
// whole periods into the loop; the mixer's pitch moves all of it with the
// throttle, so at idle the hum is 90 Hz and the whine 1650 Hz.
std::vector<double> EngineLoop(void) {
    const size_t count = Samples(0.5), fade = 2048;
    std::vector<double> roar = LoopNoise(count, fade, 0xE61E0001u,
                                         {Filter(kHigh, 250, 0.7), Filter(kLow, 900, 0.7), Filter(kLow, 1000, 0.7),
                                          Filter(kLow, 1100, 0.7), Filter(kBand, 600, 0.6)});
    std::vector<double> rumble =
        LoopNoise(count, fade, 0xE61E0002u, {Filter(kLow, 110, 0.7), Filter(kLow, 140, 0.7)});
    // The hum alone on its pitches at idle and full power, and the
    // cockpit's warble clear over the roar: the noise has no line of its
    // own there.
    for (double hz : {90.0, 120.0, 160.0}) RemoveLine(&rumble, hz);
    for (double hz : {1000.0, 1400.0}) RemoveLine(&roar, hz);
    std::vector<double> out(count);
    for (size_t i = 0; i < count; i++) {
        const double t = (double)i / kRate;
        // A slow beat of the whine (4 Hz: two in the loop).
        const double whine = (1.0 + 0.2 * std::sin(2 * M_PI * 4 * t)) * 0.10 * std::sin(2 * M_PI * 2200 * t);
        const double hum = 0.12 * std::sin(2 * M_PI * 120 * t);
        out[i] = 0.20 * roar[i] + 0.12 * rumble[i] + hum + whine;
    }
    return out;
}

// The engine spooling up (`up`) or running down: the whine sweeps between
// a low pitch and the idle pitch as the roar swells or fades.
std::vector<double> Spool(bool up, double seconds, uint32_t seed) {
    const size_t count = Samples(seconds);
    const std::vector<double> roar =
        Shaped(count, seed, {Filter(kHigh, 250, 0.7), Filter(kLow, 1600, 0.7), Filter(kBand, 800, 0.6)});
    std::vector<double> out(count);
    double phase = 0;
    for (size_t i = 0; i < count; i++) {
        const double t = (double)i / (double)count, r = up ? t : 1 - t;  // r: 0 still, 1 idling
        const double hz = 250 + (900 - 250) * r * (2 - r);
        phase += 2 * M_PI * hz / kRate;
        const double edge = std::min({1.0, (double)i / 220.0, (double)(count - 1 - i) / 220.0});
        out[i] = edge * ((0.2 + 0.8 * r) * 0.16 * std::sin(phase) + r * r * 0.15 * roar[i]);
    }
    return out;
}

// The cannon's rattle as one shot of the trigger fires it: rounds a hundred
// a second, each a crack of bright noise over a short low thump, on a bed
// of the barrels' roar. A shot's sound starts only with the mixer's next
// block (about a tenth of a second), so two shots' sounds may start up to a
// block more than the shots (an eighth of a second) apart. Each lasts
// 0.29 s at one steady loudness: longer than that, and close to three
// blocks, so that wherever the blocks fall the shots' sounds overlap by
// about as much (at most three at once, the level table's limit for one
// sample) and a held trigger is one unbroken rattle that hardly swells.
std::vector<double> CannonBurst(void) {
    const size_t count = Samples(0.29), period = Samples(0.01);
    const std::vector<double> crack = Shaped(count, 0xCA770001u, {Filter(kHigh, 600, 0.7)});
    const std::vector<double> roar = Shaped(count, 0xCA770002u, {Filter(kBand, 400, 0.7), Filter(kLow, 1200, 0.7)});
    std::vector<double> out(count);
    for (size_t i = 0; i < count; i++) {
        const double inRound = (double)(i % period) / kRate;
        // Each round's thump swings its own way, so that two shots' sounds
        // a block apart (nearly whole rounds) do not add up their thumps.
        const double way = (((uint32_t)(i / period) * 2654435761u) >> 20) & 1 ? 1.0 : -1.0;
        const double thump = way * std::sin(2 * M_PI * 180 * inRound) * std::exp(-inRound / 0.004);
        const double edge = std::min({1.0, (double)i / 66.0, (double)(count - 1 - i) / 220.0});
        // Saturated, as a gun's report is: loud for its peaks.
        out[i] = edge * std::tanh(1.6 * (0.55 * crack[i] * std::exp(-inRound / 0.003) + 0.5 * thump + 0.15 * roar[i]));
    }
    return out;
}

// The gun's barrels spinning while it fires: a low whirr as long as one
// shot's rattle, steady, so that it too carries on from shot to shot.
std::vector<double> CannonWhirr(void) {
    const size_t count = Samples(0.29);
    const std::vector<double> low = Shaped(count, 0xCA770003u, {Filter(kLow, 160, 0.7), Filter(kHigh, 50, 0.7)});
    std::vector<double> out(count);
    for (size_t i = 0; i < count; i++) {
        const double edge = std::min({1.0, (double)i / 66.0, (double)(count - 1 - i) / 220.0});
        out[i] = edge * (low[i] + 0.8 * std::sin(2 * M_PI * 75 * (double)i / kRate));
    }
    return out;
}

// A blast: a crack of bright noise at once, a body of noise below
// `bodyHz` that dies over `bodyDecay` seconds and a rumble below 120 Hz
// that dies slower. A far blast has little crack and a dull body.
std::vector<double> Blast(double seconds, double crack, double bodyHz, double bodyDecay, double rumbleDecay,
                          uint32_t seed) {
    const size_t count = Samples(seconds);
    const std::vector<double> bright = Shaped(count, seed, {Filter(kHigh, 1500, 0.7)});
    const std::vector<double> body = Shaped(count, seed + 1, {Filter(kLow, bodyHz, 0.7), Filter(kHigh, 120, 0.7)});
    const std::vector<double> rumble = Shaped(count, seed + 2, {Filter(kLow, 90, 0.7), Filter(kLow, 120, 0.7)});
    std::vector<double> out(count);
    for (size_t i = 0; i < count; i++) {
        const double t = (double)i / kRate;
        const double attack = std::min(1.0, (double)i / 44.0);
        const double end = std::min(1.0, (double)(count - 1 - i) / 441.0);  // no click at the end
        out[i] = attack * end *
                 (crack * bright[i] * std::exp(-t / 0.08) + body[i] * std::exp(-t / bodyDecay) +
                  0.7 * rumble[i] * std::exp(-t / rumbleDecay));
    }
    return out;
}

// The crash: blasts of crunching metal one after another over a long
// roar and rumble that die away over two seconds.
std::vector<double> CrashRoar(void) {
    const size_t count = Samples(2.6);
    std::vector<double> out = Blast(2.6, 2.5, 6000, 0.7, 1.1, 0xC4A50001u);
    const std::vector<double> grind = Shaped(count, 0xC4A50010u, {Filter(kBand, 3000, 1.0)});
    for (double hit : {0.09, 0.21, 0.38}) {
        const size_t at = Samples(hit);
        for (size_t i = at; i < count; i++) {
            const double t = (double)(i - at) / kRate;
            out[i] += 1.2 * grind[i] * std::exp(-t / 0.08) * std::min(1.0, (double)(count - 1 - i) / 441.0);
        }
    }
    return out;
}

// The splash: a hiss of spray that swells for a tenth of a second and
// washes away, over a dull thud.
std::vector<double> SplashHiss(void) {
    const size_t count = Samples(1.3);
    const std::vector<double> hiss = Shaped(count, 0x5A1D0001u, {Filter(kHigh, 1200, 0.7), Filter(kLow, 7000, 0.7)});
    const std::vector<double> thud = Shaped(count, 0x5A1D0002u, {Filter(kLow, 150, 0.7)});
    std::vector<double> out(count);
    for (size_t i = 0; i < count; i++) {
        const double t = (double)i / kRate;
        const double swell = std::min(1.0, t / 0.1) * std::exp(-std::max(0.0, t - 0.1) / 0.35);
        const double end = std::min(1.0, (double)(count - 1 - i) / 441.0);
        out[i] = end * (hiss[i] * swell + 0.8 * thud[i] * std::exp(-t / 0.12));
    }
    return out;
}

// A missile leaving the rail: the motor's crack, then its rushing roar
// that falls away as it goes.
std::vector<double> MissileLaunch(void) {
    const size_t count = Samples(1.0);
    const std::vector<double> rush = Shaped(count, 0x1A5C0001u, {Filter(kHigh, 500, 0.7), Filter(kBand, 2500, 0.5)});
    const std::vector<double> crack = Shaped(count, 0x1A5C0002u, {Filter(kHigh, 2000, 0.7)});
    std::vector<double> out(count);
    for (size_t i = 0; i < count; i++) {
        const double t = (double)i / kRate;
        const double attack = std::min(1.0, (double)i / 110.0);
        const double end = std::min(1.0, (double)(count - 1 - i) / 441.0);
        out[i] = attack * end * (rush[i] * std::exp(-t / 0.35) + 0.8 * crack[i] * std::exp(-t / 0.02));
    }
    return out;
}

// The afterburner lights with a soft whoomp and a low rumble, and goes out
// with a short puff.
std::vector<double> Whoomp(double seconds, double hz, double decay, uint32_t seed) {
    const size_t count = Samples(seconds);
    const std::vector<double> low = Shaped(count, seed, {Filter(kLow, hz, 0.7), Filter(kHigh, 40, 0.7)});
    const std::vector<double> air = Shaped(count, seed + 1, {Filter(kBand, 1200, 0.7)});
    std::vector<double> out(count);
    for (size_t i = 0; i < count; i++) {
        const double t = (double)i / kRate;
        const double swell = std::min(1.0, t / 0.04) * std::exp(-std::max(0.0, t - 0.04) / decay);
        const double end = std::min(1.0, (double)(count - 1 - i) / 441.0);
        out[i] = end * swell * (low[i] + 0.3 * air[i]);
    }
    return out;
}

// The wind over the canopy: a loop of soft noise.
std::vector<double> WindLoop(void) {
    return LoopNoise(Samples(0.5), 2048, 0x3140001u, {Filter(kBand, 500, 0.8), Filter(kLow, 1200, 0.7)});
}

MkSynthSounds Make(void) {
    MkSynthSounds s;
    // The engine loop is mixed at full afterburner beside the blasts and the
    // warnings: it peaks at well under full scale, as do the others.
    s.engineLeft = Level(EngineLoop(), 0.72);
    s.engineRight.resize(s.engineLeft.size());
    for (size_t i = 0; i < s.engineLeft.size(); i++) s.engineRight[i] = (int16_t)(s.engineLeft[i] + s.engineLeft[i] / 8);
    s.engineStart = Level(Spool(true, 0.6, 0x5B001u), 0.55);
    s.engineStop = Level(Spool(false, 0.8, 0x5B002u), 0.55);
    s.cannon = Level(CannonBurst(), 0.85);
    s.cannonWhirr = Level(CannonWhirr(), 0.3);
    s.wind = Level(WindLoop(), 0.5);
    s.launch = Level(MissileLaunch(), 0.85);
    // The crash and the blasts near the player are the loudest sounds of a
    // flight: booms that stand well above the engine and fade over a couple
    // of seconds.
    s.crash = Level(Boom(CrashRoar(), 0.3, 0.6), 0.9);
    s.splash = Level(SplashHiss(), 0.8);
    s.explodeNear = Level(Boom(Blast(2.4, 1.2, 5000, 0.5, 1.0, 0xB1A50001u), 0.25, 0.5), 0.9);
    s.explodeGround = Level(Boom(Blast(2.2, 1.0, 3500, 0.5, 1.0, 0xB1A50010u), 0.25, 0.5), 0.9);
    s.explodeFar = Level(Blast(0.45, 0.3, 900, 0.1, 0.15, 0xB1A50020u), 0.7);
    s.flak = Level(Blast(0.5, 1.3, 4000, 0.06, 0.2, 0xF1A50001u), 0.85);
    s.abLight = Level(Whoomp(0.8, 220, 0.3, 0xAB100001u), 0.8);
    s.abOut = Level(Whoomp(0.35, 300, 0.08, 0xAB100010u), 0.6);
    return s;
}

}  // namespace

const MkSynthSounds& mkdata_SynthSounds(void) {
    static const MkSynthSounds sounds = Make();
    return sounds;
}
