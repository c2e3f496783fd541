/*
 * Implements the media test helpers: temporary folders, MP3s built by piping sox's synthesized
 * tones through lame, and a Capture that forks pacat to keep the sink awake and parec to record
 * its monitor into a raw file. finish stops both children and reads the file back as interleaved
 * 16-bit stereo samples, which peak, tonePower, firstSound, dominantTone and toneChange then
 * measure. The sink helpers parse pactl output, and takeEvents drains a Player's event queue.
 */
#include "media_fixtures.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace mediatest {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "media-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer itself, so the pattern string becomes the created
  // folder's path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::filesystem::path makeToneMp3(const TempDir& dir, const std::string& name,
                                  const std::vector<Tone>& tones, const std::string& lameOptions) {
  const auto wav = dir / (name + ".wav");
  const auto mp3 = dir / name;
  std::ostringstream cmd;
  cmd << "sox -q -n -r 44100 -c 2 -b 16 '" << wav.string() << "'";
  for (std::size_t i = 0; i < tones.size(); ++i) {
    if (i > 0) cmd << " :";
    // Each tone is a separate sox effect chain joined by ":", so the tones play one after another
    // in the output.
    cmd << " synth " << tones[i].seconds << " sine " << tones[i].hz << " gain -6";
  }
  cmd << " && lame --quiet " << lameOptions << " '" << wav.string() << "' '" << mp3.string()
      << "'";
  // The && means a failure of either sox or lame gives false; the wav is removed only after both
  // succeed.
  if (!run(cmd.str())) throw std::runtime_error("could not make " + name);
  std::filesystem::remove(wav);
  return mp3;
}

