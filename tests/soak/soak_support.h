// Shared pieces of the soak and fault tests: two different supported discs, importer processes started without
// waiting, and the check that a disc folder holds one whole import.
#pragma once

#include "support.h"

#include <sys/types.h>

#include <map>
#include <string>

namespace soak_test {

using importer_test::fs::path;
using Content = std::map<std::string, std::string>;

// A supported disc image and the tree an import of it leaves in the disc folder.
struct Disc {
    path image;
    Content content;
};

// The sample disc as built, and the sample disc with one more file (`extra` as its content) made by xorriso in
// `folder`: two imports whose disc folders differ.
Disc sampleDisc();
Disc variantDisc(const path& folder, const std::string& extra);

// Starts the importer program on `image` into `disc` without waiting; both output streams go to `output`.
pid_t startImport(const path& image, const path& disc, const path& output);

// Waits for the process and returns its wait status.
int waitFor(pid_t pid);

// The result line in an output file written by a started import; empty when there is none.
std::string resultLine(const path& output);

// What the installed check prints for `disc`.
std::string installedAnswer(const path& disc);

}  // namespace soak_test
