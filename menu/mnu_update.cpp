// The menu widgets between two frames: the button state machine with the
// pointer, hot keys and sounds, the accept and cancel keys, windows, text
// entries, scroll areas and animated image areas, all run by mnu_Update
// once per tick.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "input/input_state.h"
#include "platform/le.h"
#include "display/otw.h"
#include "menu/mnu.h"
#include "menu/menu_state.h"
#include "platform/files.h"
#include "platform/winmsg.h"
#include "input/keyqueue.h"
#include "input/mouse.h"

namespace {

// The byte length every dumped button record must have: six name fields, 4 bytes of hot key and
// padding, 15 int32 values and 24 zero bytes. That adds up to 472 only when MNU_NAME is 64.
constexpr int32_t kButtonRecordSize = 472;

MnuRect EntryRect(const MnuEntry* e) { return MnuRect{e->left, e->top, e->right, e->bottom}; }

void Call(const MnuCallback* cb) {
    if (cb && cb->handler) cb->handler(cb->argument);
}

MnuTextArea* CaptionOf(MnuContext* c, MnuButton* b) {
    // The caption is looked up by the button's own name, and only for buttons with a text key.
    // Once found it is cached, as is any area set through mnu_ButtonTextAreaSet.
    if (!b->caption && b->textKey[0]) b->caption = mnu_TextAreaFind(c, b->name);
    return b->caption;
}

// The button's caption (when it has one) is drawn again over it, in the
// button's state.
void CaptionRedraw(MnuTextArea* caption, MnuButton* b) {
    if (!caption) return;
    caption->flags |= MNU_AREA_REDRAW;
    // The caption takes the button's state so it is drawn to match, and owner points back to the
    // button.
    caption->state = b->state;
    caption->owner = b;
}

bool Shown(const MnuWindow* w) { return w && (w->flags & MNU_WINDOW_SHOWN); }

// A missing image or a zero frame count counts as one frame, so dividing by the result is safe.
int32_t FrameCount(const MnuImage* im) { return im && im->frameCount > 0 ? im->frameCount : 1; }

// The 16-bit pixel of the button's current frame at (x, y), 0 outside it.
uint16_t FramePixel(const MnuButton* b, int32_t x, int32_t y) {
    const MnuImage* im = b->image;
    if (!im || !im->pixels || x < 0 || y < 0 || x >= im->width || y >= b->height) return 0;
    int32_t frames = FrameCount(im);
    // The picture index is clamped to the frames, and the row within the strip is picture * height
    // + y. For example, height 20, picture 2 and y 5 give row 45.
    int32_t picture = b->picture < 0 ? 0 : b->picture >= frames ? frames - 1 : b->picture;
    int64_t row = static_cast<int64_t>(picture) * b->height + y;
    if (row >= im->height) return 0;
    return im->pixels[row * im->width + x];
}

// Steps 3 to 7 of the tracking: the pointer over the rectangle, and the
// left button.
void TrackPointer(MnuContext* c, MnuButton* b, const MnuRect& r) {
    const int32_t mx = input_Process.mouse.app_MouseState.x, my = input_Process.mouse.app_MouseState.y;
    // The rectangle test uses the pointer shifted by the cursor's hot spot; the pixel test below
    // uses the raw position.
    const int32_t hx = mx + menu_Process.mnu_trans.mnu_Cursor.hotX, hy = my + menu_Process.mnu_trans.mnu_Cursor.hotY;
    // leftPressSeen keeps a click that went down and up between two ticks. mnu_Update clears it at
    // the end of each tick.
    const bool leftHeld = (input_Process.mouse.app_MouseState.buttons & 1) != 0 || input_Process.mouse.app_MouseState.leftPressSeen;
    // A button that fired without repeat waits for the button to go up.
    if (!leftHeld) b->waitRelease = 0;
    // When the pointer leaves, hoverOut runs once and the hover flag is cleared. Without a
    // hoverOut handler the flag stays set.
    if (hx < r.left || hx >= r.right || hy < r.top || hy >= r.bottom) {
        if ((b->flags & MNU_BUTTON_HOVER) && b->hoverOut && b->hoverOut->handler) {
            Call(b->hoverOut);
            b->flags &= ~MNU_BUTTON_HOVER;
        }
        return;
    }
    // hoverIn runs once each time the pointer enters, and never for a disabled button.
    if (b->state != MNU_STATE_DISABLED && b->hoverIn && b->hoverIn->handler && !(b->flags & MNU_BUTTON_HOVER)) {
        Call(b->hoverIn);
        b->flags |= MNU_BUTTON_HOVER;
    }
    // Only a NORMAL button goes on; pressed, latched and disabled buttons keep their state.
    // mnu_ButtonsUpdate turns HOVER back into NORMAL each tick, so a hovered button gets here on
    // every tick.
    if (b->state != MNU_STATE_NORMAL) return;
    const bool pixelExact = b->image && (b->image->flags & MNU_IMAGE_PIXEL_HIT);
    // With MNU_IMAGE_PIXEL_HIT the button hovers only over a non-zero pixel of its current frame.
    // Without it, any point in the rectangle counts.
    if (!pixelExact || FramePixel(b, mx - r.left - 1, my - r.top - 1) != 0) b->state = MNU_STATE_HOVER;
    if (!leftHeld) return;
    // A NO_REPEAT button does not press again while it is held from the last tick, or while it
    // waits for release after firing.
    if ((b->flags & MNU_BUTTON_NO_REPEAT) && (b->previousState == MNU_STATE_PRESSED || b->waitRelease)) return;
    // An image button whose pixel test failed stays unpressed.
    if (b->image && b->state != MNU_STATE_HOVER) return;
    b->state = MNU_STATE_PRESSED;
    // A button held from the previous tick waits the repeat time and plays no sound. A fresh press
    // waits the first press time and plays the button's sound.
    if (b->previousState == MNU_STATE_PRESSED) {
        b->pressCountdown = b->repeatTime;
        b->repeating = 1;
    } else {
        b->pressCountdown = b->pressTime;
        mnu_SoundEventPlay(c, b->soundEvent);
    }
}

MnuEntry* EntryAt(MnuContext* c, int32_t i) {
    // Used as a loop condition, so loops end at entryCount or at the first unnamed entry.
    return c && c->entries && i < c->entryCount && c->entries[i].name[0] ? &c->entries[i] : nullptr;
}

const BitmapFont* EntryFont(MnuContext* c, const MnuEntry* e) {
    // The text area's own font comes first, then the window's font; the result is null when
    // neither exists.
    if (e->area)
        if (MnuFont* f = mnu_FontFind(c, e->area->fontName))
            if (f->block.font) return f->block.font;
    MnuWindow* w = mnu_WindowFind(c, e->window);
    return w && w->font ? w->font->font : nullptr;
}

void EntryRefresh(MnuContext* c, const MnuEntry* e) {
    MnuRect r = EntryRect(e);
    mnu_WindowRefresh(c, e->window, &r, 0);
    if (e->area) e->area->flags |= MNU_AREA_REDRAW;
}

void EntryKeys(MnuContext* c, MnuEntry* e) {
    if (!e->buffer || e->bufferSize <= 0 || !e->area) return;
    const BitmapFont* font = EntryFont(c, e);
    const char* visible = e->area->text;
    // visible points at the first character shown. A pointer outside the buffer starts the view at
    // the buffer's beginning.
    if (!visible || visible < e->buffer || visible > e->buffer + e->bufferSize) visible = e->buffer;
    uint32_t key;
    // editing is checked again before each key, so a callback that ends the edit stops this loop
    // and later keys stay queued.
    while (e->editing && (key = app_KeyQueuePop()) != 0) {
        EntryRefresh(c, e);
        // The low byte of a key holds the virtual key and the next byte holds the character.
        const int32_t vk = static_cast<int32_t>(key & 0xff);
        const int32_t ch = static_cast<int32_t>((key >> 8) & 0xff);
        size_t length = strnlen(e->buffer, static_cast<size_t>(e->bufferSize));
        if (ch >= 0x20 && ch < 0x7f) {
            // A character is appended only if it and the terminator both fit, so a buffer of 8
            // holds 7 characters.
            if (length < static_cast<size_t>(e->bufferSize - 1)) {
                e->buffer[length] = static_cast<char>(ch);
                e->buffer[length + 1] = 0;
            }
            const int32_t room = e->right - e->left;
            // Leading characters are dropped from view until the text plus the caret "_" fits
            // within the entry's width.
            while (*visible && font && font_StringWidth(visible, font) + font_StringWidth("_", font) >= room)
                visible++;
        } else if (vk == VK_BACK || vk == VK_DELETE) {
            // Removes the last character of the text and moves the view back by one.
            if (length > 0) e->buffer[length - 1] = 0;
            if (visible > e->buffer) visible--;
        } else if (vk == VK_ESCAPE) {
            // Escape restores the text saved by mnu_EntryBegin. Whether the edit ends is left to
            // the callback.
            snprintf(e->buffer, static_cast<size_t>(e->bufferSize), "%s", menu_Process.mnu_update.undo);
            if (visible > e->buffer + strlen(e->buffer)) visible = e->buffer;
            e->area->text = visible;
            if (e->callback) e->callback(0);
        } else if (vk == VK_RETURN) {
            e->area->text = visible;
            if (e->callback) e->callback(0);
        }
    }
    e->area->text = visible;
}

MnuScroll* ScrollOfZone(const chs_Zone* zone) {
    MnuContext* c = menu_Process.mnu_update.scrollContext;
    // zone->user holds the scroll's index, set by mnu_ScrollAttach. The slot must still be named
    // and still own this zone. Zones are resolved against the most recently attached context.
    if (!c || !zone || zone->user < 0 || zone->user >= c->scrollCount) return nullptr;
    MnuScroll* s = &c->scrolls[zone->user];
    return s->name[0] && s->trackZone == zone ? s : nullptr;
}

MnuImageArea* Thumb(MnuScroll* s) {
    // The thumb area is looked up again on every call, so it follows the area's current record.
    s->thumb = s->context ? mnu_ImageAreaFind(s->context, s->name) : nullptr;
    return s->thumb && s->thumb->image ? s->thumb : nullptr;
}

int32_t ThumbHeight(const MnuImageArea* t) { return t->image->height / FrameCount(t->image); }

// Lines per thumb step: (line count / step - 1), or 0 when the thumb cannot
// move (one page or less).
double ThumbSteps(const MnuScroll* s) {
    // For example, 50 lines with a step of 10 give 50 / 10 - 1 = 4 thumb steps.
    if (s->step <= 0 || !s->area) return 0;
    double steps = static_cast<double>(s->area->lineCount) / s->step - 1;
    return steps > 0 ? steps : 0;
}

void ClampFirstLine(MnuScroll* s) {
    // The last allowed first line is lineCount - step - 1, so 50 lines with step 10 give 39. The
    // lower clamp runs last, so text shorter than a page starts at 0.
    int32_t last = s->area->lineCount - s->step - 1;
    if (s->area->firstLine > last) s->area->firstLine = last;
    if (s->area->firstLine < 0) s->area->firstLine = 0;
}

void RefreshArea(MnuContext* c, MnuTextArea* a) {
    a->flags |= MNU_AREA_REDRAW;
    MnuRect r = {a->left, a->top, a->right, a->bottom};
    mnu_WindowRefresh(c, a->window, &r, 0);
}

void ScrollMoved(MnuScroll* s) {
    RefreshArea(s->context, s->area);
    double steps = ThumbSteps(s);
    int32_t top = s->trackTop;
    // Example: a track from 100 to 300 with 4 steps, firstLine 20 and step 10 gives 100 + 200 / 4
    // * 2 = 200. firstLine / step is an integer division, so positions between steps round down.
    if (steps > 0)
        top = s->trackTop + static_cast<int32_t>((s->trackBottom - s->trackTop) / steps * (s->area->firstLine / s->step));
    MnuImageArea* t = Thumb(s);
    mnu_ScrollThumbMove(s, t ? t->left : s->trackLeft, top);
    s->currentStep = s->area->firstLine / s->step;
}

void ThumbDrag(chs_Zone* zone, int32_t) {
    MnuScroll* s = ScrollOfZone(zone);
    if (!s || !s->area || !s->context) return;
    // When both arrows are disabled all the text fits, and the thumb does not drag.
    if (s->up && s->down && s->up->state == MNU_STATE_DISABLED && s->down->state == MNU_STATE_DISABLED) return;
    MnuImageArea* t = Thumb(s);
    if (!t) return;
    s->dragging = 1;
    // The zone repeats every 1 while the thumb follows the pointer; the paging case below sets it
    // to 8.
    chs_RepeatIntervalSet(&menu_Process.mnu_tables.mnu_ZoneList, 1);
    const int32_t y = menu_Process.mnu_tables.mnu_ZoneList.y, h = ThumbHeight(t);
    const int32_t trackHeight = s->trackBottom - s->trackTop;
    int32_t top = y;
    // A click more than four thumb heights from the thumb pages towards the pointer by pageFactor
    // times one step's share of the track. Otherwise the thumb's top follows the pointer.
    if (y > t->top + 4 * h || y < t->top - 4 * h) {
        double steps = ThumbSteps(s);
        int32_t page = steps > 0 ? static_cast<int32_t>(s->pageFactor * (trackHeight / steps)) : 0;
        top = y > t->top ? t->top + page : t->top - page;
        chs_RepeatIntervalSet(&menu_Process.mnu_tables.mnu_ZoneList, 8);
    }
    // Example: trackTop 100, track height 200, 50 lines and top 200 give firstLine 100 / 200 * 50
    // = 25, which is then clamped.
    if (trackHeight > 0)
        s->area->firstLine =
            static_cast<int32_t>(static_cast<double>(top - s->trackTop) / trackHeight * s->area->lineCount);
    s->currentStep = s->step > 0 ? s->area->firstLine / s->step : 0;
    ClampFirstLine(s);
    RefreshArea(s->context, s->area);
    mnu_ScrollThumbMove(s, t->left, top);
}

}  // namespace

