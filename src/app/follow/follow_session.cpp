/*
 * Runs the follow-read window's session. It plays the current sentence of the open lesson on a
 * second player, records the learner from a capture device into an MP3 path kept in the settings,
 * plays that recording back and requests a drawn comparison of the two. machine_ drives these
 * steps; this class starts and stops the three media objects for it and answers its questions
 * about ends, file size and sentence moves. Media events are posted to the UI thread and drained
 * there, and only errors from the running activity reach machine_. The session registers itself in
 * AppState::follow on open and clears that on close or destruction; once closed_ is set, later
 * commands and analysis are ignored.
 */
#include "app/follow/follow_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/app_state.h"
#include "app/follow/follow_view.h"
#include "app/shell/command_ids.h"
#include "app/string_table.h"
#include "core/playback/sentence_moves.h"

namespace app {

namespace {

// The string id of the caption on every message box the session shows.
constexpr int kCaption = 1022;
constexpr int kPollMs = 10;

std::filesystem::path toPath(const QString& p) {
  return std::filesystem::path(QFile::encodeName(p).toStdString());
}

QString fromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Builds `player` on `path`, with `first` and then the other parse path.
int buildEither(media::Player& player, const QString& path, media::ParserKind first) {
  const media::ParserKind second = first == media::ParserKind::Mp3Parser
                                       ? media::ParserKind::Mpeg1Splitter
                                       : media::ParserKind::Mp3Parser;
  // The second parse path's result is returned as is when the first fails; e.g. first
  // Mpeg1Splitter, then Mp3Parser.
  if (player.buildGraph(toPath(path), first) == media::kOk) return media::kOk;
  return player.buildGraph(toPath(path), second);
}

// The same file, however it is spelled: compared by its real location when
// it exists, else by the absolute path, ignoring letter case as the study
// files' own names are compared.
bool samePath(const QString& a, const QString& b) {
  // An empty path never matches, so with no lesson open nothing counts as overwriting it.
  if (a.isEmpty() || b.isEmpty()) return false;
  const QFileInfo fa(a), fb(b);
  // A canonical path exists only for an existing file, so a file not yet written is compared by
  // its absolute path.
  const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
  const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
  return QString::compare(ca, cb, Qt::CaseInsensitive) == 0;
}

}  // namespace

FollowSession::FollowSession(AppState& state, FollowView& view) : state_(state), view_(view) {
  pollTimer_.setInterval(kPollMs);
  pollTimer_.setTimerType(Qt::PreciseTimer);
  // Each tick first advances machine_, then moves the comparison cursor to the new position.
  connect(&pollTimer_, &QTimer::timeout, this, [this] {
    machine_.onTick();
    updateCursor();
  });
}

std::unique_ptr<FollowSession> FollowSession::open(AppState& state, FollowView& view) {
  // Opens only with a file loaded and its subtitle table present; otherwise returns null and
  // registers nothing.
  if (state.loaded != 1 || !state.table) return nullptr;
  const std::vector<media::CaptureDevice> devices = media::listCaptureDevices();
  int index = state.settings.follow_aDevId;
  // A saved index outside the current list falls back to the first device; e.g. a saved 3 with two
  // devices becomes 0, and is stored as 0 only when devices exist.
  if (index < 0 || index >= int(devices.size())) {
    index = 0;
    if (!devices.empty()) state.settings.follow_aDevId = 0;
  }
  // With no capture device, shows warning 1030 and returns null before anything is registered.
  if (devices.empty()) {
    state.ui.showMessage(stringText(kCaption), stringText(1030), MessageIcon::Warning, false);
    return nullptr;
  }
  std::unique_ptr<FollowSession> session(new FollowSession(state, view));
  session->device_ = devices[std::size_t(index)];
  // Registered before the view is filled, then the status text, toolbar state and a comparison
  // with any existing recording follow.
  state.follow = session.get();
  view.setDeviceName(QString::fromUtf8(session->device_.name.c_str()).left(63));
  view.setRecordingPath(session->recordingPath());
  view.setAutoPlay(state.settings.follow_bAutoPlay != 0);
  session->updateStatusText();
  session->applyState();
  session->compareRecording();
  return session;
}

FollowSession::~FollowSession() {
  // Set first, so that onGraphEvent and the comparison in finishRecording do nothing during
  // teardown.
  closed_ = true;  // nothing is analysed or shown any more
  machine_.stop();
  releaseRecorder();
  playback_.reset();
  reference_.reset();
  // Cleared only while it still names this session.
  if (state_.follow == this) state_.follow = nullptr;
}

void FollowSession::command(int id) {
  // Every command is ignored once the session is closed.
  if (closed_) return;
  switch (id) {
    case cmd::kFollowPrevious: machine_.previousSentence(); break;
    case cmd::kFollowNext: machine_.nextSentence(); break;
    case cmd::kFollowPlayReference: machine_.playReference(); break;
    case cmd::kFollowPlayRecording: machine_.playRecording(); break;
    case cmd::kFollowRecord: machine_.toggleRecording(); break;
    case cmd::kFollowLeave: close(); break;
    default: break;
  }
}

void FollowSession::close() {
  if (closed_) return;
  closed_ = true;
  machine_.stop();  // a recording is finished into a complete file here
  pollTimer_.stop();
  releaseRecorder();
  if (reference_) reference_->close();
  reference_.reset();
  device_ = {};
  state_.follow = nullptr;
  view_.closeWindow();
}

// --- the settings panel

void FollowSession::chooseDevice() {
  // Stops the running activity before the modal chooser opens.
  machine_.stop();
  const std::vector<media::CaptureDevice> devices = media::listCaptureDevices();
  QStringList names;
  for (const auto& d : devices) names << QString::fromUtf8(d.name.c_str()).left(63);
  const int chosen = view_.chooseDevice(names, state_.settings.follow_aDevId);
  // Cancelling (-1), or an index past the new list, leaves the device, recorder and setting
  // unchanged.
  if (chosen < 0 || chosen >= int(devices.size())) return;
  releaseRecorder();  // the next recording builds a graph for the new device
  device_ = devices[std::size_t(chosen)];
  state_.settings.follow_aDevId = chosen;
  view_.setDeviceName(names[chosen]);
}

void FollowSession::showDeviceProperties() {
  // Nothing is shown without a device handle, for example after close has cleared device_.
  if (!device_.device) return;
  view_.showDeviceProperties(QString::fromUtf8(device_.name.c_str()).left(63),
                             QString::fromUtf8(device_.properties.c_str()));
}

void FollowSession::chooseRecordingFile() {
  QString path = view_.chooseRecordingFile();
  if (path.isEmpty()) return;
  // Appends ".mp3" when the suffix differs, ignoring case; e.g. "take.wav" becomes "take.wav.mp3",
  // while "Take.MP3" is kept.
  if (QString::compare(QFileInfo(path).suffix(), QStringLiteral("mp3"), Qt::CaseInsensitive) != 0) {
    path += QStringLiteral(".mp3");
  }
  path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
  // Refuses the lesson's own MP3 or LRC with message 1056, leaving the saved path unchanged.
  if (overwritesStudy(path)) {
    showError(1056);
    return;
  }
  // Stored as UTF-16, cut to kMaxDestFileUnits units.
  state_.settings.follow_destFile = path.left(int(core::kMaxDestFileUnits)).toStdU16String();
  view_.setRecordingPath(recordingPath());
  applyState();  // the play-recording button follows the file's existence
  compareRecording();
}

void FollowSession::setAutoPlay(bool on) { state_.settings.follow_bAutoPlay = on ? 1 : 0; }

// --- the port of the state machine

bool FollowSession::startReference() {
  if (!state_.table || !state_.player) return false;
  // The reference player is built once and reused. Channel and volume are applied only when it is
  // built, while the rate is set on every start so that speed changes take effect.
  if (!reference_) {
    reference_ = std::make_unique<media::Player>();
    reference_->setNotify(postedGraphEvent());
    // Tries the splitter first and then the MP3 parser. The error text is read before the player
    // is closed and destroyed.
    if (buildEither(*reference_, state_.mp3Path, media::ParserKind::Mpeg1Splitter) != media::kOk) {
      const QString text = fromUtf8(reference_->lastErrorText());
      reference_->close();
      reference_.reset();
      showError(1032, text);
      return false;
    }
    reference_->setChannel(state_.settings.channel);
    reference_->setVolume(state_.settings.volume);  // bMute is not applied here
  }
  reference_->setRate(core::speedRate(state_.settings.playSpeed));
  const auto [startMs, endMs] = sentenceSpanMs();
  // Kept so that referenceEnded can report the end of the sentence while the file itself plays on.
  referenceEndMs_ = endMs;
  // Exactly the sentence: from its first sample to the next sentence's start
  // (or the end of the file), nothing of the next sentence heard.
  reference_->seekSpanMs(startMs, referenceEndMs_);
  if (reference_->run() != media::kOk) {
    showError(1032, fromUtf8(reference_->lastErrorText()));
    return false;
  }
  return true;
}

void FollowSession::stopReference() {
  if (reference_) reference_->stop();
}

bool FollowSession::startPlayback() {
  // A new player is built for each playback; assigning it destroys any previous one.
  playback_ = std::make_unique<media::Player>();
  playback_->setNotify(postedGraphEvent());
  int result = buildEither(*playback_, recordingPath(), media::ParserKind::Mp3Parser);
  if (result == media::kOk) {
    playback_->setVolume(0);  // full volume, stereo
    result = playback_->run();
  }
  if (result != media::kOk) {
    // The error text is read before the player is destroyed.
    const QString text = fromUtf8(playback_->lastErrorText());
    playback_->close();
    playback_.reset();
    showError(1033, text);
    return false;
  }
  return true;
}

void FollowSession::stopPlayback() {
  if (!playback_) return;
  playback_->stop();
  playback_->close();
  playback_.reset();
}

bool FollowSession::startRecording() {
  const QString path = recordingPath();
  // Without a destination path, shows message 1055 and does not record.
  if (path.isEmpty()) {
    showError(1055);
    return false;
  }
  // Checked again here: a saved path may name a file opened since.
  if (overwritesStudy(path)) {
    showError(1056);
    return false;
  }
  // The recorder is built once for the current device and reused; releaseRecorder drops it when
  // the device changes or the session closes.
  if (!recorder_) {
    recorder_ = std::make_unique<media::Recorder>();
    recorder_->setNotify(postedGraphEvent());
    if (recorder_->buildGraph(device_) != media::kOk) {
      const QString text = fromUtf8(recorder_->lastErrorText());
      recorder_.reset();
      showError(1034, text);
      return false;
    }
  }
  if (recorder_->run(toPath(path)) != media::kOk) {
    showError(1034, fromUtf8(recorder_->lastErrorText()));
    return false;
  }
  compare_.clear();  // the drawn recording is being replaced
  return true;
}

void FollowSession::finishRecording() {
  if (!recorder_) return;
  recorder_->finish();
  // The finished recording is compared only while the session is still open.
  if (!closed_) compareRecording();
}

void FollowSession::hideTooltip() { view_.hideTooltip(); }

bool FollowSession::referenceEnded() {
  // Ended when there is no player, the file has reached its end, or the position has passed the
  // sentence's end.
  return !reference_ || reference_->atEnd() || reference_->positionMs() >= referenceEndMs_;
}

bool FollowSession::playbackEnded() { return !playback_ || playback_->atEnd(); }

std::int64_t FollowSession::recordingBytes() {
  const QFileInfo info(recordingPath());
  // -1 for a missing file, which sets it apart from an existing empty file.
  return info.exists() ? info.size() : -1;
}

void FollowSession::moveSentence(int step) {
  // Does nothing without a table or without lines.
  if (!state_.table || state_.table->lineCount() == 0) return;
  // moveTarget picks the head line from the direction, the sentence mode, the current line and the
  // line count; jumpToLine then moves the main program there.
  const int line = core::moveTarget(step < 0 ? core::Move::PreviousSentence : core::Move::NextSentence,
                                    state_.mode(), state_.currentLine, state_.table->lineCount());
  state_.jumpToLine(line);
  updateStatusText();
  compare_.clear();  // the recording was of the sentence left
}

bool FollowSession::autoPlay() { return state_.settings.follow_bAutoPlay != 0; }

void FollowSession::stateChanged(core::FollowState state) {
  if (state == core::FollowState::Ready) {
    // The poll timer runs only outside Ready, so nothing is ticked while idle.
    pollTimer_.stop();
  } else {
    pollTimer_.start();
  }
  applyState();
  updateCursor();
}

void FollowSession::showRuntimeError(const std::string& text) { showError(1048, fromUtf8(text)); }

// --- helpers

void FollowSession::onGraphEvent() {
  if (closed_) return;
  // Events of graphs other than the running activity's are dropped.
  bool failed = false;
  std::string errorText;
  // Empties each source's queue completely, so events of the graphs not running are discarded;
  // only the first ErrorAbort of the running activity is kept.
  auto drain = [&](auto* source, bool current) {
    media::GraphEvent e;
    while (source && source->takeEvent(e)) {
      if (current && e.code == media::GraphEventCode::ErrorAbort && !failed) {
        failed = true;
        errorText = e.errorText;
      }
    }
  };
  // The state is read once, so all three drains judge against the same activity.
  const core::FollowState s = machine_.state();
  drain(reference_.get(), s == core::FollowState::Reference);
  drain(playback_.get(), s == core::FollowState::Playback);
  drain(recorder_.get(), s == core::FollowState::Recording);
  if (failed) machine_.onRuntimeError(errorText);
}

std::function<void()> FollowSession::postedGraphEvent() {
  // The posted task checks this weak copy of alive_ before using this, so a task that runs after
  // alive_ has expired calls nothing.
  std::weak_ptr<int> alive = alive_;
  UiServices* ui = &state_.ui;
  // The notify function only posts; onGraphEvent runs when the UI thread takes the task.
  return [alive, ui, this] {
    ui->postToUiThread([alive, this] {
      if (!alive.expired()) onGraphEvent();
    });
  };
}

void FollowSession::showError(int stringId, const QString& text, bool warning) {
  QString message = stringText(stringId);
  // The detail is inserted only when the message has a %s, and is cut to 255 characters.
  if (message.contains(QStringLiteral("%s"))) message = formatText(message, {text.left(255)});
  state_.ui.showMessage(stringText(kCaption), message,
                        warning ? MessageIcon::Warning : MessageIcon::Error, false);
}

void FollowSession::applyState() {
  // Whether the recording file exists decides which toolbar buttons are enabled.
  const bool exists = QFileInfo(recordingPath()).isFile();
  view_.showState(int(machine_.state()), core::followToolbarEnabled(machine_.state(), exists));
}

void FollowSession::updateStatusText() {
  if (!state_.table) return;
  const core::SentenceMode mode = state_.mode();
  view_.setStatusText(QString::fromStdString(core::followStatusText(
      state_.table->sentenceOfLine(mode, state_.currentLine).sentence,
      state_.table->sentenceCount(mode))));
}

std::pair<std::int32_t, std::int32_t> FollowSession::sentenceSpanMs() const {
  const core::SentenceMode mode = state_.mode();
  const core::SubtitleTable& table = *state_.table;
  // Spans from the first line's start to the last line's end; lineEndMs is given the file's length
  // for a sentence that ends the file.
  const auto lines = table.linesOfSentence(mode, table.sentenceOfLine(mode, state_.currentLine).sentence);
  return {table.lineAt(lines.first).startMs, table.lineEndMs(lines.last, state_.player->durationMs())};
}

void FollowSession::compareRecording() {
  const QString path = recordingPath();
  // Without a table, a player or an existing recording, the comparison is cleared instead of
  // requested.
  if (!state_.table || !state_.player || !QFileInfo(path).isFile()) {
    compare_.clear();
    return;
  }
  const auto [startMs, endMs] = sentenceSpanMs();
  compare_.request(state_.mp3Path, startMs, endMs, path);
}

void FollowSession::showComparison() { view_.showComparison(compare_.picture()); }

void FollowSession::updateCursor() {
  const core::FollowState s = machine_.state();
  if (s == core::FollowState::Reference && reference_) {
    // The cursor uses the position of whichever player is heard, in that band's own time.
    compare_.setCursor(ComparePicture::kReference, reference_->positionMs());
  } else if (s == core::FollowState::Playback && playback_) {
    compare_.setCursor(ComparePicture::kRecording, playback_->positionMs());
  } else {
    compare_.setCursor(ComparePicture::kNone, 0);
  }
}

void FollowSession::releaseRecorder() {
  if (!recorder_) return;
  recorder_->release();  // finishes a running recording first
  recorder_.reset();
}

QString FollowSession::recordingPath() const {
  // The setting holds UTF-16, so it converts without loss.
  return QString::fromStdU16String(state_.settings.follow_destFile);
}

bool FollowSession::overwritesStudy(const QString& path) const {
  return samePath(path, state_.mp3Path) || samePath(path, state_.lrcPath);
}

}  // namespace app
