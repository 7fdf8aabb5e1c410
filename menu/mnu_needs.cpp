// What the front end's screens look up in the menu script by name, and the
// check at start-up that the script gives all of it: a script cut short (or
// damaged) would otherwise run on with screens that lack their buttons,
// texts or windows.
#include <cstdio>
#include <cstring>

#include "menu/mnu.h"

namespace {

// The windows the screens open.
const char* const kWindows[] = {
    "WndMain", "WndCredits", "WndQuickMis", "WndOption", "WndOptionPage1", "WndOptionPage2", "WndOptionPage3",
    "WndOptionPage4", "WndOptionRemap", "WndOptPage1Panel1", "WndOptPage1Panel2", "WndOptPage1Panel3",
    "WndOptPage1Panel4", "WndOptPage1Panel5", "WndOptPage1Panel6", "WndOptPage1Panel7", "WndOptPage2Panel3",
    "WndOptPage3Panel1", "WndOptPage3PanelV1", "WndOptPage3PanelV2", "WndOptPage3Panel2", "WndOptPage3Panel3",
    "WndOptPage3Panel4", "WndOptPage3Panel5", "WndOptPage3Panel6", "WndOptPage3Panel8", "WndOptPage4Panel1",
    "WndOptPage4Panel2", "WndOptPage4Panel3", "WndOptPage4Panel4", "WndOptPage4Panel5", "WndOptPage4Panel6",
    "WndOptPage4Panel7", "WndOptPage4Panel8", "WndOptPage2Panel5", "WndDlg", "Wnd3DDlg", "WndMisBrief", "WndAnime",
    "WndLoading", "WndLoadOut", "WndNewCamp", "WndNewCampPage1", "WndNewCampPage2", "WndNewCampPage3", "WndCampDlg",
    "WndStats", "WndSplash", "WndContest", "WndMap", "WndMulti", "WndMultiTCPIP", "WndMultiModem", "WndMultiSerial",
    "WndMultiIPX", "WndMultiZelvoria", "WndMultiPlate", "WndPwDlg", "WndMultiOption", "WndMultiPw", "WndHost",
    "WndHostDM", "WndHostCTF", "WndLaunch"
};

// The text areas the screens fill or measure (captions of buttons included).
const char* const kTextAreas[] = {
    "TxtQMSel0", "TxtQMSel1", "TxtQMSel2", "TxtQMSel3", "TxtQMSel4", "TxtQMSel5", "TxtQMBriefing", "TxtOptPage",
    "TxtOptLabelOPT_L_SCREENSIZE", "TxtOptScreenSize", "TxtOptLabelOPT_L_SCREENRES", "TxtOptScreenRes",
    "TxtOptLabelOPT_L_SCREEN3D", "TxtOptScreen3D", "TxtOptLabelOPT_L_MENUS", "TxtOptMenusWindowed",
    "TxtOptLabelOPT_L_HWACCEL", "TxtOptHardwareAccel", "TxtOptLabelOPT_L_3DDEVICE", "TxtOpt3DDevice",
    "TxtOptLabelOPT_L_BITDEPTH", "TxtOptBitDepth", "TxtOptLabelOPT_L_MUSIC", "TxtOptMusic", "TxtOptLabelOPT_L_JOY",
    "TxtOptJoy", "TxtOptLabelOPT_L_CURJOY", "TxtOptCurrentJoy", "TxtOptLabelOPT_L_FF", "TxtOptForceFeedback",
    "TxtOptLabelOPT_L_JOYTYPE", "TxtOptJoyType", "TxtOptLabelOPT_L_TRIG", "TxtOptTrig", "TxtOptLabelOPT_L_THROTTLE",
    "TxtOptThrottle", "TxtOptLabelOPT_L_RUDDER", "TxtOptRudder", "TxtOptLabelOPT_L_STEER", "TxtOptSteer",
    "TxtOptLabelOPT_L_MEM", "TxtOptMem", "TxtOptLabelOPT_L_BO", "TxtOptBO", "TxtOptLabelOPT_L_SHOOT", "TxtOptShoot",
    "TxtOptLabelOPT_L_GEAR", "TxtOptGear", "TxtOptLabelOPT_L_BALANCE", "TxtOptBalance", "TxtOptLabelOPT_L_FLAME",
    "TxtOptFlame", "TxtOptLabelOPT_L_FLAT", "TxtOptFlat", "TxtOptLabelOPT_L_COCK", "TxtOptCock",
    "TxtOptLabelOPT_L_EASY", "TxtOptEasy", "TxtOptLabelOPT_L_DLG", "TxtOptDlg", "TxtOptLabelOPT_L_SFXVOL",
    "TxtOptLabelOPT_L_MUSICVOL", "TxtOptLabelOPT_L_TEXTURE", "TxtOptLabelOPT_L_DLGVOL", "TxtOptLabelOPT_L_WEAPVOL",
    "TxtOptLabelOPT_L_CUESVOL", "TxtRemapItem1A", "TxtRemapItem1B", "TxtRemapItem2A", "TxtRemapItem2B",
    "TxtRemapItem3A", "TxtRemapItem3B", "TxtRemapItem4A", "TxtRemapItem4B", "TxtRemapItem5A", "TxtRemapItem5B",
    "TxtRemapItem6A", "TxtRemapItem6B", "TxtRemapItem7A", "TxtRemapItem7B", "TxtRemapItem8A", "TxtRemapItem8B",
    "TxtRemapItem9A", "TxtRemapItem9B", "TxtRemapItem10A", "TxtRemapItem10B", "TxtRemapItem11A", "TxtRemapItem11B",
    "TxtRemapItem12A", "TxtRemapItem12B", "TxtOptP5Status", "TxtDlgText", "Txt3DDlgLine1", "Txt3DDlgLine2",
    "Txt3DDlgLine3a", "Txt3DDlgLine3", "Txt3DDlgLine4", "Txt3DDlgLine5", "TxtMBBriefHeader", "TxtLOSel1",
    "TxtLOSel2", "TxtLOSel3", "TxtLOSel4", "TxtLOSel5", "TxtLOWeapText1", "TxtLOWeapText2", "TxtLOWeapText3",
    "TxtLOWeapText4", "TxtLOWeapText5", "TxtLOWeapText6", "TxtLODescPos1", "TxtLODescPos2", "TxtLODescPos3",
    "TxtLODescPos4", "TxtLOSimMode", "TxtLODefLoad", "TxtNCSubPage", "TxtNCCurCamp", "TxtNCCampDesc",
    "TxtNCLeftMisLabel", "TxtNCLeftMis", "TxtNCCurMisLabel", "TxtNCCurMis", "TxtNCMedalText", "BtnMPSel0",
    "BtnMPSel1", "BtnMPSel2", "BtnMPSel3", "BtnMPSel4", "BtnMPSel5", "BtnMPSel6", "BtnMPSel7", "BtnMPSel8",
    "BtnMPSel9", "BtnMPSel10", "BtnMPSel11", "BtnMPSel12", "TxtMPCurConnection", "TxtMPSerial", "TxtMPNWConnect",
    "TxtMPStatusBar", "TxtMPSide", "TxtHostSubtitle", "TxtHostPlayer", "TxtHostBlackouts", "TxtHostShare1",
    "TxtHostTOD", "TxtHostTerrain", "TxtHostTerrainSeq", "TxtHostRounds", "TxtHostShare2", "TxtHostSW", "TxtHostAM",
    "TxtHostServer", "TxtHostGame", "TxtHostStatus", "TxtLaunchBox0", "TxtLaunchBox1", "TxtLaunchBox2",
    "TxtLaunchBox3", "TxtLaunchBox4", "TxtLaunchBox5"
};

// The text entries the screens bind.
const char* const kEntries[] = {
    "EntryNCSlot0", "EntryNCSlot1", "EntryNCSlot2", "EntryNCSlot3", "EntryNCSlot4", "EntryNCSlot5", "EntryNCSlot6",
    "EntryNCSlot7", "EntryNCSlot8", "EntryNCSlot9", "EntryMPCurCallSign", "EntryMPSessionPW", "EntryMPIPAddr",
    "EntryMPModem", "EntryPwEntry", "EntrySQName", "EntrySQPW", "EntrySidePW", "EntryHostGameName",
    "EntryHostGamePW", "EntryHostGamePWA", "EntryHostGamePWB", "EntryHostCountry"
};

// The scroll areas the screens fill.
const char* const kScrolls[] = {
    "ScrollMB"
};

// The image areas the screens move or step.
const char* const kImageAreas[] = {
    "WndOptPage2Slider1", "WndOptPage2Slider2", "WndOptPage3Slider1", "WndOptPage2Slider3", "WndOptPage2Slider5",
    "WndOptPage2Slider6", "WndOptRemapKnob", "WndNCMedal1", "WndNCMedal2", "WndNCMedal3", "WndNCMedal4",
    "WndNCMedal5", "WndHostPanel9", "WndHostPanel10"
};

// Fonts and cursors the screens ask for by name.
const char* const kFonts[] = {
    "ARIAL10", "ARIAL10W", "ARIAL12"
};

// 
const char* const kCursors[] = {
    "Cursor1", "Cursor2"
};

// Images the screens draw by name.
const char* const kImages[] = {
    "ImageVSlider", "ImageSMap1", "ImageSMap2", "ImageSMap3", "ImageMap1", "ImageMap2", "ImageMap3",
    "ImageMapIconsB", "ImageMapIconsBl", "ImageMapIconsR", "ImageMapIconsRl"
};

// Callbacks of the table that are not button actions: hover callbacks, key callbacks, and the spare slots of screens whose script leaves them out.
const char* const kNotActions[] = {
    "cbInHover", "cbOutHover", "cbOptArmTog", "cbHostL11", "cbHostR11", "cbLOOutHover", "cbLOHoverX", "cbLOHover0",
    "cbLOHover1", "cbLOHover2", "cbLOHover3", "cbLOHover4", "cbLOInfo0", "cbLOInfo1", "cbLOInfo2", "cbLOInfo3",
    "cbLOInfo4", "cbAnimeAccept", "cbAnimeBack"
};

// Exact, case-sensitive search through the first count entries with strcmp; a count of zero always
// gives false. Used here only to exempt the callbacks in kNotActions from needing a button.
bool Listed(const char* name, const char* const* list, size_t count) {
    for (size_t i = 0; i < count; i++)
        if (strcmp(list[i], name) == 0) return true;
    return false;
}

// A button whose action is the callback of that name.
bool ActionBound(const MnuContext* c, const char* name) {
    // Walks the buttons until buttonCount is reached or a button with an empty name is met,
    // whichever comes first, so buttons after an empty-named entry are never looked at. Buttons
    // with no action are passed over, and the match is on the action's name, not the button's.
    for (int32_t i = 0; i < c->buttonCount && c->buttons[i].name[0]; i++)
        if (c->buttons[i].action && strcmp(c->buttons[i].action->name, name) == 0) return true;
    // No button up to that point carries the callback, so mnu_ScriptMissing reports it.
    return false;
}

// N is taken from the array itself, so the count always matches the list. find is any callable
// taking the context and a name whose result tests as true when the item exists, such as the
// mnu_*Find lookups passed in below.
template <size_t N, typename Find>
bool AllFound(MnuContext* c, const char* const (&names)[N], const char* what, Find find, char* out, size_t size) {
    // Stops at the first name the lookup fails on, so only one missing item per category is ever
    // reported.
    for (const char* name : names)
        if (!find(c, name)) {
            // The message is the category and the name, e.g. "text area TxtOptMem"; snprintf cuts
            // it to size - 1 characters and always ends it with a zero.
            snprintf(out, size, "%s %s", what, name);
            return false;
        }
    // Every name was found and out is left as it was, which mnu_ScriptMissing has already emptied.
    return true;
}

}  // namespace

