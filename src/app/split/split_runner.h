#pragma once
// Runs a split piece by piece: one run of the splitting program per piece,
// started and watched by poll(), which the progress dialog calls every
// 100 ms. Each piece is made under temporary names in the output folder (the
// audio by the program, the subtitles with savePiece) and renamed to its
// final names only when the program ended with status 0, its audio file is
// there and the subtitles were written; otherwise the temporary files go and
// the piece is counted as failed.

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "core/split/split_plan.h"
#include "core/subtitle/subtitle_table.h"

class QProcess;

namespace app {

struct RunningPiece;

class SplitRunner {
 public:
  enum class State { Running, Completed, Stopped, CannotStart };

  // `table` must outlive the runner's last poll(); it is read when a piece
  // starts. `program` is the splitting program's path.
  SplitRunner(const core::SubtitleTable& table, core::SentenceMode mode,
              const core::SplitParams& params, const QString& mp3Path, const QString& program);
  ~SplitRunner();
  SplitRunner(const SplitRunner&) = delete;
  SplitRunner& operator=(const SplitRunner&) = delete;

  // One step: ends a piece whose program has ended, or starts the current
  // piece when none runs. Returns the state after the step.
  State poll();
  // Ends the split at once. A program still running completes its piece on
  // its own, which is then put in place like any other; nothing further
  // starts.
  void stop();
  // For the end of the program, once its event loop has ended: waits (at
  // most `waitMs` each) for the programs still completing pieces of stopped
  // splits and puts their pieces in place; a program that takes longer is
  // killed and its temporary files removed. Without this, quitting right
  // after a stop would leave the piece under its temporary names.
  static void finishStoppedPieces(int waitMs);

  State state() const { return state_; }
  std::int64_t pieceCount() const { return pieceCount_; }
  std::int64_t currentPiece() const { return current_; }  // from 1
  // "%d / %d": the current piece and the number of pieces.
  QString progressText() const;

  // Names of the pieces that failed so far, and the first error text.
  const QStringList& failedPieces() const { return failed_; }
  const QString& firstError() const { return firstError_; }
  // Why the program could not be started (state CannotStart).
  const QString& startError() const { return startError_; }

  // The message at the end of a split: empty when there is nothing to say
  // (stopped without failures); `isError` tells the icon.
  QString endMessage(bool* isError) const;

 private:
  void startPiece();
  void endPiece();

  const core::SubtitleTable& table_;
  core::SentenceMode mode_;
  core::SplitParams params_;
  QString mp3Path_;
  QString program_;
  QString baseName_;
  int serial_ = 0;
  std::int64_t pieceCount_ = 0;
  std::int64_t current_ = 1;
  State state_ = State::Running;
  RunningPiece* running_ = nullptr;  // owned; null when no program runs
  QStringList failed_;
  QString firstError_;
  QString startError_;
};

}  // namespace app
