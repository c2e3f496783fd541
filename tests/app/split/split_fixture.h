#pragma once
// Lessons for the split tests (a tone lesson made with sox and lame, the
// sample lesson copied into a temporary folder), an AppState holding the
// lesson's table with the recording fakes, and running a split to its end.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/split/split_progress_dialog.h"
#include "app/split/split_runner.h"
#include "app/split/split_settings_dialog.h"
#include "../playback/fake_ui.h"
#include "../playback/lesson_fixture.h"
#include "media_fixtures.h"

namespace split_test {

namespace fs = std::filesystem;

// The tone lesson: one tone per second, each line starting on a change.
inline const std::vector<double> kToneHz{330, 440, 550, 660, 770, 880, 990, 1100};

class SplitTest : public ::testing::Test {
 protected:
  void SetUp() override { state_ = std::make_unique<app::AppState>(ui_, views_.views()); }

  void TearDown() override {
    if (state_->loaded && state_->player) {
      state_->closeFile();
    } else {
      state_->loaded = 0;
      state_->table.reset();
    }
    state_.reset();
  }

  // An LRC with lines at `startsMs` ("[mm:ss.xx]line i").
  static void writeLrc(const fs::path& path, const std::vector<int>& startsMs) {
    QFile f(QString::fromStdString(path.string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(play_test::lrcText(startsMs));
  }

  // "<name>.mp3" of the tone lesson (eight 1 s tones) with its LRC.
  fs::path makeToneLesson(const std::string& name, const std::string& lameOptions = "-b 128") {
    std::vector<mediatest::Tone> tones;
    std::vector<int> starts;
    for (std::size_t i = 0; i < kToneHz.size(); ++i) {
      tones.push_back({1.0, kToneHz[i]});
      starts.push_back(static_cast<int>(i) * 1000);
    }
    // Made under a plain name (the maker runs a shell command), then named.
    const fs::path made = mediatest::makeToneMp3(dir_, "made.mp3", tones, lameOptions);
    const fs::path mp3 = dir_ / (name + ".mp3");
    fs::rename(made, mp3);
    writeLrc(dir_ / (name + ".lrc"), starts);
    return mp3;
  }

  // A copy of the sample lesson as "<name>.mp3" + "<name>.lrc".
  fs::path copySampleLesson(const std::string& name) {
    const fs::path assets = fs::path(TIVRANO_ASSETS_DIR) / "beside";
    fs::copy_file(assets / "eg.mp3", dir_ / (name + ".mp3"));
    fs::copy_file(assets / "eg.lrc", dir_ / (name + ".lrc"));
    return dir_ / (name + ".mp3");
  }

  // Puts the lesson's table into the state as an open file would (without
  // a player: splitting reads only the path and the table).
  void holdLesson(const fs::path& mp3, core::SentenceMode mode = core::SentenceMode::OneLine) {
    auto table = std::make_unique<core::SubtitleTable>();
    fs::path lrc = mp3;
    lrc.replace_extension(".lrc");
    ASSERT_EQ(table->load(lrc), core::kLoadOk);
    state_->table = std::move(table);
    state_->mp3Path = QFile::decodeName(QByteArray::fromStdString(mp3.string()));
    state_->loaded = 1;
    state_->settings.lrcMode = static_cast<int>(mode);
  }

  core::SplitParams params(int start, int end, int per, const fs::path& folder,
                           bool frameMode = true, int number = 0) {
    core::SplitParams p = core::checkSplitNumbers(start, end, per, number,
                                                  state_->table->sentenceCount(state_->mode()));
    p.frameMode = frameMode;
    p.outputFolder = folder;
    return p;
  }

  std::unique_ptr<app::SplitRunner> runner(const core::SplitParams& p,
                                           const QString& program = app::splitProgram()) {
    return std::make_unique<app::SplitRunner>(*state_->table, state_->mode(), p, state_->mp3Path,
                                              program);
  }

  // Runs the split under the progress dialog, shown but not modal, to its
  // end (a guard of two minutes, not a measurement).
  void runToEnd(const core::SplitParams& p, const QString& program = app::splitProgram()) {
    app::SplitProgressDialog dialog(ui_, runner(p, program));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.finished(); }, 120000));
    EXPECT_EQ(dialog.result(), 0);
  }

  // Files in `folder` whose names start with the temporary pieces' prefix.
  static int temporaryFiles(const fs::path& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
      if (e.path().filename().string().rfind(".tivrano-split-", 0) == 0) ++n;
    }
    return n;
  }

  mediatest::TempDir dir_;
  play_test::FakeUi ui_;
  play_test::FakeViews views_;
  std::unique_ptr<app::AppState> state_;
};

}  // namespace split_test
