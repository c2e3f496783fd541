// A lesson named on the command line: opened through the start-up as the
// "open" command opens the same file chosen in the file chooser (same path,
// same state, same messages), for relative names and names with blanks and
// Chinese characters. And the program itself: --help and --version without a
// display, a refused option, two starts with a file each.
#include <signal.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>

#include "app/shell/command_ids.h"
#include "app/shell/launch.h"
#include "app/shell/main_window.h"
#include "app/shell/program_dir.h"
#include "shell_fixture.h"

namespace {

using namespace app;
namespace fs = std::filesystem;

class ChoosingUi : public shell_test::FakeUi {
 public:
  QString chosen;
  QString chooseMp3File() override { return chosen; }
};

struct Outcome {
  int loaded = 0;
  QString mp3Path, title;
  QStringList messages;
};

class LaunchTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    saved_cwd_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    fs::current_path(saved_cwd_);
    ShellTest::TearDown();
  }

  // The sample lesson copied to `mp3` (relative to the test's folder), its
  // LRC beside it when `withLrc`.
  void placeLesson(const fs::path& mp3, bool withLrc) {
    const fs::path assets = fs::path(TIVRANO_ASSETS_DIR) / "beside";
    fs::create_directories((root_ / mp3).parent_path());
    fs::copy_file(assets / "eg.mp3", root_ / mp3, fs::copy_options::overwrite_existing);
    if (withLrc) {
      fs::copy_file(assets / "eg.lrc", (root_ / mp3).replace_extension(".lrc"),
                    fs::copy_options::overwrite_existing);
    }
  }

  static StartupChecks passing() { return {[] { return 1; }, [] { return 1; }}; }

  static Outcome outcomeOf(AppState& state, ChoosingUi& ui, MainWindow& window) {
    Outcome o{state.loaded, state.mp3Path, window.windowTitle(), {}};
    for (const auto& m : ui.messages) o.messages << m.caption + "|" + m.text;
    if (state.loaded) state.closeFile();
    return o;
  }

  // Started with `argument`, once the event loop has run.
  Outcome fromCommandLine(const QString& argument) {
    ChoosingUi ui;
    AppState state(ui);
    auto window = startProgram(state, passing(), argument);
    EXPECT_TRUE(window);
    if (!window) return {};
    const QDeadlineTimer deadline(10000);
    while (state.loaded == 0 && ui.messages.empty() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return outcomeOf(state, ui, *window);
  }

  // Started without a file, then "open" with `chosen` picked in the chooser.
  Outcome fromMenu(const QString& chosen) {
    ChoosingUi ui;
    ui.chosen = chosen;
    AppState state(ui);
    auto window = startProgram(state, passing(), {});
    EXPECT_TRUE(window);
    if (!window) return {};
    window->command(cmd::kOpen);
    return outcomeOf(state, ui, *window);
  }

  fs::path saved_cwd_;
};

