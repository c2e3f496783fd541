#pragma once
// The rows of the subtitle list, read from the open table when they are
// drawn: row i is line i. The model keeps only the number of rows (set by
// fill and clear) and the pointer row; everything else follows AppState.

#include <QAbstractTableModel>

namespace app {

class AppState;

class ListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kTime = 0, kPointer = 1, kSentenceNo = 2, kText = 3, kColumnCount = 4 };
  static constexpr int kNoRow = -1;

  explicit ListModel(AppState& state, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Rows for every line of the open table (nothing without a file); the
  // pointer is on no row afterwards.
  void fill();
  // No rows, no pointer.
  void clear();

  int pointerRow() const { return pointerRow_; }
  void setPointerRow(int row);

  // Tells the views that `row` (all columns), one cell, or a whole column
  // must be drawn again.
  void rowChanged(int row);
  void cellChanged(int row, int column);
  void columnChanged(int column);

 private:
  AppState& state_;
  int rows_ = 0;
  int pointerRow_ = kNoRow;
};

}  // namespace app
