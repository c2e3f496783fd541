/*
 * Decodes and analyses both sounds on a worker thread with QtConcurrent::run and hands the result
 * back to this object's thread through then(this, …), which also drops the continuation once this
 * object is gone. Each request and each clear increments generation_; a continuation carries the
 * generation it was started with and does nothing if that value is no longer current. Reference
 * cursor positions arrive on the lesson's time line and are stored relative to the analysed
 * sentence's start.
 */
#include "app/follow/voice_compare.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <filesystem>

#include "media/player.h"
#include "media/stretch_decoder.h"

namespace app {

namespace {

struct Analysis {
  std::shared_ptr<const ComparedVoice> reference, recording;
};

// Returns null when decoding fails or yields no samples; the band's drawing starts at the detected
// speech start, clamped to no earlier than 0.
std::shared_ptr<const ComparedVoice> analyse(const QString& path, std::int32_t startMs,
                                             std::int32_t endMs) {
  media::DecodedStretch sound;
  const std::filesystem::path file(QFile::encodeName(path).toStdString());
  if (media::decodeStretch(file, startMs, endMs, VoiceCompare::kRateHz, sound) != media::kOk ||
      sound.samples.empty()) {
    return nullptr;
  }
  auto voice = std::make_shared<ComparedVoice>();
  voice->shape = core::analyzeVoice(sound.samples.data(), sound.samples.size(), sound.rateHz);
  voice->fromMs = std::max(0, voice->shape.speechStartMs);
  return voice;
}

}  // namespace

VoiceCompare::VoiceCompare(std::function<void()> changed) : changed_(std::move(changed)) {}

void VoiceCompare::request(const QString& lesson, std::int32_t startMs, std::int32_t endMs,
                           const QString& recording) {
  clear();
  // Read after clear() has incremented the counter, so only this request's result will match.
  const std::uint64_t generation = generation_;
  // Clamped exactly as the decoding start is, so cursor offsets line up with the analysed samples.
  referenceOriginMs_ = std::max(0, startMs);
  busy_ = true;
  // The worker captures only copies of the arguments and not this, so it touches no member while
  // running.
  QtConcurrent::run([lesson, startMs, endMs, recording] {
    Analysis a;
    a.reference = analyse(lesson, std::max(0, startMs), endMs);
    a.recording = analyse(recording, 0, kLongestRecordingMs);
    return a;
  }).then(this, [this, generation](const Analysis& a) {
    if (generation != generation_) return;  // cleared or asked again meanwhile
    busy_ = false;
    picture_.reference = a.reference;
    picture_.recording = a.recording;
    if (changed_) changed_();
  });
}

void VoiceCompare::clear() {
  ++generation_;
  busy_ = false;
  // The generation still moves on, but listeners are not told when there was nothing to forget.
  if (picture_.empty() && picture_.cursorBand == ComparePicture::kNone) return;
  picture_ = ComparePicture{};
  if (changed_) changed_();
}

void VoiceCompare::setCursor(int band, std::int32_t mediaMs) {
  // Example: for a sentence starting at 5000 ms, a reference player at 6200 ms puts the cursor at
  // 1200 ms into the band.
  const std::int32_t ms = band == ComparePicture::kReference ? mediaMs - referenceOriginMs_ : mediaMs;
  if (band == ComparePicture::kNone && picture_.cursorBand == ComparePicture::kNone) return;
  if (band == picture_.cursorBand && ms == picture_.cursorMs) return;
  picture_.cursorBand = band;
  picture_.cursorMs = band == ComparePicture::kNone ? 0 : ms;
  // Listeners are told only when something is drawn.
  if (!picture_.empty() && changed_) changed_();
}

}  // namespace app
