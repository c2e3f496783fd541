#pragma once
// The font of the current sentence's text in the sentence panel.

#include <QFont>

namespace app {

// "Tahoma", weight 600, character height 24, 29 or 35 pixels for font size
// 0, 1 or 2 (any other value gives the size of 0).
QFont sentenceFont(int fs);

}  // namespace app
