// The real dialogs behind UiServices: the repair dialog waits for the repair
// program and cannot be cancelled; a yes/no question is answered only by its
// buttons; a busy wait keeps the event loop turning.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <thread>

#include "app/shell/qt_ui_services.h"
#include "app/shell/repair_dialog.h"
#include "shell_fixture.h"

namespace {

using namespace app;
using shell_test::whenModal;
namespace fs = std::filesystem;

class QtServicesTest : public shell_test::ShellTest {};

TEST_F(QtServicesTest, RepairDialogReturnsOnlyWhenTheProgramHasEnded) {
  const fs::path marker = root_ / "ended";
  // Esc, reject and the close box while the program runs change nothing.
  whenModal([](QWidget* dialog) {
    QTest::keyClick(dialog, Qt::Key_Escape);
    static_cast<QDialog*>(dialog)->reject();
    dialog->close();
  });
  QtUiServices services;
  services.runRepairDialog("/bin/sh", {"-c", "sleep 1; : > \"$0\"", QString::fromStdString(marker.string())});
  EXPECT_TRUE(fs::exists(marker)) << "the dialog ended before the repair program";
}

TEST_F(QtServicesTest, RealRepairProgramGetsItsArgumentsUntouched) {
  // A damaged MP3 (cut short, garbage at the end) under a name with spaces,
  // quotes and shell characters: mp3val must receive it as one argument and
  // have rebuilt it (keeping a ".bak") by the time the dialog returns.
  const fs::path lesson = root_ / "my \"lesson\" $1 & co.mp3";
  {
    std::ifstream in(TIVRANO_ASSETS_DIR "/beside/eg.mp3", std::ios::binary);
    std::string bytes(100000, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(lesson, std::ios::binary) << bytes << "garbage";
  }
  const auto damagedSize = fs::file_size(lesson);
  QtUiServices services;
  services.runRepairDialog("mp3val", {"-f", QString::fromStdString(lesson.string())});
  EXPECT_TRUE(fs::exists(lesson.string() + ".bak"));
  ASSERT_TRUE(fs::exists(lesson));
  EXPECT_LT(fs::file_size(lesson), damagedSize);
}

TEST_F(QtServicesTest, RepairDialogEndsWhenTheProgramCannotStart) {
  QtUiServices services;
  services.runRepairDialog(QString::fromStdString((root_ / "no-such-program").string()), {});
  SUCCEED();  // returning at all is the point
}

TEST_F(QtServicesTest, YesNoQuestionIgnoresEscapeAndAnswersWithItsButtons) {
  QtUiServices services;
  bool escapeIgnored = false;
  whenModal([&](QWidget* box) {
    QTest::keyClick(box, Qt::Key_Escape);
    box->close();
    escapeIgnored = box->isVisible();
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
      if (b->text() == "否") b->click();
  });
  EXPECT_EQ(services.showMessage("Tivrano英语复读机 2.0.5", "是否保存对字幕所做的修改？\r\na.lrc",
                                 MessageIcon::Question, true),
            Answer::No);
  EXPECT_TRUE(escapeIgnored);

  whenModal([](QWidget* box) {
    auto* mb = static_cast<QMessageBox*>(box);
    EXPECT_EQ(mb->text(), "是否保存对字幕所做的修改？\na.lrc");
    QTest::keyClick(box, Qt::Key_Return);  // the default answer is "是"
  });
  EXPECT_EQ(services.showMessage("t", "是否保存对字幕所做的修改？\r\na.lrc", MessageIcon::Question, true),
            Answer::Yes);
}

TEST_F(QtServicesTest, ErrorMessageClosesWithItsOkButtonOrEscape) {
  QtUiServices services;
  QStringList buttons;
  whenModal([&](QWidget* box) {
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) buttons << b->text();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_EQ(services.showMessage("t", "载入失败：\r\nx", MessageIcon::Error, false), Answer::Ok);
  EXPECT_EQ(buttons, QStringList{"确定"});
}

// Work that waits on the sound server runs on a thread of its own; timers
// and posted tasks keep running on the user-interface thread meanwhile.
TEST_F(QtServicesTest, BusyWaitKeepsTheEventLoopTurning) {
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);
  bool posted = false;
  QtUiServices services;
  std::thread::id workThread;
  services.runBusy([&] {
    workThread = std::this_thread::get_id();
    services.postToUiThread([&] { posted = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  });
  EXPECT_NE(workThread, std::this_thread::get_id());
  EXPECT_GE(ticks, 5);
  EXPECT_TRUE(posted);
}

}  // namespace
