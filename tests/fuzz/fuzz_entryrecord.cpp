// Entry records on arbitrary bytes. Reading a record and making it again gives back the record up
// to and including its last mark, or the record with a mark added when it has none:
// MakeEntryRecord(EntryName(r), EntryBodyLines(r)) == r exactly when r's last byte is the mark.
// And a record made from a name and lines without marks reads back as that name and those lines.
#include "entryrecord.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const QByteArrayView record = FuzzBytes(data, size);
  const QByteArray name = EntryName(record);
  const QList<QByteArray> lines = EntryBodyLines(record);
  FUZZ_CHECK(!name.contains(EntryMark));
  for (const QByteArray &line : lines)
    FUZZ_CHECK(!line.contains(EntryMark));

  const QByteArray made = MakeEntryRecord(name, lines);
  const qsizetype lastMark = record.lastIndexOf(EntryMark);
  FUZZ_CHECK(made == (lastMark < 0 ? record.toByteArray() + EntryMark : record.first(lastMark + 1)));
  FUZZ_CHECK((made == record) == (record.endsWith(EntryMark)));
  FUZZ_CHECK(EntryName(made) == name);
  FUZZ_CHECK(EntryBodyLines(made) == lines);

  // The other way: the input's marks taken out, its first LF-ended piece a name, the rest lines.
  QByteArray plain = record.toByteArray();
  plain.removeIf([](char c) { return c == EntryMark; });
  QList<QByteArray> pieces = plain.split('\n');
  const QByteArray givenName = pieces.takeFirst();
  const QByteArray fromPieces = MakeEntryRecord(givenName, pieces);
  FUZZ_CHECK(fromPieces.size() == plain.size() + 1);
  FUZZ_CHECK(EntryName(fromPieces) == givenName);
  FUZZ_CHECK(EntryBodyLines(fromPieces) == pieces);
  return 0;
}
