// Exact repeat, heard from outside. A generated lesson is played through the
// sound server with sentence [a, b) three times and then sentence [b, c)
// twice; the speaker's monitor is recorded and aligned with the straight
// decode frame by frame. For every wrap back to a sentence start it prints:
//   overrun    frames heard past the sentence end before the wrap (what
//              follows the sentence; negative: the end was cut short)
//   gap        silent frames at the wrap
//   junk       other frames at the wrap that are in no place of the decode
//   landing    where the restart landed, less the sentence start
//   differing  of the first 100 ms after the restart, frames that differ
//              from the decode at the sentence start by more than 1 LSB
// The goal is 0 everywhere (1 frame of slack where a region end falls inside
// a frame by chance). The same is measured for mpv's A-B loop on the same
// file, each player against its own decoder's straight decode, so that
// decoder rounding is not counted as a fault.
//
// After these, the practice figures of practice_bench.cpp (speed and pause).
//
// Usage: loop_bench [--encoding cbr|vbr|notag|all|none] [--player ours|mpv|both]
//                   [--practice yes|no]
// Needs a sound server with the "speaker" sink (bench/loop/run.sh starts one).

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/align.h"
#include "audio/capture.h"
#include "audio/decode.h"
#include "audio/lesson.h"
#include "other_player.h"
#include "practice_bench.h"
#ifndef TIVRANO_WITHOUT_PLAYER
#include "media/player.h"
#endif

namespace fs = std::filesystem;
using namespace audiotest;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kSeed = 7;
constexpr std::int64_t kLessonMs = 16000;
constexpr std::int64_t kA = 4000, kB = 6370, kC = 8930;  // sentences [a, b) and [b, c)
constexpr int kFirstWraps = 2, kSecondWraps = 1;
constexpr std::int64_t kRunOnMs = 700;  // heard past c before stopping

struct Expected {
  std::int64_t startMs, endMs;
};
const Expected kWraps[] = {{kA, kB}, {kA, kB}, {kB, kC}};

struct Outcome {
  bool played = false;
  std::string error;
  std::vector<WrapFigures> wraps;  // in the order heard
  int discontinuities = 0;         // capture blocks lost (figures then doubtful)
  std::int64_t firstLandingFrames = 0;
};

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Outcome analyse(const Pcm& heard, PcmView ref) {
  Outcome out;
  out.played = true;
  TraceOptions options;
  const auto pieces = trace(heard.view(), ref, options);
  const auto runs = matches(pieces, 441);
  if (std::getenv("LOOP_BENCH_PIECES")) {
    static const char* kinds[] = {"match", "silence", "junk"};
    for (const auto& p : pieces)
      std::printf("    %-7s cap [%8zu, %8zu) %7zu frames  ref %8zu..%8zu\n", kinds[p.kind], p.capStart,
                  p.capEnd, p.length(), p.refStart, p.kind == Piece::Match ? p.refEnd() : 0);
  }
  if (runs.empty()) {
    out.error = "nothing of the lesson was heard";
    return out;
  }
  std::size_t firstSound = 0;
  const PcmView cap = heard.view();
  while (firstSound < runs.front().capStart && cap.left(firstSound) == 0 && cap.right(firstSound) == 0)
    ++firstSound;
  out.firstLandingFrames = std::int64_t(runs.front().refStart) -
                           std::int64_t(runs.front().capStart - firstSound) - framesOfMs(kA);
  std::size_t expected = 0;
  for (std::size_t k = 1; k < runs.size(); ++k) {
    const Piece& before = runs[k - 1];
    const Piece& after = runs[k];
    if (after.refStart + 441 > before.refEnd()) continue;  // not a jump back
    const Expected e = kWraps[std::min(expected, std::size(kWraps) - 1)];
    out.wraps.push_back(measureWrap(heard.view(), ref, pieces, before, after,
                                    std::size_t(framesOfMs(e.startMs)),
                                    std::size_t(framesOfMs(e.endMs)), options.toleranceLsb));
    ++expected;
  }
  return out;
}

