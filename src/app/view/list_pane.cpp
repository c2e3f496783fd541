/*
 * Builds the subtitle list pane: a table view wired to ListModel, with fixed-height rows, saved
 * column widths and a palette that keeps the selection coloured without focus. SubtitleTableView
 * hands navigation keys back to its parents at three points: shortcut override, raw event and
 * keyPressEvent. It also turns Ctrl+C into a deferred signal. ListPane keeps the pointer, the
 * highlight and the scroll position in step with AppState's current line. Double-click and
 * context-menu actions go through zero-delay timers, so they run after the event that triggered
 * them has finished.
 */
#include "app/view/list_pane.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/view/adjust_time_dialog.h"
#include "app/view/edit_text_dialog.h"
#include "app/view/list_model.h"
#include "core/view/list_rows.h"

namespace app {

SubtitleTableView::SubtitleTableView(QWidget* parent) : QTableView(parent) {}

bool SubtitleTableView::isMainWindowKey(int key, Qt::KeyboardModifiers modifiers) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_F4:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // Only the plain or Shift forms count; with Ctrl or Alt held, the table handles the key
      // itself.
      return !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
    default:
      return false;
  }
}

bool SubtitleTableView::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (isMainWindowKey(key->key(), key->modifiers())) {
      // Not ours: the main window's shortcuts take these keys.
      event->ignore();
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      // Passed on, Tab would move the focus out of the list on its way up.
      event->accept();
      return true;
    }
    if (isMainWindowKey(key->key(), key->modifiers())) {
      // Neither moves the current row nor the focus; the main window sees it.
      event->ignore();
      return false;
    }
  }
  return QTableView::event(event);
}

void SubtitleTableView::keyPressEvent(QKeyEvent* event) {
  if (isMainWindowKey(event->key(), event->modifiers())) {
    event->ignore();
    return;
  }
  if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
    // Copied after this key press is over, like a posted command.
    QTimer::singleShot(0, this, &SubtitleTableView::copyRequested);
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

// Refusing every focus change here stops Tab from moving the focus out of the list.
bool SubtitleTableView::focusNextPrevChild(bool) { return false; }

void SubtitleTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // The horizontal scroll position is saved and restored around the base call, so only the
  // vertical part of the scroll takes effect.
  const int sideways = horizontalScrollBar()->value();
  QTableView::scrollTo(index, hint);
  horizontalScrollBar()->setValue(sideways);
}

ListPane::ListPane(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), model_(new ListModel(state, this)),
      view_(new SubtitleTableView(this)) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(19);  // 14 points
  setFont(font);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  setFocusProxy(view_);

  view_->setModel(model_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setShowGrid(true);
  view_->setWordWrap(false);
  view_->setTabKeyNavigation(false);
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);

  QHeaderView* rows = view_->verticalHeader();
  rows->hide();
  rows->setMinimumSectionSize(1);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(kRowHeight);

  QHeaderView* columns = view_->horizontalHeader();
  columns->setStretchLastSection(false);
  columns->setHighlightSections(false);
  columns->setSectionsClickable(false);
  columns->setSectionsMovable(false);
  columns->setMinimumSectionSize(1);
  const core::Settings& s = state_.settings;
  // Widths are read from settings in column order; getColsWidth writes them back in the same
  // order.
  const int widths[] = {s.w_msx, s.w_pointer, s.w_senno, s.w_text};
  for (int c = 0; c < ListModel::kColumnCount; ++c) view_->setColumnWidth(c, widths[c]);

  // The selection stays visible when the list loses the focus.
  QPalette p = view_->palette();
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
    p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
  }
  view_->setPalette(p);

  connect(view_, &SubtitleTableView::copyRequested, this, &ListPane::copySelectedRow);
  // The jump is deferred until the double-click has been fully handled.
  connect(view_, &QAbstractItemView::doubleClicked, this, [this] {
    QTimer::singleShot(0, this, &ListPane::jumpToSelectedRow);
  });
  connect(view_, &QWidget::customContextMenuRequested, this, &ListPane::showContextMenu);
}

void ListPane::fill() { model_->fill(); }

void ListPane::clear() { model_->clear(); }

int ListPane::pointerRow() const { return model_->pointerRow(); }