int32_t mnu_SoundEventPlay(MnuContext* c, const char* name) {
    MnuSoundEvent* e = mnu_SoundEventFind(c, name);
    if (!e) return 0;
    // The trigger gets a pointer to a local copy, so the stored request is not handed to it.
    SndTrigEvent request = e->request;
    return sndtrig_Trigger(&request, &menu_Process.mnu_tables.mnu_SoundTable);
}

// ---------------------------------------------------------------------------
// The update.

int32_t mnu_ButtonsDump(MnuContext* c) {
    if (!c) return -1;
    LeWriter w;
    // The file starts with the 9-byte tag and is followed by one fixed-layout record per button.
    w.bytes("[BUTTONS]", 9);
    for (int32_t i = 0; i < c->buttonCount; i++) {
        const MnuButton& b = c->buttons[i];
        const size_t start = w.size();
        w.fixedString(b.name, MNU_NAME);
        w.fixedString(b.window, MNU_NAME);
        w.fixedString(b.imageName, MNU_NAME);
        w.u8(static_cast<uint8_t>(b.hotKey));
        // Three zero bytes pad the one-byte hot key to 4.
        w.zeros(3);
        for (int32_t v : {b.picture, b.width, b.height, b.bytesPerFrame, b.group, b.x, b.y, b.pressCountdown})
            w.i32(v);
        w.fixedString(b.soundEvent, MNU_NAME);
        w.fixedString(b.textKey, MNU_NAME);
        w.fixedString(b.fontName, MNU_NAME);
        w.zeros(6 * 4);  // window, caption, image and the three callbacks
        for (int32_t v : {b.state, b.previousState, b.stateAfterPress, b.flags, b.pressTime, b.repeatTime,
                          b.repeating})
            w.i32(v);
        // A record of any other length stops the dump before anything is written.
        if (w.size() - start != kButtonRecordSize) return -1;
    }
    int h = plat_FileOpen("mnudump.bin", PLAT_OPEN_CREATE);
    if (h < 0) return -1;
    int32_t wrote = plat_FileWrite(h, w.buf.data(), static_cast<uint32_t>(w.size()));
    plat_FileClose(h);
    // Returns 0 only when every byte was written.
    return wrote == static_cast<int32_t>(w.size()) ? 0 : -1;
}

