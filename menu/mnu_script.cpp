// The menu script "KRX.MNU": every resource and widget of the front end,
// read section by section into the menu context.
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/filetable.h"
#include "base/ini.h"
#include "base/mem.h"
#include "display/draw_fill.h"
#include "display/dsurf.h"
#include "display/pal.h"
#include "menu/mnu.h"
#include "menu/menu_state.h"
#include "display/loadwin.h"

namespace {

// kValue sizes both the raw key value and the Fields copy, so a value line keeps at most 255
// characters. kMaxFields caps how many fields are split out.
constexpr int32_t kValue = 256;
constexpr int32_t kMaxFields = 20;

// The field pointers point into text, so they stay valid only until the next Split or Next on the
// same Fields overwrites it.
struct Fields {
    char text[kValue];
    char* field[kMaxFields];
    int32_t count;
};

// Splits a value at any run of the separator characters.
void Split(const char* value, const char* separators, Fields* f) {
    snprintf(f->text, sizeof f->text, "%s", value);
    f->count = 0;
    char* p = f->text;
    // Runs of separators collapse, so "a, ,b" split at ", " gives two fields, "a" and "b", and an
    // empty field cannot be written. Any field after the twentieth is dropped.
    while (*p && f->count < kMaxFields) {
        while (*p && strchr(separators, *p)) p++;
        if (!*p) break;
        f->field[f->count++] = p;
        while (*p && !strchr(separators, *p)) p++;
        // Only the first separator after a field is overwritten with a terminator; the rest are
        // skipped on the next pass.
        if (*p) *p++ = 0;
    }
}

// Signed decimal; text that is not a number reads as 0.
int32_t Number(const char* s) {
    if (!s) return 0;
    bool negative = false;
    // At most one sign is taken, and reading stops at the first non-digit, so "12ab" gives 12 and
    // "abc" gives 0.
    if (*s == '-' || *s == '+') negative = *s++ == '-';
    int64_t v = 0;
    while (*s >= '0' && *s <= '9') {
        v = v * 10 + (*s++ - '0');
        // Saturating one above INT32_MAX keeps the int64 from overflowing on long digit runs.
        // After the sign is applied, "-99999999999" becomes INT32_MIN exactly, while a positive
        // value is cut to INT32_MAX.
        if (v > INT32_MAX) v = INT32_MAX + int64_t{1};
    }
    v = negative ? -v : v;
    if (v > INT32_MAX) v = INT32_MAX;
    return static_cast<int32_t>(v);
}

// A place on the screen: kept within 16 bits, so that a script's
// coordinates and the sizes added to them stay far from overflowing.
int32_t Coord(const char* s) { return std::clamp(Number(s), -32768, 32767); }

// Bounded copies: names keep 63 characters, file names 15.
void Name(char* dst, const char* src) { snprintf(dst, MNU_NAME, "%s", src ? src : ""); }
void FileName(char* dst, const char* src) { snprintf(dst, MNU_FILE, "%s", src ? src : ""); }

// A null pointer counts as NULL, and the comparison ignores case.
bool IsNull(const char* s) { return !s || strcasecmp(s, "NULL") == 0; }

// Each key line is read into a 256-byte value; a line missing a required
// field is passed over with one message.
bool Next(const char* key, const char* separators, int32_t required, Fields* f) {
    char value[kValue];
    // Key lines are consumed in order. Short lines are reported and skipped, and the loop goes on
    // to the next. On true, f->count may exceed required, which lets callers read optional
    // trailing fields.
    while (ini_KeyGet(key, value, sizeof value, nullptr)) {
        Split(value, separators, f);
        if (f->count >= required) return true;
        fprintf(stderr, "krx: menu script line %s=%s lacks fields (%d of %d), passed over\n", key, value, f->count,
                required);
    }
    return false;
}

// Frames are stacked vertically, so height 120 with 4 frames gives 30. A frame count of zero or
// less is treated as 1.
int32_t FrameHeight(const MnuImage* im) {
    int32_t frames = im->frameCount > 0 ? im->frameCount : 1;
    return im->height / frames;
}

void ReadStrings(MnuContext* c) {
    if (!ini_SectionFind("STRINGS")) return;
    char value[kValue];
    // The resource line comes first; the lines the search read past are lost.
    if (!ini_KeyGet("RESOURCE", value, sizeof value, nullptr)) return;
    Fields f;
    // Only the first field is used, as the resource file name.
    Split(value, ", ", &f);
    if (f.count > 0) {
        char file[MNU_FILE];
        FileName(file, f.field[0]);
        mnu_StringsFromResource(c, file);
    }
    while (Next("STRING", ",", 2, &f)) {
        MnuString s = {};
        Name(s.key, f.field[0]);
        Name(s.inlineText, f.field[1]);
        s.kind = MNU_STRING_INLINE;
        mnu_StringAdd(c, &s);
    }
    mnu_StringsSort(c);
    // Resolving can strip "{hot}" and can add images for "{image}" strings. This section therefore
    // has to run before ReadImages, whose sort then takes those images in too. The loop stops at
    // the first entry with an empty key.
    for (int32_t i = 0; i < c->stringCount && c->strings[i].key[0]; i++) mnu_StringResolve(c, &c->strings[i]);
}

void ReadImages(MnuContext* c) {
    if (!ini_SectionFind("IMAGES")) return;
    Fields f;
    while (Next("IMAGE", ", ", 7, &f)) {
        MnuImage im = {};
        Name(im.name, f.field[0]);
        FileName(im.file, f.field[1]);
        im.flags = Number(f.field[2]);
        im.frameCount = Number(f.field[3]);
        // A frame count of zero or less becomes 1, so later frame maths always has at least one
        // frame.
        if (im.frameCount <= 0) im.frameCount = 1;
        im.offsetX = Coord(f.field[4]);
        im.offsetY = Coord(f.field[5]);
        im.loadNow = Number(f.field[6]);
        // Images are fixed at 16 bits per pixel, matching the 2 bytes per pixel used for
        // bytesPerFrame below.
        im.bitsPerPixel = 16;
        mnu_ImageAdd(c, &im);
    }
    mnu_ImagesSort(c);
}

void ReadSounds(MnuContext* c) {
    Fields f;
    if (ini_SectionFind("SOUNDS")) {
        char value[kValue];
        if (ini_KeyGet("PWF", value, sizeof value, nullptr)) {
            Split(value, ", ", &f);
            // SOUND lines are marked only when the PWF table loads with result 1, and all marked
            // sounds are loaded in one call afterwards.
            if (f.count > 0 && sndtrig_Load(f.field[0], &menu_Process.mnu_tables.mnu_SoundTable) == 1) {
                while (Next("SOUND", ", ", 1, &f)) sndtrig_MarkSound(f.field[0], &menu_Process.mnu_tables.mnu_SoundTable);
                sndtrig_LoadMarked(&menu_Process.mnu_tables.mnu_SoundTable);
            }
        }
    }
    if (ini_SectionFind("SOUNDEVENTS")) {
        // Field 7 must be present to reach the twelve fields, but it is ignored.
        while (Next("SOUNDEVENT", ", ", 12, &f)) {
            MnuSoundEvent e = {};
            Name(e.name, f.field[0]);
            e.request.pitch = Number(f.field[1]);
            e.request.pan = Number(f.field[2]);
            e.request.volume = Number(f.field[3]);
            e.request.voice = Number(f.field[4]);
            e.request.flags = Number(f.field[5]);
            e.request.distance = Number(f.field[6]);
            // Field 7 stands for the completion routine: never taken from text.
            e.request.completion = nullptr;
            e.request.completionArgument = 0;
            // These values are truncated to 16 bits, so 65537 stores as 1.
            e.request.type = static_cast<uint16_t>(Number(f.field[8]));
            e.request.subtype = static_cast<uint16_t>(Number(f.field[9]));
            e.request.id = static_cast<uint16_t>(Number(f.field[10]));
            e.fourth = static_cast<uint16_t>(Number(f.field[11]));
            mnu_SoundEventAdd(c, &e);
        }
    }
    // Sorting runs even when neither section exists.
    mnu_SoundEventsSort(c);
}

void ReadRgbs(MnuContext* c) {
    if (!ini_SectionFind("RGBS")) return;
    Fields f;
    while (Next("RGB", ", ", 4, &f)) {
        MnuRgb r = {};
        Name(r.name, f.field[0]);
        // Colour components are stored as read, with no range check.
        r.red = Number(f.field[1]);
        r.green = Number(f.field[2]);
        r.blue = Number(f.field[3]);
        mnu_RgbAdd(c, &r);
    }
    mnu_RgbsSort(c);
}

void ReadFonts(MnuContext* c) {
    if (!ini_SectionFind("FONTS")) return;
    Fields f;
    while (Next("FONT", ", ", 8, &f)) {
        MnuFont font = {};
        Name(font.name, f.field[0]);
        FileName(font.file, f.field[1]);
        // Fields 2 to 7 name the six colours. A name not found leaves that colour zeroed.
        for (int32_t i = 0; i < 6; i++)
            if (MnuRgb* r = mnu_RgbFind(c, f.field[2 + i])) font.colours[i] = *r;
        // Fonts naming the same file share one BitmapFont pointer, and only the first such entry
        // loads it.
        if (MnuFont* shared = mnu_FontFindByFile(c, font.file)) {
            font.block = shared->block;
        } else {
            auto* bf = static_cast<BitmapFont*>(mem_AllocEx(sizeof(BitmapFont), 8, "mnu Font"));
            if (bf) {
                *bf = BitmapFont{};
                // On success the glyph image is remapped against the second palette, and the line
                // height is taken from font_State as set by this load. On failure the memory is
                // freed and the entry is still added, with no font.
                if (font_Load(font.file, bf, FONT_LOAD_SCAN) == 0) {
                    pal_GreyRemap(bf->image, pal_Process.pal_Second.palette, bf->width * bf->height);
                    font.block.font = bf;
                    font.block.lineHeight = font_State.textHeight;
                } else {
                    mem_Free(bf);
                }
            }
        }
        mnu_FontAdd(c, &font);
    }
    mnu_FontsSort(c);
}

void ReadCursors(MnuContext* c) {
    if (!ini_SectionFind("CURSORS")) return;
    Fields f;
    while (Next("CURSOR", ", ", 5, &f)) {
        MnuCursor cur = {};
        Name(cur.name, f.field[0]);
        Name(cur.imageName, f.field[1]);
        cur.frameDelay = Number(f.field[2]);
        cur.hotX = Coord(f.field[3]);
        cur.hotY = Coord(f.field[4]);
        mnu_CursorAdd(c, &cur);
    }
    mnu_CursorsSort(c);
}

// The image's picture, loaded on this first use; null for "NULL" or a file
// that does not load.
MnuImage* LoadedImage(MnuContext* c, const char* name) {
    if (IsNull(name)) return nullptr;
    MnuImage* im = mnu_ImageFind(c, name);
    if (!im || mnu_ImageLoad(im) != 0) return nullptr;
    return im;
}

void ReadWindows(MnuContext* c) {
    if (!ini_SectionFind("WINDOWS")) return;
    Fields f;
    while (Next("WND", ", ", 6, &f)) {
        MnuWindow w = {};
        Name(w.name, f.field[0]);
        w.layer = Number(f.field[1]);
        w.x = Coord(f.field[2]);
        w.y = Coord(f.field[3]);
        // A window without a loadable image gets a 640 by 480 default size.
        w.width = 640;
        w.height = 480;
        if ((w.image = LoadedImage(c, f.field[4])) != nullptr) {
            w.width = w.image->width;
            w.height = w.image->height;
        }
        // The pointer goes into the font table, which ReadFonts has already sorted.
        if (MnuFont* font = mnu_FontFind(c, f.field[5])) w.font = &font->block;
        mnu_WindowAdd(c, &w);
    }
    mnu_WindowsSort(c);
}

void ReadButtons(MnuContext* c) {
    if (!ini_SectionFind("BUTTONS")) return;
    Fields f;
    // Twelve fields are required; a thirteenth, if present, names the sound event.
    while (Next("BUTTON", ", ", 12, &f)) {
        MnuButton b = {};
        Name(b.window, f.field[0]);
        Name(b.imageName, f.field[1]);
        Name(b.name, f.field[2]);
        b.group = Number(f.field[3]);
        b.x = Coord(f.field[4]);
        b.y = Coord(f.field[5]);
        Name(b.textKey, f.field[6]);
        Name(b.fontName, f.field[7]);
        b.flags = Number(f.field[8]);
        b.action = mnu_CallbackFind(c, f.field[9]);
        b.hoverIn = mnu_CallbackFind(c, f.field[10]);
        b.hoverOut = mnu_CallbackFind(c, f.field[11]);
        if (f.count > 12) Name(b.soundEvent, f.field[12]);
        b.state = MNU_STATE_NORMAL;
        if ((b.image = LoadedImage(c, b.imageName)) != nullptr) {
            b.width = b.image->width;
            b.height = FrameHeight(b.image);
            // At 2 bytes per pixel, a 100 by 30 frame takes 6000 bytes.
            b.bytesPerFrame = b.width * b.height * 2;
        }
        // A caption is made only when both the text key and the font name are something other than
        // NULL.
        bool caption = !IsNull(f.field[6]) && !IsNull(f.field[7]);
        if (caption) {
            MnuString* s = mnu_StringFind(c, b.textKey);
            MnuFont* font = mnu_FontFind(c, b.fontName);
            int32_t textWidth = 0, lineHeight = 0;
            if (font && font->block.font) {
                lineHeight = font->block.lineHeight;
                if (s && s->text) textWidth = font_StringWidth(s->text, font->block.font);
            }
            // Without an image the button is sized from its caption, so text 84 wide gives width
            // 100 and a height of one line.
            if (!b.image) {
                b.width = textWidth + 16;
                b.height = lineHeight;
            }
            int32_t left = 0, top = 0;
            // The script point is turned into the top-left corner. For a centred caption at 320,
            // 240 with size 100 by 30, the corner is 270, 225. With no caption flag the button
            // moves to 0, 0.
            if (b.flags & (MNU_BUTTON_CAPTION_AT | MNU_BUTTON_CAPTION_LEFT | MNU_BUTTON_CAPTION_RIGHT)) {
                left = b.x, top = b.y;
            } else if (b.flags & MNU_BUTTON_CAPTION_ENDS) {
                left = b.x - b.width, top = b.y;
            } else if (b.flags & MNU_BUTTON_CAPTION_CENTRED) {
                left = b.x - b.width / 2, top = b.y - b.height / 2;
            }
            b.x = left;
            b.y = top;
            MnuTextArea a = {};
            Name(a.name, b.name);
            Name(a.window, b.window);
            Name(a.fontName, b.fontName);
            Name(a.stringKey, b.textKey);
            a.flags = b.flags;
            a.left = left, a.top = top, a.right = left + b.width, a.bottom = top + b.height;
            a.state = MNU_STATE_NORMAL;
            // The hot key is copied to both the caption area and the button.
            if (s) a.hotKey = b.hotKey = s->hotKey;
            mnu_TextAreaAdd(c, &a);
        }
        mnu_ButtonAdd(c, &b);
    }
    mnu_ButtonsSort(c);
}

void ReadEntries(MnuContext* c) {
    if (!ini_SectionFind("TEXT_ENTRY_AREAS")) return;
    Fields f;
    while (Next("TEXTENTRY", ", ", 6, &f)) {
        MnuEntry e = {};
        Name(e.window, f.field[0]);
        Name(e.name, f.field[1]);
        e.left = Coord(f.field[2]);
        e.top = Coord(f.field[3]);
        e.right = Coord(f.field[4]);
        e.bottom = Coord(f.field[5]);
        // The lookup relies on ReadButtons having already run and sorted the buttons.
        if (f.count > 6) e.button = mnu_ButtonFind(c, f.field[6]);
        MnuTextArea a = {};
        Name(a.name, e.name);
        Name(a.window, e.window);
        a.left = e.left, a.top = e.top, a.right = e.right, a.bottom = e.bottom;
        a.state = MNU_STATE_NORMAL;
        // Each entry field also gets a text area with the same bounds, which ReadTextAreas later
        // sorts together with the others.
        mnu_TextAreaAdd(c, &a);
        mnu_EntryAdd(c, &e);
    }
    mnu_EntriesSort(c);
}

void ReadScrolls(MnuContext* c) {
    if (!ini_SectionFind("SCROLL_AREAS")) return;
    Fields f;
    while (Next("SCROLL", ", ", 15, &f)) {
        MnuScroll s = {};
        Name(s.window, f.field[0]);
        Name(s.name, f.field[1]);
        Name(s.upButton, f.field[2]);
        Name(s.downButton, f.field[3]);
        Name(s.fontName, f.field[4]);
        Name(s.thumbImage, f.field[5]);
        s.textLeft = Coord(f.field[6]);
        s.textTop = Coord(f.field[7]);
        s.textRight = Coord(f.field[8]);
        s.textBottom = Coord(f.field[9]);
        s.trackLeft = Coord(f.field[10]);
        s.trackTop = Coord(f.field[11]);
        s.trackRight = Coord(f.field[12]);
        s.trackBottom = Coord(f.field[13]);
        s.pageFactor = Number(f.field[14]);
        // The scroll keeps a pointer back to its context. Its buttons are looked up in the table
        // ReadButtons sorted.
        s.step = 1;
        s.context = c;
        s.up = mnu_ButtonFind(c, s.upButton);
        s.down = mnu_ButtonFind(c, s.downButton);
        MnuTextArea a = {};
        Name(a.name, s.name);
        Name(a.window, s.window);
        Name(a.fontName, s.fontName);
        a.left = s.textLeft, a.top = s.textTop, a.right = s.textRight, a.bottom = s.textBottom;
        a.flags = MNU_AREA_WRAPPED;
        a.state = MNU_STATE_NORMAL;
        mnu_TextAreaAdd(c, &a);
        mnu_ScrollAdd(c, &s);
    }
    mnu_ScrollsSort(c);
}

void ReadTextAreas(MnuContext* c) {
    if (ini_SectionFind("TEXT_AREAS")) {
        Fields f;
        while (Next("TEXT", ", ", 9, &f)) {
            MnuTextArea a = {};
            Name(a.window, f.field[0]);
            Name(a.name, f.field[1]);
            Name(a.stringKey, f.field[2]);
            Name(a.fontName, f.field[3]);
            a.left = Coord(f.field[4]);
            a.top = Coord(f.field[5]);
            a.right = Coord(f.field[6]);
            a.bottom = Coord(f.field[7]);
            a.flags = Number(f.field[8]);
            a.state = MNU_STATE_NORMAL;
            mnu_TextAreaAdd(c, &a);
        }
    }
    // Caption areas of the buttons lie in the same table.
    mnu_TextAreasSort(c);
    // This runs after buttons, entries and scrolls so that their areas are sorted and linked as
    // well. Each area with a string key takes that string's resolved text. The loop stops at the
    // first area with an empty name.
    for (int32_t i = 0; i < c->textAreaCount && c->textAreas[i].name[0]; i++) {
        MnuTextArea* a = &c->textAreas[i];
        if (MnuString* s = a->stringKey[0] ? mnu_StringFind(c, a->stringKey) : nullptr) a->text = s->text;
    }
}

void ReadImageAreas(MnuContext* c) {
    if (!ini_SectionFind("IMAGE_AREAS")) return;
    Fields f;
    while (Next("IMAGE_AREA", ", ", 8, &f)) {
        MnuImageArea a = {};
        Name(a.window, f.field[0]);
        Name(a.name, f.field[1]);
        Name(a.imageName, f.field[2]);
        a.left = Coord(f.field[3]);
        a.top = Coord(f.field[4]);
        a.frameDelay = Number(f.field[5]);
        a.firstFrame = Number(f.field[6]);
        a.lastFrame = Number(f.field[7]);
        a.bitsPerPixel = 16;
        // Without an image the area is empty, its right and bottom equal to its left and top.
        a.right = a.left;
        a.bottom = a.top;
        if ((a.image = LoadedImage(c, a.imageName)) != nullptr) {
            int32_t h = FrameHeight(a.image);
            a.right = a.left + a.image->width;
            a.bottom = a.top + h;
            a.bytesPerFrame = a.image->width * h * 2;
            // A last frame of -1 means through the image's final frame, so 8 frames gives 7.
            if (a.lastFrame == -1) a.lastFrame = a.image->frameCount - 1;
            a.frameBase = a.image->pixels;
        }
        a.frame = a.firstFrame;
        a.framePixels = a.frameBase;
        a.flags = MNU_BUTTON_REDRAW;
        mnu_ImageAreaAdd(c, &a);
    }
    mnu_ImageAreasSort(c);
}

}  // namespace

