// Opening and closing a study file: the MP3, its same-named LRC beside it,
// the Player (two parse paths, then one repair with mp3val), the stored
// subtitle offset, and the views.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <mutex>
#include <thread>

#include "app/app_state.h"
#include "app/playback/playback_view.h"
#include "app/view/offset_text.h"
#include "app/shell/deployment.h"
#include "app/shell/program_dir.h"
#include "app/string_table.h"
#include "core/playback/playback_texts.h"
#include "core/settings/digest_memory.h"
#include "core/settings/offset_store.h"
#include "core/shell/companion_programs.h"
#include "core/util/make_writable.h"

namespace app {

// The MD5 pass over an opening lesson, made on a thread of its own beside the
// Player's preroll (a 2-hour lesson takes ~170 ms). The thread leaves the
// digest here; when the open has finished before it, `deliver` (set and
// cleared on the UI thread, under `mutex`) posts it to the UI thread. Closing
// clears `deliver`, so a late digest of a closed file goes nowhere.
struct PendingDigest {
  std::mutex mutex;
  bool done = false;
  core::Digest digest{};
  std::function<void(const core::Digest&)> deliver;
};

using namespace app::playback;

namespace {

std::filesystem::path toPath(const QString& p) { return std::filesystem::path(QFile::encodeName(p).toStdString()); }

// The repair program: beside our own program first, then on PATH.
QString repairProgram() {
  const std::filesystem::path found =
      core::findCompanionProgram(core::kRepairProgramName, toPath(programDir()));
  return found.empty() ? QString::fromLatin1(core::kRepairProgramName)
                       : QFile::decodeName(found.c_str());
}

// Builds the Player for `mp3`, first with one parse path, then with the
// other; on failure leaves the last failure's code and text. The second path
// is tried only when the first may have failed for its own sake (the file's
// form or an element of that path); no output device, an unreadable file or
// a sound server that does not answer fails both alike.
std::unique_ptr<media::Player> buildPlayer(AppState& s, const QString& mp3, int& code,
                                           std::string& error) {
  auto player = std::make_unique<media::Player>();
  std::weak_ptr<int> alive = s.aliveToken;
  AppState* self = &s;
  UiServices* ui = &s.ui;
  player->setNotify([alive, self, ui] {
    ui->postToUiThread([alive, self] {
      if (!alive.expired()) self->onGraphEvent();
    });
  });
  const std::filesystem::path path = toPath(mp3);
  for (media::ParserKind kind : {media::ParserKind::Mp3Parser, media::ParserKind::Mpeg1Splitter}) {
    // Waits on the sound server (seconds when it hangs): off the UI thread.
    s.ui.runBusy([&] { code = player->buildGraph(path, kind); });
    if (code == media::kOk) return player;
    error = player->lastErrorText();
    if (code != media::kErrFormat && code != media::kErrMissingElement) break;
  }
  player->close();
  return nullptr;
}

// Repairs a copy of `mp3` made beside it and builds the Player on the copy.
// Only when that builds is the learner's file replaced by the copy, the
// original kept as "<mp3>.bak" (`backup` names it then); otherwise the copy
// is removed and the original stays as it was. The Player keeps playing the
// file it opened, which is then the repaired one under the original name.
std::unique_ptr<media::Player> repairAndBuild(AppState& s, const QString& mp3, QString& backup,
                                              int& code, std::string& error) {
  const QFileInfo info(mp3);
  const QString copy = info.dir().filePath(QStringLiteral(".") + info.fileName() +
                                           QStringLiteral(".repair.mp3"));
  QFile::remove(copy);
  if (!QFile::copy(mp3, copy)) return nullptr;
  core::makeWritable(toPath(copy));
  s.ui.runRepairDialog(repairProgram(), {copy, QStringLiteral("-f"), QStringLiteral("-nb")});
  QFile::remove(copy + QStringLiteral(".bak"));
  std::unique_ptr<media::Player> player = buildPlayer(s, copy, code, error);
  if (!player) {
    QFile::remove(copy);
    return nullptr;
  }
  const QString bak = mp3 + QStringLiteral(".bak");
  QFile::remove(bak);
  if (!QFile::rename(mp3, bak)) {
    player->close();
    QFile::remove(copy);
    return nullptr;
  }
  if (!QFile::rename(copy, mp3)) {
    player->close();
    QFile::remove(copy);
    QFile::rename(bak, mp3);
    return nullptr;
  }
  backup = bak;
  return player;
}

void setOffsetControls(AppState& s, std::int32_t offsetMs, bool enabled) {
  if (s.views.controlPanel == nullptr) return;
  s.views.controlPanel->setOffsetLabel(app::offsetLabelText(offsetMs));
  s.views.controlPanel->setOffsetButtonEnabled(enabled);
}

}  // namespace

void AppState::openFile(const QString& path) {
  // While a build waits, posted tasks still run; a second open (a drop, the
  // sample lesson) must not start on top of the first.
  if (opening) return;
  struct Opening {
    bool& flag;
    explicit Opening(bool& f) : flag(f) { flag = true; }
    ~Opening() { flag = false; }
  } openingNow(opening);
  if (!closeFile()) return;

  QString mp3 = path;
  if (mp3.isEmpty()) {
    mp3 = ui.chooseMp3File();
    if (mp3.isEmpty()) return;
  }
  // Full paths, so that the repair program never takes a name for an option.
  mp3 = QFileInfo(mp3).absoluteFilePath();
  const QString lrc = QString::fromStdU16String(core::lrcPathFor(mp3.toStdU16String()));

  if (!QFileInfo::exists(lrc)) {
    showError(*this, formatText(stringText(kTextLrcMissing), {lrc}));
    ui.openUrl(listeningMaterialUrl());
    return;
  }

  auto newTable = std::make_unique<core::SubtitleTable>();
  errno = 0;
  const int loadResult = newTable->load(toPath(lrc));
  const int loadErrno = errno;
  if (loadResult == core::kLoadOpenFailed) {
    showError(*this, formatText(stringText(kTextLrcReadFailed), {errnoText(loadErrno)}));
    return;
  }
  if (loadResult != core::kLoadOk || newTable->lineCount() == 0) {
    showError(*this, formatText(stringText(kTextLrcBad), {lrc}));
    return;
  }

  // The study's files become writable by their owner (through a link, the
  // linked file), so that the repair and a later save can replace them.
  for (const QString& file : {mp3 + QStringLiteral(".bak"), mp3, lrc}) {
    core::makeWritable(toPath(QFileInfo(file).canonicalFilePath()));
  }

  auto digestPass = std::make_shared<PendingDigest>();
  std::thread([digestPass, file = toPath(mp3)] {
    const core::Digest digest = core::fileDigestRemembered(file);
    std::lock_guard<std::mutex> lock(digestPass->mutex);
    digestPass->digest = digest;
    digestPass->done = true;
    if (digestPass->deliver) digestPass->deliver(digest);
  }).detach();

  std::string error;
  int code = media::kOk;
  std::unique_ptr<media::Player> newPlayer = buildPlayer(*this, mp3, code, error);
  if (!newPlayer && code == media::kErrFormat) {
    // Neither parse path takes the file's form: repair it once (on a copy)
    // and try both again. Other causes are not the file's fault.
    QString backup;
    newPlayer = repairAndBuild(*this, mp3, backup, code, error);
  }
  if (!newPlayer) {
    showError(*this, formatText(stringText(kTextLoadFailed), {QString::fromStdString(error)}));
    return;
  }

  newPlayer->setChannel(settings.channel);
  newPlayer->setRate(core::speedRate(settings.playSpeed));
  newPlayer->setVolume(settings.bMute != 0 ? -10000 : settings.volume);

  player = std::move(newPlayer);
  table = std::move(newTable);
  loaded = 1;
  playState = 0;
  currentLine = 0;
  playCount = 0;
  wrapLedger.cleared();
  heldEvents.clear();
  errorsWhileIdle.clear();
  mp3Path = mp3;
  lrcPath = lrc;

  // The stored offset applies from the first sentence when the digest is
  // ready now; otherwise it applies when the digest arrives (onFileDigest).
  offsetMs = 0;
  digestKnown = false;
  pendingDigest = digestPass;
  {
    std::lock_guard<std::mutex> lock(digestPass->mutex);
    if (digestPass->done) {
      fileDigest = digestPass->digest;
      digestKnown = true;
    } else {
      std::weak_ptr<int> alive = aliveToken;
      UiServices* uiServices = &ui;
      digestPass->deliver = [uiServices, alive, self = this,
                             digestPass](const core::Digest& digest) {
        uiServices->postToUiThread([alive, self, digestPass, digest] {
          if (!alive.expired() && self->pendingDigest == digestPass) self->onFileDigest(digest);
        });
      };
    }
  }
  if (digestKnown) offsetMs = core::readOffset(fileDigest);
  table->applyUserOffset(offsetMs);

  setOffsetControls(*this, offsetMs, digestKnown);
  if (views.listPane != nullptr) views.listPane->fill();
  if (views.toolbar != nullptr) views.toolbar->updateToolbarStates();
  setStatusPart(*this, 0, stringText(kTextLoaded));
  setStatusPart(*this, 3, mp3Path);
  updateStatus();
  if (views.mainWindow != nullptr) {
    views.mainWindow->setTitle(QFileInfo(mp3Path).completeBaseName() + QStringLiteral(" - ") +
                               stringText(kIdProductTitle));
  }
  playPause();
}

void AppState::onFileDigest(const core::Digest& digest) {
  pendingDigest.reset();
  if (!loaded || digestKnown) return;
  fileDigest = digest;
  digestKnown = true;
  const std::int32_t stored = core::readOffset(fileDigest);
  // As a change of the offset by the user: the line is chosen again.
  if (stored != offsetMs) setOffset(stored);
  setOffsetControls(*this, offsetMs, true);
}

void AppState::openSampleFile() {
  openFile(QDir(besideFilesDir()).filePath(QStringLiteral("eg.mp3")));
}

bool AppState::closeFile() {
  if (!loaded) return true;
  stopPlayback();

  if (table->modified) {
    const Answer answer = ui.showMessage(stringText(kIdProductTitle),
                                         formatText(stringText(kTextSaveQuestion), {lrcPath}),
                                         MessageIcon::Question, true);
    if (answer == Answer::Yes) {
      const int error = table->save();
      if (error != 0) {
        showError(*this, formatText(stringText(kTextSaveFailed), {errnoText(error)}));
        return false;
      }
    }
  }

  mp3Path.clear();
  lrcPath.clear();
  table.reset();
  player->close();
  player.reset();
  wrapLedger.cleared();
  heldEvents.clear();
  errorsWhileIdle.clear();
  loaded = 0;
  playState = 0;

  if (views.sentencePanel != nullptr) views.sentencePanel->refresh();
  if (views.listPane != nullptr) views.listPane->clear();
  if (views.toolbar != nullptr) views.toolbar->updateToolbarStates();
  setStatusPart(*this, 0, stringText(kTextNotLoaded));
  for (int part = 1; part <= 3; ++part) setStatusPart(*this, part, QString());
  clockShown = {-2, -2};

  if (pendingDigest) {
    std::lock_guard<std::mutex> lock(pendingDigest->mutex);
    pendingDigest->deliver = nullptr;
  }
  pendingDigest.reset();
  if (digestKnown) core::writeOffset(fileDigest, offsetMs);
  digestKnown = false;

  setOffsetControls(*this, 0, false);
  if (views.mainWindow != nullptr) views.mainWindow->setTitle(stringText(kIdProductTitle));
  return true;
}

}  // namespace app
