/*
 * Checks that an entry's name and body lines turn into one record of bytes and back. The name and
 * the lines are each closed by EntryMark, and the tables spell that mark as "|". One table runs
 * both directions on records the program makes, the other just reads records that a file could
 * contain.
 */
#include "entryrecord.h"

#include <QTest>

namespace {

// "|" stands for the mark in these tables.
QByteArray marked(QByteArray text)
{
  return text.replace('|', EntryMark);
}

}  // namespace

class TestEntryRecord : public QObject {
  Q_OBJECT
private slots:
  void makeAndSplit_data();
  void makeAndSplit();
  void readOnly_data();
  void readOnly();
};

void TestEntryRecord::makeAndSplit_data()
{
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<QList<QByteArray>>("lines");
  QTest::addColumn<QByteArray>("record");
  QTest::newRow("no body") << QByteArray("name") << QList<QByteArray>{} << marked("name|");
  QTest::newRow("one line") << QByteArray("name") << QList<QByteArray>{"A"} << marked("name|A|");
  QTest::newRow("empty line between") << QByteArray("name") << QList<QByteArray>{"A", "", "B"}
                                      << marked("name|A||B|");
  QTest::newRow("empty last line") << QByteArray("name") << QList<QByteArray>{"A", ""} << marked("name|A||");
  // A body of one empty line gives n||, while no body at all gives a single mark, so the two stay
  // distinct.
  QTest::newRow("only an empty line") << QByteArray("n") << QList<QByteArray>{""} << marked("n||");
  // The d is written \x64 because a plain d after \xF3 would be taken as another digit of that
  // escape.
  QTest::newRow("polish bytes") << QByteArray("\xB3\xF3\x64\x9F") << QList<QByteArray>{"\xB9\xE6"}
                                << marked("\xB3\xF3\x64\x9F|\xB9\xE6|");
}

void TestEntryRecord::makeAndSplit()
{
  QFETCH(QByteArray, name);
  QFETCH(QList<QByteArray>, lines);
  QFETCH(QByteArray, record);
  QCOMPARE(MakeEntryRecord(name, lines), record);
  QCOMPARE(EntryName(record), name);
  QCOMPARE(EntryBodyLines(record), lines);
}

// Records that the file may hold but the program never makes.
void TestEntryRecord::readOnly_data()
{
  QTest::addColumn<QByteArray>("record");
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<QList<QByteArray>>("lines");
  QTest::newRow("empty record") << QByteArray() << QByteArray() << QList<QByteArray>{};
  QTest::newRow("no mark") << QByteArray("just a name") << QByteArray("just a name") << QList<QByteArray>{};
  QTest::newRow("starts with the mark") << marked("|A|") << QByteArray() << QList<QByteArray>{"A"};
  // Only a piece closed by a mark is a body line, so n|A|tail yields A and the tail is dropped.
  QTest::newRow("unterminated piece") << marked("n|A|tail") << QByteArray("n") << QList<QByteArray>{"A"};
  QTest::newRow("only a piece") << marked("n|tail") << QByteArray("n") << QList<QByteArray>{};
}

void TestEntryRecord::readOnly()
{
  QFETCH(QByteArray, record);
  QFETCH(QByteArray, name);
  QFETCH(QList<QByteArray>, lines);
  QCOMPARE(EntryName(record), name);
  QCOMPARE(EntryBodyLines(record), lines);
}

QTEST_APPLESS_MAIN(TestEntryRecord)
#include "tst_entryrecord.moc"
