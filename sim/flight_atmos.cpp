// Standard atmosphere and air data of the current aircraft. The atmosphere
// works in feet, knots, degrees Rankine and pounds per square foot; double
// precision inside so that the published sea-level and tropopause values
// come out to well within their printed digits.
#include <cmath>

#include "base/fix.h"
#include "base/units.h"
#include "sim/flight.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "world/terrain.h"
#include "sim/sim_state.h"
#include "sim/upcalls.h"

namespace {

constexpr double kTropopauseFt = 36089.24;
constexpr double kKnotsPerFps = 0.5924837511331251;

double Temperature(double h, double dT) {
    // Temperature falls linearly with height up to the tropopause and is held constant above it;
    // the deviation dT shifts both branches equally.
    return h >= kTropopauseFt ? 389.97 + dT : 518.67 - 0.00356616 * h + dT;
}

double Pressure(double h) {
    // Below the tropopause pressure follows a power law of the lapse term; above it, pressure
    // decays exponentially from its tropopause value.
    if (h < kTropopauseFt) return 2116.22 * std::pow(1.0 - 6.875585456101587e-6 * h, 5.256);
    return 472.66408566 * std::exp((kTropopauseFt - h) * 4.806352074902191e-5);
}

}  // namespace

void flight_StdAtmosphere(float altitudeFt, float knots, float deviation, float* soundKnots, float* mach,
                          float* calibratedKnots) {
    const double h = altitudeFt;
    const double T = Temperature(h, deviation);
    // A non-positive temperature, from a large negative deviation, gives a zero speed of sound,
    // and M then falls back to 0 instead of dividing by zero.
    const double a = std::sqrt(T > 0 ? T * 2403.182733444113 : 0.0);
    // Knots are converted to feet per second (1.6878 per knot) to match a before dividing.
    const double M = a > 0 ? (double)knots * 1.6878 / a : 0.0;
    const double P = Pressure(h);
    double ratio;
    // Below Mach 1 the isentropic pitot relation applies; from Mach 1 on, the Rayleigh pitot
    // formula accounts for the normal shock ahead of the probe.
    if (M < 1.0) {
        ratio = std::pow(1.0 + 0.2 * M * M, 3.5);
    } else {
        ratio = std::pow(1.2 * M * M, 3.5) * std::pow(2.4 / (2.8 * M * M - 0.4), 2.5);
    }
    // qc is the impact pressure, which is then turned back into the airspeed that would give the
    // same qc at sea level.
    const double qc = P * (ratio - 1.0);
    const double inner = (std::pow(qc * 0.0004725406621239758 + 1.0, 0.2857) - 1.0) * 6232294.165;
    // A negative inner term is clamped so that cas comes out as 0 rather than NaN.
    const double cas = std::sqrt(inner > 0 ? inner : 0.0) * kKnotsPerFps;
    if (soundKnots) *soundKnots = (float)(a * kKnotsPerFps);
    if (mach) *mach = (float)M;
    if (calibratedKnots) *calibratedKnots = (float)cas;
}

float flight_AirDensity(float altitudeFt, float deviation) {
    // psf to pascal, degrees Rankine to kelvin, R of dry air.
    const double pa = Pressure(altitudeFt) * 47.88025898033584;
    const double k = Temperature(altitudeFt, deviation) * (5.0 / 9.0);
    return k > 0 ? (float)(pa / (287.053 * k)) : 0.0f;
}

void math_AirDataCompute(const _PLANE* plane, float* calibratedKnots, float* mach, float* soundKnots) {
    if (!plane) return;
    const float speed = math_Vec3Length(&plane->velocity);
    // The altitude in metres is converted to feet and the velocity length is scaled into knots,
    // with no temperature deviation.
    flight_StdAtmosphere(plane->position.y * FIX_FEET_PER_METRE, speed * 77.5765f, 0.0f, soundKnots, mach,
                         calibratedKnots);
}

float math_AirTableEvaluate(float value, float altitudeM) {
    static const float kPoints[5] = {0.0015f, 0.002333f, 0.003892f, 0.0065f, 0.011375f};
    const float ft = altitudeM * FIX_FEET_PER_METRE;
    float factor;
    if (ft <= 0.0f) {
        factor = kPoints[0];
    } else if (ft >= 100000.0f) {
        factor = kPoints[4];
    } else {
        // Bands are 25000 ft wide. For example, 30000 ft gives band 1 and t 0.2, so factor =
        // 0.002333 + 0.001559 x 0.2 = 0.0026448. Because both ends are handled above, band stays
        // within 0..3 and band + 1 never passes index 4.
        const int32_t band = (int32_t)(ft / 25000.0f);
        const float t = (ft - (float)band * 25000.0f) / 25000.0f;
        factor = kPoints[band] + (kPoints[band + 1] - kPoints[band]) * t;
    }
    if (factor == 0.0f) factor = 1e-5f;
    return value / factor;
}

int32_t math_AirTableLookupInt(int32_t value, int32_t altitude) {
    const float v = (float)value / 65536.0f;
    // World units are converted to feet and then to metres.
    const float metres = (float)altitude / FIX_UNITS_PER_FOOT * 0.3048f;
    const double r = (double)math_AirTableEvaluate(v, metres) * 65536.0;
    // NaN fails r == r and maps to 0; results beyond the int32 range saturate instead of
    // overflowing the cast.
    if (!(r == r)) return 0;
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return (int32_t)r;
}

float fix_PlaneHeightAboveTerrain(void) {
    // Without an aircraft the height is 0; without a player object the ground is taken as 0, so
    // the result is the aircraft's own altitude.
    if (!sim_Flight.plane.plane_Current) return 0.0f;
    float ground = 0.0f;
    if (const ObjectRecord* o = sim_PlayerObject()) {
        const int32_t h = terrain_HeightBilinear(&o->position);
        // The shift by 12 turns world units (4096 to the foot) into whole feet, dropping the
        // fraction, before feet are converted to metres.
        ground = (float)(h >> 12) * 0.3048f;
    }
    // The aircraft record's float altitude is measured against the ground under the player object,
    // not under the record's own position.
    return sim_Flight.plane.plane_Current->position.y - ground;
}
