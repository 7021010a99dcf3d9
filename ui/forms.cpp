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

Forms::Forms(const QString &programDir, Player::ThreadStarter startThread)
{
  InstallLook();
  form1 = std::make_unique<TForm1>(programDir, nullptr, std::move(startThread));
  Form1 = form1.get();
  form2 = std::make_unique<TForm2>();
  Form2 = form2.get();
  form3 = std::make_unique<TForm3>();
  Form3 = form3.get();
  form4 = std::make_unique<TForm4>();
  Form4 = form4.get();
}

namespace {

template <typename Form>
void destroy(std::unique_ptr<Form> &form, Form *&global)
{
  if (global == form.get())
    global = nullptr;
  form.reset();
}

}  // namespace

Forms::~Forms()
{
  destroy(form4, Form4);
  destroy(form3, Form3);
  destroy(form2, Form2);
  destroy(form1, Form1);
}