int32_t mnu_Update(MnuContext* c) {
    // The button dump runs while both of these key-table entries show keys down, regardless of the
    // rest of the update.
    if (input_Process.keyqueue.app_KeyState.downTable[(VK_UP & 0x7f) + 128] && input_Process.keyqueue.app_KeyState.downTable[VK_F5]) mnu_ButtonsDump(c);
    // While a transition runs, only its step is taken: no buttons, keys, entries or cursor.
    if (menu_Process.mnu_trans.mnu_Transition.running && menu_Process.mnu_trans.mnu_Transition.step) {
        input_Process.mouse.app_MouseState.leftPressSeen = 0;  // not kept for the screen to come
        return menu_Process.mnu_trans.mnu_Transition.step();
    }
    // The order matters. mnu_ButtonsUpdate pops this tick's key and sets the accept and cancel
    // flags that mnu_KeysDispatch then acts on.
    mnu_ButtonsUpdate(c);
    mnu_KeysDispatch();
    mnu_ImageAreasAnimate(c, 1);
    mnu_ScrollsUpdate(c);
    mnu_EntriesUpdate(c);
    mnu_CreditsStep(c);
    mnu_CursorStep();
    chs_RepeatTick(&menu_Process.mnu_tables.mnu_ZoneList);
    // The press was offered to the buttons and entries once.
    input_Process.mouse.app_MouseState.leftPressSeen = 0;
    menu_Process.mnu_update.mnu_UpdateCount++;
    mnu_Idle();
    return 0;
}

