// The sky's images in the archive: "sky10.pcx", the cloud deck (256 x 256,
// each pixel the cloud's density, tiling seamlessly), and "star.pcx", the
// card's 16 x 16 star sprite (a soft dot).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mkdata.h"

namespace {

void GreyPalette(uint8_t* palette) {
    for (int i = 0; i < 256; i++) palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = (uint8_t)i;
}

// A lattice value of one octave: a fixed hash of the cell, 0..1.
double Lattice(int x, int z, int octave) {
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)z * 668265263u + (uint32_t)octave * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (double)((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Density from smooth value noise in four octaves whose cells divide 256,
// so the deck tiles: soft round clouds with ragged edges, and no direction
// of its own (waves along fixed directions show as streaks once the deck is
// seen at a slant).
std::vector<uint8_t> CloudImage(void) {
    std::vector<uint8_t> px(256 * 256);
    static const struct {
        int cells;
        double weight;
    } kOctaves[] = {{4, 0.5}, {8, 0.27}, {16, 0.15}, {32, 0.08}};
    auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
    for (int z = 0; z < 256; z++)
        for (int x = 0; x < 256; x++) {
            double v = 0;
            for (int o = 0; o < 4; o++) {
                const int n = kOctaves[o].cells, side = 256 / n;
                const int cx = x / side, cz = z / side;
                const double fx = smooth((x % side) / (double)side), fz = smooth((z % side) / (double)side);
                const double a = Lattice(cx, cz, o), b = Lattice((cx + 1) % n, cz, o);
                const double c = Lattice(cx, (cz + 1) % n, o), d = Lattice((cx + 1) % n, (cz + 1) % n, o);
                v += kOctaves[o].weight * ((a + (b - a) * fx) * (1 - fz) + (c + (d - c) * fx) * fz);
            }
            // About half the sky clouded: densities above 0 show, and a
            // cloud is dense a little way in from its edge, so that it reads
            // white on the card too (whose intensity texels are both the
            // cloud's grey and its cover) rather than a grey veil.
            const double d = std::clamp((v - 0.48) * 6.0, 0.0, 1.0);
            px[(size_t)z * 256 + x] = (uint8_t)(d * 255.0);
        }
    return px;
}

std::vector<uint8_t> StarImage(void) {
    std::vector<uint8_t> px(16 * 16);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            const double r = std::hypot(x - 7.5, y - 7.5);
            px[(size_t)y * 16 + x] = (uint8_t)std::clamp(255.0 * (1.0 - r / 8.0), 0.0, 255.0);
        }
    return px;
}

}  // namespace

int mkdata_WriteSkyImages(const std::string& dir) {
    uint8_t palette[768];
    GreyPalette(palette);
    std::vector<uint8_t> cloud = CloudImage(), star = StarImage();
    std::vector<uint8_t> sky = mkdata_PcxBuild(dir, 256, 256, cloud.data(), palette);
    std::vector<uint8_t> dot = mkdata_PcxBuild(dir, 16, 16, star.data(), palette);
    if (sky.empty() || dot.empty()) return -1;
    mkdata_PffAdd("KRX.PFF", "SKY10.PCX", std::move(sky));
    mkdata_PffAdd("KRX.PFF", "STAR.PCX", std::move(dot));
    return 0;
}
