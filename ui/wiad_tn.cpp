/*
 * Sets up the message dialog as a yes/no question, its text behind the knobs.
 */
#include "wiad_tn.h"

TForm3 *Form3 = nullptr;

namespace {
const MessageKnob Tak{"word_tak", "Tak", SkinDialog::Yes};
}  // namespace

TForm3::TForm3(QWidget *parent)
    : MessageDialog({{"word_nie", "Nie", No}, &Tak, false, "T – tak, N lub Esc – nie"}, parent),
      AnimatedImage1(yesKnob())
{
}