#ifndef TIVRANO_WITHOUT_PLAYER
std::optional<Pcm> playOurs(const fs::path& mp3, MonitorCapture& capture, std::string& error) {
  media::Player player;
  player.setNotify([] {});
  if (player.buildGraph(mp3, media::ParserKind::Mp3Parser) != media::kOk) {
    error = "buildGraph: " + player.lastErrorText();
    return std::nullopt;
  }
  player.armRegion(std::int32_t(kA), std::int32_t(kB), kFirstWraps);
  if (player.run() != media::kOk) {
    error = "run: " + player.lastErrorText();
    return std::nullopt;
  }
  int repeats = 0;
  bool second = false, ended = false;
  const auto guard = Clock::now() + 60s;
  while (Clock::now() < guard && !ended) {
    media::GraphEvent event;
    while (player.takeEvent(event)) {
      if (event.code == media::GraphEventCode::RegionRepeat) ++repeats;
      if (std::getenv("LOOP_BENCH_PIECES"))
        std::printf("    event %d at position %d ms\n", int(event.code), player.positionMs());
      if (event.code == media::GraphEventCode::Complete) ended = true;
      if (event.code == media::GraphEventCode::ErrorAbort) {
        error = "error event: " + event.errorText;
        return std::nullopt;
      }
    }
    const std::int32_t at = player.positionMs();
    // The owner arms the next sentence once the last pass has run into it,
    // as the sentence player does on its 10 ms tick.
    if (!second && repeats >= kFirstWraps && at >= kB) {
      player.armRegion(std::int32_t(kB), std::int32_t(kC), kSecondWraps);
      second = true;
      if (std::getenv("LOOP_BENCH_PIECES")) std::printf("    armed [b, c) at position %d ms\n", at);
    }
    if (second && repeats >= kFirstWraps + kSecondWraps && at >= kC + kRunOnMs) break;
    sleepMs(10);
  }
  player.stop();
  sleepMs(400);
  player.close();
  if (repeats < kFirstWraps + kSecondWraps)
    error = "only " + std::to_string(repeats) + " repeat events";
  return capture.snapshot();
}
#endif

std::optional<Pcm> playMpv(const fs::path& mp3, MonitorCapture& capture, std::string& error) {
  // mpv has one A-B loop; a script re-arms it for the next sentence once the
  // first loop is used up and playback has run into the next sentence,
  // polled every 10 ms like our owner does.
  const fs::path script = bench::cacheDir() / "loop_next_sentence.lua";
  {
    std::ofstream lua(script, std::ios::trunc);
    lua << "local armed = false\n"
           "mp.add_periodic_timer(0.01, function()\n"
           "  if armed then return end\n"
           "  local t = mp.get_property_number('time-pos')\n"
           "  local left = mp.get_property('ab-loop-count')\n"
           "  if t and left == '0' and t >= " << bench::seconds(kB) << " then\n"
           "    mp.set_property('ab-loop-count', '" << kSecondWraps << "')\n"
           "    mp.set_property('ab-loop-a', '" << bench::seconds(kB) << "')\n"
           "    mp.set_property('ab-loop-b', '" << bench::seconds(kC) << "')\n"
           "    armed = true\n"
           "  end\n"
           "end)\n";
  }
  auto args = bench::mpvBaseArgs();
  args.insert(args.end(), {"--ao=pulse", "--start=" + bench::seconds(kA),
                           "--ab-loop-a=" + bench::seconds(kA), "--ab-loop-b=" + bench::seconds(kB),
                           "--ab-loop-count=" + std::to_string(kFirstWraps),
                           "--end=" + bench::seconds(kC + kRunOnMs), "--script=" + script.string(),
                           mp3.string()});
  const pid_t pid = bench::spawn(args);
  if (pid < 0) {
    error = "mpv did not start";
    return std::nullopt;
  }
  if (bench::waitChild(pid, 60s) != 0) {
    error = "mpv failed or hung";
    return std::nullopt;
  }
  sleepMs(400);
  return capture.snapshot();
}

void printWraps(const char* encoding, const char* who, const Outcome& o) {
  if (!o.played) {
    std::printf("%-6s %-5s not measured: %s\n", encoding, who, o.error.c_str());
    return;
  }
  std::printf("%-6s %-5s first pass starts at a%+lld; %zu wraps heard (3 expected)%s%s\n", encoding,
              who, static_cast<long long>(o.firstLandingFrames), o.wraps.size(),
              o.error.empty() ? "" : "; ", o.error.c_str());
  if (o.discontinuities)
    std::printf("       (capture lost blocks %d times: figures doubtful)\n", o.discontinuities);
  for (std::size_t k = 0; k < o.wraps.size(); ++k) {
    const auto& w = o.wraps[k];
    std::printf("         wrap %zu  overrun %6lld  gap %6zu  junk %6zu  landing %6lld  differing %5zu\n",
                k + 1, static_cast<long long>(w.overrunFrames), w.gapFrames, w.junkFrames,
                static_cast<long long>(w.landingFrames), w.differingFrames);
  }
}

struct Totals {
  long long overrun = 0, gap = 0, differing = 0;
};
Totals totals(const Outcome& o) {
  Totals t;
  for (const auto& w : o.wraps) {
    t.overrun += std::llabs(w.overrunFrames);
    t.gap += static_cast<long long>(w.gapFrames + w.junkFrames);
    t.differing += static_cast<long long>(w.differingFrames) + std::llabs(w.landingFrames);
  }
  return t;
}