// Returns 0 when everything the screens need is in the script, and 1 on the first gap or a null
// context. out then holds a short description of that gap, or an empty string. Checks run in a
// fixed order: windows, text areas, entries, scroll areas, image areas, fonts, cursors, images,
// then the callback table.
int32_t mnu_ScriptMissing(MnuContext* c, char* out, size_t size) {
    // 160 bytes is enough for the longest category word plus any name listed above.
    char scratch[160];
    // With no usable out buffer the checks still write their message, only into this local buffer,
    // so the caller just gets the result code.
    if (!out || size == 0) {
        out = scratch;
        size = sizeof scratch;
    }
    // Emptied before any check, so the message is "" on success and for a null context.
    out[0] = 0;
    // A null context counts as missing, with an empty message.
    if (!c) return 1;
    // The || chain stops at the first category that fails, so later lists are not searched and out
    // keeps that one failure.
    if (!AllFound(c, kWindows, "window", mnu_WindowFind, out, size) ||
        !AllFound(c, kTextAreas, "text area", mnu_TextAreaFind, out, size) ||
        !AllFound(c, kEntries, "text entry", mnu_EntryFind, out, size) ||
        !AllFound(c, kScrolls, "scroll area", mnu_ScrollFind, out, size) ||
        !AllFound(c, kImageAreas, "image area", mnu_ImageAreaFind, out, size) ||
        !AllFound(c, kFonts, "font", mnu_FontFind, out, size) ||
        !AllFound(c, kCursors, "cursor", mnu_CursorFind, out, size) ||
        !AllFound(c, kImages, "image", mnu_ImageFind, out, size))
        return 1;
    // Every screen's buttons: each action of the callback table is some
    // button's.
    if (c->callbacks)
        for (const MnuCallback* cb = c->callbacks; cb->name[0]; cb++) {
            // The callback table ends at the first entry with an empty name, and a null table
            // skips this check. Every other callback must either be exempted in kNotActions or be
            // the action of at least one button.
            if (Listed(cb->name, kNotActions, sizeof kNotActions / sizeof kNotActions[0]) ||
                ActionBound(c, cb->name))
                continue;
            // E.g. an unbound cbNCEdit gives "a button with the action cbNCEdit".
            snprintf(out, size, "a button with the action %s", cb->name);
            return 1;
        }
    // Every window, text area, entry, scroll, image area, font, cursor and image was found, and
    // each action callback is bound to a button.
    return 0;
}
