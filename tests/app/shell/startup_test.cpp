// Start-up: the three fatal checks with their messages, the settings saved on
// the way out, and what every start resets.
#include <chrono>
#include <fstream>
#include <thread>

#include "app/shell/main_window.h"
#include "app/shell/program_dir.h"
#include "app/shell/startup.h"
#include "shell_fixture.h"

namespace {

using namespace app;
namespace fs = std::filesystem;

class StartupTest : public shell_test::ShellTest {
 protected:
  void TearDown() override {
    // The program folder is reset before the base TearDown deletes root_, so later tests do not
    // look in a folder that no longer exists.
    setProgramDir({});
    ShellTest::TearDown();
  }
  // A folder holding executable stand-ins named like the companion programs.
  fs::path binWith(const char* folder, std::initializer_list<const char*> programs) {
    const fs::path dir = root_ / folder;
    fs::create_directories(dir);
    for (const char* p : programs) {
      std::ofstream(dir / p) << "#!/bin/sh\n";
      fs::permissions(dir / p, fs::perms::owner_all);
    }
    return dir;
  }
};

TEST_F(StartupTest, EachFailedCheckShowsItsMessageSavesTheSettingsAndEnds) {
  struct Case {
    int files, audio;
    const char16_t* message;  // null: the program runs
    // Seconds the audio check sleeps before it answers.
    int audioAnswersAfterS = 0;
  };
  const Case cases[] = {
      {1, 1, nullptr},
      {0, 1, u"文件有缺失，请重装本软件"},
      {0, -1, u"文件有缺失，请重装本软件"},  // the files are checked first
      {1, -1, u"文件有缺失，请重新安装本软件"},
      {1, 0, u"系统环境（DirectX）或声卡有问题，请检查或重装"},
      // A sound server that does not answer: after a few seconds it counts as
      // no usable output rather than holding the unpainted window.
      {1, 1, u"系统环境（DirectX）或声卡有问题，请检查或重装", 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "files " << c.files << " audio " << c.audio);
    // The config folder is removed for each case, so the options.ini checks below see only what
    // this case saved.
    fs::remove_all(optionsFile().parent_path());
    ui_.messages.clear();
    AppState state(ui_);
    // The first lambda answers the files check, the second the audio check. In the last case the
    // audio check sleeps 30 s before returning 1, so the expected audio message requires
    // initProgram to give up on it sooner.
    auto window = initProgram(state, {[&] { return c.files; }, [audio = c.audio, after = c.audioAnswersAfterS] {
                                        std::this_thread::sleep_for(std::chrono::seconds(after));
                                        return audio;
                                      }});
    if (!c.message) {
      EXPECT_TRUE(window);
      EXPECT_TRUE(ui_.messages.empty());
      EXPECT_FALSE(fs::exists(optionsFile())) << "nothing saved before the program ends";
      continue;
    }
    EXPECT_FALSE(window);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, QString::fromUtf16(c.message));
    EXPECT_EQ(ui_.messages[0].caption, "Tivrano英语复读机 2.0.5");
    EXPECT_EQ(ui_.messages[0].icon, MessageIcon::Error);
    EXPECT_FALSE(ui_.messages[0].yesNo);
    EXPECT_TRUE(fs::exists(optionsFile())) << "settings saved on the way out";
  }
}

TEST_F(StartupTest, CompanionProgramsAreLookedForBesideTheProgramThenOnPath) {
  struct Case {
    std::initializer_list<const char*> beside, onPath;
    bool starts;
  };
  const Case cases[] = {
      {{}, {"mp3val", "mp3splt"}, true},
      {{"mp3val", "mp3splt"}, {}, true},
      {{"mp3val"}, {"mp3splt"}, true},
      {{}, {"mp3splt"}, false},  // PATH lacks mp3val
      {{"mp3splt"}, {}, false},
  };
  // Each case gets its own prog and bin folders through n, because folders from earlier cases stay
  // on disk until the test ends.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << n);
    const std::string tag = std::to_string(n++);
    setProgramDir(QString::fromStdString(binWith(("prog" + tag).c_str(), c.beside).string()));
    // PATH is replaced by the case's folder alone, so no copy of the programs installed on the
    // system can be found; ShellTest restores PATH afterwards.
    setenv("PATH", binWith(("bin" + tag).c_str(), c.onPath).c_str(), 1);
    ui_.messages.clear();
    AppState state(ui_);
    StartupChecks checks = systemStartupChecks();
    checks.audioComponents = [] { return 1; };  // the sound device is not this test's subject
    auto window = initProgram(state, checks);
    EXPECT_EQ(static_cast<bool>(window), c.starts);
    if (!c.starts) {
      ASSERT_EQ(ui_.messages.size(), 1u);
      EXPECT_EQ(ui_.messages[0].text, "文件有缺失，请重装本软件");
    }
  }
}

TEST_F(StartupTest, ChannelAndTopMostStartAtZeroAndSettingsAreLoaded) {
  {
    core::Settings s;
    s.totalCount = 5;
    s.fs = 2;
    // The settings are saved before AppState exists, so totalCount and fs can only come from what
    // initProgram loads.
    ASSERT_TRUE(core::saveSettings(s));
  }
  AppState state(ui_);
  // Nonzero values that the start is expected to reset to 0.
  state.settings.channel = 2;
  state.topMost = 1;
  auto window = initProgram(state, {[] { return 1; }, [] { return 1; }});
  ASSERT_TRUE(window);
  EXPECT_EQ(state.settings.channel, 0);
  EXPECT_EQ(state.topMost, 0);
  EXPECT_EQ(state.settings.totalCount, 5);
  EXPECT_EQ(state.settings.fs, 2);
  EXPECT_EQ(window->windowTitle(), "Tivrano英语复读机 2.0.5");
  EXPECT_EQ(state.views.mainWindow, window.get());
  EXPECT_NE(state.views.statusBar, nullptr);
  EXPECT_NE(state.views.toolbar, nullptr);
  // Destroying the window must also clear the view pointer it registered in state.
  window.reset();
  EXPECT_EQ(state.views.mainWindow, nullptr) << "no view outlives its window";
}

}  // namespace
