/*
 * Constructs the record bound to its UI services and views; destruction is defaulted.
 */
#include "app/app_state.h"

namespace app {

AppState::AppState(UiServices& uiServices, Views v) : ui(uiServices), views(v) {}

AppState::~AppState() = default;

}  // namespace app
