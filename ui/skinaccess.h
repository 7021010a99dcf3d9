#pragma once
// What screen readers see of the skin's own controls, which Qt knows only as plain widgets:
// picture buttons and link areas are push buttons and links with a "Press" action that clicks
// them; the clock and the counter are static text, readable character by character; a window
// made straight from QWidget is a frame.

// Makes the skin's controls known to QAccessible; the first call does it, later calls nothing.
void InstallSkinAccess();
