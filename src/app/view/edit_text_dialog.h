#pragma once
// "编辑字幕": replaces the text of one line.

#include "app/view/line_dialog.h"

class QPlainTextEdit;
class QLabel;

namespace app {

class EditTextDialog : public LineDialog {
  Q_OBJECT
 public:
  EditTextDialog(AppState& state, int row, QWidget* parent = nullptr);

  QPlainTextEdit* textEdit() const { return edit_; }

 public slots:
  // "确定": an unchanged text closes with kLineUnchanged; a changed one goes
  // into the table (which marks it modified), the sentence panel is redrawn
  // and the dialog closes with kLineChanged.
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPlainTextEdit* edit_;
};

// The text typed into the dialog as it is stored: line breaks (which a
// subtitle line cannot hold) become blanks, and at most 511 code units are kept.
std::u16string lineTextFromEdit(const QString& typed);

}  // namespace app
