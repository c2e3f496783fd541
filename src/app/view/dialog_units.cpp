#include "app/view/dialog_units.h"

namespace app {

QFont dialogFont() {
  QFont f(QStringLiteral("宋体"));
  f.setPixelSize(12);
  return f;
}

QFont sentencePanelFont(int fs) {
  static constexpr int kHeights[] = {24, 29, 35};
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(fs >= 0 && fs <= 2 ? kHeights[fs] : kHeights[0]);
  f.setWeight(QFont::DemiBold);  // 600
  return f;
}

}  // namespace app