void mnu_ButtonTrack(MnuContext* c, MnuButton* b, int32_t windowX, int32_t windowY, uint32_t key) {
    if (!b) return;
    b->repeating = 0;
    // The button's window-relative rectangle is moved to screen coordinates.
    const MnuRect r = {windowX + b->x, windowY + b->y, windowX + b->x + b->width, windowY + b->y + b->height};
    const int32_t ch = static_cast<int32_t>((key >> 8) & 0xff);
    // The hot key matches the key's character byte, ignoring case, and only for a button in NORMAL
    // or HOVER.
    if (b->hotKey && (b->state == MNU_STATE_NORMAL || b->state == MNU_STATE_HOVER) && key && ch &&
        tolower(ch) == tolower(static_cast<unsigned char>(b->hotKey))) {
        const bool held = b->previousState == MNU_STATE_PRESSED;
        b->state = MNU_STATE_PRESSED;
        // A hot key held from the previous tick fires again after 6 ticks. A fresh hot-key press
        // waits 12 and plays the sound.
        b->pressCountdown = held ? 6 : 12;
        if (!held) mnu_SoundEventPlay(c, b->soundEvent);
        return;
    }
    TrackPointer(c, b, r);
}

void mnu_ButtonsUpdate(MnuContext* c) {
    if (!c) return;
    uint32_t key = 0;
    // While an entry captures keys, the queue is left to it and no accept or cancel is flagged.
    if (!menu_Process.mnu_tables.mnu_KeyCapture) {
        key = app_KeyQueuePop();
        const uint32_t vk = key & 0xff;
        if (vk == VK_RETURN || vk == VK_SPACE) menu_Process.mnu_update.acceptPending = 1;
        if (vk == VK_ESCAPE) menu_Process.mnu_update.cancelPending = 1;
    }
    // The loop stops at the first unnamed button.
    for (int32_t i = 0; i < c->buttonCount && c->buttons[i].name[0]; i++) {
        MnuButton* b = &c->buttons[i];
        // The window record is looked up once and cached.
        if (!b->windowRecord) b->windowRecord = mnu_WindowFind(c, b->window);
        MnuWindow* w = b->windowRecord;
        if (!Shown(w)) continue;
        mnu_ButtonTrack(c, b, w->x, w->y, key);
        if (b->state != b->previousState) b->flags |= MNU_BUTTON_REDRAW;
        MnuTextArea* caption = CaptionOf(c, b);
        // previousState is recorded before the switch changes the state, so next tick's tracking
        // knows whether the button was held.
        b->previousState = b->state;
        if (b->flags & (MNU_BUTTON_REDRAW | MNU_BUTTON_HOVER)) CaptionRedraw(caption, b);
        const int32_t shownPicture = b->picture;
        // The pictures are 0 for normal, 1 for hover, 2 for pressed or latched and 3 for disabled.
        switch (b->state) {
        case MNU_STATE_NORMAL: b->picture = 0; break;
        case MNU_STATE_HOVER:
            b->picture = 1;
            // HOVER lasts one tick and goes back to NORMAL, so the pointer is tested afresh next
            // tick.
            b->state = MNU_STATE_NORMAL;
            break;
        case MNU_STATE_PRESSED:
            b->stateAfterPress = MNU_STATE_NORMAL;
            // For a radio button, the rest of its group goes back to NORMAL, except disabled
            // members.
            if (b->flags & MNU_BUTTON_RADIO) mnu_ButtonGroupSetState(c, i, b->group, MNU_STATE_NORMAL, 1);
            b->picture = 2;
            if (b->pressCountdown > 0) b->pressCountdown--;
            // With pressTime 3, the press tick sets 3 and this line lowers it to 2, so the action
            // fires on the third tick. pressTime 0 fires on the press tick. If the button is still
            // held after firing, the next tick sees previousState PRESSED and repeats after
            // repeatTime.
            if (b->pressCountdown == 0) {
                Call(b->action);
                if (b->flags & MNU_BUTTON_NO_REPEAT) b->waitRelease = 1;
                b->state = (b->flags & MNU_BUTTON_LATCHING) ? MNU_STATE_LATCHED : MNU_STATE_NORMAL;
            }
            break;
        case MNU_STATE_DISABLED: b->picture = 3; break;
        case MNU_STATE_LATCHED: b->picture = 2; break;
        default: break;
        }
        // Reopening a window sets its buttons' pictures back to the first;
        // one whose state did not change is drawn again with its own, and
        // its caption over it.
        if (b->picture != shownPicture) {
            b->flags |= MNU_BUTTON_REDRAW;
            CaptionRedraw(caption, b);
        }
    }
}