// Text comes from inlineText for inline strings. For resource strings, inlineText is read as a
// number that indexes the resource table. Any other kind, or a failed lookup, gives "Load
// Failure". Markers are processed only once per string, guarded by the MARKED bit.
void mnu_StringResolve(MnuContext* c, MnuString* s) {
    if (!s) return;
    // Static, so the pointer stays valid after return. Failed strings are not marked, so a later
    // call tries again.
    static char loadFailure[] = "Load Failure";
    switch (s->kind & MNU_STRING_KIND_MASK) {
    case MNU_STRING_INLINE: s->text = s->inlineText; break;
    case MNU_STRING_RESOURCE: {
        FileTableEntry* e =
            c && c->stringResource ? file_TableEntryGet(c->stringResource, static_cast<uint32_t>(Number(s->inlineText)))
                                   : nullptr;
        // The resource table is the menu's own copy; its texts may change.
        s->text = e && e->text ? const_cast<char*>(e->text) : loadFailure;
        break;
    }
    default: s->text = loadFailure; break;
    }
    if (s->text == loadFailure || (s->kind & MNU_STRING_MARKED)) return;
    s->kind |= MNU_STRING_MARKED;
    // Only the five marker characters are removed, so "{hot}Quit" becomes "Quit" with hot key 'Q'.
    // Nothing happens for text of 256 or more characters, or when the marker ends the text.
    if (char* hot = strstr(s->text, "{hot}")) {
        size_t length = strlen(s->text);
        if (length < 256 && hot[5]) {
            s->hotKey = hot[5];
            memmove(hot, hot + 5, strlen(hot + 5) + 1);
        }
    }
    // The rest of the text after "{image}", cut to the file-name limit, names an image file loaded
    // at once under the string's key. The text itself keeps the marker.
    if (char* image = strstr(s->text, "{image}")) {
        s->kind |= MNU_STRING_IMAGE;
        MnuImage im = {};
        Name(im.name, s->key);
        FileName(im.file, image + 7);
        im.flags = 1;
        im.frameCount = 1;
        im.loadNow = 1;
        im.bitsPerPixel = 16;
        mnu_ImageAdd(c, &im);
    }
}

