#pragma once
// The new-version dialog (template 136): the program icon, "新版发布", the
// notice's text in a read-only box, "下载最新版" (result 1) and "取消"
// (result 2, also Esc and the close box).

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace app {

class NewVersionDialog : public QDialog {
  Q_OBJECT
 public:
  // `notice` 32869: "此版本已经被废弃"; any other: "已发布新版本".
  NewVersionDialog(int notice, QWidget* parent = nullptr);

  QPlainTextEdit* textBox() const { return text_; }
  QPushButton* downloadButton() const { return download_; }
  QPushButton* cancelButton() const { return cancel_; }

  // Esc and the close box answer as "取消" does.
  void reject() override { done(2); }

 private:
  QPlainTextEdit* text_;
  QPushButton* download_;
  QPushButton* cancel_;
};

}  // namespace app
