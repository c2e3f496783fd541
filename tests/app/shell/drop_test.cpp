// Files dropped on the main window: the drop is released before anything is
// opened; the first file counts; only ".mp3" in any case is opened, anything
// else is answered with the error sound.
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <fstream>

#include "app/shell/main_window.h"
#include "media/error_sound.h"
#include "shell_fixture.h"

namespace {

using namespace app;
namespace fs = std::filesystem;

class DropTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    state_ = std::make_unique<AppState>(ui_);
    window_ = std::make_unique<MainWindow>(*state_);
    fs::create_directories(root_ / "lessons" / "folder.mp3");
    for (const char* name : {"a.lrc", "b.MP3", "c.mp3", "noext", "d.mp3.txt"})
      std::ofstream(root_ / "lessons" / name) << "x";
  }
  QString path(const char* name) { return QString::fromStdString((root_ / "lessons" / name).string()); }

  // Drops `paths` the way the desktop does: file URLs in the drag's data.
  // Returns once the window has answered the drop, before the open runs.
  void drop(const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropEvent(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &dropEvent);
    EXPECT_TRUE(dropEvent.isAccepted());
  }

  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(DropTest, OnlyAnMp3FileFirstInTheDropIsAccepted) {
  struct Case {
    QStringList files;
    bool rejected;
  };
  const Case cases[] = {
      {{path("b.MP3")}, false},
      {{path("c.mp3"), path("a.lrc")}, false},
      {{path("a.lrc")}, true},
      {{path("a.lrc"), path("c.mp3")}, true},  // only the first one counts
      {{path("folder.mp3")}, true},            // a folder is never opened
      {{path("noext")}, true},
      {{path("d.mp3.txt")}, true},
  };
  for (const auto& c : cases) {
    ui_.errorSounds = 0;
    drop(c.files);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui_.errorSounds, c.rejected ? 1 : 0) << c.files.join(", ").toStdString();
    EXPECT_EQ(state_->loaded, 0);
  }
}

// The drag source is released before the open asks or reports anything: an
// MP3 without its LRC is answered with a message box, but only once the drop
// has returned, from the event loop.
TEST_F(DropTest, DropReturnsBeforeTheFileOpens) {
  drop({path("c.mp3")});
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(ui_.errorSounds, 0);
  QCoreApplication::processEvents();
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_TRUE(ui_.messages[0].text.contains(QStringLiteral("缺少同名字幕文件")));

  drop({path("a.lrc")});
  EXPECT_EQ(ui_.errorSounds, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(ui_.errorSounds, 1);
}

// A drop still waiting when the window closes is not opened.
TEST_F(DropTest, PendingDropDiesWithTheWindow) {
  drop({path("a.lrc")});
  window_.reset();
  QCoreApplication::processEvents();
  EXPECT_EQ(ui_.errorSounds, 0);
}

TEST(ErrorSound, PlaysOnlyFilesOfSensibleSize) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("error_sound_" + std::to_string(getpid()));
  fs::create_directories(dir / "folder.wav");
  auto sized = [&](const char* name, std::uintmax_t bytes) {
    std::ofstream(dir / name).close();
    fs::resize_file(dir / name, bytes);
    return dir / name;
  };
  const std::pair<fs::path, bool> cases[] = {
      {dir / "missing.wav", false},
      {dir / "folder.wav", false},
      {sized("empty.wav", 0), false},
      {sized("small.wav", 44), true},
      {sized("just_under.wav", media::kMaxErrorSoundBytes - 1), true},
      {sized("one_mib.wav", media::kMaxErrorSoundBytes), false},
  };
  for (const auto& [p, playable] : cases) EXPECT_EQ(media::errorSoundPlayable(p), playable) << p;
  // A file that is not a WAV is refused quickly, without an answer of success.
  EXPECT_EQ(media::playSoundFileSync(dir / "small.wav", 10), 0);
  fs::remove_all(dir);
}

}  // namespace
