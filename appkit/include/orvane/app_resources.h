// Where a running app finds the files it ships with.
#pragma once

#include <QString>

namespace orvane {

// The resources folder of the running app: "Contents/Resources" beside "Contents/MacOS" in a bundle, else the
// installed resources ("libexec/orvane" beside "bin"), else, in the program folder of a built game,
// "share/orvane" beside "bin".
QString bundleResourcesDir();

}  // namespace orvane