void ListPane::posRefersh() {
  const core::SubtitleTable* table = state_.table.get();
  // Nothing happens without a table or rows, or while the current line lies outside the table.
  if (!table || model_->rowCount() == 0 || state_.currentLine < 0 ||
      state_.currentLine >= table->lineCount()) {
    return;
  }
  const core::SentenceMode mode = state_.mode();
  // Called before setPointerRow changes the pointer, so rowsToRepaint sees the old pointer row
  // alongside the new current line.
  const std::vector<int> repaint =
      core::rowsToRepaint(*table, mode, model_->pointerRow(), state_.currentLine);
  const core::LineRange sentence = core::sentenceLinesOf(*table, mode, state_.currentLine);
  // The pointer goes on the first line of the current sentence.
  model_->setPointerRow(sentence.first);
  for (int row : repaint) model_->rowChanged(row);

  QScrollBar* bar = view_->verticalScrollBar();
  core::ListViewport viewport;
  viewport.rowCount = model_->rowCount();
  // With per-item vertical scrolling, the bar's value is the index of the top row.
  viewport.topRow = bar->value();
  // Only whole rows count. A 700-pixel viewport holds 20 rows of 35 pixels, and a 710-pixel one
  // still holds 20.
  viewport.visibleRows = view_->viewport()->height() / kRowHeight;
  const int top = core::scrollTopFor(viewport, sentence);
  if (top != viewport.topRow) bar->setValue(top);
}

void ListPane::getColsWidth() {
  core::Settings& s = state_.settings;
  s.w_msx = view_->columnWidth(ListModel::kTime);
  s.w_pointer = view_->columnWidth(ListModel::kPointer);
  s.w_senno = view_->columnWidth(ListModel::kSentenceNo);
  s.w_text = view_->columnWidth(ListModel::kText);
}

void ListPane::refresh() {
  // Only the time and sentence-number columns are announced as changed; the viewport update
  // repaints everything else.
  model_->columnChanged(ListModel::kTime);
  model_->columnChanged(ListModel::kSentenceNo);
  view_->viewport()->update();
}

int ListPane::selectedRow() const {
  // The smallest selected row is taken, whatever order selectedRows returns them in. With no
  // selection or no selection model, the result stays -1.
  int first = -1;
  if (!view_->selectionModel()) return first;
  for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
    if (first < 0 || index.row() < first) first = index.row();
  }
  return first;
}

void ListPane::updateCell(int row, int column) { model_->cellChanged(row, column); }

void ListPane::copySelectedRow() {
  const int row = selectedRow();
  if (row < 0) return;
  // Copies the text cell as the model shows it, so a row the table no longer has gives an empty
  // string.
  const QString text = model_->data(model_->index(row, ListModel::kText), Qt::DisplayRole).toString();
  QApplication::clipboard()->setText(text);
}

void ListPane::jumpToSelectedRow() {
  const int row = selectedRow();
  if (row < 0 || !state_.loaded) return;
  state_.jumpToLine(row);
}

template <typename Dialog>
bool ListPane::runLineDialog(int row) {
  // playPause runs when playState is 2, before the loaded and row checks, so it happens even when
  // no dialog opens.
  if (state_.playState == 2) state_.playPause();
  if (!state_.loaded || !state_.table || row >= state_.table->lineCount()) return false;
  // The dialog is parented to the top-level window and runs modally on the stack; only
  // kLineChanged counts as a change.
  Dialog dialog(state_, row, window());
  return dialog.exec() == kLineChanged;
}

void ListPane::editSelectedText() {
  const int row = selectedRow();
  if (row < 0 || !state_.loaded) return;
  // A changed text repaints only its text cell; an unchanged or cancelled dialog repaints nothing.
  if (runLineDialog<EditTextDialog>(row)) updateCell(row, ListModel::kText);
}

void ListPane::adjustSelectedTime() {
  const int row = selectedRow();
  if (row < 0 || !state_.loaded) return;
  // Likewise, only the time cell is repainted after an adjustment.
  if (runLineDialog<AdjustTimeDialog>(row)) updateCell(row, ListModel::kTime);
}

QMenu* ListPane::createContextMenu() {
  auto* menu = new QMenu(this);
  // All items are enabled or disabled together, depending on whether any row is selected when the
  // menu is built.
  const bool haveRow = selectedRow() >= 0;
  const struct {
    const char16_t* text;
    void (ListPane::*slot)();
  } items[] = {
      {u"复制字幕 \t Ctrl+C", &ListPane::copySelectedRow},
      {u"跳到此行 \t Dbclick", &ListPane::jumpToSelectedRow},
      {u"编辑字幕…", &ListPane::editSelectedText},
      {u"调整字幕时间…", &ListPane::adjustSelectedTime},
  };
  bool first = true;
  for (const auto& item : items) {
    // A separator goes between items, never before the first item or after the last.
    if (!first) menu->addSeparator();
    first = false;
    QAction* action = menu->addAction(QString::fromUtf16(item.text));
    action->setEnabled(haveRow);
    // Run after the menu has closed, so a dialog never opens inside it.
    connect(action, &QAction::triggered, this,
            [this, slot = item.slot] { QTimer::singleShot(0, this, slot); });
  }
  return menu;
}

void ListPane::showContextMenu(const QPoint&) {
  QMenu* menu = createContextMenu();
  // The menu deletes itself once it closes, so the menu built for each right-click is freed
  // afterwards.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(QCursor::pos());
}

}  // namespace app
