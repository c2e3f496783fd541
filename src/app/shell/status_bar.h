#pragma once
// The main window's status bar: parts end at 170, 258 and 425 pixels from
// the left; the fourth (the file's path) ends where the fifth (the practice
// controls, kPracticePartWidth wide) begins, at the window's right edge,
// never left of 425.

#include <QStatusBar>
#include <array>

#include "app/ui_services.h"

class QLabel;

namespace app {

class StatusBar : public QStatusBar, public StatusBarView {
  Q_OBJECT
 public:
  static constexpr std::array<int, 3> kPartRightEdges{170, 258, 425};
  static constexpr int kPracticePartWidth = 190;

  explicit StatusBar(QWidget* parent = nullptr);

  void setStatusPart(int part, const QString& text) override;  // part 0..4; others ignored
  QString partText(int part) const;
  QLabel* partLabel(int part) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutParts();
  std::array<QLabel*, 5> parts_{};
};

}  // namespace app
