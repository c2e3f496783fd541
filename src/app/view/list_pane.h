#pragma once
// The subtitle list: one 35-pixel row per line with its start time, the
// pointer on the head line of the current sentence, the sentence number and
// the text; the current sentence's rows are light green. Its context menu
// copies a row's text, jumps there, or opens the editing dialogs.

#include <QTableView>
#include <QWidget>

#include "app/ui_services.h"

class QMenu;

namespace app {

class AppState;
class ListModel;

// The list control. It passes the main window's keys (arrows, Page Up/Down,
// Home, End, F4) on to its parents instead of acting on them, never lets Tab
// move the focus (the main window takes Tab as a shortcut before the list
// sees it), and turns Ctrl+C into `copyRequested`.
class SubtitleTableView : public QTableView {
  Q_OBJECT
 public:
  explicit SubtitleTableView(QWidget* parent = nullptr);
  static bool isMainWindowKey(int key, Qt::KeyboardModifiers modifiers);
  // Rows are brought into view vertically only: a click on a wide text
  // cell never shifts the columns sideways.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 signals:
  void copyRequested();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
};

class ListPane : public QWidget, public ListPaneView {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 35;

  explicit ListPane(AppState& state, QWidget* parent = nullptr);

  // ListPaneView
  void fill() override;
  void clear() override;
  void posRefersh() override;
  void getColsWidth() override;
  void refresh() override;

  int pointerRow() const;
  // The first (lowest) selected row, or -1.
  int selectedRow() const;
  // Draws one cell again after the table changed under it.
  void updateCell(int row, int column);

  SubtitleTableView* tableView() const { return view_; }
  ListModel* model() const { return model_; }

  // The context menu with the enabled state of its items set for the
  // current selection; the caller owns it.
  QMenu* createContextMenu();

 public slots:
  void copySelectedRow();
  void jumpToSelectedRow();
  void editSelectedText();
  void adjustSelectedTime();

 private:
  void showContextMenu(const QPoint& pos);
  // Pauses playback, then runs `dialog` modally; true when it changed the line.
  template <typename Dialog>
  bool runLineDialog(int row);

  AppState& state_;
  ListModel* model_;
  SubtitleTableView* view_;
};

}  // namespace app
