/*
 * Checks RepeatText and CopyChars from tables: each slot ending in _data fills in rows, and Qt
 * Test runs the slot of the same name once per row, which fetches its columns by name. A count of
 * zero or less must repeat nothing. Where nothing is expected the table holds a null QByteArray,
 * which compares equal to an empty one.
 */
#include "textroutines.h"

#include <QTest>

class TestTextRoutines : public QObject {
  Q_OBJECT
private slots:
  void repeatText_data();
  void repeatText();
  void copyChars_data();
  void copyChars();
};

void TestTextRoutines::repeatText_data()
{
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("n");
  QTest::addColumn<QByteArray>("expected");
  QTest::newRow("padding") << QByteArray("0") << 5 << QByteArray("00000");
  QTest::newRow("longer text") << QByteArray("ab") << 3 << QByteArray("ababab");
  QTest::newRow("once") << QByteArray("ab") << 1 << QByteArray("ab");
  QTest::newRow("zero") << QByteArray("0") << 0 << QByteArray();
  // A number of seven digits asks for -1 zeros of padding.
  QTest::newRow("negative") << QByteArray("0") << -1 << QByteArray();
}

void TestTextRoutines::repeatText()
{
  QFETCH(QByteArray, text);
  QFETCH(int, n);
  QFETCH(QByteArray, expected);
  QCOMPARE(RepeatText(text, n), expected);
}

void TestTextRoutines::copyChars_data()
{
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("a");
  QTest::addColumn<int>("b");
  QTest::addColumn<QByteArray>("expected");
  // Positions count from 1 and both ends are included, so 1 to 3 of "abcdef" is "abc", b - a + 1
  // characters.
  QTest::newRow("start") << QByteArray("abcdef") << 1 << 3 << QByteArray("abc");
  QTest::newRow("middle") << QByteArray("abcdef") << 2 << 4 << QByteArray("bcd");
  QTest::newRow("one char") << QByteArray("abcdef") << 6 << 6 << QByteArray("f");
  QTest::newRow("b before a") << QByteArray("abcdef") << 4 << 3 << QByteArray();
  QTest::newRow("empty search prefix") << QByteArray("abcdef") << 1 << 0 << QByteArray();
  // A range reaching outside the text is cut to it: 2 to 10 of "abc" leaves positions 2 and 3.
  // Likewise 0 to 2 below gives "ab".
  QTest::newRow("b past end") << QByteArray("abc") << 2 << 10 << QByteArray("bc");
  QTest::newRow("all past end") << QByteArray("abc") << 4 << 10 << QByteArray();
  QTest::newRow("a before 1") << QByteArray("abc") << 0 << 2 << QByteArray("ab");
  QTest::newRow("empty text") << QByteArray() << 1 << 5 << QByteArray();
}

void TestTextRoutines::copyChars()
{
  QFETCH(QByteArray, text);
  QFETCH(int, a);
  QFETCH(int, b);
  QFETCH(QByteArray, expected);
  QCOMPARE(CopyChars(text, a, b).toByteArray(), expected);
}

QTEST_APPLESS_MAIN(TestTextRoutines)
#include "tst_textroutines.moc"
