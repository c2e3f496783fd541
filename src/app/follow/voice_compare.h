#pragma once
// Analyses the reference sentence and the recording off the user-interface
// thread and keeps the picture of both for the follow-read state panel,
// with the cursor over the sound being heard. A result arrives only for the
// latest request: clear() and every new request drop the ones before, and
// results still running when this object is destroyed are dropped.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "app/follow/compare_painter.h"

namespace app {

class VoiceCompare : public QObject {
 public:
  // Decoding rate of the analysis, and the longest recording analysed.
  static constexpr int kRateHz = 16000;
  static constexpr std::int32_t kLongestRecordingMs = 120000;

  // `changed` is called on the user-interface thread whenever picture()
  // changes.
  explicit VoiceCompare(std::function<void()> changed);

  // Analyses [startMs, endMs) of `lesson` and the whole of `recording`.
  void request(const QString& lesson, std::int32_t startMs, std::int32_t endMs,
               const QString& recording);
  // Forgets the picture and any running request.
  void clear();
  // The cursor over `band` at `mediaMs`: the player's position, on the
  // lesson's time line for the reference, from the recording's start for
  // the recording. kNone hides it.
  void setCursor(int band, std::int32_t mediaMs);

  const ComparePicture& picture() const { return picture_; }
  // Whether a request is being analysed.
  bool busy() const { return busy_; }

 private:
  std::function<void()> changed_;
  ComparePicture picture_;
  std::int32_t referenceOriginMs_ = 0;
  std::uint64_t generation_ = 0;
  bool busy_ = false;
};

}  // namespace app
