#include "core/shell/toolbar_states.h"

#include <gtest/gtest.h>

namespace core {
namespace {

struct EnablingCase {
  int loaded;
  int playState;
  std::optional<ToolbarEnabling> expected;
};

TEST(ToolbarEnabling, FollowsFileAndPlayState) {
  const ToolbarEnabling onlyOpen{true, false, false, false, false, false, false};
  const ToolbarEnabling allButStop{true, true, false, true, true, true, true};
  const ToolbarEnabling all{true, true, true, true, true, true, true};
  const EnablingCase cases[] = {
      {0, 0, onlyOpen},
      {0, 2, onlyOpen},   // a stale play state without a file still disables all but Open
      {0, 7, onlyOpen},
      {1, 0, allButStop},
      {1, 1, all},
      {1, 2, all},
      {1, 3, std::nullopt},  // unknown state: leave the buttons alone
      {1, -1, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toolbarEnabling(c.loaded, c.playState), c.expected)
        << "loaded " << c.loaded << " playState " << c.playState;
  }
}

}  // namespace
}  // namespace core
