// Practice playback, heard from outside: a sentence played at 0.7 and 1.3
// times its speed, three plays each, with no pause and with a 2 s pause
// after each play. The lesson is made of tones (the sentence one, what
// precedes it another, the next sentence a third), so that stretched sound
// is still told apart. For each run it prints:
//   play       heard length of each play, and its error against len / speed
//   pause      heard length of each pause, and its error against the pause
//   pitch      the sentence tone's frequency in each play, error in percent
//   dropouts   silences under 20 ms inside a play (the stretcher's overlap
//              search where the play meets the pause); counted in the play
//   next       10 ms windows of the plays and pauses in which the next
//              sentence's tone (its straight decode is that pure tone) is the
//              strongest: something of the next sentence heard too early
// Goal: every play within 20 ms, every pause within 20 ms, pitch within 1 %,
// next 0. Without a pause the plays follow each other unbroken, so their
// mean is given (total / plays). The same without a pause for mpv's
// --speed with --ab-loop (mpv has no pause after a loop).
#include "practice_bench.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/capture.h"
#include "audio/tones.h"
#include "other_player.h"
#ifndef TIVRANO_WITHOUT_PLAYER
#include "media/player.h"
#endif

namespace fs = std::filesystem;
using namespace audiotest;
using namespace std::chrono_literals;

namespace {

constexpr std::int64_t kA = 2000, kB = 4370, kC = 7000, kLessonMs = 9000;
constexpr double kBeforeHz = 220, kSentenceHz = 440, kNextHz = 880;
constexpr int kWraps = 2;  // three plays
constexpr double kToleranceMs = 20, kPitchPercent = 1;

struct Figures {
  bool played = false;
  std::string error;
  std::vector<double> playsMs, pausesMs, pitchHz;
  int nextWindows = 0;
  int dropouts = 0;
};

Figures measure(const Pcm& heard) {
  Figures f;
  f.played = true;
  const std::vector<ToneRun> runs = joinDropouts(
      toneRuns(heard.view(), {kBeforeHz, kSentenceHz, kNextHz}), std::size_t(framesOfMs(20)), &f.dropouts);
  std::size_t first = 0;
  while (first < runs.size() && runs[first].tone != 1) ++first;
  if (first == runs.size()) {
    f.error = "the sentence was never heard";
    return f;
  }
  // Up to the next sentence's lasting sound (100 ms and more).
  std::size_t next = first;
  while (next < runs.size() && !(runs[next].tone == 2 && runs[next].ms() >= 100)) ++next;
  if (next == runs.size()) f.error = "the next sentence was never heard";
  for (std::size_t k = first; k < next; ++k) {
    const ToneRun& r = runs[k];
    if (r.tone == 2) f.nextWindows += int(std::lround(r.ms() / 10));
    if (r.tone == 1) {
      f.playsMs.push_back(r.ms());
      const std::size_t margin = std::size_t(framesOfMs(30));
      f.pitchHz.push_back(toneFrequency(heard.view(), r.start + margin, r.end - margin));
    } else if (r.tone == -1) {
      f.pausesMs.push_back(r.ms());
    }
  }
  return f;
}

#ifndef TIVRANO_WITHOUT_PLAYER
std::optional<Pcm> playOurs(const fs::path& mp3, double rate, std::int32_t pauseMs,
                            MonitorCapture& capture, std::string& error) {
  media::Player player;
  player.setNotify([] {});
  if (player.buildGraph(mp3, media::ParserKind::Mp3Parser) != media::kOk) {
    error = "buildGraph: " + player.lastErrorText();
    return std::nullopt;
  }
  player.setRate(rate);
  player.armRegion(std::int32_t(kA), std::int32_t(kB), kWraps, pauseMs);
  if (player.run() != media::kOk) {
    error = "run: " + player.lastErrorText();
    return std::nullopt;
  }
  int repeats = 0;
  const auto guard = Clock::now() + 90s;
  while (Clock::now() < guard) {
    media::GraphEvent event;
    while (player.takeEvent(event)) {
      if (event.code == media::GraphEventCode::RegionRepeat) ++repeats;
      if (event.code == media::GraphEventCode::ErrorAbort) error = "error event: " + event.errorText;
    }
    if (repeats >= kWraps && player.positionMs() >= kB + 700) break;
    std::this_thread::sleep_for(10ms);
  }
  std::this_thread::sleep_for(500ms);
  player.stop();
  player.close();
  if (repeats < kWraps) error = "only " + std::to_string(repeats) + " repeat events";
  return capture.snapshot();
}
#endif

std::optional<Pcm> playMpv(const fs::path& mp3, double rate, MonitorCapture& capture,
                           std::string& error) {
  auto args = bench::mpvBaseArgs();
  char speed[16];
  std::snprintf(speed, sizeof speed, "%.2f", rate);
  args.insert(args.end(), {"--ao=pulse", std::string("--speed=") + speed,
                           "--start=" + bench::seconds(kA), "--ab-loop-a=" + bench::seconds(kA),
                           "--ab-loop-b=" + bench::seconds(kB),
                           "--ab-loop-count=" + std::to_string(kWraps),
                           "--end=" + bench::seconds(kB + 1000), mp3.string()});
  const pid_t pid = bench::spawn(args);
  if (pid < 0 || bench::waitChild(pid, 60s) != 0) {
    error = "mpv failed or hung";
    return std::nullopt;
  }
  std::this_thread::sleep_for(400ms);
  return capture.snapshot();
}

std::string list(const std::vector<double>& values, double expected) {
  std::string out;
  char buf[48];
  for (double v : values) {
    std::snprintf(buf, sizeof buf, " %.1f (%+.1f)", v, v - expected);
    out += buf;
  }
  return out.empty() ? " none" : out;
}

// Prints one run's figures; true when they meet the goal.
bool report(const char* who, double rate, std::int32_t pauseMs, const Figures& f) {
  std::printf("%-5s speed %.1f pause %4d ms: ", who, rate, pauseMs);
  if (!f.played) {
    std::printf("not measured: %s\n", f.error.c_str());
    return false;
  }
  const double playMs = double(kB - kA) / rate;
  bool ok = f.error.empty() && f.nextWindows == 0;
  if (pauseMs == 0) {
    // From the first sound of the sentence to the next sentence, gaps included.
    double total = 0;
    for (double v : f.playsMs) total += v;
    for (double v : f.pausesMs) total += v;
    const double mean = total / (kWraps + 1);
    std::printf("%zu stretch(es) of the sentence; mean play %.1f ms (%+.1f, expected %.1f)\n",
                f.playsMs.size(), mean, mean - playMs, playMs);
    ok = ok && f.playsMs.size() == 1 && f.pausesMs.empty() && std::fabs(mean - playMs) <= kToleranceMs;
    if (!f.pausesMs.empty()) std::printf("       gaps heard (ms):%s\n", list(f.pausesMs, 0).c_str());
  } else {
    std::printf("expected play %.1f ms\n", playMs);
    std::printf("       plays (ms):%s\n", list(f.playsMs, playMs).c_str());
    std::printf("       pauses (ms):%s\n", list(f.pausesMs, pauseMs).c_str());
    ok = ok && f.playsMs.size() == kWraps + 1 && f.pausesMs.size() == kWraps + 1;
    for (double v : f.playsMs) ok = ok && std::fabs(v - playMs) <= kToleranceMs;
    for (double v : f.pausesMs) ok = ok && std::fabs(v - pauseMs) <= kToleranceMs;
  }
  std::string pitch;
  char buf[32];
  for (double hz : f.pitchHz) {
    const double percent = (hz - kSentenceHz) / kSentenceHz * 100;
    std::snprintf(buf, sizeof buf, " %.1f Hz (%+.2f %%)", hz, percent);
    pitch += buf;
    ok = ok && std::fabs(percent) <= kPitchPercent;
  }
  std::printf("       pitch:%s\n       dropouts: %d; next: %d windows%s%s\n", pitch.c_str(),
              f.dropouts, f.nextWindows, f.error.empty() ? "" : "; ", f.error.c_str());
  return ok;
}

}  // namespace

