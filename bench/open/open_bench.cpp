// Opening a lesson of two hours, heard from outside, in the program itself
// and in two other players, side by side in one run. For a CBR and a VBR
// lesson (generated once, kept in build/bench-cache) it prints:
//   first sound    ours: from the open request (AppState::openFile, the real
//                  main window offscreen) to the first sound heard at the
//                  speaker's monitor; gst-play-1.0 and mpv: from starting the
//                  process (median of runs)
//   window stall   the longest gap between two ticks of a 2 ms timer in the
//                  program's event loop from the open request to the sound
//   first jump     End (the last sentence) pressed once the sound of a fresh
//                  open is heard, to the heard position moving inside the
//                  last sentence; then the same for a second End press
//                  (median of opens)
//   CPU paused     user + system time of the whole process over S seconds
//                  paused with the lesson open (ours, mpv --pause)
//   CPU playing    the same while playing (ours repeating each sentence 3
//                  times; the others playing straight on)
// The monitor's recording runs in this process only while sound is awaited;
// it is stopped during the CPU figures.
//
// Usage: open_bench [--opens N] [--cpu-seconds S] [--minutes M] [--encoding cbr|vbr|all]
// Needs a sound server with the "speaker" sink (bench/open/run.sh).

#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/shell/main_window.h"
#include "app/shell/qt_ui_services.h"
#include "app/shell/startup.h"
#include "audio/capture.h"
#include "audio/decode.h"
#include "audio/lesson.h"
#include "other_player.h"

namespace fs = std::filesystem;
using namespace audiotest;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kSeed = 11;

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double maxOf(const std::vector<double>& v) {
  return v.empty() ? NAN : *std::max_element(v.begin(), v.end());
}

// User + system CPU seconds of process `pid` so far (/proc/<pid>/stat).
double cpuSeconds(pid_t pid, const std::string& thread = {}) {
  std::ifstream in("/proc/" + std::to_string(pid) + (thread.empty() ? "" : "/task/" + thread) +
                   "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return NAN;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14) utime = std::stod(f);
    if (i == 15) stime = std::stod(f);
  }
  return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Runs the event loop for `ms`.
void runEvents(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Waits until the monitor has been silent for 100 ms; returns the frame after.
std::size_t quiet(MonitorCapture& capture) {
  const auto at = capture.waitForSilence(capture.frames() > 4410 ? capture.frames() - 4410 : 0,
                                         4410, 10s);
  return at ? *at + 4410 : capture.frames();
}

// An LRC beside the lesson with a line every 4 s, written afresh each run.
// From one hour on the tags carry an hour field: minutes of 60 and more are
// no valid time, and would put half the lines of a 2-hour lesson at -1.
QString writeLrc(const fs::path& mp3, std::int64_t lessonMs) {
  fs::path lrc = mp3;
  lrc.replace_extension(".lrc");
  std::ofstream out(lrc, std::ios::trunc);
  for (std::int64_t ms = 0, n = 0; ms < lessonMs; ms += 4000, ++n) {
    char line[64];
    const auto h = static_cast<long long>(ms / 3600000);
    const auto m = static_cast<long long>(ms / 60000 % 60);
    const auto s = static_cast<long long>(ms / 1000 % 60);
    const auto cs = static_cast<long long>(ms / 10 % 100);
    if (h > 0) {
      std::snprintf(line, sizeof line, "[%lld:%02lld:%02lld.%02lld]line %lld\n", h, m, s, cs,
                    static_cast<long long>(n));
    } else {
      std::snprintf(line, sizeof line, "[%02lld:%02lld.%02lld]line %lld\n", m, s, cs,
                    static_cast<long long>(n));
    }
    out << line;
  }
  return QString::fromStdString(mp3.string());
}

struct OpenFigures {
  std::vector<double> firstSoundMs;
  std::vector<double> stallMs;
  std::vector<double> returnMs;  // openFile returned, from the request
};

// Opens `mp3` in the program `opens` times, each time from a closed state.
OpenFigures measureOurOpens(app::AppState& state, const QString& mp3, MonitorCapture& capture,
                            int opens) {
  OpenFigures f;
  for (int k = 0; k < opens; ++k) {
    state.closeFile();
    runEvents(200);
    const std::size_t mark = quiet(capture);
    QEventLoop loop;
    std::atomic<bool> heard{false};
    Clock::time_point lastTick = Clock::now();
    double longest = 0;
    QTimer ping;
    ping.setTimerType(Qt::PreciseTimer);
    ping.setInterval(2);
    QObject::connect(&ping, &QTimer::timeout, [&] {
      const auto now = Clock::now();
      longest = std::max(longest, msBetween(lastTick, now));
      lastTick = now;
      if (heard) loop.quit();
    });
    Clock::time_point t0;
    std::optional<double> after;
    std::thread listener;
    QTimer::singleShot(0, &loop, [&] {
      lastTick = t0 = Clock::now();
      listener = std::thread([&] {
        if (auto frame = capture.waitForSound(mark, 30s))
          if (auto at = capture.timeOfFrame(*frame)) after = msBetween(t0, *at);
        heard = true;
      });
      state.openFile(mp3);
      f.returnMs.push_back(msBetween(t0, Clock::now()));
    });
    ping.start();
    loop.exec();
    ping.stop();
    listener.join();
    if (after) f.firstSoundMs.push_back(*after);
    f.stallMs.push_back(longest);
  }
  return f;
}

// Time from `press` (a move) to the heard position running inside
// [startMs, startMs + 2 s) by 20 ms; NAN after 10 s.
double msUntilHeardFrom(app::AppState& state, std::int32_t startMs, const std::function<void()>& press) {
  const auto t0 = Clock::now();
  press();
  QEventLoop loop;
  double after = NAN;
  QTimer poll;
  poll.setTimerType(Qt::PreciseTimer);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const std::int32_t pos = state.player ? state.player->positionMs() : 0;
    if (pos >= startMs + 20 && pos < startMs + 2000) {
      after = msBetween(t0, Clock::now());
      loop.quit();
    } else if (msBetween(t0, Clock::now()) > 10000) {
      loop.quit();
    }
  });
  poll.start(1);
  loop.exec();
  return after;
}

