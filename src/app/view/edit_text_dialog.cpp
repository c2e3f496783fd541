/*
 * Implements the line-text editing dialog. The constructor lays out the captions, a multi-line
 * edit preloaded with the row's current text, and the two buttons. An event filter catches Enter
 * in the edit and sends it to accept. accept cleans the typed text with lineTextFromEdit and
 * writes it to the table only when it differs, then redraws the sentence panel and closes with
 * kLineChanged. Every other path closes with kLineUnchanged.
 */
#include "app/view/edit_text_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/app_state.h"
#include "app/view/dialog_units.h"

namespace app {

// Each line or paragraph break becomes one blank, so "a\nb" is stored as "a b". Text after an
// embedded NUL is dropped, and the result is then cut to kMaxLineTextUnits code units.
std::u16string lineTextFromEdit(const QString& typed) {
  std::u16string text = typed.toStdU16String();
  for (char16_t& c : text) {
    if (c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029') c = u' ';
  }
  const std::size_t nul = text.find(u'\0');
  if (nul != std::u16string::npos) text.resize(nul);
  if (text.size() > core::kMaxLineTextUnits) text.resize(core::kMaxLineTextUnits);
  return text;
}

EditTextDialog::EditTextDialog(AppState& state, int row, QWidget* parent)
    : LineDialog(state, row, parent), edit_(new QPlainTextEdit(this)) {
  setWindowTitle(QStringLiteral("编辑字幕"));
  setFixedSize(duToPx(195), duToPx(115));

  auto* caption = new QLabel(QStringLiteral("编辑字幕："), this);
  caption->setGeometry(duRect(5, 10, 50, 8));
  auto* lineCaption = new QLabel(QStringLiteral("行号："), this);
  lineCaption->setGeometry(duRect(120, 10, 30, 8));
  lineCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Shown one-based, so row 0 reads as 1.
  auto* lineNumber = new QLabel(QString::number(static_cast<unsigned>(row) + 1), this);
  lineNumber->setGeometry(duRect(155, 10, 35, 8));

  edit_->setGeometry(duRect(5, 25, 185, 55));
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setTabChangesFocus(true);
  edit_->installEventFilter(this);
  // A missing table or a row outside it leaves the edit empty instead of reading out of range.
  if (state_.table && row >= 0 && row < state_.table->lineCount()) {
    edit_->setPlainText(QString::fromStdU16String(state_.table->lineAt(row).text));
  }

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setGeometry(duRect(85, 95, 50, 15));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setGeometry(duRect(140, 95, 50, 15));
  connect(ok, &QPushButton::clicked, this, &EditTextDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &EditTextDialog::reject);
  edit_->setFocus();
}

bool EditTextDialog::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the text confirms the dialog, as in a one-line edit.
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      accept();
      return true;
    }
  }
  return LineDialog::eventFilter(watched, event);
}

void EditTextDialog::accept() {
  core::SubtitleTable* table = state_.table.get();
  // With no table, or a row no longer inside it, nothing is written.
  if (!table || row_ < 0 || row_ >= table->lineCount()) {
    done(kLineUnchanged);
    return;
  }
  const std::u16string text = lineTextFromEdit(edit_->toPlainText());
  // The comparison is made after cleaning. If the line held "a b" and the user types "a",
  // Enter-free line break, "b", the result is "a b" again and counts as unchanged.
  if (text == table->lineAt(row_).text) {
    done(kLineUnchanged);
    return;
  }
  table->setLineText(row_, text);
  if (state_.views.sentencePanel) state_.views.sentencePanel->refresh();
  done(kLineChanged);
}

}  // namespace app
