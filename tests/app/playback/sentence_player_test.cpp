// The sentence player on real lessons: the pointer and the count as the
// sound plays (judged by the order of changes, not by time), the moves
// between sentences in each mode, and play, pause and stop.

#include <gtest/gtest.h>

#include <QStringList>
#include <cstdlib>
#include <functional>

#include "lesson_fixture.h"

namespace play_test {
namespace {

using SentencePlayer = LessonTest;

// Records "line/count" at the start and at every change of the pointer or
// the count, and "stop" while playback is stopped; and for each change
// whether a graph event or a tick made it.
class PointerRecorder {
 public:
  explicit PointerRecorder(app::AppState& s) : s_(s) { look("open"); }
  void look(const char* source) {
    QString now = s_.playState == 0 ? QStringLiteral("stop")
                                    : QStringLiteral("%1/%2").arg(s_.currentLine).arg(s_.playCount);
    if (seen.isEmpty() || seen.back() != now) {
      seen << now;
      sources << QString::fromLatin1(source);
    }
  }
  QStringList seen;
  QStringList sources;

 private:
  app::AppState& s_;
};

struct RunCase {
  const char* name;
  core::SentenceMode mode;
  std::vector<int> startsMs;
  double seconds;
  int totalCount;
  int fileLoop;
  QStringList expected;  // the recording stops once it is this long
  int modeAfterOpen = -1;  // >= 0: the sentence mode is switched to this right after opening
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class PlayRun : public LessonTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(PlayRun, PointerFollowsTheSound) {
  const RunCase& c = GetParam();
  state_->settings.lrcMode = static_cast<int>(c.mode);
  state_->settings.totalCount = c.totalCount;
  state_->settings.bFileLoopPlay = c.fileLoop;
  state_->openFile(makeLesson("run", c.seconds, c.startsMs));
  ASSERT_EQ(state_->loaded, 1);
  ASSERT_EQ(state_->playState, 2);
  // The first sentence is armed for its exact repeats at once.
  EXPECT_EQ(state_->wrapLedger.owed(), c.totalCount != 1);
  if (c.modeAfterOpen >= 0) {
    // As the control panel does it: the grouping changes, the pointer and
    // the count stay, and the sentence is armed again for the new grouping.
    state_->settings.lrcMode = c.modeAfterOpen;
    state_->updateStatus();
    state_->rearmSentence();
  }

  PointerRecorder rec(*state_);
  QElapsedTimer guard;
  guard.start();
  while (rec.seen.size() < c.expected.size() && guard.elapsed() < 60000) {
    ui_.pumpPosted();
    rec.look("event");
    ui_.stepTicker();
    rec.look("tick");
    QCoreApplication::processEvents();
    QThread::msleep(10);  // about the period of the playback tick
  }
  EXPECT_EQ(rec.seen.join(' ').toStdString(), c.expected.join(' ').toStdString())
      << "sources " << rec.sources.join(' ').toStdString();

  // Every repeat of a sentence is the Player's exact wrap, reported as an
  // event; the ticks only move on and stop. (A repeat made by a tick would
  // be the seek back after the end was overheard.)
  for (qsizetype i = 1; i < rec.seen.size(); ++i) {
    const bool repeat = rec.seen[i] != QStringLiteral("stop") && rec.seen[i - 1] != QStringLiteral("stop") &&
                        rec.seen[i].section('/', 1).toInt() > rec.seen[i - 1].section('/', 1).toInt();
    EXPECT_EQ(rec.sources[i].toStdString(), repeat ? "event" : "tick")
        << "change " << i << " to " << rec.seen[i].toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, PlayRun,
    ::testing::Values(
        // Sentences {0,1} {2,3} {4}, each twice: the pointer runs 0,1,0,1,
        // 2,3,2,3,4,4, then playback stops.
        RunCase{"OddHeadFiveLinesTwice", core::SentenceMode::TwoLinesOddHead, {0, 400, 800, 1200, 1600}, 2.0,
                2, 0,
                {"0/1", "1/1", "0/2", "1/2", "2/1", "3/1", "2/2", "3/2", "4/1", "4/2", "stop"}},
        // Lines of an ordinary length, each twice.
        RunCase{"OneLineOrdinaryLength", core::SentenceMode::OneLine, {0, 1500, 3000}, 4.5, 2, 0,
                {"0/1", "0/2", "1/1", "1/2", "2/1", "2/2", "stop"}},
        // Sentences {0} {1,2}: line 0 plays twice before line 1 starts.
        RunCase{"EvenHeadLineZeroAlone", core::SentenceMode::TwoLinesEvenHead, {0, 400, 800}, 1.2, 2, 0,
                {"0/1", "0/2", "1/1", "2/1", "1/2", "2/2", "stop"}},
        // Once each, then the file loops: stopped and at once started at line 0
        // again, within the same tick.
        RunCase{"OnceThroughThenLoop", core::SentenceMode::OneLine, {0, 400, 800}, 1.2, 1, 1,
                {"0/1", "1/1", "2/1", "0/1"}},
        // Without end: the first sentence keeps repeating.
        RunCase{"EndlessRepeat", core::SentenceMode::OneLine, {0, 400, 800}, 1.2, 0, 0,
                {"0/1", "0/2", "0/3", "0/4", "0/5"}},
        // The last line starts after the audio: the stream's end finishes
        // line 1, which plays twice, then playback stops.
        RunCase{"LineAfterTheAudio", core::SentenceMode::OneLine, {0, 500, 5000}, 1.0, 2, 0,
                {"0/1", "0/2", "1/1", "1/2", "stop"}},
        // Opened in one-line mode, switched at once to pairs: the repeat
        // takes in line 1 (armed for line 0 alone it would wrap at line 1).
        RunCase{"ModeSwitchedWhilePlaying", core::SentenceMode::OneLine, {0, 400, 800, 1200}, 1.6, 2, 0,
                {"0/1", "1/1", "0/2", "1/2", "2/1", "3/1", "2/2", "3/2", "stop"},
                static_cast<int>(core::SentenceMode::TwoLinesOddHead)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SentencePlayer, PauseKeepsTheCountAndStopGoesBackToLineZero) {
  state_->settings.totalCount = 3;
  state_->openFile(makeLesson("pause", 2.0, {0, 500, 1000, 1500}));
  ASSERT_EQ(state_->playState, 2);
  ASSERT_TRUE(driveUntil([&] { return state_->playCount == 2; }));

  state_->playPause();
  EXPECT_EQ(state_->playState, 1);
  EXPECT_FALSE(ui_.tickerRunning);
  EXPECT_EQ(views_.status[0], QStringLiteral("暂停播放"));
  state_->playPause();
  EXPECT_EQ(state_->playState, 2);
  EXPECT_EQ(state_->playCount, 2);
  EXPECT_EQ(views_.status[0], QStringLiteral("播放中…"));

  state_->nextSentence();
  state_->stopPlayback();
  EXPECT_EQ(state_->playState, 0);
  EXPECT_EQ(state_->currentLine, 0);
  EXPECT_EQ(state_->playCount, 0);
  EXPECT_EQ(views_.status[0], QStringLiteral("已停止播放"));
  EXPECT_EQ(views_.status[1], QStringLiteral("1 / 4"));
  EXPECT_FALSE(views_.toolbarShowsPause);

  // Moving while stopped: the next start is at the new line.
  state_->nextSentence();
  state_->nextSentence();
  state_->playPause();
  EXPECT_EQ(state_->playState, 2);
  EXPECT_EQ(state_->currentLine, 2);
  EXPECT_EQ(state_->playCount, 1);
  const std::int32_t pos = state_->player->positionMs();
  EXPECT_GE(pos, 1000 - 30);
  EXPECT_LT(pos, 1500);
}

// A sentence that starts after the audio ends (shifted there, or written
// so) has nothing to repeat: moving to it ends playback as the end of the
// file does, also without end of plays, instead of "playing" silence for
// ever. With the file loop on, playback starts over at line 0.
TEST_F(SentencePlayer, SentencePastTheAudioEndsPlaybackEvenWithoutEnd) {
  for (const int loop : {0, 1}) {
    SCOPED_TRACE(loop ? "file loop" : "no loop");
    state_->settings.totalCount = 0;
    state_->settings.bFileLoopPlay = loop;
    state_->openFile(makeLesson(loop ? "past_loop" : "past", 1.0, {0, 500, 5000}));
    ASSERT_EQ(state_->playState, 2);
    state_->lastSentence();
    EXPECT_FALSE(state_->wrapLedger.owed());  // no wrap can come from a region without sound
    const bool ended = driveUntil([&] {
      return loop ? state_->currentLine == 0 && state_->playState == 2 : state_->playState == 0;
    }, 10);
    EXPECT_TRUE(ended) << "line " << state_->currentLine << ", state " << state_->playState;
    if (loop) {
      EXPECT_TRUE(driveUntil([&] { return state_->player->positionMs() > 100; }, 10));
    }
  }
}

// An error event while playing stops playback and says why.
TEST_F(SentencePlayer, ErrorEventStopsPlaybackWithItsText) {
  state_->openFile(makeLesson("error", 1.0, {0, 500}));
  ASSERT_EQ(state_->playState, 2);
  state_->heldEvents.push_back({media::GraphEventCode::ErrorAbort, "the device went away"});
  state_->heldEvents.push_back({media::GraphEventCode::ErrorAbort, "a second error"});
  state_->onGraphEvent();

  EXPECT_EQ(state_->playState, 0);
  EXPECT_EQ(state_->loaded, 1);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, QStringLiteral("播放异常：\r\nthe device went away"));
  EXPECT_EQ(ui_.messages[0].icon, app::MessageIcon::Error);

  // The second was left for the next call; stopped, nothing is shown now.
  state_->onGraphEvent();
  EXPECT_EQ(ui_.messages.size(), 1u);
}

// An error that arrives while paused leaves the pause alone and is not lost:
// the next run reports it as an error during playback and stops.
TEST_F(SentencePlayer, ErrorWhilePausedIsReportedByTheNextRun) {
  state_->openFile(makeLesson("paused_error", 1.0, {0, 500}));
  ASSERT_EQ(state_->playState, 2);
  state_->playPause();
  ASSERT_EQ(state_->playState, 1);

  state_->heldEvents.push_back({media::GraphEventCode::ErrorAbort, "the device went away"});
  state_->onGraphEvent();
  EXPECT_EQ(state_->playState, 1);
  EXPECT_TRUE(ui_.messages.empty());

  state_->playPause();
  EXPECT_EQ(state_->playState, 0);
  EXPECT_EQ(state_->loaded, 1);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, QStringLiteral("播放异常：\r\nthe device went away"));
  EXPECT_EQ(ui_.messages[0].icon, app::MessageIcon::Error);

  // Reported once: the run after it plays.
  state_->playPause();
  EXPECT_EQ(state_->playState, 2);
  EXPECT_EQ(ui_.messages.size(), 1u);
}

// Each move in each mode, on a paused lesson of twelve lines 300 ms apart:
// the pointer, the count back to 1, the sentence counter and the position.
struct MoveStep {
  enum Op { Prev, Next, PageUp, PageDown, Repeat, First, Last, Jump } op;
  int arg;  // Jump: the line
  int expectedLine;
};

struct MoveRun {
  const char* name;
  core::SentenceMode mode;
  std::vector<MoveStep> steps;
};

void PrintTo(const MoveRun& c, std::ostream* os) { *os << c.name; }

class Moves : public LessonTest, public ::testing::WithParamInterface<MoveRun> {};

TEST_P(Moves, PointerAndPosition) {
  const MoveRun& c = GetParam();
  std::vector<int> starts;
  for (int i = 0; i < 12; ++i) starts.push_back(300 * i);
  state_->settings.lrcMode = static_cast<int>(c.mode);
  state_->settings.totalCount = 3;
  state_->openFile(makeLesson("moves", 3.6, starts));
  ASSERT_EQ(state_->loaded, 1);
  state_->playPause();
  ASSERT_EQ(state_->playState, 1);

  const int sentences = state_->table->sentenceCount(c.mode);
  int index = 0;
  for (const MoveStep& s : c.steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    state_->playCount = 2;  // every move sets it back to 1
    switch (s.op) {
      case MoveStep::Prev: state_->previousSentence(); break;
      case MoveStep::Next: state_->nextSentence(); break;
      case MoveStep::PageUp: state_->pageUp(); break;
      case MoveStep::PageDown: state_->pageDown(); break;
      case MoveStep::Repeat: state_->repeatSentence(); break;
      case MoveStep::First: state_->firstSentence(); break;
      case MoveStep::Last: state_->lastSentence(); break;
      case MoveStep::Jump: state_->jumpToLine(s.arg); break;
    }
    EXPECT_EQ(state_->currentLine, s.expectedLine);
    EXPECT_EQ(state_->playCount, 1);
    EXPECT_EQ(state_->playState, 1);
    EXPECT_EQ(views_.status[1], QStringLiteral("%1 / %2")
                                    .arg(state_->table->sentenceOfLine(c.mode, s.expectedLine).sentence)
                                    .arg(sentences));
    const std::int32_t pos = state_->player->positionMs();
    EXPECT_GE(pos, 300 * s.expectedLine - 30);
    EXPECT_LE(pos, 300 * s.expectedLine + 30);
  }
}

using M = MoveStep;
INSTANTIATE_TEST_SUITE_P(
    EachMode, Moves,
    ::testing::Values(
        MoveRun{"OneLine",
                core::SentenceMode::OneLine,
                {{M::Prev, 0, 0}, {M::Next, 0, 1}, {M::PageDown, 0, 6}, {M::PageDown, 0, 11},
                 {M::Next, 0, 11}, {M::Prev, 0, 10}, {M::PageUp, 0, 5}, {M::PageUp, 0, 0},
                 {M::Last, 0, 11}, {M::First, 0, 0}, {M::Repeat, 0, 0}, {M::Jump, 7, 7}}},
        // Heads even; a move forward may rest on the second line of the last
        // sentence, and repeat goes back to its head.
        MoveRun{"TwoLinesOddHead",
                core::SentenceMode::TwoLinesOddHead,
                {{M::Next, 0, 2}, {M::PageDown, 0, 11}, {M::Prev, 0, 8}, {M::PageUp, 0, 0},
                 {M::PageDown, 0, 10}, {M::Next, 0, 11}, {M::Repeat, 0, 10}, {M::Last, 0, 10},
                 {M::First, 0, 0}, {M::Jump, 5, 4}, {M::Prev, 0, 2}}},
        // Heads odd, line 0 alone.
        MoveRun{"TwoLinesEvenHead",
                core::SentenceMode::TwoLinesEvenHead,
                {{M::Next, 0, 1}, {M::Next, 0, 3}, {M::PageDown, 0, 11}, {M::Prev, 0, 9},
                 {M::PageUp, 0, 0}, {M::PageDown, 0, 9}, {M::Jump, 8, 7}, {M::Repeat, 0, 7},
                 {M::Jump, 2, 1}, {M::Prev, 0, 0}, {M::Last, 0, 11}, {M::First, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace play_test
