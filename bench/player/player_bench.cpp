// Start-up and seek accuracy on lessons of two hours, heard from outside.
// For a CBR and a VBR file (generated once, kept in build/bench-cache) it
// prints, for our Player and for mpv on the same file:
//   first sound   time from buildGraph (ours) or from starting mpv to the
//                 first sound heard at the speaker's monitor (median of runs)
//   seek landing  for random seeks to T: where the first sound heard came
//                 from in the straight decode, less T (frames and ms); junk
//                 heard before it; time from the seek to the sound
// Each player is aligned with its own decoder's straight decode.
//
// Usage: player_bench [--encoding cbr|vbr|all] [--seeks N] [--starts N]
//                     [--player ours|mpv|both] [--minutes M]
// Needs a sound server with the "speaker" sink (bench/player/run.sh).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/align.h"
#include "audio/capture.h"
#include "audio/decode.h"
#include "audio/lesson.h"
#include "other_player.h"
#ifndef TIVRANO_WITHOUT_PLAYER
#include "media/player.h"
#endif

namespace fs = std::filesystem;
using namespace audiotest;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kSeed = 11;
constexpr std::int64_t kListenMs = 300;  // heard after each seek

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Landing {
  bool heard = false;
  std::int64_t errorFrames = 0;  // first sound's place in the decode, less the seek target
  std::size_t junkFrames = 0;    // heard before the decode's content began
  double soundAfterMs = 0;       // from the seek call (or the start of the process)
};

// Where the burst of sound that starts at recording frame `first` came from.
Landing land(const Pcm& heard, std::size_t first, PcmView ref, std::int64_t targetMs) {
  Landing l;
  TraceOptions o;
  const auto target = std::size_t(framesOfMs(targetMs));
  o.searchFrom = target > std::size_t(framesOfMs(10000)) ? target - std::size_t(framesOfMs(10000)) : 0;
  o.searchTo = target + std::size_t(framesOfMs(10000));
  const auto pieces = trace(heard.view(), ref, o, first,
                            std::min(heard.frames(), first + std::size_t(framesOfMs(kListenMs))));
  for (const auto& p : pieces) {
    if (p.kind == Piece::Match && p.length() >= 441) {
      l.heard = true;
      l.errorFrames = std::int64_t(p.refStart) - std::int64_t(p.capStart - first) - std::int64_t(target);
      return l;
    }
    if (p.kind == Piece::Junk) l.junkFrames += p.length();
  }
  return l;
}

// A seek while playing: the old sound runs on from recording frame `mark`
// (around `fromMs` in the decode) until the jump; the landing is judged from
// the first sound after it. gapFrames: silence at the jump.
Landing landAfterJump(const Pcm& heard, std::size_t mark, PcmView ref, std::int64_t fromMs,
                      std::int64_t targetMs, std::size_t* gapFrames) {
  TraceOptions o;
  const auto from = std::size_t(framesOfMs(fromMs));
  o.searchFrom = from > std::size_t(framesOfMs(10000)) ? from - std::size_t(framesOfMs(10000)) : 0;
  o.searchTo = from + std::size_t(framesOfMs(10000));
  // Find the old sound near the mark, then follow it frame by frame to the
  // jump (tracing the new sound in the old place's window would be slow).
  const auto pieces = trace(heard.view(), ref, o, mark, std::min(heard.frames(), mark + 8192));
  std::size_t oldEnd = mark;
  for (const auto& p : pieces) {
    if (p.kind != Piece::Match) continue;
    std::size_t c = p.capStart, r = p.refStart;
    while (c < heard.frames() && r < ref.frames && framesMatch(heard.view(), c, ref, r, o.toleranceLsb))
      ++c, ++r;
    oldEnd = c;
    break;
  }
  // The old sound may end roughly in one output block (10 ms) before the
  // silence of the jump: the new sound begins after that silence.
  auto silentAt = [&](std::size_t f) { return heard.view().left(f) == 0 && heard.view().right(f) == 0; };
  std::size_t silenceStart = oldEnd;
  while (silenceStart < heard.frames() && silenceStart < oldEnd + 441 && !silentAt(silenceStart)) ++silenceStart;
  if (silenceStart >= heard.frames() || !silentAt(silenceStart)) silenceStart = oldEnd;
  std::size_t restart = silenceStart;
  while (restart < heard.frames() && silentAt(restart)) ++restart;
  *gapFrames = restart - silenceStart;
  return land(heard, restart, ref, targetMs);
}