Capture::Capture() {
  // A stream of silence keeps the sink awake: an idle null sink renders in
  // blocks of two seconds and would hold the first sound played back.
  awakePid_ = fork();
  // In the child, /dev/zero becomes stdin, so pacat plays endless silence; _exit(127) ends a child
  // whose exec failed without running the parent's exit handlers.
  if (awakePid_ == 0) {
    const int zero = open("/dev/zero", O_RDONLY);
    dup2(zero, 0);
    execlp("pacat", "pacat", "--playback", "--raw", "--format=s16le", "--rate=44100",
           "--channels=2", "--latency-msec=20", static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string out = (dir_ / "capture.raw").string();
  pid_ = fork();
  if (pid_ == 0) {
    // parec writes raw samples to stdout, which is redirected into the capture file.
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    execlp("parec", "parec", "-d", "speaker.monitor", "--raw", "--format=s16le", "--rate=44100",
           "--channels=2", "--latency-msec=20", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Recording may take a while to start on a busy machine: wait until the
  // monitor's sound (the silence above) flows into the file.
  for (int i = 0; i < 200; ++i) {
    std::error_code ignored;
    const auto bytes = std::filesystem::file_size(out, ignored);
    // A frame is 4 bytes (two 16-bit channels), so 50 ms needs 2205 frames, 8820 bytes; after 200
    // tries of 50 ms (10 s) the constructor goes on regardless.
    if (!ignored && bytes >= 4 * framesAt(50)) break;
    waitMs(50);
  }
  started_ = std::chrono::steady_clock::now();
}

Capture::~Capture() {
  // Recording is stopped only when finish has not already done so.
  if (pid_ > 0 || awakePid_ > 0) finish();
}

namespace {
std::vector<std::int16_t> readSamples(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A trailing partial frame is dropped: 10 bytes give 2 frames, 4 samples, 8 bytes copied, read
  // in host byte order.
  std::vector<std::int16_t> samples(bytes.size() / 4 * 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}
}  // namespace

std::vector<std::int16_t> Capture::finish(double msAfterOnset) {
  const auto file = dir_ / "capture.raw";
  if (pid_ > 0) {
    // An idle sink hands its monitor's sound over in blocks of up to two
    // seconds, so what was played may arrive late: wait until everything
    // played before this call, or `msAfterOnset` of sound, has arrived.
    using namespace std::chrono;
    // The 50 ms added to the elapsed time leaves room for the last block to reach the file.
    const auto needMs = duration_cast<milliseconds>(steady_clock::now() - started_).count() + 50;
    // At most 160 waits of 50 ms, the 8 s guard.
    for (int i = 0; i < 160; ++i) {
      std::error_code ignored;
      const auto bytes = std::filesystem::file_size(file, ignored);
      const bool longEnough = !ignored && bytes / 4 >= framesAt(double(needMs));
      if (longEnough && msAfterOnset <= 0) break;
      if (longEnough) {
        const auto samples = readSamples(file);
        const std::size_t onset = firstSound(samples);
        // Stops waiting once the frames after the first sound cover msAfterOnset, e.g. 500 ms
        // needs onset + 22050 frames.
        if (onset != std::string::npos && onset + framesAt(msAfterOnset) <= samples.size() / 2) break;
      }
      waitMs(50);
    }
    kill(pid_, SIGINT);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Resetting the pid keeps a second finish or the destructor from signalling a reaped process.
    pid_ = -1;
  }
  if (awakePid_ > 0) {
    kill(awakePid_, SIGINT);
    int status = 0;
    waitpid(awakePid_, &status, 0);
    awakePid_ = -1;
  }
  // Runs even when recording has already stopped, so a repeated call returns the file again.
  return readSamples(file);
}

void waitMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double peak(const std::vector<std::int16_t>& s, std::size_t from, std::size_t count, int channel) {
  double best = 0;
  const std::size_t frames = s.size() / 2;
  for (std::size_t f = from; f < from + count && f < frames; ++f) {
    for (int c = 0; c < 2; ++c) {
      if (channel != 2 && channel != c) continue;
      best = std::max(best, std::fabs(double(s[2 * f + c])));
    }
  }
  return best;
}

double tonePower(const std::vector<std::int16_t>& s, std::size_t from, std::size_t count,
                 double hz) {
  // Goertzel recursion with coeff = 2cos(2*pi*hz/44100), e.g. about 1.996 for 440 Hz; the result
  // is unnormalized and grows with count, so only powers over equal windows are comparable.
  const double coeff = 2 * std::cos(2 * M_PI * hz / kRate);
  double q1 = 0, q2 = 0;
  const std::size_t frames = s.size() / 2;
  for (std::size_t f = from; f < from + count && f < frames; ++f) {
    const double q0 = coeff * q1 - q2 + s[2 * f];
    q2 = q1;
    q1 = q0;
  }
  return q1 * q1 + q2 * q2 - coeff * q1 * q2;
}

std::size_t firstSound(const std::vector<std::int16_t>& s, std::size_t from, int threshold) {
  for (std::size_t f = from; f < s.size() / 2; ++f) {
    // Only the left channel is tested.
    if (std::abs(int(s[2 * f])) > threshold) return f;
  }
  return std::string::npos;
}

// 441 frames.
constexpr std::size_t kWindow = kRate / 100;  // 10 ms

double dominantTone(const std::vector<std::int16_t>& s, std::size_t at,
                    const std::vector<double>& candidates) {
  // Starting bestPower at -1 picks the first candidate even when every power is zero; the strict >
  // keeps the earlier candidate on ties.
  double best = 0, bestPower = -1;
  for (double hz : candidates) {
    const double p = tonePower(s, at, kWindow, hz);
    if (p > bestPower) {
      bestPower = p;
      best = hz;
    }
  }
  return best;
}

std::size_t toneChange(const std::vector<std::int16_t>& s, std::size_t start, double fromHz,
                       double toHz, const std::vector<double>& candidates) {
  (void)fromHz;
  // framesAt(1) truncates 44.1 to 44 frames per step.
  const std::size_t step = framesAt(1);
  for (std::size_t f = start; f + kWindow < s.size() / 2; f += step) {
    // The exact comparison holds because dominantTone returns one of the candidate values
    // unchanged, so toHz must be among them.
    if (dominantTone(s, f, candidates) == toHz) {
      // More than half of this window holds the new tone: refine sample-wise.
      std::size_t lo = f > step ? f - step : 0;
      for (std::size_t g = lo; g <= f; ++g) {
        if (tonePower(s, g, kWindow, toHz) > tonePower(s, g, kWindow, fromHz)) {
          return g + kWindow / 2;
        }
      }
      return f + kWindow / 2;
    }
  }
  return std::string::npos;
}

bool soundServerRunning() { return run("pactl info >/dev/null 2>&1"); }

namespace {

std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// The sink's current latency in microseconds from `pactl list sinks`; -1
// when the sink is not listed.
long long sinkLatencyUs(const std::string& sink) {
  std::istringstream lines(commandOutput("pactl list sinks 2>/dev/null"));
  std::string line;
  bool inSink = false;
  while (std::getline(lines, line)) {
    const auto name = line.find("Name: ");
    // A "Name: " line selects which sink the following lines belong to.
    if (name != std::string::npos) inSink = line.substr(name + 6) == sink;
    const auto latency = line.find("Latency: ");
    // atoll reads the leading number after "Latency: ".
    if (inSink && latency != std::string::npos) return std::atoll(line.c_str() + latency + 9);
  }
  return -1;
}

}  // namespace

bool waitSinkAwake(const std::string& sink, std::chrono::milliseconds timeout) {
  std::string name = sink;
  if (name.empty()) {
    name = commandOutput("pactl get-default-sink 2>/dev/null");
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // do-while checks the latency at least once even with a zero timeout.
  do {
    const long long us = sinkLatencyUs(name);
    if (us >= 0 && us < 50000) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

std::vector<media::GraphEvent> takeEvents(media::Player& player) {
  std::vector<media::GraphEvent> events;
  media::GraphEvent event;
  while (player.takeEvent(event)) events.push_back(event);
  return events;
}

}  // namespace mediatest