void mnu_AcceptKeyCallbackSet(MnuHandler routine) { menu_Process.mnu_update.accept = routine; }
void mnu_CancelKeyCallbackSet(MnuHandler routine) { menu_Process.mnu_update.cancel = routine; }

void mnu_KeysDispatch(void) {
    if (menu_Process.mnu_tables.mnu_KeyCapture) return;
    // When both are pending, cancel runs before accept; both flags are cleared afterwards.
    if (menu_Process.mnu_update.cancelPending && menu_Process.mnu_update.cancel) menu_Process.mnu_update.cancel(0);
    if (menu_Process.mnu_update.acceptPending && menu_Process.mnu_update.accept) menu_Process.mnu_update.accept(0);
    menu_Process.mnu_update.acceptPending = menu_Process.mnu_update.cancelPending = 0;
}

// ---------------------------------------------------------------------------
// Buttons.

void mnu_ButtonSetStateRecord(MnuButton* b, int32_t state) {
    // Setting the state a button already has does nothing. stateAfterPress follows the new state.
    if (!b || b->state == state) return;
    b->state = b->stateAfterPress = state;
    switch (state) {
    case MNU_STATE_NORMAL: b->picture = 0; break;
    case MNU_STATE_HOVER: b->picture = 1; break;
    case MNU_STATE_PRESSED:
        b->picture = 2;
        // A press set from here waits the repeat time.
        b->pressCountdown = b->repeatTime;
        break;
    case MNU_STATE_DISABLED:
        // A button disabled while hovered gets its hoverOut call first.
        if ((b->flags & MNU_BUTTON_HOVER) && b->hoverOut && b->hoverOut->handler) Call(b->hoverOut);
        b->picture = 3;
        break;
    case MNU_STATE_LATCHED: b->picture = 2; break;
    default: break;
    }
    b->flags |= MNU_BUTTON_REDRAW;
    // The hover flag is cleared, so hoverIn fires again when the pointer next enters.
    b->flags &= ~MNU_BUTTON_HOVER;
    // Only an already cached caption is updated, which is why callers fetch it with CaptionOf
    // first.
    if (b->caption) {
        b->caption->state = state;
        b->caption->flags |= MNU_AREA_REDRAW;
    }
}

void mnu_ButtonSetState(MnuContext* c, const char* name, int32_t state) {
    MnuButton* b = mnu_ButtonFind(c, name);
    if (!b) return;
    CaptionOf(c, b);
    mnu_ButtonSetStateRecord(b, state);
}

int32_t mnu_ButtonGetState(MnuContext* c, const char* name) {
    MnuButton* b = mnu_ButtonFind(c, name);
    return b ? b->state : -1;
}

int32_t mnu_ButtonGroupSetState(MnuContext* c, int32_t skipIndex, int32_t group, int32_t state, int32_t skipDisabled) {
    if (!c) return 0;
    for (int32_t i = 0; i < c->buttonCount && c->buttons[i].name[0]; i++) {
        MnuButton* b = &c->buttons[i];
        if (i == skipIndex || b->group != group) continue;
        if (skipDisabled && b->state == MNU_STATE_DISABLED) continue;
        CaptionOf(c, b);
        mnu_ButtonSetStateRecord(b, state);
    }
    // Returns buttonCount whatever number of buttons changed.
    return c->buttonCount;
}

void mnu_ButtonSetPressTimes(MnuContext* c, const char* name, int32_t pressTicks, int32_t repeatTicks) {
    if (MnuButton* b = mnu_ButtonFind(c, name)) {
        b->pressTime = pressTicks;
        b->repeatTime = repeatTicks;
    }
}

void mnu_ButtonSetFlags(MnuContext* c, const char* name, int32_t bits) {
    if (MnuButton* b = mnu_ButtonFind(c, name)) b->flags |= bits;
}

void mnu_ButtonTextAreaSet(MnuContext* c, const char* areaName, const char* buttonName) {
    MnuButton* b = mnu_ButtonFind(c, buttonName);
    if (b) b->caption = mnu_TextAreaFind(c, areaName);
}

void mnu_ButtonImageLink(MnuContext* c, MnuButton* b) {
    if (!b) return;
    if (!b->image && b->imageName[0]) b->image = mnu_ImageFind(c, b->imageName);
    MnuImage* im = b->image;
    if (!im) return;
    // The image is loaded only when it has neither pixels nor a display copy.
    if (!im->pixels && !im->displayCopy) mnu_ImageLoad(im);
    b->picture = 0;
    b->width = im->width;
    // Sizes are per frame: an image 120 high with 4 frames gives buttons 30 high.
    b->height = im->height / FrameCount(im);
    b->bytesPerFrame = im->bitsPerPixel / 8 * b->width * b->height;
}

// ---------------------------------------------------------------------------
// Windows.

void mnu_WindowShow(MnuContext* c, const char* name) {
    MnuWindow* w = mnu_WindowFind(c, name);
    if (!w) return;
    // Only this function sets the shown flag; mnu_WindowOpen links images without setting it.
    w->flags |= MNU_WINDOW_SHOWN;
    mnu_WindowRefreshRecord(c, w, nullptr, 0);
}