struct Figures {
  std::vector<double> firstSoundMs;
  std::vector<double> buildMs;  // buildGraph alone (ours)
  const char* landingsWhat = "seeks from pause";
  std::vector<Landing> landings;         // seek while paused, then run (mpv: --start=T)
  std::vector<Landing> playingLandings;  // seek while playing
  std::vector<std::size_t> playingGaps;
  std::string error;
};

double median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Waits until the monitor has been silent for 100 ms; returns the frame after.
std::size_t quiet(MonitorCapture& capture) {
  const auto at = capture.waitForSilence(capture.frames() > 4410 ? capture.frames() - 4410 : 0,
                                         4410, 10s);
  return at ? *at + 4410 : capture.frames();
}

#ifndef TIVRANO_WITHOUT_PLAYER
Figures measureOurs(const fs::path& mp3, PcmView ref, MonitorCapture& capture, int starts,
                    const std::vector<std::int64_t>& targets) {
  Figures f;
  for (int k = 0; k < starts; ++k) {
    media::Player player;
    const std::size_t mark = quiet(capture);
    const auto t0 = Clock::now();
    const bool built = player.buildGraph(mp3, media::ParserKind::Mp3Parser) == media::kOk;
    f.buildMs.push_back(msBetween(t0, Clock::now()));
    if (!built || player.run() != media::kOk) {
      f.error = player.lastErrorText();
      return f;
    }
    if (auto frame = capture.waitForSound(mark, 30s))
      if (auto heardAt = capture.timeOfFrame(*frame)) f.firstSoundMs.push_back(msBetween(t0, *heardAt));
    player.stop();
    player.close();
  }
  media::Player player;
  if (player.buildGraph(mp3, media::ParserKind::Mp3Parser) != media::kOk) {
    f.error = player.lastErrorText();
    return f;
  }
  for (std::int64_t target : targets) {
    player.pause();
    const std::size_t mark = quiet(capture);
    const auto t0 = Clock::now();
    player.seekMs(std::int32_t(target));
    // Diagnosis: a pause between the seek and run shows whether a landing
    // error comes from running before the seek has prerolled.
    if (const char* settle = std::getenv("PLAYER_BENCH_SETTLE_MS"))
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(settle)));
    player.run();
    Landing l;
    if (auto frame = capture.waitForSound(mark, 30s)) {
      capture.waitForFrames(*frame + std::size_t(framesOfMs(kListenMs)) + 441, 30s);
      player.pause();
      l = land(capture.snapshot(), *frame, ref, target);
      if (auto heardAt = capture.timeOfFrame(*frame)) l.soundAfterMs = msBetween(t0, *heardAt);
    }
    f.landings.push_back(l);
  }
  // Seeks while playing, as arrow keys do.
  player.seekMs(std::int32_t(targets.empty() ? 0 : targets.back()));
  player.run();
  for (std::size_t k = 0; k < targets.size(); ++k) {
    const std::int64_t target = targets[(k + 1) % targets.size()];
    capture.waitForFrames(capture.frames() + std::size_t(framesOfMs(700)), 30s);
    const std::int32_t fromMs = player.positionMs();
    const std::size_t mark = capture.frames();
    player.seekMs(std::int32_t(target));
    capture.waitForFrames(mark + std::size_t(framesOfMs(1500)) + 441, 30s);
    std::size_t gap = 0;
    f.playingLandings.push_back(landAfterJump(capture.snapshot(), mark, ref, fromMs, target, &gap));
    f.playingGaps.push_back(gap);
  }
  player.stop();
  player.close();
  return f;
}
#endif

