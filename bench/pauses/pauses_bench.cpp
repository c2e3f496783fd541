// Reads a manifest of lessons ("group<TAB>mp3<TAB>truth file or -" a line;
// a truth file holds one true sentence start in ms a line), finds the
// sentences of each lesson as the program does (decodeLevels, then
// findSentences with the default settings) and prints, per group, the
// precision, recall and F1 of the detected starts within 300 ms of a true
// start (each true start matched at most once), and the time per hour of
// audio of decoding and deciding together.
#include <chrono>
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
  double seconds = 0;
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
    std::fprintf(stderr, "usage: pauses_bench manifest [--fineness coarse|normal|fine]\n");
    return 2;
  }
  core::PauseFineness fineness = core::PauseFineness::Normal;
  if (argc >= 4 && std::string(argv[2]) == "--fineness") {
    const std::string f = argv[3];
    fineness = f == "coarse" ? core::PauseFineness::Coarse
               : f == "fine" ? core::PauseFineness::Fine
                             : core::PauseFineness::Normal;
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
    const media::LevelDecode decoded = media::decodeLevels(mp3);
    if (!decoded.ok) {
      std::fprintf(stderr, "%s: %s\n", mp3.c_str(), decoded.error.c_str());
      return 1;
    }
    const core::SentenceStarts found =
        core::findSentences(decoded.levelsDb, core::pauseSettingsFor(fineness));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::vector<int> detected(found.startsMs.begin(), found.startsMs.end());

    if (!groups.count(group)) order.push_back(group);
    Tally& g = groups[group];
    g.seconds += seconds;
    g.audioHours += static_cast<double>(decoded.durationMs) / 3600000.0;
    ++g.lessons;
    if (truthPath != "-") {
      g.truePositives += matches(detected, truth);
      g.detected += static_cast<int>(detected.size());
      g.truth += static_cast<int>(truth.size());
    }
  }
  std::printf("%-14s %7s %9s %9s %7s %7s %7s %12s\n", "group", "lessons", "audio_min", "truth",
              "P", "R", "F1", "s_per_hour");
  for (const std::string& name : order) {
    const Tally& g = groups[name];
    const double p = g.detected ? static_cast<double>(g.truePositives) / g.detected : 0;
    const double r = g.truth ? static_cast<double>(g.truePositives) / g.truth : 0;
    const double f1 = p + r > 0 ? 2 * p * r / (p + r) : 0;
    std::printf("%-14s %7d %9.1f %9d %7.3f %7.3f %7.3f %12.2f\n", name.c_str(), g.lessons,
                g.audioHours * 60, g.truth, p, r, f1, g.seconds / g.audioHours);
  }
  return 0;
}
