#pragma once
// Which toolbar buttons are enabled for the open file and the play state.

#include <array>
#include <optional>

namespace core {

// The seven toolbar buttons in their order along the toolbar.
enum class ToolbarButton : int { Open, PlayPause, Stop, Previous, Next, Repeat, FollowRead };
inline constexpr int kToolbarButtonCount = 7;

using ToolbarEnabling = std::array<bool, kToolbarButtonCount>;  // indexed by ToolbarButton

// loaded: 1 while a file is open; playState: 0 stopped, 1 paused, 2 playing.
// Without a file only Open is enabled; with one, everything but Stop while
// stopped, everything while paused or playing. With a file and any other play
// state there is no answer: the buttons are left as they are.
std::optional<ToolbarEnabling> toolbarEnabling(int loaded, int playState);

}  // namespace core
