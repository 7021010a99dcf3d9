#pragma once
// What the program's dialogs return, shared by the store, the windows and the tests.

enum DialogResult : int {
  ResultOk = 1,
  ResultClosed = 2,  // closed by the window system
  ResultYes = 6,
  ResultNo = 7,
};
