/*
 * Makes every line dialog modal with the shared font and frame; cancelling always closes with
 * kLineUnchanged.
 */
#include "app/view/line_dialog.h"

#include "app/view/dialog_units.h"

namespace app {

LineDialog::LineDialog(AppState& state, int row, QWidget* parent)
    : QDialog(parent, kDialogWindowFlags),
      state_(state), row_(row) {
  setModal(true);
  setFont(dialogFont());
}

void LineDialog::reject() { done(kLineUnchanged); }

}  // namespace app
