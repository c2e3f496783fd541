#pragma once
// Deployment addresses that opening a file needs.

#include <QString>

namespace app {

// The web page of downloadable listening material; empty when the
// deployment sets none (then nothing is opened).
QString listeningMaterialUrl();

}  // namespace app