std::string ratio(long long ours, long long theirs) {
  if (theirs == 0) return ours == 0 ? "equal (0/0)" : "ours worse (x/0)";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", double(ours) / double(theirs));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  std::string only = "all", players = "both", practice = "yes";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--encoding")) only = argv[i + 1];
    else if (!std::strcmp(argv[i], "--player")) players = argv[i + 1];
    else if (!std::strcmp(argv[i], "--practice")) practice = argv[i + 1];
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures appear as they are measured
  ensureGstreamer();
  if (!monitorAvailable()) {
    std::fprintf(stderr, "no sound server with a speaker sink: run bench/loop/run.sh\n");
    return 2;
  }
  if (!monitorFaithful())
    std::printf("WARNING: the speaker sink rewinds; stream starts will look clipped "
                "(restart the server with scripts/sound-server.sh)\n");
  const bool withMpv = players != "ours" && bench::mpvInstalled();
  std::printf("lesson %lld ms; sentence a=%lld b=%lld (x3), then b..c=%lld (x2); frames at 44100 Hz\n",
              static_cast<long long>(kLessonMs), static_cast<long long>(kA),
              static_cast<long long>(kB), static_cast<long long>(kC));
  int failures = 0;
  for (Encoding enc : {Encoding::Cbr, Encoding::Vbr, Encoding::NoTag}) {
    if (only != "all" && only != encodingName(enc)) continue;
    const fs::path mp3 = bench::cacheDir() / ("loop_v" + std::to_string(kLessonVersion) + "_" + encodingName(enc) + ".mp3");
    std::string error;
    Pcm ref;
    if (!ensureLesson(mp3, kLessonMs, kSeed, enc, &error) || !decodeStraight(mp3, ref, &error)) {
      std::fprintf(stderr, "%s: %s\n", mp3.c_str(), error.c_str());
      return 2;
    }
    std::printf("\n== %s (%s header frame)\n", encodingName(enc),
                hasHeaderFrame(mp3) ? "with" : "without");
    Outcome ours, theirs;
#ifndef TIVRANO_WITHOUT_PLAYER
    if (players != "mpv") {
      MonitorCapture capture;
      if (!capture.start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
      }
      std::string playError;
      if (auto heard = playOurs(mp3, capture, playError)) {
        ours = analyse(*heard, ref.view());
        ours.discontinuities = capture.discontinuities();
        if (!playError.empty()) ours.error = playError;
      } else {
        ours.error = playError;
      }
    }
#else
    ours.error = "this build has no Player implementation";
#endif
    printWraps(encodingName(enc), "ours", ours);
    if (withMpv) {
      const fs::path mpvRaw = bench::cacheDir() / ("loop_v" + std::to_string(kLessonVersion) + "_" + encodingName(enc) + ".mpv.raw");
      Pcm mpvRef;
      if (!bench::ensureMpvDecode(mp3, mpvRaw) || !readRaw(mpvRaw, mpvRef)) {
        theirs.error = "mpv could not decode the file";
      } else {
        MonitorCapture capture;
        if (!capture.start(&error)) {
          std::fprintf(stderr, "%s\n", error.c_str());
          return 2;
        }
        std::string playError;
        if (auto heard = playMpv(mp3, capture, playError)) {
          theirs = analyse(*heard, mpvRef.view());
          theirs.discontinuities = capture.discontinuities();
        } else {
          theirs.error = playError;
        }
      }
      printWraps(encodingName(enc), "mpv", theirs);
    }
    const Totals a = totals(ours), b = totals(theirs);
    auto row = [&](const char* what, long long x, long long y) {
      const std::string xs = ours.played ? std::to_string(x) : "n/a";
      const std::string ys = theirs.played ? std::to_string(y) : "n/a";
      const std::string r = ours.played && theirs.played ? ratio(x, y) : "n/a";
      std::printf("       %-17s %6s %6s   %s\n", what, xs.c_str(), ys.c_str(), r.c_str());
    };
    std::printf("%-6s totals over wraps     ours    mpv   ratio ours/mpv\n", encodingName(enc));
    row("|overrun|", a.overrun, b.overrun);
    row("gap+junk", a.gap, b.gap);
    row("differing+|land|", a.differing, b.differing);
    const bool exact = ours.played && ours.wraps.size() == std::size(kWraps) && a.overrun <= 3 &&
                       a.gap == 0 && a.differing <= 3;
    if (!exact) ++failures;
  }
  if (only != "none") {
    std::printf("\n%s\n", failures ? "ours: not exact on every file" : "ours: exact on every file");
  }
  const int practiceResult = practice == "no" ? 0 : runPracticeBench(withMpv);
  if (practiceResult == 2) return 2;
  return failures || practiceResult ? 1 : 0;
}