int runPracticeBench(bool withMpv) {
  const fs::path mp3 = bench::cacheDir() / "practice_tones_v1.mp3";
  std::string error;
  std::error_code ec;
  if (!fs::exists(mp3, ec) &&
      !encodeTones(mp3, kLessonMs,
                   {{0, kA, kBeforeHz}, {kA, kB, kSentenceHz}, {kB, kC, kNextHz}, {kC, kLessonMs, kBeforeHz}},
                   &error)) {
    std::fprintf(stderr, "%s: %s\n", mp3.c_str(), error.c_str());
    return 2;
  }
  std::printf("\n== practice: sentence %lld..%lld ms (%lld ms) played %d times; goal: play and "
              "pause within %.0f ms, pitch within %.0f %%, next 0\n",
              static_cast<long long>(kA), static_cast<long long>(kB),
              static_cast<long long>(kB - kA), kWraps + 1, kToleranceMs, kPitchPercent);
  int failures = 0;
  struct Case {
    double rate;
    std::int32_t pauseMs;
  };
  for (const Case c : {Case{0.7, 0}, Case{1.3, 0}, Case{0.7, 2000}, Case{1.3, 2000}}) {
    Figures ours;
#ifndef TIVRANO_WITHOUT_PLAYER
    MonitorCapture capture;
    if (!capture.start(&error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    std::string playError;
    if (auto heard = playOurs(mp3, c.rate, c.pauseMs, capture, playError)) {
      ours = measure(*heard);
      if (capture.discontinuities()) ours.error = "capture lost blocks: figures doubtful";
    }
    if (!playError.empty()) ours.error = playError;
#else
    ours.error = "this build has no Player implementation";
#endif
    if (!report("ours", c.rate, c.pauseMs, ours)) ++failures;
    if (withMpv && c.pauseMs == 0) {
      MonitorCapture capture;
      if (!capture.start(&error)) return 2;
      Figures theirs;
      std::string playError;
      if (auto heard = playMpv(mp3, c.rate, capture, playError)) theirs = measure(*heard);
      if (!playError.empty()) theirs.error = playError;
      report("mpv", c.rate, c.pauseMs, theirs);
    }
  }
  std::printf("\n%s\n", failures ? "ours: practice goals missed" : "ours: practice goals met");
  return failures ? 1 : 0;
}
