// The main window's history command: an earlier text of the shown entry, or an entry deleted
// lately, back on screen as unsaved text.
#include "main.h"

#include "cp1250.h"
#include "entryrecord.h"
#include "entrystore.h"
#include "fields.h"
#include "history.h"
#include "wersje.h"

#include <QDebug>

namespace {

// Caps each of the two groups separately, so the window can get up to 1000 rows.
constexpr qsizetype MostRows = 500;

// Keeps the whole name and body beside the display text, so a chosen row can be put back without
// reading the history again. A deleted entry "Jan" with first line "abc" reads: date and time,
// "usunięty „Jan”: abc".
VersionRow rowOf(const JournalEntry &entry, bool withName)
{
  VersionRow row;
  row.name = Cp1250ToUnicode(EntryName(entry.record));
  const QList<QByteArray> lines = EntryBodyLines(entry.record);
  for (const QByteArray &line : lines)
    row.lines.append(Cp1250ToUnicode(line));
  row.text = entry.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") +
             (entry.removed ? QString::fromUtf8("usunięty") : QString::fromUtf8("zmieniony"));
  if (withName)
    row.text += QString::fromUtf8(" „%1”").arg(row.name);
  row.text += QStringLiteral(": ") + (lines.isEmpty() ? QString::fromUtf8("(bez treści)") : row.lines.front());
  return row;
}

}  // namespace

void TForm1::Historia1Click()
{
  if (!Form5)
    return;
  const History history = ReadHistory(Store->DataFilePath());
  for (const QString &problem : history.problems)
    qWarning().noquote() << problem;

  // An empty name, or one that cp1250 cannot hold, matches no versions; deleted entries are still
  // listed.
  QByteArray shown;
  const bool named = UnicodeToCp1250(_NAZWA->text(), shown) && !shown.isEmpty();
  QList<VersionRow> rows;
  qsizetype earlier = 0;
  for (const JournalEntry &entry : history.journal)
    if (named && earlier < MostRows && EntryName(entry.record) == shown) {
      rows.append(rowOf(entry, false));
      ++earlier;
    }
  qsizetype deleted = 0;
  for (const JournalEntry &entry : history.journal) {
    if (deleted == MostRows)
      break;
    const QByteArray name = EntryName(entry.record);
    // The shown name is left out because the first loop already took its removals, and a name back
    // in the store does not count as deleted. A name deleted twice gives two rows.
    if (entry.removed && name != shown && Store->names().findName(name) < 0) {
      rows.append(rowOf(entry, true));
      ++deleted;
    }
  }
  const QString title = rows.isEmpty() ? QString::fromUtf8("Historia nie zna wcześniejszych wersji")
                                       : QString::fromUtf8("Wcześniejsze wersje i usunięte wpisy");
  // With no rows the window still opens, its title saying so; a negative choice must not index the
  // list.
  if (Form5->Run(title, rows) != SkinDialog::Ok || Form5->Chosen() < 0)
    return;
  // As if typed: the store marks the text changed, and only a save writes it.
  const VersionRow &row = rows[Form5->Chosen()];
  _NAZWA->setText(row.name);
  setMemoLines(row.lines);
  _TRESC->setFocus();
}
