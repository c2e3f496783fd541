#include "app/shell/status_bar.h"

#include <QLabel>
#include <QResizeEvent>

#include "app/string_table.h"

namespace app {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(true);
  for (auto& label : parts_) {
    // Children placed by hand, not through addWidget, so that the part edges
    // are exactly where they belong whatever the status bar's own margins.
    label = new QLabel(this);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setIndent(3);
    label->setTextFormat(Qt::PlainText);
  }
  setMinimumHeight(QFontMetrics(font()).height() + 8);
  setStatusPart(0, stringText(120));
  layoutParts();
}

void StatusBar::setStatusPart(int part, const QString& text) {
  if (part < 0 || part >= static_cast<int>(parts_.size())) return;
  parts_[part]->setText(text);
}

QString StatusBar::partText(int part) const {
  if (part < 0 || part >= static_cast<int>(parts_.size())) return {};
  return parts_[part]->text();
}

QLabel* StatusBar::partLabel(int part) const {
  if (part < 0 || part >= static_cast<int>(parts_.size())) return nullptr;
  return parts_[part];
}

void StatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  layoutParts();
}

void StatusBar::layoutParts() {
  const int h = height();
  int left = 0;
  const int practiceLeft = std::max(kPartRightEdges[2], width() - kPracticePartWidth);
  for (int i = 0; i < 5; ++i) {
    const int right = i < 3 ? kPartRightEdges[i] : i == 3 ? practiceLeft : width();
    // A part never gets a negative width when the bar is narrower than its edges.
    parts_[i]->setGeometry(left, 1, std::max(0, right - left), std::max(0, h - 2));
    left = std::max(left, right);
  }
  for (auto* label : parts_) label->lower();  // keep the size grip on top
}

}  // namespace app
