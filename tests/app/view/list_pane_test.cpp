/*
 * Checks the lesson list pane through a ViewFixture. Filling shows times, sentence numbers and
 * texts, and the pointer and highlight track the state's current sentence while only the affected
 * rows are repainted. Scrolling brings that sentence into view, and copying puts the selected
 * row's text on the clipboard. The context menu needs a selected row, and a double click jumps to
 * its sentence after the click is handled. Horizontal scrolling stays put, the main window's keys
 * pass through, and column widths go to and from the settings.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <set>

#include "view_fixture.h"

namespace app::testing {
namespace {

TEST(ListPane, FillShowsEveryLineAndClearEmpties) {
  ViewFixture f;
  f.state.settings.lrcMode = 1;
  // 61230 ms shows as 01:01.23, and the times stay in file order, unsorted, as the last line at
  // 5000 ms shows.
  f.open({1000, 2010, 3000, 61230, 5000}, 0);
  EXPECT_EQ(f.column(ListModel::kTime),
            (QStringList{"00:01.00", "00:02.01", "00:03.00", "01:01.23", "00:05.00"}));
  EXPECT_EQ(f.column(ListModel::kSentenceNo), (QStringList{"1", "", "2", "", "3"}));
  EXPECT_EQ(f.cell(4, ListModel::kText), "line 4");
  // Rows are 35 pixels high; the scrolling test counts on this to fit ten rows in 350 pixels.
  EXPECT_EQ(f.list->tableView()->rowHeight(0), 35);
  f.list->clear();
  EXPECT_EQ(f.list->model()->rowCount(), 0);
  EXPECT_EQ(f.list->pointerRow(), -1);
}

TEST(ListPane, PointerAndHighlightFollowTheCurrentSentence) {
  ViewFixture f;
  f.state.settings.lrcMode = 1;
  f.open({0, 1000, 2000, 3000, 4000}, 3);
  EXPECT_EQ(f.list->pointerRow(), 2);
  EXPECT_EQ(f.column(ListModel::kPointer), (QStringList{"", "", "▼▼", "", ""}));
  for (int r = 0; r < 5; ++r) EXPECT_EQ(f.green(r), r == 2 || r == 3) << r;

  f.state.currentLine = 4;
  f.list->posRefersh();
  EXPECT_EQ(f.column(ListModel::kPointer), (QStringList{"", "", "", "", "▼▼"}));
  for (int r = 0; r < 5; ++r) EXPECT_EQ(f.green(r), r == 4) << r;
}

// Only the first and last rows of the old and the new sentence are
// announced as changed, so moving the pointer does not repaint the list.
TEST(ListPane, MovingThePointerRepaintsOnlyTheRowsThatChange) {
  ViewFixture f;
  f.state.settings.lrcMode = 1;
  std::initializer_list<std::int32_t> starts = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  f.open(starts, 2);
  QSignalSpy changed(f.list->model(), &QAbstractItemModel::dataChanged);
  // Moving from the sentence {2,3} to {4,5} must announce rows 2 to 5 and no others.
  f.state.currentLine = 4;
  f.list->posRefersh();
  std::set<int> rows;
  for (const auto& args : changed) {
    const auto from = args[0].value<QModelIndex>().row();
    const auto to = args[1].value<QModelIndex>().row();
    for (int r = from; r <= to; ++r) rows.insert(r);
  }
  EXPECT_EQ(rows, (std::set<int>{2, 3, 4, 5}));
}

TEST(ListPane, ScrollsTheCurrentSentenceIntoView) {
  ViewFixture f;
  auto table = std::make_unique<core::SubtitleTable>();
  for (int i = 0; i < 100; ++i) table->lines.push_back({i * 1000, u"x"});
  f.openTable(std::move(table), 0);
  f.window.show();
  // Ten whole rows visible.
  QWidget* viewport = f.list->tableView()->viewport();
  // Grows the pane by exactly the viewport's shortfall, so that rows 35 pixels high fill it ten at
  // a time.
  f.list->resize(f.list->width(), f.list->height() + (350 - viewport->height()));
  ASSERT_EQ(viewport->height(), 350);
  QScrollBar* bar = f.list->tableView()->verticalScrollBar();

  struct Case {
    int top;
    int line;
    int expectedTop;
  };
  f.state.settings.lrcMode = 2;  // sentences {1, 2}, {3, 4}, ...
  for (const Case& c : {Case{10, 25, 25}, Case{30, 23, 15}, Case{10, 3, 0}, Case{10, 13, 10}}) {
    bar->setValue(c.top);
    f.state.currentLine = c.line;
    f.list->posRefersh();
    EXPECT_EQ(bar->value(), c.expectedTop) << "from " << c.top << " to line " << c.line;
  }
}

TEST(ListPane, CopyPutsExactlyTheRowTextOnTheClipboard) {
  ViewFixture f;
  auto table = std::make_unique<core::SubtitleTable>();
  const std::u16string longest(core::kMaxLineTextUnits, u'字');
  table->lines.push_back({0, u"first"});
  table->lines.push_back({1000, longest});
  f.openTable(std::move(table));
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setText("before");

  // With no row selected the clipboard must keep its previous text.
  f.list->copySelectedRow();  // nothing selected
  EXPECT_EQ(clipboard->text(), "before");

  f.selectRow(1);
  f.list->tableView()->setFocus();
  QTest::keyClick(f.list->tableView(), Qt::Key_C, Qt::ControlModifier);
  QCoreApplication::processEvents();
  // A text of the full kMaxLineTextUnits must be copied whole by Ctrl+C.
  EXPECT_EQ(clipboard->text(), QString::fromStdU16String(longest));
}

TEST(ListPane, ContextMenuItemsNeedASelectedRow) {
  ViewFixture f;
  f.open({0, 1000});
  auto enabledItems = [&f] {
    std::unique_ptr<QMenu> menu(f.list->createContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions()) {
      if (!a->isSeparator() && a->isEnabled()) texts << a->text();
    }
    return texts;
  };
  // Without a selection every item of the menu is disabled; with one, all four are enabled.
  EXPECT_TRUE(enabledItems().isEmpty());
  f.selectRow(1);
  EXPECT_EQ(enabledItems(), (QStringList{"复制字幕 \t Ctrl+C", "跳到此行 \t Dbclick", "编辑字幕…",
                                         "调整字幕时间…"}));
}

TEST(ListPane, DoubleClickJumpsToTheRowsSentence) {
  ViewFixture f;
  f.state.settings.lrcMode = 2;
  f.open({0, 1000, 2000, 3000, 4000});
  f.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
  QTableView* view = f.list->tableView();
  const QRect cell = view->visualRect(f.list->model()->index(2, 3));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  emit view->doubleClicked(f.list->model()->index(2, 3));
  // The jump is queued, so it has not happened yet when the signal returns.
  EXPECT_EQ(f.state.currentLine, 0);  // the jump runs after the click's handling
  QCoreApplication::processEvents();
  EXPECT_EQ(f.state.currentLine, 1);  // line 2 belongs to the sentence {1, 2}
  EXPECT_EQ(f.list->pointerRow(), 1);
}

// The text column is wider than the list; making a row current (a click,
// a selection) brings it into view without shifting the time and pointer
// columns out of sight.
TEST(ListPane, MakingARowCurrentKeepsTheColumnsInPlace) {
  ViewFixture f;
  f.open({0, 1000, 2000});
  f.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
  QTableView* view = f.list->tableView();
  ASSERT_GT(view->horizontalScrollBar()->maximum(), 0);
  const QRect cell = view->visualRect(f.list->model()->index(1, 3));
  // A right click on the text cell selects row 1 without scrolling sideways.
  QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(cell.left() + 20, cell.center().y()));
  EXPECT_EQ(f.list->selectedRow(), 1);
  view->scrollTo(f.list->model()->index(2, 3));
  // Row 2's text cell is wider than the view, yet scrolling to it keeps the horizontal bar at 0.
  EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
}

// The main window's keys pass through the list: they neither move its
// current row nor stay with it. Tab does not move the focus away either.
TEST(ListPane, MainWindowKeysPassThrough) {
  ViewFixture f;
  f.open({0, 1000, 2000});
  f.window.show();
  f.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
  QTableView* view = f.list->tableView();
  view->setCurrentIndex(f.list->model()->index(1, 0));
  view->setFocus();

  struct KeySeen : QObject {
    QList<int> keys;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress) keys << static_cast<QKeyEvent*>(e)->key();
      return false;
    }
  } seen;
  // The filter on the list must see every key in order, which shows the table view passes them on
  // rather than consuming them.
  f.list->installEventFilter(&seen);
  const QList<int> keys = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right, Qt::Key_PageDown,
                           Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End, Qt::Key_F4};
  for (int key : keys) QTest::keyClick(view, static_cast<Qt::Key>(key));
  EXPECT_EQ(view->currentIndex().row(), 1);
  EXPECT_EQ(seen.keys, keys);
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_TRUE(view->hasFocus());
}

TEST(ListPane, ColumnWidthsComeFromAndGoBackToTheSettings) {
  ViewFixture base;
  base.state.settings.w_msx = 120;
  ListPane pane(base.state);
  // Column 0 takes w_msx from the settings, and column 3 starts 1000 pixels wide.
  EXPECT_EQ(pane.tableView()->columnWidth(0), 120);
  EXPECT_EQ(pane.tableView()->columnWidth(3), 1000);
  pane.tableView()->setColumnWidth(1, 20);  // dragged narrower than the settings allow
  pane.tableView()->setColumnWidth(3, 1500);
  // Reads the current widths back into the settings, storing 20 for column 1 as it was dragged,
  // and leaving w_msx alone because column 0 kept its width.
  pane.getColsWidth();
  EXPECT_EQ(base.state.settings.w_pointer, 20);
  EXPECT_EQ(base.state.settings.w_text, 1500);
  EXPECT_EQ(base.state.settings.w_msx, 120);
}

}  // namespace
}  // namespace app::testing
