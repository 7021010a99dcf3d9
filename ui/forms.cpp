#include "forms.h"

#include "findwindow.h"
#include "info.h"
#include "main.h"
#include "popupmenu.h"
#include "skinstyle.h"
#include "wiad.h"
#include "wiad_tn.h"
#include "wersje.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QSet>
#include <QTranslator>

namespace {

// Qt's Polish texts, but for the names of font weights and slants. The font dialog finds the
// shown font's style in its list by the English name it makes of it ("Normal", "Bold Italic"),
// and the list holds the font files' own names, which are English: translated, the name
// matches nothing and the dialog opens on the list's first style, bold.
class QtPolish : public QTranslator {
public:
  using QTranslator::QTranslator;

  QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
  {
    static const QSet<QByteArray> styleWords = {"Normal", "Bold", "Demi Bold", "Demi", "Medium", "Black", "Light",
                                                "Extra Light", "Extra Bold", "Extra", "Thin", "Italic", "Oblique"};
    if (qstrcmp(context, "QFontDatabase") == 0 && styleWords.contains(QByteArray(sourceText)))
      return {};
    return QTranslator::translate(context, sourceText, disambiguation, n);
  }
};

}  // namespace

bool InstallQtTranslation()
{
  auto *translator = new QtPolish(QCoreApplication::instance());
  if (translator->load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(translator))
    return true;
  delete translator;
  return false;
}

void InstallLook()
{
  static const char *const installed = "kwilloLookInstalled";
  if (qApp->property(installed).toBool())
    return;
  qApp->setProperty(installed, true);
  QApplication::setApplicationName(QStringLiteral("Kwillo"));
  // Without the translation the dialogs still work, in English.
  InstallQtTranslation();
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
  form5 = std::make_unique<TForm5>();
  Form5 = form5.get();
  find = std::make_unique<FindWindow>(form1.get());
  FindForm = find.get();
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
  destroy(find, FindForm);
  destroy(form5, Form5);
  destroy(form4, Form4);
  destroy(form3, Form3);
  destroy(form2, Form2);
  destroy(form1, Form1);
}
