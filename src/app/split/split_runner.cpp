#include "app/split/split_runner.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/string_table.h"
#include "core/split/split_files.h"

namespace app {

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& p) { return fs::path(QFile::encodeName(p).toStdString()); }
QString fromNative(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }
QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Most piece names listed in the message about failed pieces.
constexpr int kListedFailures = 10;

}  // namespace

// One run of the splitting program and the files of its piece.
struct RunningPiece {
  QString name;
  fs::path tempAudio, finalAudio, tempLrc, finalLrc;
  int lrcError = 0;  // errno of writing the subtitles; 0 when written
  QProcess process;

  // Puts the piece in place when the program succeeded and both files are
  // whole; otherwise removes the temporary files. Returns the error text,
  // empty on success.
  QString finish() {
    QString error;
    if (process.error() == QProcess::FailedToStart) {
      error = process.errorString();
    } else if (process.exitStatus() != QProcess::NormalExit) {
      error = QStringLiteral("切割程序异常退出");
    } else if (process.exitCode() != 0) {
      error = programError();
      if (error.isEmpty()) error = QStringLiteral("切割程序退出码 %1").arg(process.exitCode());
    } else if (!fs::is_regular_file(tempAudio)) {
      error = QStringLiteral("切割程序没有生成音频文件");
    } else if (lrcError != 0) {
      error = QStringLiteral("字幕文件写入失败：%1").arg(errnoText(lrcError));
    } else if (const int e = core::commitPiece(tempAudio, finalAudio, tempLrc, finalLrc); e != 0) {
      error = QStringLiteral("文件改名失败：%1").arg(errnoText(e));
    }
    if (!error.isEmpty()) {
      core::removeTemporary(tempAudio);
      core::removeTemporary(tempLrc);
    }
    return error;
  }

  // The program's own words about the failure: its lines that say "error",
  // else its last line.
  QString programError() {
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardError())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList errors;
    for (const QString& line : lines) {
      if (line.contains(QLatin1String("error"), Qt::CaseInsensitive)) errors << line.trimmed();
    }
    if (!errors.isEmpty()) return errors.join(QLatin1Char('\n'));
    return lines.isEmpty() ? QString() : lines.back().trimmed();
  }
};

namespace {

// Pieces of stopped splits whose program is still running (see stop()).
std::vector<RunningPiece*>& stoppedPieces() {
  static std::vector<RunningPiece*> pieces;
  return pieces;
}

}  // namespace

SplitRunner::SplitRunner(const core::SubtitleTable& table, core::SentenceMode mode,
                         const core::SplitParams& params, const QString& mp3Path,
                         const QString& program)
    : table_(table),
      mode_(mode),
      params_(params),
      mp3Path_(QFileInfo(mp3Path).absoluteFilePath()),
      program_(program),
      baseName_(QFileInfo(mp3Path).completeBaseName()),
      pieceCount_(core::pieceCount(params)) {
  static int serial = 0;
  serial_ = ++serial;
  if (pieceCount_ < 1) state_ = State::Completed;
}

SplitRunner::~SplitRunner() { stop(); }

QString SplitRunner::progressText() const {
  return QStringLiteral("%1 / %2").arg(current_).arg(pieceCount_);
}

SplitRunner::State SplitRunner::poll() {
  if (state_ != State::Running) return state_;
  if (running_ == nullptr) {
    startPiece();
    return state_;
  }
  if (running_->process.state() != QProcess::NotRunning) return state_;
  endPiece();
  if (current_ >= pieceCount_) {
    state_ = State::Completed;
  } else {
    ++current_;
  }
  return state_;
}

void SplitRunner::startPiece() {
  const core::PiecePlan plan = core::planPiece(table_, mode_, params_, current_);
  auto piece = std::make_unique<RunningPiece>();
  piece->name = QString::fromStdU16String(core::pieceName(baseName_.toStdU16String(), plan.number));
  const fs::path& folder = params_.outputFolder;
  // The program reads "@" in its output name as a tag field: it only ever
  // gets this plain temporary name, to which it adds ".mp3".
  const QString tempBase = QStringLiteral(".tivrano-split-%1-%2-%3")
                               .arg(QCoreApplication::applicationPid())
                               .arg(serial_)
                               .arg(current_);
  piece->tempAudio = folder / toPath(tempBase + QStringLiteral(".mp3"));
  piece->tempLrc = folder / toPath(tempBase + QStringLiteral(".lrc"));
  piece->finalAudio = folder / toPath(piece->name + QStringLiteral(".mp3"));
  piece->finalLrc = folder / toPath(piece->name + QStringLiteral(".lrc"));
  core::removeTemporary(piece->tempAudio);

  QStringList args;
  for (const std::string& a : core::splitArguments(toPath(mp3Path_).string(), plan,
                                                   folder.string(), toPath(tempBase).string(),
                                                   params_.frameMode)) {
    args << fromNative(a);
  }
  piece->process.setStandardOutputFile(QProcess::nullDevice());
  piece->process.start(program_, args);
  if (!piece->process.waitForStarted(10000)) {
    startError_ = piece->process.errorString();
    state_ = State::CannotStart;
    return;
  }
  piece->lrcError = table_.savePiece(plan.firstLine, plan.lastLine, piece->tempLrc);
  running_ = piece.release();
}

void SplitRunner::endPiece() {
  const QString error = running_->finish();
  if (!error.isEmpty()) {
    failed_ << running_->name;
    if (firstError_.isEmpty()) firstError_ = error;
  }
  delete running_;
  running_ = nullptr;
}

void SplitRunner::stop() {
  if (state_ == State::Running) state_ = State::Stopped;
  RunningPiece* piece = running_;
  running_ = nullptr;
  if (piece == nullptr) return;
  if (piece->process.state() == QProcess::NotRunning) {
    piece->finish();
    delete piece;
    return;
  }
  // The program completes its piece on its own; the piece is then put in
  // place, and the record goes once the process object has returned.
  stoppedPieces().push_back(piece);
  QObject::connect(&piece->process, &QProcess::finished, &piece->process, [piece] {
    std::erase(stoppedPieces(), piece);
    piece->finish();
    QTimer::singleShot(0, [piece] { delete piece; });
  });
}

void SplitRunner::finishStoppedPieces(int waitMs) {
  std::vector<RunningPiece*> pieces;
  pieces.swap(stoppedPieces());
  for (RunningPiece* piece : pieces) {
    QObject::disconnect(&piece->process, &QProcess::finished, nullptr, nullptr);
    if (!piece->process.waitForFinished(waitMs)) {
      piece->process.kill();
      piece->process.waitForFinished(-1);
    }
    piece->finish();
    delete piece;
  }
}

QString SplitRunner::endMessage(bool* isError) const {
  *isError = true;
  if (state_ == State::CannotStart) {
    return QStringLiteral("无法启动切割程序：\r\n%1\r\n%2").arg(program_, startError_);
  }
  if (!failed_.isEmpty()) {
    QStringList names = failed_.mid(0, kListedFailures);
    if (failed_.size() > kListedFailures) names << QStringLiteral("…");
    return QStringLiteral("%1 个片段未能切割：\r\n%2\r\n\r\n%3")
        .arg(failed_.size())
        .arg(names.join(QStringLiteral("，")), firstError_);
  }
  *isError = false;
  return state_ == State::Completed ? stringText(1058) : QString();
}

}  // namespace app