Figures measureMpv(const fs::path& mp3, PcmView ref, MonitorCapture& capture, int starts,
                   const std::vector<std::int64_t>& targets) {
  Figures f;
  f.landingsWhat = "started at T (--start)";
  auto play = [&](std::int64_t startMs, Landing* l) {
    const std::size_t mark = quiet(capture);
    auto args = bench::mpvBaseArgs();
    args.insert(args.end(), {"--ao=pulse", "--start=" + bench::seconds(startMs),
                             "--length=" + bench::seconds(kListenMs + 200), mp3.string()});
    const auto t0 = Clock::now();
    const pid_t pid = bench::spawn(args);
    if (pid < 0) return std::optional<double>{};
    std::optional<double> after;
    if (auto frame = capture.waitForSound(mark, 30s)) {
      if (auto heardAt = capture.timeOfFrame(*frame)) after = msBetween(t0, *heardAt);
      if (l) {
        capture.waitForFrames(*frame + std::size_t(framesOfMs(kListenMs)) + 441, 30s);
        *l = land(capture.snapshot(), *frame, ref, startMs);
        l->soundAfterMs = after.value_or(NAN);
      }
    }
    bench::waitChild(pid, 30s);
    return after;
  };
  for (int k = 0; k < starts; ++k)
    if (auto ms = play(0, nullptr)) f.firstSoundMs.push_back(*ms);
  for (std::int64_t target : targets) {
    Landing l;
    play(target, &l);
    f.landings.push_back(l);
  }
  return f;
}

void printLandings(const char* what, const std::vector<Landing>& landings, bool withDelay);

void report(const char* encoding, const char* who, const Figures& f) {
  if (!f.error.empty()) {
    std::printf("%-4s %-4s failed: %s\n", encoding, who, f.error.c_str());
    return;
  }
  std::printf("%-4s %-4s first sound after start: median %.0f ms (%zu runs; the monitor tells it to "
              "about 10 ms)", encoding, who, median(f.firstSoundMs), f.firstSoundMs.size());
  if (!f.buildMs.empty()) std::printf("; buildGraph alone: median %.1f ms", median(f.buildMs));
  std::printf("\n");
  printLandings(f.landingsWhat, f.landings, true);
  if (!f.playingLandings.empty()) {
    printLandings("seeks while playing", f.playingLandings, false);
    std::vector<double> gaps(f.playingGaps.begin(), f.playingGaps.end());
    std::printf("            silence at the jump: median %.0f frames, max %.0f frames\n", median(gaps),
                gaps.empty() ? 0.0 : *std::max_element(gaps.begin(), gaps.end()));
  }
}

void printLandings(const char* what, const std::vector<Landing>& landings, bool withDelay) {
  std::vector<double> absErr, after;
  std::size_t exact = 0, missed = 0, junk = 0;
  for (const auto& l : landings) {
    if (!l.heard) {
      ++missed;
      continue;
    }
    absErr.push_back(double(std::llabs(l.errorFrames)));
    after.push_back(l.soundAfterMs);
    if (std::llabs(l.errorFrames) <= 1) ++exact;
    junk += l.junkFrames;
  }
  const double maxErr = absErr.empty() ? NAN : *std::max_element(absErr.begin(), absErr.end());
  std::printf("          %s: %zu landed within 1 frame of %zu; |error| median %.0f frames "
              "(%.2f ms), max %.0f frames (%.2f ms); junk before content %zu frames; "
              "not recognised %zu",
              what, exact, landings.size(), median(absErr), msOfFrames(median(absErr)), maxErr,
              msOfFrames(maxErr), junk, missed);
  if (withDelay) std::printf("; sound %.0f ms after the seek (median)", median(after));
  std::printf("\n");
  if (std::getenv("PLAYER_BENCH_DETAIL"))
    for (const auto& l : landings)
      std::printf("            %s error %+lld frames, junk %zu, after %.0f ms\n", l.heard ? "heard" : "missed",
                  static_cast<long long>(l.errorFrames), l.junkFrames, l.soundAfterMs);
}

}  // namespace