// The first End press after an open, and a second one, each `opens` times.
void measureFirstJump(app::AppState& state, const QString& lesson, int opens,
                      std::vector<double>& first, std::vector<double>& second) {
  for (int k = 0; k < opens; ++k) {
    state.closeFile();
    runEvents(200);
    state.openFile(lesson);
    if (!state.loaded || !state.table) return;
    const int last = state.table->lineCount() - 1;
    const std::int32_t lastStart = state.table->lineAt(last).startMs;
    // Heard from the start first, as a learner who presses End at once.
    msUntilHeardFrom(state, 0, [] {});
    first.push_back(msUntilHeardFrom(state, lastStart, [&] { state.lastSentence(); }));
    state.firstSentence();
    runEvents(500);
    second.push_back(msUntilHeardFrom(state, lastStart, [&] { state.lastSentence(); }));
  }
  state.closeFile();
}

// Another player started as a process: from its start to its first sound.
std::vector<double> measureOtherOpens(const std::vector<std::string>& args,
                                      MonitorCapture& capture, int opens) {
  std::vector<double> out;
  for (int k = 0; k < opens; ++k) {
    const std::size_t mark = quiet(capture);
    const auto t0 = Clock::now();
    const pid_t pid = bench::spawn(args);
    if (pid < 0) return out;
    if (auto frame = capture.waitForSound(mark, 30s))
      if (auto at = capture.timeOfFrame(*frame)) out.push_back(msBetween(t0, *at));
    kill(pid, SIGTERM);
    bench::waitChild(pid, 10s);
  }
  return out;
}

// CPU seconds another player spends over `seconds` after settling for 2 s.
double otherCpu(const std::vector<std::string>& args, int seconds) {
  const pid_t pid = bench::spawn(args);
  if (pid < 0) return NAN;
  std::this_thread::sleep_for(2s);
  const double before = cpuSeconds(pid);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double used = cpuSeconds(pid) - before;
  kill(pid, SIGTERM);
  bench::waitChild(pid, 10s);
  return used;
}

// CPU seconds of each thread of this process, by thread id, with its name.
std::map<std::string, std::pair<std::string, double>> threadCpu() {
  std::map<std::string, std::pair<std::string, double>> out;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    const std::string tid = task.path().filename().string();
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    out[tid] = {name, cpuSeconds(getpid(), tid)};
  }
  return out;
}

// CPU seconds of this process over `seconds` of its event loop; the threads
// that used the most are listed in `busiest`.
double ourCpu(int seconds, std::string* busiest) {
  runEvents(2000);
  const auto threadsBefore = threadCpu();
  const double before = cpuSeconds(getpid());
  runEvents(seconds * 1000);
  const double used = cpuSeconds(getpid()) - before;
  std::vector<std::pair<double, std::string>> perThread;
  for (const auto& [tid, named] : threadCpu()) {
    const auto was = threadsBefore.find(tid);
    const double spent = named.second - (was == threadsBefore.end() ? 0 : was->second.second);
    if (spent >= 0.01) perThread.push_back({spent, named.first});
  }
  std::sort(perThread.rbegin(), perThread.rend());
  for (std::size_t k = 0; k < perThread.size() && k < 4; ++k) {
    char part[96];
    std::snprintf(part, sizeof part, "%s%s %.2f s", k ? ", " : "", perThread[k].second.c_str(),
                  perThread[k].first);
    *busiest += part;
  }
  return used;
}

