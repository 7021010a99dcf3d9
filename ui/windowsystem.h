#pragma once
// Which window system the program runs on. A frameless window that centres, drags and snaps
// itself needs one where a window may place itself: X. Qt's Wayland platform forbids it.

class QWidget;

// Before the application object: in a Wayland session that also offers X (XWayland), choose
// X. A platform the user chose (QT_QPA_PLATFORM, or -platform among the arguments) stays.
void ChooseWindowSystem(int argc, char **argv);

// False on Qt's Wayland platform: the compositor alone places windows there.
bool WindowsPlaceThemselves();

// Lets the compositor drag the window from the pointer's press; false when it refuses.
bool StartSystemMove(QWidget *window);