void mnu_WindowOpen(MnuContext* c, const char* name) {
    MnuWindow* w = mnu_WindowFind(c, name);
    if (!w) return;
    // A load result of 0 counts as success, and the window then takes the image's size.
    if (w->image && !w->image->pixels && !w->image->displayCopy && mnu_ImageLoad(w->image) == 0) {
        w->width = w->image->width;
        w->height = w->image->height;
    }
    // Buttons and image areas belong to the window by a case-insensitive name match.
    for (int32_t i = 0; i < c->buttonCount && c->buttons[i].name[0]; i++)
        if (strcasecmp(c->buttons[i].window, w->name) == 0) mnu_ButtonImageLink(c, &c->buttons[i]);
    for (int32_t i = 0; i < c->imageAreaCount && c->imageAreas[i].name[0]; i++)
        if (strcasecmp(c->imageAreas[i].window, w->name) == 0) mnu_ImageAreaLink(c, &c->imageAreas[i]);
}

// True when a button of a shown window other than `w` draws the image: a
// picture shared between windows stays loaded while one of them shows.
static bool ImageInUse(MnuContext* c, const MnuWindow* w, const MnuImage* im) {
    for (int32_t i = 0; i < c->buttonCount && c->buttons[i].name[0]; i++) {
        const MnuButton* b = &c->buttons[i];
        // Buttons of window w itself are skipped.
        if (b->image != im || strcasecmp(b->window, w->name) == 0) continue;
        if (Shown(b->windowRecord ? b->windowRecord : mnu_WindowFind(c, b->window))) return true;
    }
    return false;
}

void mnu_WindowHide(MnuContext* c, const char* name) {
    MnuWindow* w = mnu_WindowFind(c, name);
    if (!w) return;
    w->flags &= ~MNU_WINDOW_SHOWN;
    // The window's own image is unloaded without any check for sharing.
    mnu_ImageUnload(w->image);
    for (int32_t i = 0; i < c->buttonCount && c->buttons[i].name[0]; i++) {
        MnuButton* b = &c->buttons[i];
        if (strcasecmp(b->window, w->name) != 0) continue;
        if (b->image && !ImageInUse(c, w, b->image)) mnu_ImageUnload(b->image);
        // Disabled and latched buttons keep their state across a hide; the others and their
        // captions go back to NORMAL.
        if (b->state == MNU_STATE_DISABLED || b->state == MNU_STATE_LATCHED) continue;
        b->state = MNU_STATE_NORMAL;
        if (MnuTextArea* caption = CaptionOf(c, b)) caption->state = MNU_STATE_NORMAL;
    }
    // Image areas showing a picture just unloaded are linked again when
    // their window opens.
    for (int32_t i = 0; i < c->imageAreaCount && c->imageAreas[i].name[0]; i++) {
        MnuImageArea* a = &c->imageAreas[i];
        // Clearing the frame pointers makes ShowFrame ignore these areas until they are linked
        // again.
        if (a->image && !a->image->pixels && !a->image->displayCopy) a->frameBase = a->framePixels = nullptr;
    }
}

void mnu_WindowsCloseAll(MnuContext* c) {
    // The key queue and the pending accept and cancel flags are cleared even when the context is
    // null.
    app_KeyQueueClear();
    menu_Process.mnu_update.acceptPending = menu_Process.mnu_update.cancelPending = 0;
    if (!c) return;
    for (int32_t i = 0; i < c->windowCount && c->windows[i].name[0]; i++) mnu_WindowHide(c, c->windows[i].name);
}

// ---------------------------------------------------------------------------
// Text entries.

void mnu_EntryBind(MnuContext* c, const char* name, char* buffer, int32_t size, MnuHandler callback,
                   const char* fontName) {
    MnuEntry* e = mnu_EntryFind(c, name);
    if (!e) return;
    e->buffer = buffer;
    e->bufferSize = size;
    e->callback = callback;
    e->bound = 1;
    if (!e->area) e->area = mnu_TextAreaFind(c, e->name);
    if (!e->area) return;
    // The font name is copied and truncated to the area's field.
    if (fontName) snprintf(e->area->fontName, sizeof e->area->fontName, "%s", fontName);
    mnu_TextAreaSetText(c, e->area->name, buffer);
}

int32_t mnu_EntryBegin(MnuContext* c, const char* name) {
    MnuEntry* e = mnu_EntryFind(c, name);
    if (!e || !e->bound || !e->area) return 0;
    e->editing = 1;
    // Key capture stops mnu_ButtonsUpdate from popping keys or flagging accept and cancel, so the
    // entry receives every key.
    mnu_KeyCaptureSet(1);
    e->area->state = MNU_STATE_HOVER;
    e->area->flags |= MNU_AREA_CARET;
    // The snapshot is what Escape restores.
    snprintf(menu_Process.mnu_update.undo, sizeof menu_Process.mnu_update.undo, "%s", e->buffer ? e->buffer : "");
    EntryRefresh(c, e);
    return 1;
}

void mnu_EntryEnd(MnuContext* c, const char* name) {
    MnuEntry* e = mnu_EntryFind(c, name);
    if (!e) return;
    e->editing = 0;
    mnu_KeyCaptureSet(0);
    if (e->area) {
        e->area->state = MNU_STATE_NORMAL;
        e->area->flags &= ~MNU_AREA_CARET;
    }
    EntryRefresh(c, e);
    memset(menu_Process.mnu_update.undo, 0, sizeof menu_Process.mnu_update.undo);
}

