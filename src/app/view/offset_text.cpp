/*
 * Turns a signed offset into the control panel's label. describeOffset splits the offset into a
 * direction and a size, each direction fills its own format string with the size, and zero shows
 * as "0".
 */
#include "app/view/offset_text.h"

#include "app/string_table.h"
#include "core/view/dialog_numbers.h"

namespace app {

QString offsetLabelText(std::int32_t offsetMs) {
  const core::OffsetShown shown = core::describeOffset(offsetMs);
  switch (shown.direction) {
    case core::OffsetDirection::Earlier:
      return formatText(stringText(1053), {QString::number(shown.magnitudeMs)});
    case core::OffsetDirection::Later:
      return formatText(stringText(1054), {QString::number(shown.magnitudeMs)});
    case core::OffsetDirection::Zero:
      break;
  }
  return QStringLiteral("0");
}

}  // namespace app
