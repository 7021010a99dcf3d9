#pragma once
// The skin's pictures, compiled in as resources (":/skin/<name>.png").
//
// Names: "tlo" 630x410 background; "logo" 86x30; word pictures "word_nowy", "word_zapisz",
// "word_usun" (63x22), "word_kopiuj", "word_wytnij", "word_wklej" (63x20); button strips
// "knob" 62x31, "btn_about", "btn_mini", "btn_close" 56x28; dialogs: "dialog" 400x100,
// "word_ok", "word_tak", "word_nie" 39x20, "about" 400x320; the history's "versions" 400x320
// with its words "versions_ok", "versions_nie" 39x20; the find window: "find" 400x330,
// "word_pokaz", "word_zamknij" 63x20.

// Where the screen has more than one pixel per point, the picture drawn for twice the density
// ("<name>@2x.png", twice the size in pixels) with a device pixel ratio of 2: its size in points
// (deviceIndependentSize) is the one above.

#include <QFont>
#include <QPixmap>
#include <QString>

QPixmap SkinPicture(const QString &name);
// The fields' and the lists' font: Arial where it is installed, else its metric twin.
QFont ArialFont(int pixels, bool bold);
