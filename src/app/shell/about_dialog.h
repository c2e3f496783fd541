#pragma once
// The About box: the program icon, the product title, the vendor's notice and
// contact lines and "确定". OK or Esc closes it.

class QWidget;

namespace app {

void showAboutBox(QWidget* parent);

}  // namespace app
