#pragma once
// The program's windows as the entry point builds them: the look and the shortcut dispatch
// installed once, then TForm1 to TForm5 and the find window created in this order and torn down
// in the reverse one. The program, the window tests and the benchmarks all start through here.

#include "player.h"

#include <QString>

#include <memory>

class TForm1;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class FindWindow;

// Style, shortcut dispatch, the application's name and Qt's Polish texts; once per application,
// later calls do nothing.
void InstallLook();

// Qt's own Polish translation, whatever the locale, so that its file, font and colour dialogs
// and its command-line help speak the program's language. False when it is not installed.
bool InstallQtTranslation();

class Forms {
public:
  // An empty programDir means the folder of the running executable; startThread runs the music.
  explicit Forms(const QString &programDir = {}, Player::ThreadStarter startThread = Player::StartThread);
  ~Forms();
  Forms(const Forms &) = delete;
  Forms &operator=(const Forms &) = delete;

  TForm1 &main() const { return *form1; }

private:
  // Its own windows: the global pointers may meanwhile name another Forms' ones (tests make two).
  std::unique_ptr<TForm1> form1;
  std::unique_ptr<TForm2> form2;
  std::unique_ptr<TForm3> form3;
  std::unique_ptr<TForm4> form4;
  std::unique_ptr<TForm5> form5;
  std::unique_ptr<FindWindow> find;  // over the main window, gone before it
};
