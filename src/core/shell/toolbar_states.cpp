/*
 * Maps the open-file flag and play state to the enabled state of the seven buttons, in
 * ToolbarButton order.
 */
#include "core/shell/toolbar_states.h"

namespace core {

std::optional<ToolbarEnabling> toolbarEnabling(int loaded, int playState) {
  // Any value other than 1 counts as no file.
  if (loaded != 1) return ToolbarEnabling{true, false, false, false, false, false, false};
  switch (playState) {
    case 0:
      return ToolbarEnabling{true, true, false, true, true, true, true};
    case 1:
    case 2:
      return ToolbarEnabling{true, true, true, true, true, true, true};
    default:
      return std::nullopt;
  }
}

}  // namespace core
