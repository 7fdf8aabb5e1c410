// The cockpit's passes of the flight's frame (shell/flight_frame.cpp calls
// them in the frame's order), and its screen states' keys.
#pragma once

struct ScreenStateEntry;

// The overlay pass's cockpit part: the labels and the status banner, then
// the score lines.
void cockpit_OverlayPass(void);
// The screen pass's pages while flying: goals or keys, the player list, the
// recent messages.
void cockpit_Pages(void);
// The open screen state's draw when the cockpit owns it (its menus and
// pages; the entry has no draw routine of its own): whether it drew.
bool cockpit_ScreenDraw(const ScreenStateEntry* open);
// The HUD pass of the player's aircraft, and its frame-draw hook while it
// flies.
void cockpit_HudPass(void);
void cockpit_AircraftFrameDraw(void);
// A new flight (and a mission flown again), after the view's reset: the
// lists closed and the map's pan back on the aircraft.
void cockpit_ViewReset(void);
// The open screen state's key routine: the client's own (the chat line's)
// or the cockpit's screen's, when it has one.
void cockpit_ScreenStateKeys(void);
