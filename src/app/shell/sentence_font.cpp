/*
 * Builds the sentence-panel font, with its pixel height chosen by the size index.
 */
#include "app/shell/sentence_font.h"

namespace app {

QFont sentenceFont(int fs) {
  QFont font(QStringLiteral("Tahoma"));
  font.setWeight(QFont::DemiBold);  // 600
  font.setPixelSize(fs == 1 ? 29 : fs == 2 ? 35 : 24);
  return font;
}

}  // namespace app
