#pragma once
// The follow-read window's state in large type: "就绪", "正在播放原声…",
// "正在播放录音…" or "正在录音…" for states 0..3, nothing for any other.
// The bare surface drags the follow-read window. With a comparison of the
// reference and the recording, the panel draws that and the state text in
// its top right corner.

#include <functional>

#include "app/follow/compare_painter.h"
#include "app/ui_services.h"
#include "app/view/buffered_panel.h"

namespace app {

class FollowStatePanel : public BufferedPanel, public SentencePanelView {
  Q_OBJECT
 public:
  // `state` gives the follow-read window's state whenever the panel draws.
  explicit FollowStatePanel(std::function<int()> state, QWidget* parent = nullptr);

  void refresh() override;
  // The text shown for follow-read state `state` (empty outside 0..3).
  static QString stateText(int state);
  // The reference and recording drawn under the state text (an empty
  // picture draws the text alone, in large type as before).
  void showComparison(const ComparePicture& picture);

 protected:
  void drawPanel(QPainter& painter) override;

 private:
  std::function<int()> state_;
  ComparePicture comparison_;
};

}  // namespace app