void mnu_EntriesCommit(MnuContext* c) {
    if (!c) return;
    // EntryAt runs again on each pass, so changes made by a callback are seen.
    for (int32_t i = 0; MnuEntry* e = EntryAt(c, i); i++) {
        if (!e->bound || !e->editing) continue;
        // The callback may end this entry or others, and rebind them.
        if (e->callback) e->callback(0);
        else mnu_EntryEnd(c, e->name);
    }
}

void mnu_EntriesUpdate(MnuContext* c) {
    // The first pass feeds keys to editing entries. The second tracks the pointer for entries that
    // have a button, using the entry's rectangle.
    for (int32_t i = 0; MnuEntry* e = EntryAt(c, i); i++)
        if (e->bound && e->editing) EntryKeys(c, e);
    for (int32_t i = 0; MnuEntry* e = EntryAt(c, i); i++) {
        if (!e->bound || !e->button) continue;
        MnuWindow* w = mnu_WindowFind(c, e->window);
        if (!Shown(w)) continue;
        e->button->repeating = 0;
        MnuRect r = {w->x + e->left, w->y + e->top, w->x + e->right, w->y + e->bottom};
        TrackPointer(c, e->button, r);
    }
}

// ---------------------------------------------------------------------------
// Scroll areas.

void mnu_ScrollAttach(MnuContext* c, const char* name) {
    MnuScroll* s = mnu_ScrollFind(c, name);
    if (!s) return;
    s->context = c;
    s->area = mnu_TextAreaFind(c, s->name);
    // Image text areas are not scrolled; the function returns before setting up arrows, thumb or
    // zone.
    if (!s->area || (s->area->flags & MNU_AREA_IMAGE)) return;
    s->area->firstLine = 0;
    s->up = mnu_ButtonFind(c, s->upButton);
    s->down = mnu_ButtonFind(c, s->downButton);
    // The thumb area starts empty at the track's top left. Linking sets its right and bottom from
    // the thumb image.
    MnuImageArea thumb = {};
    snprintf(thumb.name, sizeof thumb.name, "%s", s->name);
    snprintf(thumb.window, sizeof thumb.window, "%s", s->window);
    snprintf(thumb.imageName, sizeof thumb.imageName, "%s", s->thumbImage);
    thumb.left = thumb.right = s->trackLeft;
    thumb.top = thumb.bottom = s->trackTop;
    thumb.bitsPerPixel = 16;
    if (MnuImageArea* a = mnu_ImageAreaCreate(c, &thumb)) {
        a->flags |= MNU_IMAGE_AREA_REDRAW;
        mnu_ImageAreaLink(c, a);
        s->thumb = a;
    }
    // ScrollOfZone resolves zones against this context, the most recently attached one.
    menu_Process.mnu_update.scrollContext = c;
    // Any earlier zone is removed, so attaching again leaves a single zone.
    if (s->trackZone) chs_ZoneRemove(&menu_Process.mnu_tables.mnu_ZoneList, s->trackZone);
    // The zone covers the track widened 15 pixels to the left, and its user value is the scroll's
    // index.
    s->trackZone = chs_ZoneAdd(&menu_Process.mnu_tables.mnu_ZoneList, s->trackLeft - 15, s->trackTop, s->trackRight, s->trackBottom,
                               static_cast<int32_t>(s - c->scrolls));
    if (s->trackZone) chs_ZoneHandlerAdd(s->trackZone, 2, ThumbDrag, 0);
}

void mnu_ScrollDetach(MnuContext* c, const char* name) {
    MnuScroll* s = mnu_ScrollFind(c, name);
    if (!s || !s->trackZone) return;
    chs_ZoneRemove(&menu_Process.mnu_tables.mnu_ZoneList, s->trackZone);
    s->trackZone = nullptr;
}

void mnu_ScrollSetText(MnuContext* c, const char* name, const char* text) {
    MnuScroll* s = mnu_ScrollFind(c, name);
    if (!s) return;
    if (!s->area) s->area = mnu_TextAreaFind(c, s->name);
    if (s->area) mnu_TextAreaSetText(c, s->area->name, text);
}

void mnu_ScrollUp(MnuScroll* s) {
    if (!s || !s->area || s->step <= 0) return;
    s->area->firstLine -= s->step;
    ClampFirstLine(s);
    ScrollMoved(s);
}

void mnu_ScrollDown(MnuScroll* s) {
    if (!s || !s->area || s->step <= 0) return;
    s->area->firstLine += s->step;
    ClampFirstLine(s);
    ScrollMoved(s);
}

void mnu_ScrollThumbMove(MnuScroll* s, int32_t left, int32_t top) {
    if (!s) return;
    MnuImageArea* t = Thumb(s);
    if (!t) return;
    const int32_t h = ThumbHeight(t);
    // The top is kept inside the track. The track-top clamp runs last, so it wins when the thumb
    // is taller than the track.
    if (top > s->trackBottom - h) top = s->trackBottom - h;
    if (top < s->trackTop) top = s->trackTop;
    t->left = left;
    t->right = left + t->image->width;
    t->top = top;
    t->bottom = top + h;
    t->flags |= MNU_IMAGE_AREA_REDRAW;
    MnuRect r = {s->trackLeft, s->trackTop, s->trackRight, s->trackBottom};
    // The whole track is refreshed so the thumb's old position is drawn over.
    mnu_WindowRefresh(s->context, s->window, &r, 0);
}

