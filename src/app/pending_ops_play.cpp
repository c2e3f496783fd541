// Stand-ins for operations that the program shell provides.
#include "app/playback/deployment_links.h"

namespace app {

QString listeningMaterialUrl() { return {}; }

}  // namespace app
