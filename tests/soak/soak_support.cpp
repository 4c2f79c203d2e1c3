// Two different supported discs, importer processes started without waiting, and reading what they printed.
#include "soak_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

namespace soak_test {

// Supplies discs with known contents, runs importer processes on them and reads back what they
// print. A started import runs on its own, so the caller has to pass its pid to waitFor before
// relying on the output file: resultLine reads whatever has been written so far.
Disc sampleDisc() {
    Content content = importer_test::snapshot(path(ORVANE_SAMPLE_DISC).parent_path() / "tree");
    content.erase("EMPTY/");  // empty folders leave no trace in a copy
    return {ORVANE_SAMPLE_DISC, content};
}

Disc variantDisc(const path& folder, const std::string& extra) {
    Disc disc = sampleDisc();
    // A folder is an entry whose name ends in a slash, with empty content.
    disc.content["EXTRA/"] = "";
    disc.content["EXTRA/SOAK.TXT"] = extra;
    disc.image = folder / "variant.iso";
    importer_test::makeImage(importer_test::IsoWriter::Xorriso, folder / "variant-tree", disc.content, disc.image);
    return disc;
}

pid_t startImport(const path& image, const path& disc, const path& output) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child redirects both streams before exec replaces it; _exit(127) is reached only
        // when exec fails.
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execl(ORVANE_IMPORTER_PROGRAM, ORVANE_IMPORTER_PROGRAM, image.c_str(), disc.c_str(), nullptr);
        ::_exit(127);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

std::string resultLine(const path& output) {
    std::istringstream lines(importer_test::readFile(output));
    std::string line;
    std::string result;
    while (std::getline(lines, line)) {
        // A later match replaces an earlier one, so the last result line counts.
        if (line.starts_with("result ")) result = line;
    }
    return result;
}

std::string installedAnswer(const path& disc) {
    return importer_test::runImporter({"--check", disc.string()}).out;
}

}  // namespace soak_test