void mnu_ScrollsUpdate(MnuContext* c) {
    chs_RepeatTick(&menu_Process.mnu_tables.mnu_ZoneList);
    if (!c) return;
    for (int32_t i = 0; i < c->scrollCount && c->scrolls[i].name[0]; i++) {
        MnuScroll* s = &c->scrolls[i];
        if (!s->area || !Shown(mnu_WindowFind(c, s->window))) continue;
        const int32_t first = s->area->firstLine, lines = s->area->lineCount;
        if (s->up) {
            // The up arrow is disabled exactly when the first line is 0.
            if (first != 0 && s->up->state == MNU_STATE_DISABLED) mnu_ButtonSetStateRecord(s->up, MNU_STATE_NORMAL);
            if (first == 0 && s->up->state != MNU_STATE_DISABLED) mnu_ButtonSetStateRecord(s->up, MNU_STATE_DISABLED);
        }
        if (s->down) {
            // The down arrow is disabled at the last first line (39 for 50 lines with step 10,
            // since 50 - 10 == 40) or when every line fits within step + 1.
            if (lines - s->step == first + 1 || s->step + 1 >= lines)
                mnu_ButtonSetStateRecord(s->down, MNU_STATE_DISABLED);
            else if (s->down->state == MNU_STATE_DISABLED)
                mnu_ButtonSetStateRecord(s->down, MNU_STATE_NORMAL);
        }
        // The dragging flag set by ThumbDrag lasts only until this point in the tick.
        s->dragging = 0;
    }
}

// ---------------------------------------------------------------------------
// Image areas.

void mnu_ImageAreaLink(MnuContext* c, MnuImageArea* a) {
    if (!a) return;
    MnuImage* im = mnu_ImageFind(c, a->imageName);
    a->image = im;
    if (!im) return;
    // If loading fails, the area keeps the image record but its frame pointers are left unchanged.
    if (!im->pixels && !im->displayCopy && mnu_ImageLoad(im) != 0) return;
    const uint8_t* picture = mnu_ImagePicture(im);
    const int32_t frames = FrameCount(im);
    // Frames are 4 bytes a pixel only for display copies on a 32-bit screen, and 2 bytes
    // otherwise.
    const int32_t bytes = im->displayCopy && otw_Process.otw_State.screen.bytesPerPixel == 4 ? 4 : 2;
    a->bitsPerPixel = bytes * 8;
    // A lastFrame of -1 means up to the final frame.
    if (a->lastFrame == -1) a->lastFrame = frames - 1;
    // Example: 2 bytes, 64 wide, 256 high and 4 frames give 8192 bytes a frame and an area 64 by
    // 64.
    a->bytesPerFrame = bytes * im->height * im->width / frames;
    a->right = a->left + im->width;
    a->bottom = a->top + im->height / frames;
    a->frameBase = reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(picture));
    int32_t first = a->firstFrame < 0 ? 0 : a->firstFrame >= frames ? frames - 1 : a->firstFrame;
    a->framePixels = reinterpret_cast<uint16_t*>(const_cast<uint8_t*>(picture) +
                                                 static_cast<int64_t>(first) * a->bytesPerFrame);
    a->flags |= MNU_IMAGE_AREA_REDRAW;
}

namespace {
void ShowFrame(MnuImageArea* a, int32_t frame) {
    if (!a->frameBase || !a->image) return;
    const int32_t frames = FrameCount(a->image);
    if (frame < 0) frame = 0;
    if (frame >= frames) frame = frames - 1;
    a->framePixels = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(a->frameBase) +
                                                 static_cast<int64_t>(frame) * a->bytesPerFrame);
    a->flags |= MNU_IMAGE_AREA_REDRAW;
}
}  // namespace

void mnu_ImageAreasAnimate(MnuContext* c, int32_t shownOnly) {
    if (!c) return;
    for (int32_t i = 0; i < c->imageAreaCount && c->imageAreas[i].name[0]; i++) {
        MnuImageArea* a = &c->imageAreas[i];
        // Areas whose first and last frame are the same are static.
        if (a->firstFrame == a->lastFrame) continue;
        if (shownOnly && !Shown(mnu_WindowFind(c, a->window))) continue;
        // The frame advances every frameDelay + 1 calls and wraps from lastFrame back to
        // firstFrame.
        if (a->tick < a->frameDelay) {
            a->tick++;
            continue;
        }
        a->tick = 0;
        a->frame++;
        if (a->frame > a->lastFrame) a->frame = a->firstFrame;
        ShowFrame(a, a->frame);
    }
}

void mnu_ImageAreaSetFrame(MnuContext* c, const char* name, int32_t frame) {
    MnuImageArea* a = mnu_ImageAreaFind(c, name);
    if (!a) return;
    // Linking again first loads the image if needed.
    mnu_ImageAreaLink(c, a);
    if (!a->image) return;
    ShowFrame(a, frame);
}

void mnu_ImageAreaSetFrames(MnuContext* c, const char* name, int32_t first, int32_t last) {
    MnuImageArea* a = mnu_ImageAreaFind(c, name);
    if (!a || !a->image) return;
    const int32_t frames = a->image->frameCount;
    // Out-of-range values are reset to 0.
    if (first >= frames) first = 0;
    if (last >= frames) last = 0;
    // A last of -1 makes the start the final frame. Because frame + 1 always exceeds -1, animation
    // wraps back to it on every advance and holds there.
    if (last == -1) first = frames > 0 ? frames - 1 : 0;
    a->firstFrame = first;
    a->lastFrame = last;
    a->frame = first;
    ShowFrame(a, first);
}
