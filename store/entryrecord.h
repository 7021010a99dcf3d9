#pragma once
// An entry record: the name, EntryMark, then each body line followed by EntryMark.

#include <QByteArray>
#include <QList>

inline constexpr char EntryMark = '\xEC'; // the letter "ě" in Windows-1250

QByteArray EntryName(QByteArrayView record);
QList<QByteArray> EntryBodyLines(QByteArrayView record);
QByteArray MakeEntryRecord(QByteArrayView name, const QList<QByteArray> &lines);
