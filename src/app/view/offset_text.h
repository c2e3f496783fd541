#pragma once
// The text that shows a subtitle offset: "提前%d毫秒" for a positive value,
// "延后%d毫秒" with the magnitude for a negative one, "0" for none.

#include <QString>
#include <cstdint>

namespace app {

QString offsetLabelText(std::int32_t offsetMs);

}  // namespace app
