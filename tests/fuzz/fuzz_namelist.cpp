// The name list filled from the records of an arbitrary data file: it holds exactly the records'
// names, sorted as CollationCompare orders them, adds a new record's name at its sorted place,
// and prefix search finds the first match.
#include "cp1250.h"
#include "datafile.h"
#include "entryrecord.h"
#include "fuzzcheck.h"
#include "namelist.h"

#include <algorithm>

namespace {

// The first row whose lower-cased name begins with the prefix, looked for row by row.
int firstMatch(const NameList &list, QByteArrayView lowerPrefix)
{
  for (int row = 0; row < list.count(); ++row)
    if (list.lowerText(row).startsWith(lowerPrefix))
      return row;
  return -1;
}

QList<QByteArray> texts(const NameList &list)
{
  QList<QByteArray> out;
  for (int row = 0; row < list.count(); ++row)
    out.append(list.text(row));
  return out;
}

void checkSorted(const NameList &list)
{
  for (int row = 0; row < list.count(); ++row) {
    FUZZ_CHECK(list.lowerText(row) == LowerCp1250(list.text(row)));
    if (row > 0)
      FUZZ_CHECK(CollationCompare(list.text(row - 1), list.text(row)) <= 0);
  }
}

void checkPrefix(const NameList &list, QByteArrayView lowerPrefix)
{
  FUZZ_CHECK(list.findPrefix(lowerPrefix) == firstMatch(list, lowerPrefix));
}

// The binary searches against a look at every row: the first item of exactly the name, and
// whether any item equals it but for case.
void checkFind(const NameList &list, const QByteArray &name)
{
  int first = -1;
  int last = -1;
  bool caseless = false;
  for (int row = 0; row < list.count(); ++row) {
    if (list.text(row) == name) {
      first = first < 0 ? row : first;
      last = row;
    }
    caseless = caseless || list.lowerText(row) == LowerCp1250(name);
  }
  FUZZ_CHECK(list.findName(name) == first);
  FUZZ_CHECK(list.hasNameIgnoringCase(name) == caseless);
  if (last >= 0)
    FUZZ_CHECK(list.firstOfName(last) == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const QList<QByteArray> lines = SplitDataLines(FuzzBytes(data, size));
  QList<QByteArray> names;
  for (const QByteArray &record : lines)
    names.append(EntryName(record));

  RecordList records(lines);
  NameList list(records);
  list.fill(records);
  FUZZ_CHECK(list.count() == names.size());
  FUZZ_CHECK(list.rowCount() == list.count());
  checkSorted(list);
  QList<QByteArray> given = names;
  QList<QByteArray> held = texts(list);
  std::sort(given.begin(), given.end());
  std::sort(held.begin(), held.end());
  FUZZ_CHECK(held == given);
  if (list.count() > 0) {
    const int last = list.count() - 1;
    FUZZ_CHECK(list.data(list.index(last), Qt::DisplayRole).toString() == Cp1250ToUnicode(list.text(last)));
  }

  // Prefixes of the names themselves, every length up to a bound, and one byte past each name.
  checkPrefix(list, {});
  for (qsizetype i = 0; i < std::min<qsizetype>(names.size(), 8); ++i) {
    const QByteArray lower = LowerCp1250(names[i]);
    for (qsizetype n = 1; n <= std::min<qsizetype>(lower.size(), 12); ++n)
      checkPrefix(list, QByteArrayView(lower).first(n));
    checkPrefix(list, lower);
    checkPrefix(list, lower + 'a');
    checkPrefix(list, names[i]);
    checkFind(list, names[i]);
    checkFind(list, lower);
    checkFind(list, lower + 'a');
  }

  // A record's name added goes after the names that sort equal; removing it gives back the list.
  const QList<QByteArray> before = texts(list);
  for (qsizetype i = 0; i < std::min<qsizetype>(names.size(), 4); ++i) {
    const QByteArray name = names[names.size() - 1 - i] + names[i];
    const RecordList::Slot slot = records.append(MakeEntryRecord(name, {}));
    const int row = list.add(name, slot);
    FUZZ_CHECK(list.count() == before.size() + 1);
    FUZZ_CHECK(list.text(row) == name);
    FUZZ_CHECK(list.lowerText(row) == LowerCp1250(name));
    if (row + 1 < list.count())
      FUZZ_CHECK(CollationCompare(name, list.text(row + 1)) < 0);
    checkSorted(list);
    checkPrefix(list, LowerCp1250(name));
    list.removeAt(row);
    records.remove(slot);
    FUZZ_CHECK(texts(list) == before);
  }
  return 0;
}
