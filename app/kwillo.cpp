// Kwillo: a keeper of named text entries in one data file beside the program.

#include "forms.h"
#include "main.h"
#include "windowsystem.h"

#include <QApplication>

int main(int argc, char *argv[])
{
  ChooseWindowSystem(argc, argv);
  QApplication app(argc, argv);
  Forms forms;
  forms.main().show();
  return app.exec();
}
