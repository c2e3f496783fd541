/*
 * Draws the follow-read state on a white panel, asking the state callback again at every paint.
 * When the stored comparison picture is not empty, it fills the panel and the state text moves to
 * a corner.
 */
#include "app/view/follow_state_panel.h"

#include <QPainter>

#include "app/string_table.h"
#include "app/view/wrapped_text.h"
#include "app/follow/compare_text.h"

namespace app {

FollowStatePanel::FollowStatePanel(std::function<int()> state, QWidget* parent)
    : BufferedPanel(parent), state_(std::move(state)) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(24);
  font.setWeight(QFont::DemiBold);
  setFont(font);
}

void FollowStatePanel::refresh() { update(); }

QString FollowStatePanel::stateText(int state) {
  // States 0..3 map to string ids 1024..1027. Any other value, including the -1 used when no
  // callback was given, draws no text.
  return state >= 0 && state <= 3 ? stringText(1024 + state) : QString();
}

void FollowStatePanel::showComparison(const ComparePicture& picture) {
  comparison_ = picture;
  update();
}

void FollowStatePanel::drawPanel(QPainter& painter) {
  painter.fillRect(rect(), Qt::white);
  const QString text = stateText(state_ ? state_() : -1);
  if (!comparison_.empty()) {
    drawComparison(painter, rect(), comparison_);
    drawCornerText(painter, rect(), text);
    return;
  }
  painter.setFont(font());
  painter.setPen(Qt::black);
  drawWrappedText(painter, rect().adjusted(15, 8, -15, -8), text);
}

}  // namespace app
