// Page transitions (the new page revealed pixel by pixel over about 16
// ticks in the order of a mask) and the software cursor, drawn just before
// each flip and taken off just after it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/mem.h"
#include "display/draw_fill.h"
#include "display/dsurf.h"
#include "display/otw.h"
#include "display/rast.h"
#include "display/vid.h"
#include "input/input_state.h"
#include "menu/mnu.h"
#include "menu/menu_state.h"
#include "input/cursor.h"
#include "base/fatal.h"
#include "input/mouse.h"

namespace {

// ---------------------------------------------------------------------------
// Masks.

void* AllocOrDie(int32_t size, const char* tag, const char* detail) {
    // Allocates the block with alignment 4. If allocation fails it stops the program through the
    // fatal error box, passing the caller's detail text, so callers never go on with a null block.
    void* p = mem_AllocEx(static_cast<uint32_t>(size), 4, tag);
    if (!p) app_FatalErrorBoxB("mnu_TransitionSet", detail);
    return p;
}

// Saturates a mask term to the 16-bit range, because a base near 0 plus or minus noise can fall
// below 0.
uint16_t Clamp16(int32_t v) { return static_cast<uint16_t>(v < 0 ? 0 : v > 0xffff ? 0xffff : v); }

// Octagonal distance from the screen centre.
int32_t Distance(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The larger offset plus 5/16 of the smaller one gives an octagonal distance using only
    // integer steps. On a 640 by 480 screen, pixel (0, 0) has dx 320 and dy 240, so its distance
    // is 320 + 240 * 5 / 16 = 395.
    int32_t dx = abs(w / 2 - x), dy = abs(h / 2 - y);
    return dx < dy ? dy + dx * 5 / 16 : dx + dy * 5 / 16;
}

void MaskNoise(MnuTransition& t) {
    // Each noise draw serves two neighbouring pixels: its low byte goes to the first and bits 16
    // to 23 to the second. Every value is therefore 0 to 255, and a pixel's turn in the reveal is
    // random. The guard on i + 1 covers an odd pixel count.
    const int32_t n = t.width * t.height;
    for (int32_t i = 0; i < n; i += 2) {
        uint32_t s = mnu_TransNoise();
        t.mask[i] = static_cast<uint16_t>(s & 0xff);
        if (i + 1 < n) t.mask[i + 1] = static_cast<uint16_t>((s >> 16) & 0xff);
    }
}

// Kinds 2 to 5: one term per pair of pixels, separate noise for each.
template <typename Term>
void MaskPairs(MnuTransition& t, Term term, int32_t noiseSign) {
    for (int32_t y = 0; y < t.height; y++) {
        // Each row starts y * width values into the mask, computed in 64 bits. A pair of pixels
        // shares the term taken at its even x, and an odd width leaves the last pixel with only
        // the first half of the draw.
        uint16_t* row = t.mask + static_cast<int64_t>(y) * t.width;
        for (int32_t x = 0; x < t.width; x += 2) {
            int32_t base = term(x, y);
            uint32_t s = mnu_TransNoise();
            // The added noise is 0 to 63. noiseSign chooses whether it raises or lowers the base,
            // and the left ramp lowers it.
            row[x] = Clamp16(base + noiseSign * static_cast<int32_t>(s & 63));
            if (x + 1 < t.width) row[x + 1] = Clamp16(base + noiseSign * static_cast<int32_t>((s >> 16) & 63));
        }
    }
}

void MaskFromCentre(MnuTransition& t) {
    // Higher mask values are revealed earlier, so the centre (255) appears first. On 640 by 480
    // the corner distance of 395 gives 255 - 189 = 66 before noise.
    MaskPairs(t, [&](int32_t x, int32_t y) { return 255 - static_cast<int32_t>(0.48 * Distance(x, y, t.width, t.height)); }, 1);
}

void MaskFromEdges(MnuTransition& t) {
    // This is the centre ramp reversed: corners get the highest values and appear first, while the
    // centre, near 0 plus noise, appears last.
    MaskPairs(t, [&](int32_t x, int32_t y) { return static_cast<int32_t>(0.48 * Distance(x, y, t.width, t.height)); }, 1);
}

void MaskFromLeft(MnuTransition& t) {
    // The number of pixel pairs per mask step grows with the width, which keeps the ramp to at
    // most about 255 values. A width of 640 gives 640 / 510 + 1 = 2 pairs a step.
    const int32_t pairsPerStep = t.width / 510 + 1;
    MaskPairs(t, [&](int32_t x, int32_t) {
        // For width 640, x 0 gives 255 and x 638 gives 255 - 319 / 2 = 96, so the left edge
        // appears first. Ramps of 64 or less become 63, so subtracting up to 63 of noise never
        // goes below 0.
        int32_t ramp = 255 - (x / 2) / pairsPerStep;
        return ramp <= 64 ? 63 : ramp;
    }, -1);
}

void MaskFromRight(MnuTransition& t) {
    const int32_t pairsPerStep = t.width / 510 + 1;
    MaskPairs(t, [&](int32_t x, int32_t) {
        // The ramp rises from 0 at the left and is capped at 192, so base plus noise stays within
        // 255 and the right side appears first.
        int32_t ramp = (x / 2) / pairsPerStep;
        return ramp > 192 ? 192 : ramp;
    }, 1);
}

// The shape's triangles at five scales, 5 down to 1, filled with 250 +
// scale by the 8-bit rasteriser into the start of the mask, then widened
// to one 16-bit value per pixel (0 outside the shape: shown last).
void MaskShape(MnuTransition& t, const MnuShape* shape) {
    // Anything outside the triangles stays 0, and only the last step, at threshold 255, reveals 0.
    // An absent or empty shape leaves the whole mask 0.
    memset(t.mask, 0, static_cast<size_t>(t.pageSize));
    if (!shape || !shape->triangles || !shape->vertices || shape->triangleCount <= 0) return;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(t.mask);
    // The rasteriser's current surface and pixel mode are process-wide, so they are kept here and
    // put back once the mask has been drawn.
    const _DRAW_SURFACE saved = dsurf_Process.draw_CurrentSurface;
    const int32_t savedMode = rast_Process.poly_PixelMode;
    _DRAW_SURFACE d;
    // The mask's bytes act as a one-byte-per-pixel surface of the page's width and height. Its
    // width times height bytes lie within the pageSize bytes allocated for the mask.
    draw_InitSurfaceDesc(&d, bytes, t.width, t.height, 1);
    draw_SelectSurface(&d);
    poly_SetPixelMode(POLY_MODE_8);
    const int32_t cx = t.width / 2, cy = t.height / 2;
    // Scales run from 5 down to 1. Where copies overlap, the smaller one is drawn later and
    // overwrites with its lower value, 250 + scale.
    for (int32_t scale = 5; scale >= 1; scale--) {
        for (int32_t i = 0; i < shape->triangleCount; i++) {
            PolyVertex v[3] = {};
            bool ok = true;
            for (int32_t k = 0; k < 3; k++) {
                int32_t index = shape->triangles[i * 3 + k];
                // A triangle with any vertex index outside the vertex table is skipped whole
                // rather than drawn from a partial set.
                if (index < 0 || index >= shape->vertexCount) {
                    ok = false;
                    break;
                }
                const int32_t* p = shape->vertices + index * 3;
                // Vertices are stored three ints apart, and only the first two are used. They are
                // scaled, offset to the mask centre and multiplied by 128 before being passed to
                // the rasteriser.
                v[k].x = (cx + p[0] * scale) * 128;
                v[k].y = (cy + p[1] * scale) * 128;
            }
            if (!ok) continue;
            // Either winding: the rasteriser draws only one of the two.
            poly_DrawPolygonTex(&v[0], &v[1], &v[2], bytes, static_cast<uintptr_t>(250 + scale), 0);
            poly_DrawPolygonTex(&v[0], &v[2], &v[1], bytes, static_cast<uintptr_t>(250 + scale), 0);
        }
    }
    poly_SetPixelMode(savedMode);
    draw_SelectSurface(&saved);
    // Widening runs from the last pixel down. Writing 16-bit value i fills bytes 2i and 2i + 1,
    // which never lie below byte i, so each byte is read before any later write covers it. Running
    // forward, mask[1] would overwrite bytes 2 and 3 before they were read.
    for (int64_t i = static_cast<int64_t>(t.width) * t.height - 1; i >= 0; i--) t.mask[i] = bytes[i];
}

void MaskBuild(MnuTransition& t, const MnuShape* shape) {
    // Reseeding before every build makes the noise, and so the reveal order, the same on each
    // transition of a given kind.
    mnu_TransNoiseSeed();
    switch (t.kind) {
    // Only kinds 1 to 7 get here from mnu_TransitionSet, which returns before building for any
    // other kind. Kind 7 shares the centre mask.
    case 1: MaskNoise(t); break;
    case 2:
    case 7: MaskFromCentre(t); break;
    case 3: MaskFromEdges(t); break;
    case 4: MaskFromLeft(t); break;
    case 5: MaskFromRight(t); break;
    case 6: MaskShape(t, shape); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// The cursor's screen copies.

// Room for one frame at the deepest pixels.
constexpr int32_t kSaveBytesPerPixel = 4;

// Locks the screen unless it is already; false without pixels.
bool Lock(bool* didLock) {
    *didLock = !otw_Process.otw_State.locked;
    // The lock call runs even when the screen is already locked. didLock records only whether this
    // call took the lock, so Unlock releases a lock taken here and leaves an outer one in place.
    return otw_LockSurface() != nullptr;
}

void Unlock(bool didLock) {
    if (didLock) otw_UnlockSurface();
}

void SaveUnder(int32_t x, int32_t y) {
    // The saved copy is marked invalid first, so any early return below leaves nothing for
    // RestoreUnder to write back.
    menu_Process.mnu_trans.saved.valid = 0;
    const _DRAW_SURFACE& s = otw_Process.otw_State.screen;
    if (!s.base || !menu_Process.mnu_trans.mnu_Cursor.saveUnder) return;
    const int32_t bpp = s.bytesPerPixel;
    int32_t w = menu_Process.mnu_trans.mnu_Cursor.width, h = menu_Process.mnu_trans.mnu_Cursor.frameHeight;
    // Negative positions are refused, and so are depths beyond the four bytes per pixel the save
    // buffer was sized for.
    if (x < 0 || y < 0 || bpp <= 0 || bpp > kSaveBytesPerPixel) return;
    // The rectangle is clipped at the right and bottom screen edges, and buffer rows are packed at
    // the clipped width. A cursor 32 wide at x 620 on a 640-wide screen saves 20 pixels a row.
    if (x + w > s.width) w = s.width - x;
    if (y + h > s.height) h = s.height - y;
    if (w <= 0 || h <= 0) return;
    for (int32_t r = 0; r < h; r++)
        memcpy(menu_Process.mnu_trans.mnu_Cursor.saveUnder + static_cast<int64_t>(r) * w * bpp,
               s.base + static_cast<int64_t>(y + r) * s.bytesPerRow + static_cast<int64_t>(x) * bpp,
               static_cast<size_t>(w) * bpp);
    // The record keeps the clipped size and the depth, so the restore writes back exactly the
    // layout that was saved.
    menu_Process.mnu_trans.saved = MnuCursorSaved{1, x, y, w, h, bpp};
}

void RestoreUnder(void) {
    const _DRAW_SURFACE& s = otw_Process.otw_State.screen;
    // Nothing is written back if the depth changed or the saved rectangle no longer fits the
    // screen. In that case the record is left as it is.
    if (!menu_Process.mnu_trans.saved.valid || !s.base || !menu_Process.mnu_trans.mnu_Cursor.saveUnder || s.bytesPerPixel != menu_Process.mnu_trans.saved.bytesPerPixel) return;
    if (menu_Process.mnu_trans.saved.x + menu_Process.mnu_trans.saved.width > s.width || menu_Process.mnu_trans.saved.y + menu_Process.mnu_trans.saved.height > s.height) return;
    const int32_t bpp = menu_Process.mnu_trans.saved.bytesPerPixel;
    for (int32_t r = 0; r < menu_Process.mnu_trans.saved.height; r++)
        memcpy(s.base + static_cast<int64_t>(menu_Process.mnu_trans.saved.y + r) * s.bytesPerRow + static_cast<int64_t>(menu_Process.mnu_trans.saved.x) * bpp,
               menu_Process.mnu_trans.mnu_Cursor.saveUnder + static_cast<int64_t>(r) * menu_Process.mnu_trans.saved.width * bpp,
               static_cast<size_t>(menu_Process.mnu_trans.saved.width) * bpp);
    // Cleared so that a second restore for the same flip writes nothing.
    menu_Process.mnu_trans.saved.valid = 0;
}

void HooksInstall(void) {
    // The cursor is drawn into the frame just before each flip and the saved pixels are put back
    // just after it, so the cursor never stays in the page the menus draw on.
    vid_SetPreFlipCallback(mnu_CursorDrawHook);
    vid_SetPostFlipCallback(mnu_CursorRestoreHook);
}

void HooksRemove(void) {
    vid_SetPreFlipCallback(nullptr);
    vid_SetPostFlipCallback(nullptr);
}

}  // namespace

// Resets the noise state to the fixed seed, so the sequence that follows repeats exactly.
void mnu_TransNoiseSeed(void) { menu_Process.mnu_trans.noise = MNU_TRANS_NOISE_SEED; }

uint32_t mnu_TransNoise(void) {
    // Adds the top 11 bits to the state times 2049, then rotates left by 3. The whole sequence
    // depends only on the seed.
    uint32_t t = (menu_Process.mnu_trans.noise >> 21) + menu_Process.mnu_trans.noise * 2049u;
    menu_Process.mnu_trans.noise = (t << 3) | (t >> 29);
    return menu_Process.mnu_trans.noise;
}

// ---------------------------------------------------------------------------
// Transitions.

void mnu_TransitionFree(void) {
    // Frees whichever of the three buffers exist and resets the record to a default-constructed
    // MnuTransition.
    MnuTransition& t = menu_Process.mnu_trans.mnu_Transition;
    if (t.outPage) mem_Free(t.outPage);
    if (t.inPage) mem_Free(t.inPage);
    if (t.mask) mem_Free(t.mask);
    t = MnuTransition{};
}

void mnu_TransitionSet(MnuContext* c, int32_t kind, const char* windowName, MnuPageRoutine draw,
                       const char* soundName, const MnuShape* shape) {
    // Any earlier transition is dropped first, together with its buffers.
    mnu_TransitionFree();
    MnuTransition& t = menu_Process.mnu_trans.mnu_Transition;
    if (soundName && soundName[0]) mnu_SoundEventPlay(c, soundName);
    // Order matters here. The page now on screen is copied out, the page routine draws the new
    // page onto the same surface, that result is copied in, and the old page is put back so the
    // reveal starts from the old picture.
    uint8_t* pixels = otw_LockSurface();
    if (pixels) {
        const _DRAW_SURFACE& s = otw_Process.otw_State.screen;
        // A depth of 0 counts as 1, so the width division below is never by zero.
        const int32_t bpp = s.bytesPerPixel > 0 ? s.bytesPerPixel : 1;
        const int64_t size = static_cast<int64_t>(s.bytesPerRow) * s.height;
        // Empty pages, and pages too large for the int32 pageSize, get no copies and no mask.
        if (size > 0 && size <= INT32_MAX) {
            t.pageSize = static_cast<int32_t>(size);
            // The width comes from bytesPerRow, so it counts every pixel slot in a row, including
            // any padding.
            t.width = s.bytesPerRow / bpp;
            t.height = s.height;
            t.outPage = static_cast<uint8_t*>(AllocOrDie(t.pageSize, "mnu Trans Out Page", "TransitionMgr.out_page"));
            memcpy(t.outPage, pixels, static_cast<size_t>(t.pageSize));
            if (draw)
                draw();
            else
                memset(pixels, 0, static_cast<size_t>(t.pageSize));
            // The page routine may have let the surface go.
            pixels = otw_LockSurface();
            t.inPage = static_cast<uint8_t*>(AllocOrDie(t.pageSize, "mnu Trans In Page", "TransitionMgr.in_page"));
            // If the surface cannot be locked again, inPage is not filled and the screen keeps the
            // newly drawn page.
            if (pixels) {
                memcpy(t.inPage, pixels, static_cast<size_t>(t.pageSize));
                memcpy(pixels, t.outPage, static_cast<size_t>(t.pageSize));
            }
        }
    }
    otw_UnlockSurface();
    t.kind = kind;
    t.context = c;
    // The window and sound names are copied and truncated to their fields; a null name becomes
    // empty.
    snprintf(t.window, sizeof t.window, "%s", windowName ? windowName : "");
    snprintf(t.sound, sizeof t.sound, "%s", soundName ? soundName : "");
    // A kind without routines would leave the menus waiting on a transition
    // that never steps: only the known kinds run.
    if (kind < 1 || kind > 7) return;
    if (t.pageSize > 0) {
        // The mask gets pageSize bytes, the same as each page copy.
        t.mask = static_cast<uint16_t*>(AllocOrDie(t.pageSize, "mnu Trans Scatter Page", "TransitionMgr.scatter_page"));
        // One 16-bit value a pixel must fit the page's bytes.
        if (static_cast<int64_t>(t.width) * t.height * 2 > t.pageSize) t.height = t.pageSize / 2 / (t.width ? t.width : 1);
    }
    t.step = mnu_TransitionStep;
    t.draw = mnu_TransitionDraw;
    // The threshold rises by 16 a step, so starting from 0 it reaches 255 after 16 steps (16 × 16
    // = 256, clamped).
    t.speed = 16;
    t.running = 1;
    if (t.mask) MaskBuild(t, shape);
}

int32_t mnu_TransitionStep(void) {
    MnuTransition& t = menu_Process.mnu_trans.mnu_Transition;
    // The sum is computed in int32 and clamped before narrowing to 8 bits, so 240 + 16 becomes 255
    // instead of wrapping.
    int32_t next = t.threshold + t.speed;
    t.threshold = static_cast<uint8_t>(next > 255 ? 255 : next);
    // The step that reaches 255 marks the transition finished and refreshes its window. The
    // following step frees everything.
    if (t.finished) {
        mnu_TransitionFree();
        return 0;
    }
    if (t.threshold >= 255) {
        t.finished = 1;
        mnu_WindowRefresh(t.context, t.window, nullptr, 0);
    }
    mnu_Idle();
    return 0;
}

void mnu_TransitionDraw(void) {
    MnuTransition& t = menu_Process.mnu_trans.mnu_Transition;
    uint8_t* pixels = otw_LockSurface();
    if (pixels && t.inPage && t.mask) {
        const _DRAW_SURFACE& s = otw_Process.otw_State.screen;
        const int32_t bpp = s.bytesPerPixel;
        const int64_t size = static_cast<int64_t>(s.bytesPerRow) * s.height;
        // Pixels are copied only while the screen still has the byte size captured at setup. A
        // different size leaves the screen untouched.
        if (bpp > 0 && size == t.pageSize) {
            // A pixel takes the new page once its mask value reaches 255 - threshold. After the
            // first step (threshold 16), values of 239 and above are copied; at threshold 255 the
            // limit is 0 and every pixel is copied.
            const uint16_t limit = static_cast<uint16_t>(255 - t.threshold);
            const int64_t n = static_cast<int64_t>(t.width) * t.height;
            for (int64_t i = 0; i < n; i++)
                if (t.mask[i] >= limit) memcpy(pixels + i * bpp, t.inPage + i * bpp, static_cast<size_t>(bpp));
        }
    }
    otw_UnlockSurface();
    // The frame is presented even when nothing was copied.
    otw_PresentFrame();
}

int32_t mnu_TransitionFrame(void) {
    // Returns 0 when no transition draw routine is set. Otherwise it returns 1 after drawing a
    // frame, running the idle routine and the page callback.
    if (!menu_Process.mnu_trans.mnu_Transition.draw) return 0;
    menu_Process.mnu_trans.mnu_Transition.draw();
    mnu_Idle();
    mnu_PageCallbackRun();
    return 1;
}

// ---------------------------------------------------------------------------
// The software cursor.

int32_t mnu_CursorSet(MnuContext* c, const char* name) {
    // Returns 1 for any cursor record that is found, even one whose image is missing.
    MnuCursor* cur = mnu_CursorFind(c, name);
    if (!cur) return 0;
    if (MnuImage* im = mnu_ImageFind(c, cur->imageName)) {
        mnu_CursorImageSet(c, cur->imageName, im->frameCount, cur->frameDelay);
        mnu_CursorHotSpotSet(cur->hotX, cur->hotY);
    }
    // In windowed mode the software cursor is hidden and its hot spot cleared, and
    // app_CursorShowLoop is called.
    if (otw_Process.otw_State.windowed) {
        mnu_CursorHotSpotClear();
        mnu_CursorHide();
        app_CursorShowLoop();
    }
    return 1;
}

void mnu_CursorImageSet(MnuContext* c, const char* imageName, int32_t frames, int32_t delay) {
    MnuCursorState& k = menu_Process.mnu_trans.mnu_Cursor;
    // In windowed mode the flip hooks are removed, the software cursor is hidden and
    // app_CursorShowLoop runs. In full screen the hooks are installed, drawing is turned on and
    // app_CursorHideLoop runs.
    if (otw_Process.otw_State.windowed) {
        HooksRemove();
        mnu_CursorHide();
        app_CursorShowLoop();
    } else {
        HooksInstall();
        k.drawing = 1;
        app_CursorHideLoop();
    }
    MnuImage* im = mnu_ImageFind(c, imageName);
    // The hook and drawing setup above happens even when the image or its picture is missing; the
    // earlier cursor data is then kept.
    if (!im) return;
    mnu_CursorHotSpotClear();
    const uint8_t* picture = mnu_ImagePicture(im);
    if (!picture) return;
    // The old save buffer is freed before a new one is allocated for this image's size.
    if (k.saveUnder) mem_GlobalFreeNamed(k.saveUnder);
    k.saveUnder = nullptr;
    menu_Process.mnu_trans.saved.valid = 0;
    // The frame count is at least 1, so the height division is safe. An image 96 high with 3
    // frames gives frames of 32 rows.
    if (frames < 1) frames = 1;
    k.picture = picture;
    k.frame = picture;
    k.width = im->width;
    k.frameHeight = im->height / frames;
    // Display copies use the screen's depth, others 16 bits a pixel. pictureDepth is the depth
    // value later passed to the blit: the screen depth for display copies, 15 otherwise.
    k.bitsPerPixel = im->displayCopy ? otw_Process.otw_State.screen.bytesPerPixel * 8 : 16;
    menu_Process.mnu_trans.pictureDepth = im->displayCopy ? k.bitsPerPixel : 15;
    k.frameCount = frames;
    k.delay = delay;
    k.current = 0;
    k.tick = 0;
    // bytesPerFrame is the step between frames in the picture strip.
    k.bytesPerFrame = k.width * k.frameHeight * (k.bitsPerPixel / 8);
    k.x = input_Process.mouse.app_MouseState.x;
    k.y = input_Process.mouse.app_MouseState.y;
    k.saveUnder = static_cast<uint8_t*>(
        mem_GlobalAllocNamed("XCursor.scratch", k.width * k.frameHeight * kSaveBytesPerPixel));
    k.active = 1;
}

void mnu_CursorStep(void) {
    MnuCursorState& k = menu_Process.mnu_trans.mnu_Cursor;
    // The position follows the mouse on every call, even while the cursor is inactive.
    k.x = input_Process.mouse.app_MouseState.x;
    k.y = input_Process.mouse.app_MouseState.y;
    if (!k.active) return;
    // The frame advances every delay + 1 calls. With delay 2 the tick goes 0, 1, 2 and the third
    // call moves on, wrapping to frame 0 after the last.
    if (k.tick < k.delay) {
        k.tick++;
        return;
    }
    k.tick = 0;
    if (++k.current >= k.frameCount) k.current = 0;
    k.frame = k.picture + static_cast<int64_t>(k.current) * k.bytesPerFrame;
}

void mnu_CursorDrawHook(int32_t width, int32_t height) {
    MnuCursorState& k = menu_Process.mnu_trans.mnu_Cursor;
    if (!k.active) return;
    // The position is clamped to no less than the hot spot and to no further than the right and
    // bottom edges. The final clamps to 0 win when the cursor is larger than the screen. This
    // happens even when drawing is off.
    if (k.x < k.hotX) k.x = k.hotX;
    if (k.x > width - k.width) k.x = width - k.width;
    if (k.y < k.hotY) k.y = k.hotY;
    if (k.y > height - k.frameHeight) k.y = height - k.frameHeight;
    if (k.x < 0) k.x = 0;
    if (k.y < 0) k.y = 0;
    if (!k.drawing) return;
    bool didLock;
    if (!Lock(&didLock)) return;
    // The pixels underneath must be saved before the blit, so the post-flip restore can take the
    // cursor off again.
    SaveUnder(k.x, k.y);
    const _DRAW_SURFACE& s = otw_Process.otw_State.screen;
    // The destination stride is given in pixels.
    draw_SetBlitDest(s.base, s.bytesPerRow / (s.bytesPerPixel > 0 ? s.bytesPerPixel : 1));
    draw_SetBlitSource(const_cast<uint8_t*>(k.picture), k.width);
    // The source is the whole strip of frames, and the current frame is picked by its starting
    // source row, current * frameHeight.
    draw_SetBlitSourceRows(k.frameHeight * k.frameCount);
    draw_BlitRect(k.x, k.y, k.width, k.frameHeight, 0, k.current * k.frameHeight, menu_Process.mnu_trans.pictureDepth, 1);
    Unlock(didLock);
}

void mnu_CursorRestoreHook(int32_t, int32_t) {
    if (!menu_Process.mnu_trans.mnu_Cursor.active || !menu_Process.mnu_trans.mnu_Cursor.drawing) return;
    bool didLock;
    if (!Lock(&didLock)) return;
    RestoreUnder();
    Unlock(didLock);
}

void mnu_CursorHide(void) {
    if (!menu_Process.mnu_trans.mnu_Cursor.active) return;
    // The restore hook ignores its size arguments. It is called here directly to take the cursor
    // off the screen at once.
    mnu_CursorRestoreHook(640, 480);
    menu_Process.mnu_trans.mnu_Cursor.drawing = 0;
    mnu_CursorHotSpotClear();
}

void mnu_CursorShow(void) {
    if (menu_Process.mnu_trans.mnu_Cursor.active) menu_Process.mnu_trans.mnu_Cursor.drawing = 1;
}

void mnu_CursorRelease(void) {
    if (!menu_Process.mnu_trans.mnu_Cursor.active) return;
    // The hooks are removed before the buffer is freed and the state reset, so no later flip runs
    // them on this state.
    HooksRemove();
    if (menu_Process.mnu_trans.mnu_Cursor.saveUnder) mem_GlobalFreeNamed(menu_Process.mnu_trans.mnu_Cursor.saveUnder);
    menu_Process.mnu_trans.mnu_Cursor = MnuCursorState{};
    menu_Process.mnu_trans.saved.valid = 0;
}

void mnu_CursorMoveTo(int32_t x, int32_t y) {
    // The next mnu_CursorStep replaces these with the mouse position.
    menu_Process.mnu_trans.mnu_Cursor.x = x;
    menu_Process.mnu_trans.mnu_Cursor.y = y;
}

void mnu_CursorHotSpotSet(int32_t x, int32_t y) {
    menu_Process.mnu_trans.mnu_Cursor.hotX = x;
    menu_Process.mnu_trans.mnu_Cursor.hotY = y;
}

void mnu_CursorHotSpotClear(void) { menu_Process.mnu_trans.mnu_Cursor.hotX = menu_Process.mnu_trans.mnu_Cursor.hotY = 0; }
