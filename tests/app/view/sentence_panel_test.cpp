#include <gtest/gtest.h>

#include <QTest>

#include "app/view/follow_state_panel.h"
#include "app/view/hint_strip.h"
#include "view_fixture.h"

namespace app::testing {
namespace {

bool isBlue(QRgb c) { return qBlue(c) > 120 && qRed(c) < 100; }

TEST(SentencePanel, ShowsTheCurrentSentence) {
  ViewFixture f;
  f.open({0, 1000, 2000, 3000, 4000}, 3);
  EXPECT_EQ(f.sentence->shownText(), "line 3");
  f.state.settings.lrcMode = 1;
  EXPECT_EQ(f.sentence->shownText(), "line 2\r\nline 3");
}

TEST(SentencePanel, PlayButtonOnlyWhileNotPlaying) {
  ViewFixture f;
  f.open({0, 1000});
  f.sentence->resize(800, SentencePanel::kHeight);
  f.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
  const QPoint centre(400, 80);

  f.state.playState = 1;
  EXPECT_TRUE(isBlue(f.sentence->render().pixel(centre + QPoint(-20, 0))));
  EXPECT_TRUE(f.sentence->onLivePlayButton(centre + QPoint(-32, -32)));
  EXPECT_FALSE(f.sentence->onLivePlayButton(centre + QPoint(32, 0)));
  QTest::mouseMove(f.sentence, centre);
  EXPECT_EQ(f.sentence->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(f.sentence, QPoint(10, 10));
  EXPECT_EQ(f.sentence->cursor().shape(), Qt::ArrowCursor);
  // A click on the button asks to resume playback: it starts, or (with no
  // sound to play here) the failure is reported.
  QTest::mouseClick(f.sentence, Qt::LeftButton, {}, centre);
  EXPECT_TRUE(f.state.playState == 2 || !f.ui.messages.isEmpty());
  f.state.playState = 2;

  EXPECT_FALSE(isBlue(f.sentence->render().pixel(centre + QPoint(-20, 0))));
  EXPECT_FALSE(f.sentence->onLivePlayButton(centre));
  QTest::mouseMove(f.sentence, centre);
  EXPECT_EQ(f.sentence->cursor().shape(), Qt::ArrowCursor);
  // A click there while playing does nothing but drag.
  const auto messages = f.ui.messages.size();
  QTest::mouseClick(f.sentence, Qt::LeftButton, {}, centre);
  EXPECT_EQ(f.state.playState, 2);
  EXPECT_EQ(f.ui.messages.size(), messages);
}

TEST(SentencePanel, WithoutAFileShowsTheShortcutTable) {
  ViewFixture f;
  f.sentence->resize(800, SentencePanel::kHeight);
  EXPECT_EQ(f.sentence->shownText(), "还未载入mp3文件");
  const QImage image = f.sentence->render();
  // The table's frame: its top edge 60 pixels down, centred.
  const int left = 400 - 57;
  EXPECT_NE(image.pixel(left + 5, 60), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(left + 5, 59), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(left - 1, 70), qRgb(255, 255, 255));
  EXPECT_FALSE(f.sentence->onLivePlayButton(QPoint(400, 80)));
}

// Larger font sizes draw the same text taller.
TEST(SentencePanel, FontSizeSettingChangesTheText) {
  auto inkRows = [](const QImage& image) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) < 128) {
          if (first < 0) first = y;
          last = y;
          break;
        }
      }
    }
    return last - first;
  };
  ViewFixture f;
  f.open({0});
  f.state.playState = 2;
  f.sentence->resize(800, SentencePanel::kHeight);
  f.state.settings.fs = 0;
  const int small = inkRows(f.sentence->render());
  f.state.settings.fs = 2;
  const int large = inkRows(f.sentence->render());
  EXPECT_GT(small, 10);
  EXPECT_GT(large, small);
}

// A sentence of `words` words ("word0 word1 ...", or Chinese characters
// without spaces) on each of two lines, for the two-line modes.
std::unique_ptr<core::SubtitleTable> twoLineTable(int words, bool chinese) {
  std::u16string text;
  for (int i = 0; i < words; ++i) {
    if (chinese) {
      text += u"练习听力句子"[i % 6];
    } else {
      if (i > 0) text += u' ';
      text += u"word" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
    }
  }
  auto table = std::make_unique<core::SubtitleTable>();
  table->lines.push_back({0, text});
  table->lines.push_back({1000, text});
  table->lines.push_back({2000, u"next"});
  return table;
}

