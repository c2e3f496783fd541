#pragma once
// The current sentence in large type, centred and word-wrapped. While
// playback is not running a round play button sits in the middle, or where
// the words leave room nearest to the middle (smaller, or left out, when
// they leave none); a click on it starts playback. With no file open it shows "还未载入mp3文件" and the
// table of keyboard shortcuts.

#include <vector>

#include "app/ui_services.h"
#include "app/view/buffered_panel.h"
#include "app/view/wrapped_text.h"

namespace app {

class AppState;

class SentencePanel : public BufferedPanel, public SentencePanelView {
  Q_OBJECT
 public:
  static constexpr int kHeight = 160;
  static constexpr int kPlaySize = 64;

  explicit SentencePanel(AppState& state, QWidget* parent = nullptr);

  // SentencePanelView: draws again from AppState.
  void refresh() override;

  // Whether `pos` lies on the play button and the button is live (a file is
  // open and not playing).
  bool onLivePlayButton(const QPoint& pos) const;
  // The text the panel shows for the current state.
  QString shownText() const;
  // The lines of shownText() as they are drawn, in panel coordinates.
  std::vector<WrappedLine> textLines() const;
  // Where the play button is drawn now; empty while playing, with no file,
  // or when the words leave no room for it.
  QRect playPictureRect() const;

 protected:
  void drawPanel(QPainter& painter) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  AppState& state_;
};

}  // namespace app