TEST_F(LaunchTest, CommandLineFileOpensAsTheOpenCommandWould) {
  struct Case {
    const char* argument;  // as typed, relative to the current folder unless it starts with '/'
    bool withLrc;
    bool opens;
  };
  const Case cases[] = {
      {"eg.mp3", true, true},
      {"./lessons/../lessons/eg.mp3", true, true},
      {"my lessons/lesson one.mp3", true, true},
      {"听力 材料/第一课.mp3", true, true},
      {"听力 材料/第二课.mp3", false, false},  // missing LRC: its message, nothing open
      {"missing.mp3", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const QString argument = QString::fromUtf8(c.argument);
    if (!argument.startsWith("missing")) placeLesson(fs::u8path(c.argument), c.withLrc);
    const QString absolute = QDir::cleanPath(QDir(QString::fromStdString(root_.string())).filePath(argument));

    const Outcome byArgument = fromCommandLine(argument);
    const Outcome byMenu = fromMenu(absolute);
    EXPECT_EQ(byArgument.loaded, c.opens ? 1 : 0);
    EXPECT_EQ(byArgument.loaded, byMenu.loaded);
    EXPECT_EQ(byArgument.mp3Path, byMenu.mp3Path);
    if (c.opens) {
      EXPECT_EQ(byArgument.mp3Path, absolute);
    }
    EXPECT_EQ(byArgument.title, byMenu.title);
    EXPECT_EQ(byArgument.messages, byMenu.messages);
    EXPECT_EQ(byArgument.messages.isEmpty(), c.opens) << byArgument.messages.join("\n").toStdString();
  }
}

TEST_F(LaunchTest, NoFileIsOpenedWhenAStartCheckFails) {
  ChoosingUi ui;
  placeLesson("eg.mp3", true);
  AppState state(ui);
  auto window = startProgram(state, {[] { return 0; }, [] { return 1; }}, "eg.mp3");
  EXPECT_FALSE(window);
  QCoreApplication::processEvents();
  EXPECT_EQ(state.loaded, 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "文件有缺失，请重装本软件");
}

// The program as the user starts it.
class ProgramRun : public LaunchTest {
 protected:
  QProcess* start(const QStringList& args, const QProcessEnvironment& env) {
    auto* p = new QProcess;
    processes_.emplace_back(p);
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(QString::fromStdString(root_.string()));
    p->start(QStringLiteral(TIVRANO_PROGRAM), args);
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
  }
  void TearDown() override {
    for (auto& p : processes_) {
      p->kill();
      p->waitForFinished(10000);
    }
    LaunchTest::TearDown();
  }
  // The process ids of the clients that play into the sound server.
  static QStringList playingProcessIds() {
    QProcess pactl;
    pactl.start("pactl", {"list", "sink-inputs"});
    pactl.waitForFinished(10000);
    QStringList ids;
    for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split('\n')) {
      const QString t = line.trimmed();
      if (t.startsWith("application.process.id = ")) ids << t.section('"', 1, 1);
    }
    return ids;
  }
  std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(ProgramRun, HelpAndVersionPrintWithoutADisplay) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(v);
  struct Case {
    const char* option;
    const char* starts;
  };
  for (const Case& c : {Case{"--help", "Usage: tivrano-repeater [FILE.mp3]\n"},
                        Case{"-h", "Usage: tivrano-repeater [FILE.mp3]\n"},
                        Case{"--version", "tivrano-repeater 2.0.5\n"}}) {
    SCOPED_TRACE(c.option);
    QProcess* p = start({c.option}, env);
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_TRUE(p->readAllStandardOutput().startsWith(c.starts));
  }
}

TEST_F(ProgramRun, AnUnknownOptionIsRefusedBeforeAnyWindow) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess* p = start({"--bogus"}, env);
  ASSERT_TRUE(p->waitForFinished(30000));
  EXPECT_EQ(p->exitCode(), 2);
  EXPECT_TRUE(p->readAllStandardError().contains("unknown option '--bogus'"));
}

// Each start runs on its own, whatever runs already, and plays the lesson it
// was given; the sound server hears both.
TEST_F(ProgramRun, TwoStartsWithAFileEachBothPlay) {
  placeLesson("第一课 a.mp3", true);
  placeLesson("sub dir/b.mp3", true);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", QString::fromStdString((root_ / "home").string()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString((root_ / "home" / "config").string()));
  const QProcess* first = start({"第一课 a.mp3"}, env);
  const QProcess* second = start({"sub dir/b.mp3"}, env);
  const QString ids[] = {QString::number(first->processId()), QString::number(second->processId())};
  QStringList playing;
  const QDeadlineTimer deadline(60000);
  while (!deadline.hasExpired()) {
    playing = playingProcessIds();
    if (playing.contains(ids[0]) && playing.contains(ids[1])) break;
    QThread::msleep(200);
  }
  EXPECT_TRUE(playing.contains(ids[0])) << playing.join(",").toStdString();
  EXPECT_TRUE(playing.contains(ids[1])) << playing.join(",").toStdString();
  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_EQ(second->state(), QProcess::Running);
}

}  // namespace
