// What the pieces of the software card share: the card's drawing state
// (the lanes choice, the row tables, the held cloud strip), the records a
// triangle or a cloud quad is set up into, and the routines one piece
// calls in another. Only the card's own files include it. The code for
// processors with AVX2 (soft_card_avx2.cpp, compiled with -mavx2) is
// reached only through the non-inline functions declared here, chosen at
// run time; nothing inline is shared with it but the lane helpers of
// soft_card_lanes.h, which each file gets a copy of its own.
#pragma once
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Code for processors with AVX2, chosen at run time (see g_wide).
#define KRX_WIDE_LANES 1
#endif

#include "display/floor_walk.h"
#include "display/hw3d.h"
#include "display/hw3d_draw.h"
#include "hw3d/soft_card.h"

namespace soft_card_internal {

// The loops that work on eight pixels at a time in SSE2 lanes (clouds and
// textured opaque runs on a 16-bit frame) give the same pixels as the pixel
// loops; KRX_SOFTCARD_LANES=0 leaves them out, for the tests that compare.
// Where the processor has AVX2 the rows of cloud quads and of the terrain
// take sixteen pixels at a time, with the same arithmetic and so the same
// pixels as eight;
// KRX_SOFTCARD_LANES=8 keeps them to eight. Where it also has AVX-512 (BW
// and VL) the deck's texel places and blend and the terrain's places take
// twice as many again, with the same values; KRX_SOFTCARD_LANES=16 keeps
// them to AVX2's.
extern bool g_lanes;
extern bool g_wide;
extern bool g_wide512;

inline SoftCard& g = soft_Card;

// Counts the frames shown and the card's starts and stops: what the card
// keeps made from a texture's pixels (a strip's tiled copy) is made again
// when it moves on, as the pixels may have changed.
extern uint64_t g_textureEpoch;

// The card's frame freed, and with it what the strips keep of it: no
// mode.
void FreeFrame(void);

inline void Clip(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) { soft_Clip(x1, y1, x2, y2); }

using Fill = SoftFill;
inline double Unit(const Fill& f) { return f.alpha < 0 ? 128.0 : 255.0; }

inline int64_t FloorDiv(int64_t n, int64_t d) { return floor_Div(n, d); }  // d > 0
using Walk = FloorWalk;

// What is interpolated across a triangle: 1/z, the four colour channels,
// the texture coordinates and the fog amount, each times 1/z.
constexpr int kAttrs = 8;
constexpr int kSegmentShift = 4;
constexpr int64_t kSegment = 1 << kSegmentShift;  // pixels between two perspective divides

// What the pixels of a triangle are made of, fixed for the triangle.
struct Shader {
    const uint8_t* texels;
    uint32_t uMask, vMask;  // the texture's columns and rows less one
    int32_t log2w;
    const uint8_t* pal;
    bool grey, holes;
    bool cover;        // a blended intensity texture: the texel is also its cover
    int32_t flat[3];   // the fill colour without a texture
    int32_t alpha;
    int32_t fog[3];
    const void* lut;   // each texel's finished pixel (see TableRun), or null
    const uint64_t* palLanes;  // each texel's colour as 16-bit lanes (see PaletteLanes), or null
    bool greyLight;    // a texture under grey corners: one shade for the three channels
};

// The interpolated values at a pixel, in 1/65536: the corner colour (under
// a texture scaled so that 128 modulates by one; without one, the finished
// channel level), the alpha, the texel position (wrapping with the texture,
// whose size divides 2^32) and the fog amount (65536 all fog).
struct Fixed {
    int32_t c[3];
    int32_t a;
    uint32_t u, v;
    int32_t f;
};

// Texture coordinates are 1/65536 of the texture's size; an offset that is
// a whole number of repeats keeps them positive, so truncation floors.
constexpr double kRepeat = 1099511627776.0;  // 2^40
// A value or a step kept to a range in which a segment's steps cannot
// overflow the loop's 32 bits.
constexpr double kFixedLimit = 67108864.0;  // 2^26
inline int32_t ToFixed(double v) { return (int32_t)(v < -kFixedLimit ? -kFixedLimit : v > kFixedLimit ? kFixedLimit : v); }
constexpr double kTexelLimit = 549755813888.0;  // 2^39
inline uint32_t ToTexel(double v) {
    v = v < -kTexelLimit ? -kTexelLimit : v > kTexelLimit ? kTexelLimit : v;
    return (uint32_t)(uint64_t)(int64_t)(v + kRepeat);
}

// Edge k of a triangle runs from corner k to the next one. Its value at a
// pixel centre (px, py) is dx * (py - y0) - dy * (px - x0); a pixel belongs
// to the triangle when every edge's value is positive, or zero on an edge
// that owns its pixels (going down, or level going right).
struct Edge {
    int64_t dx, dy, x0, y0, t;
};

// Indices of the interpolated values (each times 1/z unless the triangle is
// drawn straight): 1/z, the three colour channels, alpha, the texel
// position and the fog amount.
enum { kW, kRed, kGreen, kBlue, kAlpha, kU, kV, kFog };

// What a triangle's rows need, worked out once for the triangle.
struct Setup {
    Shader sh;
    int64_t minX, maxX, minY, maxY;
    Walk walk[3];      // the three edges' bounds, none of them level (see FillTriangle)
    int32_t dySign[3];
    bool affine, integerRows, sameColour, sameAlpha;
    double planeX[kAttrs], planeY[kAttrs], planeC[kAttrs];
    double scale[kAttrs];  // from a value to its fixed-point form
    Fixed still;           // the values that are the same at every corner
    int64_t base[5], perX[5], perY[5];
};

// A corner position kept to a range whose edge products cannot overflow.
inline int64_t Place(int32_t v) { return v < -(1 << 28) ? -(1 << 28) : v > (1 << 28) ? (1 << 28) : v; }

inline Edge MakeEdge(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t dx = x1 - x0, dy = y1 - y0;
    return Edge{dx, dy, x0, y0, (dy > 0 || (dy == 0 && dx > 0)) ? 0 : 1};
}

// A corner's interpolated values, each times its 1/z.
void CornerValues(const _HW3D_VERTEX* v, double out[kAttrs]);
// Whether depth varies too little across the corners to move any value by
// more than about one step (see soft_card_rows.cpp).
bool Straight(const double (*attr)[kAttrs], int n, bool alphas, bool fogged, double tw, double th, bool tex, bool grey = false);
// Values [from, to) of a triangle's corners as planes over the pixels.
void Planes(const Edge e[3], int64_t area, const double* const attr[3], int from, int to, double* planeX, double* planeY,
            double* planeC);
// Value i of planes (planeX/Y/C, see Planes) at the position (x, y), in
// 1/128 pixel.
inline double PlaneAt(const double* planeX, const double* planeY, const double* planeC, int i, int64_t x, int64_t y) {
    return planeC[i] + planeY[i] * (double)y + planeX[i] * ((double)x / 128.0);
}
// Values [from, to) (attr, one row a corner) as planes through the corners
// p; false, writing nothing, where the three lie on one line.
bool PlanesThrough(const _HW3D_VERTEX* const p[3], const double (*attr)[kAttrs], int from, int to, double* planeX, double* planeY,
                   double* planeC);
// An edge's bound on the rows from minY on (see soft_card_rows.cpp).
void StartEdge(const Edge& e, int64_t minY, Walk* walk, int32_t* sign, int64_t* level);
// A triangle over the pixel centres inside the clip (see soft_card_rows.cpp).
void FillTriangle(const _HW3D_VERTEX* a, const _HW3D_VERTEX* b, const _HW3D_VERTEX* c, const Fill& fill);
// Each palette colour and its index as four 16-bit lanes (see soft_card_rows.cpp).
const uint64_t* PaletteLanes(const uint8_t* pal);

#if defined(__SSE2__)
// Rows of the tallest frame, and each row's first and last pixel for the
// rows of CloudRows and TexRows.
constexpr int32_t kMaxRows = 1024;
extern int32_t g_rowBounds[kMaxRows][4];
// Each row's first and last pixel of a triangle into g_rowBounds (see
// soft_card_rows.cpp). The triangle's rows.
int32_t TriangleBounds(const Setup& t);

// A cloud triangle's texture and shade as its rows read them. A strip's
// texture may be a copy laid out in tiles of 8 x 8 texels (see
// StripTexture): its masks then keep a texel column's and row's tile (the
// low three bits clear), `low` (7) a texel's place within its tile, and a
// tile row is `inner` (3) bits narrower than the texel row of log2w
// bits; a texture as it is has `low` and `inner` 0.
struct CloudTexture {
    const uint8_t* texels;
    uint32_t uMask, vMask;
    int32_t log2w, m;
    const uint8_t* end;  // the frame's end
    uint32_t low = 0;
    int32_t inner = 0;
};

// The rows of a cloud (see CloudRun8) with all of it ahead of the eye (see
// soft_card_cloud.cpp).
void CloudRows(Setup& t);

// The kinds of terrain rows (see TexRows).
enum TexKind { kShaded, kFogged, kTable };

// What the rows of a cloud quad need (see FillCloudQuad): each row's first
// and last pixel and its split (the pixels left of it lie in the left
// triangle), and the planes: those of the triangle on each side.
struct QuadSetup {
    int64_t minY, minX, maxX;  // maxX the last column
    int32_t rows;
    // Each row's first pixel, last pixel and split, before they are kept
    // to the columns minX..maxX (the split to one outside them).
    // Room for three rows past the last (see BandLanes).
    alignas(16) int32_t row[kMaxRows + 3][4];
    bool onePlane;  // 1/z and the texel position: one plane over both sides (the left one's)
    bool affine;    // of the whole quad, when onePlane
    struct Side {
        bool affine, sameAlpha;
        int32_t alpha;
        double planeX[kAttrs], planeY[kAttrs], planeC[kAttrs];
    } side[2];      // left, right
    double scaleU, scaleV;
    CloudTexture texture;
};

constexpr int32_t kStripCells = 160;
constexpr int32_t kMaxWidth = 1024;

struct CloudStrip {
    _HW3D_TEXTURE texture;
    int32_t count;
    _HW3D_VERTEX cell[kStripCells][4];
    int64_t shift[kStripCells][2];  // added to the cell's texel positions: whole repeats onto the first cell's
};
extern CloudStrip g_strip;
// One row's alpha levels (0..255), texels and texel places by column, with
// room for a load past the last column.
extern int16_t g_levelRow[kMaxWidth + 32];
// The strip's z by column of a row (see InverseDepths), with room for a
// load past the last column.
extern float g_invRow[kMaxWidth + 32];
extern uint8_t g_texelRow[kMaxWidth + 32];
extern uint32_t g_placeRow[kMaxWidth + 32];
// Each pixel's texel of columns from..to of the row from its place in
// g_placeRow.
void FetchTexels(int64_t from, int64_t to, const uint8_t* texels);
// The run from..to of one row of a strip blended over the frame: texels
// from g_texelRow, alpha levels from g_levelRow.
template <bool Wide>
void StripBlend(uint8_t* line, int64_t from, int64_t to, const CloudTexture& k);
template <>
void StripBlend<false>(uint8_t* line, int64_t from, int64_t to, const CloudTexture& k);

// The cloud quads: whether a quad is one for the lane loops, and the quad
// drawn in one pass (false: draw it as two triangles); a quad held back
// with the strip before it; the held strip drawn.
bool CloudQuadFill(const _HW3D_VERTEX* a, const _HW3D_VERTEX* b, const _HW3D_VERTEX* c, const _HW3D_VERTEX* d, const Fill& fill);
bool FillCloudQuad(const _HW3D_VERTEX* a, const _HW3D_VERTEX* b, const _HW3D_VERTEX* c, const _HW3D_VERTEX* d, const Fill& fill);
void StripAdd(const _HW3D_VERTEX* a, const _HW3D_VERTEX* b, const _HW3D_VERTEX* c, const _HW3D_VERTEX* d, const Fill& fill);
void DrawStrip(int32_t n);
// What the strips keep between draws freed (see DrawStrip).
void FreeStrips(void);
#endif

// A particle's puff as its rows are drawn (see Puff in
// soft_card_entries.cpp): its centre, radius, alpha, colour and share of
// each pixel's noise, the clip's left and right edges, its rows from `top`
// on and for the pixel loop each row's first pixel and the one past its
// last (none where they meet); for the lanes ring[w], for w from 1 to a,
// the largest squared distance from the centre whose weight is at least w
// (see PuffRings).
struct PuffShape {
    int32_t cx, cy, r, a, left, right;
    int32_t colour[3];
    uint32_t noise;
    int32_t top, rows;
    int32_t span[512][2];  // a puff is at most 512 rows high
    int32_t ring[256 + 8];  // and its alpha at most 255
};

#if defined(KRX_WIDE_LANES)
// ---- The AVX2 lanes (soft_card_avx2.cpp) ----------------------------------
// Called only where g_wide is set: the processor has AVX2.
int64_t GouraudLanes16(uint8_t* dst, int64_t n, uint32_t* c0, uint32_t dc0, uint32_t* c1, uint32_t dc1, uint32_t* c2, uint32_t dc2);
void FillLanes16(uint8_t* dst, int64_t n, uint16_t pixel);
void PieceLevelsWide(int64_t from, int64_t to, float n0, float dn);
int64_t FlatBlendLanes16(uint8_t* dst, int64_t n, uint32_t c[3], const uint32_t dc[3], uint32_t* alphas, uint32_t fixedAlpha);
template <bool ThirdRight>
void BoundsWide(const Walk* const w[3], int32_t rows, int32_t x0, int32_t x1);
void CloudQuadOnePlane16(const QuadSetup& q);
template <TexKind Kind>
void TexRows16(Setup& t);
// Each perspective segment's starts and steps (u, v, du, dv) of a row.
extern int32_t g_segRow[4][kMaxWidth / 16 + 16];
// ---- The AVX-512 lanes (soft_card_avx512.cpp) -----------------------------
// Called only where g_wide512 is set: the processor has AVX-512 BW and VL.
// StripTexelsWide, StripBlend<true> and the places of TableRows16's rows
// in perspective, with the same values.
void StripTexels512(int64_t from, int64_t to, double w, double xW, __m128d uv, __m128d xUV, __m128d sUV, const CloudTexture& k);
void StripBlend512(uint8_t* line, int64_t from, int64_t to, const CloudTexture& k);
void TablePlaces512(int64_t from, int64_t to, double w, double xW, __m128d uv, __m128d xUV, __m128d sUV, uint32_t uMask, uint32_t vMask,
                    int32_t log2w);
void StripTexelsWide(int64_t from, int64_t to, double w, double xW, __m128d uv, __m128d xUV, __m128d sUV, const CloudTexture& k);
void TableRows16(Setup& t);
template <>
void StripBlend<true>(uint8_t* line, int64_t from, int64_t to, const CloudTexture& k);
// A particle's puff on a 16-bit frame (see Puff in soft_card_entries.cpp).
void PuffRows16(const PuffShape& p);
#endif

}  // namespace soft_card_internal
