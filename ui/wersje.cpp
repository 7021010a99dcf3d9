/*
 * Runs a modal list from which one row can be picked. The constructor builds the widgets once;
 * each Run replaces the title and rows, forgets the earlier choice and blocks in RunModal until a
 * result code comes back. Enter or an activated row goes through choose(), which closes at once,
 * while the OK knob only records its code and closes on release. Both paths store the row index
 * first, so Chosen() is meaningful after an Ok result.
 */
#include "wersje.h"

#include "picturebutton.h"
#include "skin.h"

#include <QKeyEvent>
#include <QListWidget>

TForm5 *Form5 = nullptr;

namespace {

// The message dialog's, over the same bar.
QFont titleFont()
{
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
  font.setPixelSize(13);
  font.setBold(true);
  return font;
}

QPalette barPalette(QPalette pal)
{
  // A label fills itself with Window and a list with Base, so one palette serves both widgets.
  for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
    pal.setColor(role, QColor(150, 173, 168));
  pal.setColor(QPalette::WindowText, Qt::black);
  pal.setColor(QPalette::Text, Qt::black);
  pal.setColor(QPalette::Highlight, QColor(18, 30, 90));
  pal.setColor(QPalette::HighlightedText, Qt::white);
  return pal;
}

}  // namespace

TForm5::TForm5(QWidget *parent)
    : SkinDialog(QSize(400, 320), QString::fromUtf8("Wcześniejsze wersje"), QStringLiteral("versions"), parent)
{
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(24, 22, 353, 16);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setTextFormat(Qt::PlainText);  // an entry's name may hold '<'
  Label1->setFont(titleFont());
  Label1->setPalette(barPalette(Label1->palette()));
  Label1->setAutoFillBackground(true);

  Lista = new QListWidget(this);
  Lista->setObjectName(QStringLiteral("Lista"));
  Lista->setGeometry(18, 60, 364, 202);
  Lista->setFrameShape(QFrame::NoFrame);
  Lista->setFont(ArialFont(13, false));
  Lista->setPalette(barPalette(Lista->palette()));
  Lista->setAccessibleName(QString::fromUtf8("Wcześniejsze wersje"));
  Lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Lista->setTextElideMode(Qt::ElideRight);
  Lista->setUniformItemSizes(true);
  connect(Lista, &QListWidget::itemActivated, this, [this] { choose(); });

  _NIE = Knob(QPoint(242, 280));
  _NIE->setObjectName(QStringLiteral("_NIE"));
  _NIE->setAccessibleName(QStringLiteral("Zamknij"));
  Picture(QStringLiteral("versions_nie"), QPoint(274, 289));
  connect(_NIE, &PictureButton::clicked, this, [this] { Answer(No); });
  _OK = Knob(QPoint(322, 280));
  _OK->setObjectName(QStringLiteral("_OK"));
  _OK->setAccessibleName(QStringLiteral("Wstaw wybraną wersję"));
  Picture(QStringLiteral("versions_ok"), QPoint(354, 289));
  // With no current row no answer is recorded, so releasing the knob leaves the dialog open.
  connect(_OK, &PictureButton::clicked, this, [this] {
    if (Lista->currentRow() >= 0) {
      chosen = Lista->currentRow();
      Answer(Ok);
    }
  });
}

int TForm5::Run(const QString &title, const QList<VersionRow> &rows)
{
  Label1->setText(title);
  setAccessibleDescription(title + QString::fromUtf8(". Strzałki – wybór, Enter – wstaw, Esc – zamknij"));
  Lista->clear();
  for (const VersionRow &row : rows)
    Lista->addItem(row.text);
  // An empty list keeps current row -1, which both ways of choosing refuse; only closing ends such
  // a run.
  if (!rows.isEmpty())
    Lista->setCurrentRow(0);
  // A run that ends without a choice must not leave the index of an earlier one.
  chosen = -1;
  Lista->setFocus();
  return RunModal();
}

void TForm5::choose()
{
  // Enter comes twice: the list activates its row, then passes the key on to keyPressEvent.
  // The first one ends the run and hides the dialog.
  if (!isVisible() || Lista->currentRow() < 0)
    return;
  chosen = Lista->currentRow();
  done(Ok);
}

// Esc is taken here because the base class would turn it into reject(), and so Closed instead of
// No.
void TForm5::keyPressEvent(QKeyEvent *e)
{
  if (e->key() == Qt::Key_Escape)
    done(No);
  else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
    choose();
  else
    SkinDialog::keyPressEvent(e);
}
