#pragma once
// Text routines of the support unit, for the counter and the search: no widgets, no audio.

#include <QByteArray>

// The text repeated n times; empty for n <= 0.
QByteArray RepeatText(QByteArrayView text, int n);
// Characters a to b (from 1) inclusive; empty when b < a; positions past the end give nothing.
QByteArrayView CopyChars(QByteArrayView text, qsizetype a, qsizetype b);