void mnu_LoadProgress(int32_t percent) {
    // The percent becomes a fraction, so 35 gives 0.35. The call to mnu_Idle then lets the
    // progress be drawn.
    loadwin_Process.app_LoadingFraction = static_cast<float>(percent) * 0.01f;
    mnu_Idle();
}

void mnu_ScriptLoad(const char* file, MnuContext* c) {
    // When the script fails to load, the context is left untouched, because reset happens only
    // afterwards.
    if (!c || !file || !ini_LoadKeepCase(file)) return;
    mnu_LoadProgress(0);
    // The order matters: strings before images, colours before fonts, images and fonts before
    // windows and buttons, buttons before entries and scrolls, and text areas after all the areas
    // they sort and link.
    mnu_Reset(c);
    ReadStrings(c);
    mnu_LoadProgress(5);
    ReadImages(c);
    mnu_LoadProgress(10);
    ReadSounds(c);
    mnu_LoadProgress(20);
    ReadRgbs(c);
    mnu_LoadProgress(25);
    ReadFonts(c);
    mnu_LoadProgress(30);
    ReadCursors(c);
    mnu_LoadProgress(35);
    ReadWindows(c);
    mnu_LoadProgress(50);
    ReadButtons(c);
    mnu_LoadProgress(60);
    ReadEntries(c);
    mnu_LoadProgress(70);
    ReadScrolls(c);
    mnu_LoadProgress(80);
    ReadTextAreas(c);
    mnu_LoadProgress(85);
    ReadImageAreas(c);
    mnu_LoadProgress(90);
    menu_Process.mnu_script.mnu_TextLineBuffer = static_cast<char*>(mem_AllocEx(MNU_TEXT_LINE_BUFFER, 4, "mnu FontLine Buffer"));
    mnu_LoadProgress(95);
    // The script stays loaded until every section is read. The palette matcher and shade table are
    // set up only after that.
    ini_Unload();
    pal_SelectMatcher(0);
    pal_InstallShadeTable();
    mnu_TransitionFree();
    mnu_LoadProgress(100);
}
