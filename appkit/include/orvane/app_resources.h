// Where a running app finds the files it ships with.
#pragma once

#include <QString>

namespace orvane {

// The bundle's resources folder of the running app: "Contents/Resources" beside "Contents/MacOS".
QString bundleResourcesDir();

}  // namespace orvane
