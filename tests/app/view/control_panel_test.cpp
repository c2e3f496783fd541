/*
 * Drives the control panel through a ViewFixture and checks that each widget reflects the state's
 * settings and writes changes back to them. The lesson mode selector renumbers and re-points the
 * list, and the offset shifts the shown times and picks a line again. The offset and repeat-count
 * dialogs clamp what is typed, and letters are read as zero. The volume slider, the mute box and
 * the loop box store their values, and the panel drags its window and keeps its page at the right
 * end.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "app/view/number_dialogs.h"
#include "view_fixture.h"

namespace app::testing {
namespace {

TEST(ControlPanel, ShowsTheSettings) {
  ViewFixture f;  // default settings
  // Slider position 79 is what the default settings' volume shows as.
  EXPECT_EQ(f.panel->volumeSlider()->value(), 79);
  EXPECT_FALSE(f.panel->muteBox()->isChecked());
  EXPECT_TRUE(f.panel->fileLoopBox()->isChecked());
  EXPECT_EQ(f.panel->totalCountLabel()->text(), "3");
  EXPECT_EQ(f.panel->offsetLabel()->text(), "0");
  EXPECT_FALSE(f.panel->offsetButton()->isEnabled());
  EXPECT_EQ(f.panel->modeSelector()->itemText(1), "两行为一句（奇数行为句头）");
  // Showing the settings changed none of them.
  EXPECT_EQ(f.state.settings, core::Settings{});
}

TEST(ControlPanel, ModeChangeRenumbersAndMovesThePointer) {
  ViewFixture f;
  f.open({0, 1000, 2000, 3000, 4000}, 3);
  ASSERT_EQ(f.list->pointerRow(), 3);

  f.panel->modeSelector()->setCurrentIndex(1);
  EXPECT_EQ(f.state.settings.lrcMode, 1);
  EXPECT_EQ(f.state.currentLine, 3);  // the line itself stays
  EXPECT_EQ(f.list->pointerRow(), 2);
  EXPECT_EQ(f.column(ListModel::kPointer), (QStringList{"", "", "▼▼", "", ""}));
  EXPECT_EQ(f.column(ListModel::kSentenceNo), (QStringList{"1", "", "2", "", "3"}));
  EXPECT_TRUE(f.green(2) && f.green(3) && !f.green(4));
  EXPECT_EQ(f.sentence->shownText(), "line 2\r\nline 3");

  f.panel->modeSelector()->setCurrentIndex(2);
  EXPECT_EQ(f.list->pointerRow(), 3);
  EXPECT_EQ(f.column(ListModel::kSentenceNo), (QStringList{"1", "2", "", "3", ""}));
  EXPECT_EQ(f.sentence->shownText(), "line 3\r\nline 4");
}

TEST(ControlPanel, ModeChangeWithoutAFileIsOnlyStored) {
  ViewFixture f;
  f.panel->modeSelector()->setCurrentIndex(2);
  EXPECT_EQ(f.state.settings.lrcMode, 2);
  EXPECT_EQ(f.list->model()->rowCount(), 0);
}

TEST(ControlPanel, OffsetChangeShiftsEveryTime) {
  ViewFixture f;
  f.open({1000, 2000, 3000, 4000}, 2);
  f.state.setOffset(500);
  EXPECT_EQ(f.state.offsetMs, 500);
  // A positive offset shows every line earlier: 1000 ms minus 500 shows as 00:00.50, and the table
  // itself stays unmodified.
  EXPECT_EQ(f.column(ListModel::kTime),
            (QStringList{"00:00.50", "00:01.50", "00:02.50", "00:03.50"}));
  EXPECT_EQ(f.panel->offsetLabel()->text(), "提前500毫秒");
  EXPECT_FALSE(f.state.table->modified);

  // Back by 800 from there: the times move relative to the file's own.
  f.state.setOffset(-300);
  // Each offset is applied to the file's own times, not added to the previous one: 1000 + 300 =
  // 1300 shows as 00:01.30.
  EXPECT_EQ(f.column(ListModel::kTime),
            (QStringList{"00:01.30", "00:02.30", "00:03.30", "00:04.30"}));
  EXPECT_EQ(f.panel->offsetLabel()->text(), "延后300毫秒");
  f.state.setOffset(0);
  EXPECT_EQ(f.panel->offsetLabel()->text(), "0");
  EXPECT_EQ(f.cell(0, ListModel::kTime), "00:01.00");
}

// The line becomes the first one that starts at or after the playback
// position on the new scale, and the count starts again.
TEST(ControlPanel, OffsetChangeChoosesTheLineAtThePlaybackPosition) {
  ViewFixture f;
  f.open({1000, 2000, 3000, 4000}, 2);  // nothing played: position 0
  f.state.playCount = 3;
  f.state.setOffset(500);
  EXPECT_EQ(f.state.currentLine, 0);
  EXPECT_EQ(f.state.playCount, 1);
  EXPECT_EQ(f.list->pointerRow(), 0);
}

TEST(ControlPanel, OffsetDialogClampsAndReadsLettersAsZero) {
  struct Case {
    const char* typed;
    std::int32_t stored;
    const char* label;
  };
  // 2500 is clamped to the top of the range, 2000; a negative value is stored as typed, and
  // letters give 0.
  for (const Case& c : {Case{"2500", 2000, "提前2000毫秒"}, Case{"-300", -300, "延后300毫秒"},
                        Case{"abc", 0, "0"}}) {
    ViewFixture f;
    f.open({1000, 2000});
    f.panel->setOffsetButtonEnabled(true);
    onNextDialog([&](QDialog& d) {
      auto& dialog = dynamic_cast<OffsetDialog&>(d);
      EXPECT_EQ(dialog.edit()->text(), "0");
      dialog.edit()->setText(QString::fromUtf8(c.typed));
      dialog.accept();
    });
    f.panel->offsetButton()->click();
    EXPECT_EQ(f.state.offsetMs, c.stored) << c.typed;
    EXPECT_EQ(f.panel->offsetLabel()->text(), QString::fromUtf8(c.label)) << c.typed;
  }
}

TEST(ControlPanel, RepeatCountDialog) {
  struct Case {
    const char* typed;
    bool ok;
    int stored;
  };
  // 15 is clamped to 9 and letters read as 0; a rejected dialog keeps the default count of 3 even
  // though 7 was typed.
  for (const Case& c : {Case{"15", true, 9}, Case{"abc", true, 0}, Case{"5", true, 5},
                        Case{"7", false, 3}}) {
    ViewFixture f;
    onNextDialog([&](QDialog& d) {
      auto& dialog = dynamic_cast<RepeatCountDialog&>(d);
      EXPECT_EQ(dialog.edit()->text(), "3");
      dialog.edit()->setText(QString::fromUtf8(c.typed));
      c.ok ? dialog.accept() : dialog.reject();
    });
    f.panel->totalCountButton()->click();
    EXPECT_EQ(f.state.settings.totalCount, c.stored) << c.typed;
    EXPECT_EQ(f.panel->totalCountLabel()->text(), QString::number(c.stored)) << c.typed;
  }
}

TEST(ControlPanel, VolumeMuteAndLoopAreStored) {
  ViewFixture f;
  // The stored volume is not the slider value: 50 stores -1505, 100 stores 0 and 1 stores -10000.
  f.panel->volumeSlider()->setValue(50);
  EXPECT_EQ(f.state.settings.volume, -1505);
  f.panel->volumeSlider()->setValue(100);
  EXPECT_EQ(f.state.settings.volume, 0);
  f.panel->muteBox()->click();
  EXPECT_EQ(f.state.settings.bMute, 1);
  // Moving the slider while muted still stores the volume.
  f.panel->volumeSlider()->setValue(1);
  EXPECT_EQ(f.state.settings.volume, -10000);
  f.panel->muteBox()->click();
  EXPECT_EQ(f.state.settings.bMute, 0);
  f.panel->fileLoopBox()->click();
  EXPECT_EQ(f.state.settings.bFileLoopPlay, 0);
}

// Pressing on a label or the bare panel and moving drags the whole window.
TEST(ControlPanel, BarePanelDragsTheWindow) {
  ViewFixture f;
  f.window.move(100, 100);
  f.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
  // The window must follow the mouse's 30 by 20 move exactly, whether the press lands on a label
  // or on bare panel.
  for (const QPoint grab : {QPoint(20, 16), QPoint(700, 40)}) {  // "断句模式：", bare
    const QPoint before = f.window.pos();
    QTest::mousePress(f.panel, Qt::LeftButton, {}, grab);
    QTest::mouseMove(f.panel, grab + QPoint(30, 20));
    QTest::mouseRelease(f.panel, Qt::LeftButton, {}, grab + QPoint(30, 20));
    EXPECT_EQ(f.window.pos(), before + QPoint(30, 20)) << grab.x();
  }
}

TEST(ControlPanel, PageKeepsTheRightEnd) {
  ViewFixture f;
  QWidget page(f.panel);
  f.panel->setPageHost(&page);
  f.window.show();
  f.panel->resize(1000, ControlPanel::kHeight);
  // At a panel width of 1000 the page spans x 610 to 997, leaving it 3 pixels from the panel's
  // right edge.
  EXPECT_EQ(page.geometry(), QRect(610, 5, 387, 75));
}

}  // namespace
}  // namespace app::testing
