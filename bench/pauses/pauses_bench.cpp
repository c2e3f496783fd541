// Reads a manifest of lessons ("group<TAB>mp3<TAB>truth file or -" a line;
// a truth file holds one true sentence start in ms a line), finds the
// sentences of each lesson as the program does (decodeLevels, then
// findSentences with the default settings) and prints, per group, the
// precision, recall and F1 of the detected starts within 300 ms of a true
// start (each true start matched at most once), and the time per hour of
// audio of decoding and deciding together (wall time, and processor time of
// all threads: on a busy machine the wall time says little).
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/pauses/sentence_finder.h"
#include "media/level_decoder.h"

namespace {

constexpr int kToleranceMs = 300;

struct Tally {
  int truePositives = 0;
  int detected = 0;
  int truth = 0;
  double seconds = 0;     // wall time
  double cpuSeconds = 0;  // processor time of all threads
  double audioHours = 0;
  int lessons = 0;
};

// Greedy one-to-one matching in time order: both lists ascend.
int matches(const std::vector<int>& detected, const std::vector<int>& truth) {
  int hits = 0;
  std::size_t t = 0;
  for (int d : detected) {
    while (t < truth.size() && truth[t] < d - kToleranceMs) ++t;
    if (t < truth.size() && truth[t] <= d + kToleranceMs) {
      ++hits;
      ++t;
    }
  }
  return hits;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: pauses_bench manifest [--fineness coarse|normal|fine] [--min-pause MS] "
                 "[--parts N]\n");
    return 2;
  }
  core::PauseSettings settings;
  media::LevelDecodeControl control;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--fineness") {
      settings = core::pauseSettingsFor(value == "coarse" ? core::PauseFineness::Coarse
                                        : value == "fine" ? core::PauseFineness::Fine
                                                          : core::PauseFineness::Normal);
    } else if (option == "--min-pause") {
      settings.minPauseMs = std::stoi(value);
    } else if (option == "--parts") {
      control.parts = std::stoi(value);
    }
  }
  std::ifstream manifest(argv[1]);
  std::map<std::string, Tally> groups;
  std::vector<std::string> order;
  std::string line;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string group, mp3, truthPath;
    if (!std::getline(fields, group, '\t') || !std::getline(fields, mp3, '\t') ||
        !std::getline(fields, truthPath, '\t')) {
      continue;
    }
    std::vector<int> truth;
    if (truthPath != "-") {
      std::ifstream in(truthPath);
      for (int ms; in >> ms;) truth.push_back(ms);
    }
    const auto t0 = std::chrono::steady_clock::now();
    const std::clock_t cpu0 = std::clock();
    const media::LevelDecode decoded = media::decodeLevels(mp3, control);
    if (!decoded.ok) {
      std::fprintf(stderr, "%s: %s\n", mp3.c_str(), decoded.error.c_str());
      return 1;
    }
    const core::SentenceStarts found =
        core::findSentences(decoded.levelsDb, settings);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpuSeconds = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    std::vector<int> detected(found.startsMs.begin(), found.startsMs.end());

    if (!groups.count(group)) order.push_back(group);
    Tally& g = groups[group];
    g.seconds += seconds;
    g.cpuSeconds += cpuSeconds;
    g.audioHours += static_cast<double>(decoded.durationMs) / 3600000.0;
    ++g.lessons;
    if (truthPath != "-") {
      g.truePositives += matches(detected, truth);
      g.detected += static_cast<int>(detected.size());
      g.truth += static_cast<int>(truth.size());
    }
  }
  std::printf("%-14s %7s %9s %6s %6s %6s %6s %11s %11s\n", "group", "lessons", "audio_min",
              "truth", "P", "R", "F1", "wall_s/hour", "cpu_s/hour");
  for (const std::string& name : order) {
    const Tally& g = groups[name];
    const double p = g.detected ? static_cast<double>(g.truePositives) / g.detected : 0;
    const double r = g.truth ? static_cast<double>(g.truePositives) / g.truth : 0;
    const double f1 = p + r > 0 ? 2 * p * r / (p + r) : 0;
    std::printf("%-14s %7d %9.1f %6d %6.3f %6.3f %6.3f %11.2f %11.2f\n", name.c_str(), g.lessons,
                g.audioHours * 60, g.truth, p, r, f1, g.seconds / g.audioHours,
                g.cpuSeconds / g.audioHours);
  }
  return 0;
}