bool installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int opens = 3, cpuSecondsSpan = 30;
  std::int64_t minutes = 120;
  std::string only = "all";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--opens")) opens = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--cpu-seconds")) cpuSecondsSpan = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--minutes")) minutes = std::atoll(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--encoding")) only = argv[i + 1];
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The program's settings and offsets go to a home of its own.
  QTemporaryDir home;
  setenv("HOME", home.path().toLocal8Bit().constData(), 1);
  setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
  QApplication application(argc, argv);
  ensureGstreamer();
  if (!monitorAvailable()) {
    std::fprintf(stderr, "no sound server with a speaker sink: run bench/open/run.sh\n");
    return 2;
  }
  app::QtUiServices ui;
  app::AppState state(ui);
  std::unique_ptr<app::MainWindow> window = app::initProgram(state, app::systemStartupChecks());
  if (!window) {
    std::fprintf(stderr, "the program did not start\n");
    return 2;
  }
  const std::int64_t lessonMs = minutes * 60000;
  const bool withMpv = bench::mpvInstalled(), withGst = installed("gst-play-1.0");
  std::printf("lessons of %lld min, page cache warm; %d opens each (median); the monitor tells "
              "a sound to about 10 ms\n", static_cast<long long>(minutes), opens);
  for (Encoding enc : {Encoding::Cbr, Encoding::Vbr}) {
    if (only != "all" && only != encodingName(enc)) continue;
    const std::string stem = "long_v" + std::to_string(kLessonVersion) + "_" +
                             std::to_string(minutes) + "min_" + encodingName(enc);
    const fs::path mp3 = bench::cacheDir() / (stem + ".mp3");
    std::string error;
    if (!ensureLesson(mp3, lessonMs, kSeed, enc, &error)) {
      std::fprintf(stderr, "%s: %s\n", mp3.c_str(), error.c_str());
      return 2;
    }
    const QString lesson = writeLrc(mp3, lessonMs);
    { std::ifstream warm(mp3, std::ios::binary); std::vector<char> b(1 << 20); while (warm.read(b.data(), b.size())) {} }

    std::printf("\n== %s (%s)\n", encodingName(enc), mp3.filename().c_str());
    MonitorCapture capture;
    if (!capture.start(&error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    state.settings.totalCount = 1;
    const OpenFigures ours = measureOurOpens(state, lesson, capture, opens);
    const bool digestReady = state.digestKnown;
    state.closeFile();
    std::printf("  first sound   ours %6.0f ms", median(ours.firstSoundMs));
    std::vector<double> gst, mpv;
    if (withGst) gst = measureOtherOpens({"gst-play-1.0", "-q", "--no-interactive", mp3.string()},
                                         capture, opens);
    if (withMpv) {
      auto args = bench::mpvBaseArgs();
      args.insert(args.end(), {"--ao=pulse", mp3.string()});
      mpv = measureOtherOpens(args, capture, opens);
    }
    std::printf("   gst-play-1.0 %6.0f ms   mpv %6.0f ms\n", median(gst), median(mpv));
    std::printf("  window stall  ours: longest %4.0f ms (median of opens %.0f ms); openFile "
              "returned after %.0f ms (median); digest %s at the first sound\n",
              maxOf(ours.stallMs), median(ours.stallMs), median(ours.returnMs),
              digestReady ? "ready" : "not yet ready");
    capture.stop();
    std::vector<double> firstJump, secondJump;
    measureFirstJump(state, lesson, opens, firstJump, secondJump);
    std::printf("  first jump    End after opening: %.0f ms to sound of the last sentence "
                "(max %.0f); a second End: %.0f ms\n",
                median(firstJump), maxOf(firstJump), median(secondJump));
    if (cpuSecondsSpan <= 0) continue;

    // Paused: the program with the lesson open; mpv started paused.
    state.openFile(lesson);
    if (state.playState == 2) state.playPause();
    std::string pausedThreads, playingThreads;
    const double oursPaused = ourCpu(cpuSecondsSpan, &pausedThreads);
    double mpvPaused = NAN;
    if (withMpv) {
      auto args = bench::mpvBaseArgs();
      args.insert(args.end(), {"--ao=pulse", "--pause", mp3.string()});
      mpvPaused = otherCpu(args, cpuSecondsSpan);
    }
    std::printf("  CPU paused %ds   ours %.2f s   mpv %.2f s\n", cpuSecondsSpan, oursPaused,
                mpvPaused);
    if (!pausedThreads.empty()) std::printf("                 ours by thread: %s\n", pausedThreads.c_str());

    // Playing: ours repeating every sentence three times.
    state.closeFile();
    state.settings.totalCount = 3;
    state.openFile(lesson);
    const double oursPlaying = ourCpu(cpuSecondsSpan, &playingThreads);
    double gstPlaying = NAN, mpvPlaying = NAN;
    if (withGst) gstPlaying = otherCpu({"gst-play-1.0", "-q", "--no-interactive", mp3.string()},
                                       cpuSecondsSpan);
    if (withMpv) {
      auto args = bench::mpvBaseArgs();
      args.insert(args.end(), {"--ao=pulse", mp3.string()});
      mpvPlaying = otherCpu(args, cpuSecondsSpan);
    }
    std::printf("  CPU playing %ds  ours (3 plays a sentence) %.2f s   gst-play-1.0 %.2f s   "
                "mpv %.2f s\n", cpuSecondsSpan, oursPlaying, gstPlaying, mpvPlaying);
    if (!playingThreads.empty()) std::printf("                 ours by thread: %s\n", playingThreads.c_str());
    state.closeFile();
  }
  state.closeFile();
  window.reset();
  return 0;
}
