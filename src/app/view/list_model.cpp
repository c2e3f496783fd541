/*
 * Serves the subtitle list straight from the open table in AppState. data reads each cell at paint
 * time, so the model stores only its row count and the pointer row. fill and clear grow or empty
 * that count through Qt's insert and remove notifications. The *Changed methods emit dataChanged
 * so views repaint after the table or the current line changes.
 */
#include "app/view/list_model.h"

#include <QColor>

#include "app/app_state.h"
#include "app/string_table.h"
#include "core/view/list_rows.h"

namespace app {
namespace {

const QColor kCurrentSentence(200, 255, 150);
const QColor kOtherRow(255, 255, 255);

}  // namespace

ListModel::ListModel(AppState& state, QObject* parent) : QAbstractTableModel(parent), state_(state) {}

int ListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  const core::SubtitleTable* table = state_.table.get();
  const int row = index.row();
  // rows_ can differ from the table's line count, so each row is checked against the table itself.
  if (!index.isValid() || !table || row < 0 || row >= table->lineCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case kTime:
          return QString::fromStdU16String(core::formatLrcTime(table->lineAt(row).startMs));
        case kPointer:
          // Only the pointer row shows the marker text; every other row is blank in this column.
          return row == pointerRow_ ? stringText(125) : QString();
        case kSentenceNo:
          return QString::fromStdU16String(core::sentenceNumberCell(*table, state_.mode(), row));
        case kText:
          return QString::fromStdU16String(table->lineAt(row).text);
      }
      return {};
    case Qt::BackgroundRole: {
      // A row turns green when it belongs to the same sentence as the current line under the
      // current sentence mode, so a mode change can recolour whole groups of rows.
      const int current = state_.currentLine;
      const bool green = current >= 0 && current < table->lineCount() &&
                         core::sameSentence(*table, state_.mode(), row, current);
      return green ? kCurrentSentence : kOtherRow;
    }
    case Qt::TextAlignmentRole:
      if (index.column() == kPointer || index.column() == kSentenceNo) {
        return int(Qt::AlignCenter);
      }
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) {
    // String ids for the time, pointer, sentence-number and text headers, in column order.
    static constexpr int kTitles[kColumnCount] = {144, 117, 118, 119};
    return section >= 0 && section < kColumnCount ? stringText(kTitles[section]) : QString();
  }
  if (role == Qt::TextAlignmentRole) {
    return section == kPointer || section == kSentenceNo ? int(Qt::AlignCenter)
                                                         : int(Qt::AlignLeft | Qt::AlignVCenter);
  }
  return {};
}

void ListModel::fill() {
  if (!state_.loaded || !state_.table) return;
  // Only rows past the current count are added. With 3 rows and 5 lines, rows 3..4 are inserted;
  // if the table has no more lines than rows, nothing is inserted.
  const int first = rows_;
  const int last = state_.table->lineCount() - 1;
  if (last >= first) {
    beginInsertRows({}, first, last);
    rows_ = last + 1;
    endInsertRows();
  }
  setPointerRow(kNoRow);
}

void ListModel::clear() {
  pointerRow_ = kNoRow;
  if (rows_ == 0) return;
  beginRemoveRows({}, 0, rows_ - 1);
  rows_ = 0;
  endRemoveRows();
}

// Both the old and the new pointer cell are repainted. A kNoRow on either side is skipped by the
// range check in cellChanged.
void ListModel::setPointerRow(int row) {
  const int old = pointerRow_;
  pointerRow_ = row;
  if (old != row) {
    cellChanged(old, kPointer);
    cellChanged(row, kPointer);
  }
}

void ListModel::rowChanged(int row) {
  if (row < 0 || row >= rows_) return;
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

void ListModel::cellChanged(int row, int column) {
  if (row < 0 || row >= rows_) return;
  emit dataChanged(index(row, column), index(row, column));
}

void ListModel::columnChanged(int column) {
  if (rows_ == 0) return;
  emit dataChanged(index(0, column), index(rows_ - 1, column));
}

}  // namespace app
