#pragma once
// Small helpers of the support unit: text routines, and (later) the shell launcher and the audio player.

#include <QByteArray>

// The text repeated n times; empty for n <= 0.
QByteArray RepeatText(QByteArrayView text, int n);
// Characters a to b (from 1) inclusive; empty when b < a; positions past the end give nothing.
QByteArrayView CopyChars(QByteArrayView text, qsizetype a, qsizetype b);
