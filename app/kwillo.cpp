// Kwillo: a keeper of named text entries in one data file beside the program.

#include "info.h"
#include "main.h"
#include "popupmenu.h"
#include "skinstyle.h"
#include "wiad.h"
#include "wiad_tn.h"

#include <QApplication>

int main(int argc, char *argv[])
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kwillo"));
  QApplication::setStyle(new SkinStyle);
  app.installEventFilter(new ShortcutDispatch(&app));

  TForm1 mainWindow;
  Form1 = &mainWindow;
  Form2 = new TForm2;
  Form3 = new TForm3;
  Form4 = new TForm4;
  mainWindow.show();
  const int code = app.exec();

  delete Form4;
  Form4 = nullptr;
  delete Form3;
  delete Form2;
  Form3 = nullptr;
  Form2 = nullptr;
  Form1 = nullptr;
  return code;
}
