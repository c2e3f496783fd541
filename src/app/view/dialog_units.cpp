/*
 * Builds the shared pane and dialog font, a fixed 12-pixel face, fresh on each call.
 */
#include "app/view/dialog_units.h"

namespace app {

QFont dialogFont() {
  QFont f(QStringLiteral("宋体"));
  f.setPixelSize(12);
  return f;
}

}  // namespace app
