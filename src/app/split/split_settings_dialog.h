#pragma once
// The settings dialog of a split: first and last sentence, sentences per
// piece, the number of the first piece's name, the output folder and how the
// splitting program finds its cut points. "切割" checks the settings (numbers
// clamped and written back, an empty folder refused with the error sound, a
// folder that refuses a probe file refused with a message) and hands them to
// the run function, then closes.

#include <QDialog>
#include <functional>

#include "core/split/split_plan.h"

class QLineEdit;
class QRadioButton;

namespace app {

class AppState;

class SplitSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  // Runs the split with checked settings, owned by `owner`; returns when it
  // has ended. The default opens the modal progress dialog.
  using RunSplit = std::function<void(const core::SplitParams& params, QWidget* owner)>;

  SplitSettingsDialog(AppState& state, QWidget* parent = nullptr);
  void setRunSplit(RunSplit run) { runSplit_ = std::move(run); }

 private:
  void onSplit();
  void onBrowse();
  QLineEdit* addNumberRow(const QString& label, double y, const QString& objectName, int value);

  AppState& state_;
  RunSplit runSplit_;
  QLineEdit* start_ = nullptr;
  QLineEdit* end_ = nullptr;
  QLineEdit* perPiece_ = nullptr;
  QLineEdit* startNumber_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QRadioButton* frameMode_ = nullptr;
};

// The splitting program: beside the program first, then on PATH; the bare
// name when neither has it (starting it then fails with a message).
QString splitProgram();

}  // namespace app