// While paused the play picture never covers the words: for every panel
// width, font size, sentence mode and text length it lies inside the panel,
// clear of every line of text, or is left out (and then nothing is live).
TEST(SentencePanel, PlayPictureNeverCoversTheText) {
  const struct {
    int width;
    int fs;
    int lrcMode;
    int words;
    bool chinese;
  } cases[] = {
      {525, 0, 0, 2, false},  {525, 2, 1, 2, false},  {525, 2, 1, 12, false},
      {525, 1, 1, 40, false}, {525, 2, 0, 40, false}, {525, 2, 1, 60, true},
      {760, 0, 1, 6, false},  {760, 1, 1, 12, false}, {760, 2, 1, 12, false},
      {760, 2, 1, 30, true},  {760, 2, 0, 80, true},  {1200, 2, 1, 8, false},
      {1200, 2, 1, 20, false}, {1200, 1, 0, 70, true}, {1920, 2, 2, 40, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " px, fs " << c.fs << ", mode " << c.lrcMode
                                      << ", " << c.words << (c.chinese ? " characters" : " words"));
    ViewFixture f;
    f.openTable(twoLineTable(c.words, c.chinese), 1);
    f.state.settings.fs = c.fs;
    f.state.settings.lrcMode = c.lrcMode;
    f.state.playState = 1;
    f.sentence->resize(c.width, SentencePanel::kHeight);
    const std::vector<WrappedLine> lines = f.sentence->textLines();
    ASSERT_FALSE(lines.empty());
    const QRect play = f.sentence->playPictureRect();
    if (play.isEmpty()) {
      for (const WrappedLine& line : lines) {
        EXPECT_FALSE(f.sentence->onLivePlayButton(line.box.center().toPoint()));
      }
      continue;
    }
    EXPECT_TRUE(QRect(0, 0, c.width, SentencePanel::kHeight).contains(play));
    for (const WrappedLine& line : lines) {
      EXPECT_FALSE(line.box.intersects(QRectF(play))) << line.text.toStdString();
    }
    EXPECT_TRUE(f.sentence->onLivePlayButton(play.center()));
    // What is drawn there is the picture: blue, not the black of the text.
    const QImage image = f.sentence->render();
    EXPECT_TRUE(isBlue(image.pixel(play.center() - QPoint(play.width() / 4, 0))));
  }
}

// Where the text leaves the middle free the picture stays exactly centred;
// where it leaves room nowhere the picture is left out.
TEST(SentencePanel, PlayPictureCentredWhenFreeLeftOutWhenNoRoom) {
  ViewFixture f;
  f.openTable(twoLineTable(2, false), 0);
  f.state.settings.fs = 0;
  f.state.settings.lrcMode = 0;
  f.state.playState = 1;
  f.sentence->resize(800, SentencePanel::kHeight);
  EXPECT_EQ(f.sentence->playPictureRect(), QRect(368, 48, 64, 64));

  f.openTable(twoLineTable(200, true), 1);
  f.state.settings.fs = 2;
  f.state.settings.lrcMode = 1;
  f.sentence->resize(525, SentencePanel::kHeight);
  EXPECT_TRUE(f.sentence->playPictureRect().isEmpty());
  EXPECT_FALSE(f.sentence->onLivePlayButton(QPoint(262, 80)));
}

TEST(FollowStatePanel, TextsByState) {
  int state = 0;
  FollowStatePanel panel([&state] { return state; });
  EXPECT_EQ(FollowStatePanel::stateText(0), "就绪");
  EXPECT_EQ(FollowStatePanel::stateText(1), "正在播放原声…");
  EXPECT_EQ(FollowStatePanel::stateText(2), "正在播放录音…");
  EXPECT_EQ(FollowStatePanel::stateText(3), "正在录音…");
  panel.resize(340, 76);
  state = 4;
  const QImage blank = panel.render();
  for (int y = 0; y < blank.height(); ++y) {
    for (int x = 0; x < blank.width(); ++x) ASSERT_EQ(blank.pixel(x, y), qRgb(255, 255, 255));
  }
  state = 0;
  EXPECT_NE(panel.render(), blank);
}

TEST(HintStrip, YellowBandWithTheHint) {
  HintStrip strip;
  strip.resize(900, HintStrip::kHeight);
  const QImage image = strip.render();
  EXPECT_EQ(image.pixel(2, 5), qRgb(255, 255, 205));
  EXPECT_EQ(image.pixel(2, 0), strip.palette().color(QPalette::Button).rgb());
}

}  // namespace
}  // namespace app::testing
