// Qt's own dialogs that the program opens (the MP3 file, a font, the fields' colour) speak
// Polish like the rest of the program, whatever the locale it runs in (ctest runs it in C).
#include "e2e_fixture.h"

#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QtTest>

using namespace e2e;

// Opens three of Qt's dialogs from the running program and compares the texts on them with the
// Polish ones. Each row sends a key to the search field or invokes a window handler by name; a
// callback set beforehand gathers the texts while the dialog is open and then rejects it. The
// button box must match its list exactly, while the other texts need only be among those found.
class TestPolishDialogs : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void dialogSpeaksPolish_data();
  void dialogSpeaksPolish();
};

namespace {

QString withoutMnemonic(QString text)
{
  return text.remove(QLatin1Char('&'));
}

// Hidden buttons are left out, and a dialog without a button box gives an empty list. Sorting
// makes the result independent of the button order, so the rows must list their buttons sorted
// too: "Anuluj" before "OK".
QStringList buttonBoxTexts(const QDialog *dialog)
{
  QStringList texts;
  if (const auto *box = dialog->findChild<QDialogButtonBox *>())
    for (const QAbstractButton *b : box->buttons())
      if (b->isVisible())
        texts << withoutMnemonic(b->text());
  texts.sort();
  return texts;
}

// Unlike buttonBoxTexts this takes hidden buttons and labels as well, so a match proves the
// translation and not that the text is visible.
QStringList shownTexts(const QDialog *dialog)
{
  QStringList texts;
  for (const QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
    texts << withoutMnemonic(b->text());
  for (const QLabel *l : dialog->findChildren<QLabel *>())
    texts << withoutMnemonic(l->text());
  return texts;
}

}  // namespace

void TestPolishDialogs::initTestCase()
{
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Checked first, so that a missing catalogue is named here instead of showing up as untranslated
  // texts in the rows.
  QVERIFY2(QFileInfo::exists(dir + QStringLiteral("/qtbase_pl.qm")),
           qPrintable(QStringLiteral("no qtbase_pl.qm in %1 (Debian package qt6-translations-l10n)").arg(dir)));
}

void TestPolishDialogs::dialogSpeaksPolish_data()
{
  // How the user opens it: a key typed in the search field, or a menu item's handler.
  QTest::addColumn<Qt::Key>("key");
  QTest::addColumn<QString>("handler");
  QTest::addColumn<QStringList>("buttons");
  QTest::addColumn<QStringList>("texts");
  const QStringList okCancel{QStringLiteral("Anuluj"), QStringLiteral("OK")};
  QTest::newRow("F5: MP3 file") << Qt::Key_F5 << QString()
                                << QStringList{QStringLiteral("Anuluj"), QStringLiteral("Otwórz")}
                                << QStringList{QStringLiteral("Szukaj w:"), QStringLiteral("Pliki rodzaju:")};
  QTest::newRow("memo's font") << Qt::Key_unknown << QStringLiteral("Zmieczcionk1Click") << okCancel
                               << QStringList{QStringLiteral("Styl czcionki"), QStringLiteral("Rozmiar")};
  QTest::newRow("fields' colour") << Qt::Key_unknown << QStringLiteral("Zmiekolorta1Click") << okCancel
                                  << QStringList{QStringLiteral("Dodaj do własnych kolorów")};
}

void TestPolishDialogs::dialogSpeaksPolish()
{
  QFETCH(Qt::Key, key);
  QFETCH(QString, handler);
  QFETCH(QStringList, buttons);
  QFETCH(QStringList, texts);
  Program p("Alfa" MARK "a" MARK "\r\n");
  QVERIFY(p.show());
  QStringList shownButtons, shown;
  Dialogs dialogs;
  // Set before the dialog is opened. The texts are copied out ahead of reject(), so the
  // comparisons below need no living dialog.
  dialogs.whileOpen = [&](QDialog *dialog) {
    shownButtons = buttonBoxTexts(dialog);
    shown = shownTexts(dialog);
    dialog->reject();
  };
  // Key_unknown marks the rows that go by handler name; the F5 row leaves that name empty.
  if (key != Qt::Key_unknown)
    Press(SearchField(p.w()), key);
  else
    QVERIFY(QMetaObject::invokeMethod(&p.w(), handler.toLatin1().constData()));
  QCOMPARE(dialogs.asked.size(), 1);
  QCOMPARE(shownButtons, buttons);
  for (const QString &text : texts)
    QVERIFY2(shown.contains(text), qPrintable(text + QStringLiteral(" not among: ") + shown.join(QLatin1String(" | "))));
}

QTEST_MAIN(TestPolishDialogs)
#include "tst_polishdialogs.moc"
