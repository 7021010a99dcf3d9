#include "forms.h"

#include "info.h"
#include "main.h"
#include "popupmenu.h"
#include "skinstyle.h"
#include "wiad.h"
#include "wiad_tn.h"

#include <QApplication>

void InstallLook()
{
  static const char *const installed = "kwilloLookInstalled";
  if (qApp->property(installed).toBool())
    return;
  qApp->setProperty(installed, true);
  QApplication::setApplicationName(QStringLiteral("Kwillo"));
  QApplication::setStyle(new SkinStyle);
  qApp->installEventFilter(new ShortcutDispatch(qApp));
}

Forms::Forms(const QString &programDir)
{
  InstallLook();
  form1 = std::make_unique<TForm1>(programDir);
  Form1 = form1.get();
  Form2 = new TForm2;
  Form3 = new TForm3;
  Form4 = new TForm4;
}

Forms::~Forms()
{
  delete Form4;
  Form4 = nullptr;
  delete Form3;
  Form3 = nullptr;
  delete Form2;
  Form2 = nullptr;
  Form1 = nullptr;
  form1.reset();
}