int main(int argc, char** argv) {
  std::string only = "all", players = "both";
  int seeks = 20, starts = 3;
  std::int64_t minutes = 120;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--encoding")) only = argv[i + 1];
    else if (!std::strcmp(argv[i], "--player")) players = argv[i + 1];
    else if (!std::strcmp(argv[i], "--seeks")) seeks = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--starts")) starts = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--minutes")) minutes = std::atoll(argv[i + 1]);
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures appear as they are measured
  ensureGstreamer();
  const std::int64_t lessonMs = minutes * 60000;
  const bool prepareOnly = players == "none";
  if (!prepareOnly && !monitorAvailable()) {
    std::fprintf(stderr, "no sound server with a speaker sink: run bench/player/run.sh\n");
    return 2;
  }
  if (!prepareOnly && !monitorFaithful())
    std::printf("WARNING: the speaker sink rewinds; stream starts will look clipped "
                "(restart the server with scripts/sound-server.sh)\n");
  std::mt19937 rng(2024);
  std::uniform_int_distribution<std::int64_t> pick(0, lessonMs - 5000);
  std::vector<std::int64_t> targets;
  for (int k = 0; k < seeks; ++k) targets.push_back(pick(rng));
  std::printf("lessons of %lld min; %d start-ups and %d random seeks each; frames at 44100 Hz\n",
              static_cast<long long>(minutes), starts, seeks);
  for (Encoding enc : {Encoding::Cbr, Encoding::Vbr}) {
    if (only != "all" && only != encodingName(enc)) continue;
    const std::string stem = "long_v" + std::to_string(kLessonVersion) + "_" + std::to_string(minutes) + "min_" + encodingName(enc);
    const fs::path mp3 = bench::cacheDir() / (stem + ".mp3");
    const fs::path gstRaw = bench::cacheDir() / (stem + ".gst.raw");
    const fs::path mpvRaw = bench::cacheDir() / (stem + ".mpv.raw");
    std::string error;
    const auto t0 = Clock::now();
    if (!ensureLesson(mp3, lessonMs, kSeed, enc, &error) || !ensureStraightDecode(mp3, gstRaw, &error)) {
      std::fprintf(stderr, "%s: %s\n", mp3.c_str(), error.c_str());
      return 2;
    }
    const bool withMpv = (players == "both" || players == "mpv" || prepareOnly) && bench::mpvInstalled() &&
                         bench::ensureMpvDecode(mp3, mpvRaw);
    if (msBetween(t0, Clock::now()) > 1000)
      std::printf("(made %s and its decodes in %.0f s)\n", mp3.filename().c_str(),
                  msBetween(t0, Clock::now()) / 1000);
    if (prepareOnly) continue;
    MonitorCapture capture;
    if (!capture.start(&error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    std::printf("\n== %s\n", encodingName(enc));
#ifndef TIVRANO_WITHOUT_PLAYER
    if (players != "mpv") {
      MappedPcm ref(gstRaw);
      report(encodingName(enc), "ours", measureOurs(mp3, ref.view(), capture, starts, targets));
    }
#else
    std::printf("%-4s ours not measured: this build has no Player implementation\n", encodingName(enc));
#endif
    if (withMpv) {
      MappedPcm ref(mpvRaw);
      report(encodingName(enc), "mpv", measureMpv(mp3, ref.view(), capture, starts, targets));
    }
    if (capture.discontinuities())
      std::printf("(capture lost blocks %d times: figures doubtful)\n", capture.discontinuities());
  }
  return 0;
}
