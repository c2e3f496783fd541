// The sentence player: play/pause/stop, the 10 ms tick, graph events and the
// moves between sentences. The decisions come from core/playback; this file
// carries them out on the Player and the views.
//
// Repeats are exact: the current sentence is armed on the Player as a region
// that wraps back to its head once per play still to go, and each wrap the
// Player reports counts as "the end of the sentence was reached". The tick
// keeps moving the pointer inside a sentence, lets playback run on into the
// next sentence (and arms that one), ends the stream and refreshes the clock.

#include <QStringList>
#include <limits>

#include "app/app_state.h"
#include "app/playback/playback_view.h"
#include "app/string_table.h"
#include "core/playback/exact_repeat.h"
#include "core/playback/sentence_moves.h"
#include "core/playback/tick_decision.h"

namespace app {

using namespace app::playback;

namespace {

inline constexpr int kTickPeriodMs = 10;

std::int32_t lineStartMs(const AppState& s, int line) { return s.table->lineAt(line).startMs; }

// Wrap reports queued by the Player before a seek belong to a region the
// seek dropped: take them out of the queue. Other events are kept for
// onGraphEvent.
void dropQueuedWraps(AppState& s) {
  media::GraphEvent e;
  bool kept = false;
  while (s.player->takeEvent(e)) {
    if (e.code == media::GraphEventCode::RegionRepeat) continue;
    s.heldEvents.push_back(e);
    kept = true;
  }
  if (kept) {
    std::weak_ptr<int> alive = s.aliveToken;
    AppState* self = &s;
    s.ui.postToUiThread([alive, self] {
      if (!alive.expired()) self->onGraphEvent();
    });
  }
}

// The region of the sentence holding `pointer`. The last sentence ends with
// the stream: an end past the stream's end lets the Player wrap at the real
// end rather than at a rounded length.
core::RepeatRegion sentenceRegion(const AppState& s, core::SentencePointer pointer) {
  return core::repeatRegionFor(*s.table, s.mode(), pointer, s.settings.totalCount,
                               std::numeric_limits<std::int32_t>::max());
}

void armNextAhead(AppState& s);

// Arms the exact repeat of the current sentence for its plays still to go,
// or drops the armed one when none are left. With `onlyInside` the region is
// armed only when the position lies in it (the Player would seek there
// otherwise); a sentence not armed is repeated by the tick's seek. With a
// pause after each play, a sentence without plays to go is armed too (for
// the pause after its last play) and the next sentence is armed ahead.
void armSentence(AppState& s, bool onlyInside) {
  const bool armedAhead = s.armedAheadLine != -1;
  s.armedAheadLine = -1;
  const core::RepeatRegion region = sentenceRegion(s, {s.currentLine, s.playCount});
  const std::int32_t pauseMs = pauseAfterPlayMs(s, region.startMs, region.endMs);
  bool arm = region.wraps != 0 || (pauseMs > 0 && region.endMs > region.startMs);
  if (arm && onlyInside) {
    const std::int32_t pos = s.player->positionMs();
    arm = pos >= region.startMs && pos < region.endMs;
  }
  if (arm && s.player->armRegion(region.startMs, region.endMs, region.wraps, pauseMs)) {
    s.wrapLedger.cleared();
    if (region.wraps != 0) s.wrapLedger.armed(region.wraps, region.endMs);
    if (region.wraps == 0) armNextAhead(s);
  } else {
    if (s.wrapLedger.owed() || armedAhead) s.player->clearRegion();
    s.wrapLedger.cleared();
  }
}

// Seeks to the start of the current line and arms its sentence afresh.
void seekAndArm(AppState& s) {
  dropQueuedWraps(s);
  s.player->seekMs(lineStartMs(s, s.currentLine));
  s.wrapLedger.cleared();
  armSentence(s, false);
}

// The last play of the current sentence is being heard: arm the next
// sentence's repeats now, while playback is still before it, so that it
// flows in without a seek and wraps exactly. Arming only once playback is
// inside the next sentence would restart the output there when its end is
// too close (short sentences). When the player cannot take the region ahead,
// the sentence is armed on entry as before.
void armNextAhead(AppState& s) {
  s.armedAheadLine = -1;
  const int k = s.settings.totalCount;
  const bool pausing = s.settings.pauseMode != 0;
  // Nothing repeats (and no pause follows), or the sentence never ends by itself.
  if ((k == 1 && !pausing) || k == 0) return;
  const core::SentenceOfLine here = s.table->sentenceOfLine(s.mode(), s.currentLine);
  if (here.sentence >= s.table->sentenceCount(s.mode())) return;
  const int nextHead = s.table->linesOfSentence(s.mode(), here.sentence + 1).first;
  const core::RepeatRegion region = sentenceRegion(s, {nextHead, 1});
  const std::int32_t pauseMs = pauseAfterPlayMs(s, region.startMs, region.endMs);
  if (region.wraps == 0 && pauseMs == 0) return;
  if (s.player->armRegionAhead(region.startMs, region.endMs, region.wraps, pauseMs)) {
    s.armedAheadLine = nextHead;
  }
}

// The end of the sentence was reached with plays to go and the Player has
// already wrapped to its head: count the play and show the head.
void onSentenceWrapped(AppState& s) {
  if (!s.wrapLedger.takeWrap()) return;
  const core::SentencePointer next = core::afterSentenceRepeat(s.mode(), {s.currentLine, s.playCount});
  s.currentLine = next.currentLine;
  s.playCount = next.playCount;
  if (!s.wrapLedger.owed()) armNextAhead(s);
  s.updateStatus();
}

void move(AppState& s, core::Move m) {
  if (!s.loaded) return;
  s.currentLine = core::moveTarget(m, s.mode(), s.currentLine, s.table->lineCount());
  s.playCount = 1;
  seekAndArm(s);
  s.updateStatus();
}

void refreshPanel(AppState& s) {
  if (s.views.sentencePanel != nullptr) s.views.sentencePanel->refresh();
}

}  // namespace

void AppState::playPause() {
  if (!loaded) return;
  if (views.toolbar != nullptr) views.toolbar->hideTooltip();
  if (playState == 2) {
    player->pause();
    ui.stopTicker();
    playState = 1;
    refreshPanel(*this);
    if (views.toolbar != nullptr) {
      views.toolbar->updateToolbarImage(false);
      views.toolbar->updateToolbarStates();
    }
    setStatusPart(*this, 0, stringText(kTextPaused));
    return;
  }
  if (playState != 0 && playState != 1) return;

  if (playState == 1) {
    // The armed region, if any, is kept across the pause.
    if (player->run() != media::kOk) {
      showError(*this, formatText(stringText(kTextRunFailed), {QString::fromStdString(player->lastErrorText())}));
      return;
    }
  } else {
    dropQueuedWraps(*this);
    player->seekMs(lineStartMs(*this, currentLine));
    wrapLedger.cleared();
    if (player->run() != media::kOk) {
      showError(*this, formatText(stringText(kTextRunFailed), {QString::fromStdString(player->lastErrorText())}));
      return;
    }
    playCount = 1;
    // Armed once running: the sound is then at the sentence's start.
    armSentence(*this, false);
  }

  std::weak_ptr<int> alive = aliveToken;
  ui.startTicker(kTickPeriodMs, [alive, this] {
    if (!alive.expired()) onPlaybackTick();
  });
  playState = 2;
  refreshPanel(*this);
  if (views.listPane != nullptr) views.listPane->posRefersh();
  if (views.toolbar != nullptr) {
    views.toolbar->updateToolbarImage(true);
    views.toolbar->updateToolbarStates();
  }
  setStatusPart(*this, 0, stringText(kTextPlaying));
  if (!errorsWhileIdle.empty()) {
    // The pipeline failed while paused or stopped: report it now, as an
    // error during playback.
    heldEvents.push_front(errorsWhileIdle.front());
    errorsWhileIdle.clear();
    onGraphEvent();
  }
}

void AppState::stopPlayback() {
  if (!loaded || playState == 0) return;
  if (views.toolbar != nullptr) views.toolbar->hideTooltip();
  player->stop();  // also drops an armed region
  wrapLedger.cleared();
  armedAheadLine = -1;
  dropQueuedWraps(*this);
  ui.stopTicker();
  const bool wasPlaying = playState == 2;
  playState = 0;
  currentLine = 0;
  playCount = 0;
  if (views.toolbar != nullptr) {
    if (wasPlaying) views.toolbar->updateToolbarImage(false);
    views.toolbar->updateToolbarStates();
  }
  setStatusPart(*this, 0, stringText(kTextStopped));
  updateStatus();
}

void AppState::onPlaybackTick() {
  if (!loaded || playState != 2) return;
  const int n = table->lineCount();
  core::TickInput in;
  in.mode = mode();
  in.lineCount = n;
  in.pointer = {currentLine, playCount};
  in.totalCount = settings.totalCount;
  const media::Player::Heard heard = player->heard();
  in.atEnd = heard.atEnd;
  in.positionMs = heard.positionMs;
  in.nextLineStartMs = currentLine + 1 < n ? lineStartMs(*this, currentLine + 1) : 0;
  if (in.atEnd) {  // only the end of the stream asks whether the sentence has sound
    const std::int32_t durationMs = player->durationMs();
    in.sentenceSilent =
        durationMs > 0 && lineStartMs(*this, core::headLineOf(in.mode, currentLine)) >= durationMs;
  }

  core::TickDecision d = core::decideTick(in);
  if (wrapLedger.holdsBack(d, in.positionMs, in.atEnd)) d.step = core::TickStep::Continue;

  switch (d.step) {
    case core::TickStep::Stop:
      stopPlayback();
      if (settings.bFileLoopPlay != 0) playPause();
      return;
    case core::TickStep::Repeat:
      // Only when the sentence was not armed (or its wrap was missed).
      currentLine = d.next.currentLine;
      playCount = d.next.playCount;
      seekAndArm(*this);
      updateStatus();
      break;
    case core::TickStep::MoveOn:
      currentLine = d.next.currentLine;
      playCount = d.next.playCount;
      if (d.newSentence) {
        dropQueuedWraps(*this);
        if (armedAheadLine == currentLine) {
          // Its region is on the player already: only the ledger starts now.
          const core::RepeatRegion region = sentenceRegion(*this, {currentLine, playCount});
          armedAheadLine = -1;
          wrapLedger.cleared();
          if (region.wraps != 0) wrapLedger.armed(region.wraps, region.endMs);
          // Played once with a pause after it: the sentence after it goes ahead now.
          if (region.wraps == 0 && settings.pauseMode != 0) armNextAhead(*this);
        } else {
          armSentence(*this, true);
        }
      }
      updateStatus();
      break;
    case core::TickStep::Continue:
      // The clock from the position this tick asked for: one query of the
      // sound output a tick is enough.
      showClock(*this, in.positionMs);
      return;
  }
  showClock(*this);
}

void AppState::onGraphEvent() {
  if (!loaded || !player) return;
  // Returns false when the call must take no further events.
  auto handle = [this](const media::GraphEvent& e) {
    switch (e.code) {
      case media::GraphEventCode::ErrorAbort:
        if (playState != 2) {
          // Kept for the next start, which reports it.
          if (errorsWhileIdle.empty()) errorsWhileIdle.push_back(e);
          return true;
        }
        stopPlayback();
        showError(*this, formatText(stringText(kTextPlaybackError), {QString::fromStdString(e.errorText)}));
        return false;
      case media::GraphEventCode::RegionRepeat:
        onSentenceWrapped(*this);
        return true;
      case media::GraphEventCode::Complete:
        return true;  // the tick finds the end of the stream
    }
    return true;
  };
  while (!heldEvents.empty()) {
    const media::GraphEvent e = heldEvents.front();
    heldEvents.pop_front();
    if (!handle(e) || !loaded) return;
  }
  media::GraphEvent e;
  while (loaded && player && player->takeEvent(e)) {
    if (!handle(e)) return;
  }
}

void AppState::rearmSentence() {
  if (!loaded || !player || !table) return;
  // Wraps already reported were heard: count them under the old grouping
  // before the region changes.
  media::GraphEvent e;
  while (player->takeEvent(e)) {
    if (e.code == media::GraphEventCode::RegionRepeat) {
      onSentenceWrapped(*this);
    } else {
      heldEvents.push_back(e);
    }
  }
  if (!heldEvents.empty()) {
    std::weak_ptr<int> alive = aliveToken;
    ui.postToUiThread([alive, this] {
      if (!alive.expired()) onGraphEvent();
    });
  }
  if (playState == 0) {
    // playPause arms when it starts.
    if (wrapLedger.owed() || armedAheadLine != -1) player->clearRegion();
    wrapLedger.cleared();
    armedAheadLine = -1;
    return;
  }
  if (currentLine < 0 || currentLine >= table->lineCount()) return;
  armSentence(*this, true);
}

void AppState::previousSentence() { move(*this, core::Move::PreviousSentence); }
void AppState::nextSentence() { move(*this, core::Move::NextSentence); }
void AppState::pageUp() { move(*this, core::Move::PageUp); }
void AppState::pageDown() { move(*this, core::Move::PageDown); }

void AppState::jumpToLine(int line) {
  if (!table || !player || line < 0 || line >= table->lineCount()) return;
  const core::SentenceMode m = mode();
  currentLine = table->linesOfSentence(m, table->sentenceOfLine(m, line).sentence).first;
  playCount = 1;
  seekAndArm(*this);
  updateStatus();
}

void AppState::repeatSentence() {
  if (!loaded) return;
  jumpToLine(core::headLineOf(mode(), currentLine));
}

void AppState::firstSentence() {
  if (!loaded) return;
  jumpToLine(0);
}

void AppState::lastSentence() {
  if (!loaded) return;
  jumpToLine(table->lineCount() - 1);
  repeatSentence();
}

void AppState::updateStatus() {
  if (!loaded) return;
  refreshPanel(*this);
  if (views.listPane != nullptr) views.listPane->posRefersh();
  const core::SentenceMode m = mode();
  setStatusPart(*this, 1,
                QStringLiteral("%1 / %2")
                    .arg(table->sentenceOfLine(m, currentLine).sentence)
                    .arg(table->sentenceCount(m)));
  showClock(*this);
}

}  // namespace app
