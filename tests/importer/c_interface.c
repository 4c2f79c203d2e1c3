/* The importer's entry points as a C program sees them: disc_import.h must compile as C. */
#include "orvane/importer/disc_import.h"

static int keepGoing(uint64_t done, uint64_t total, const char* name, void* user) {
    (void)done;
    (void)total;
    (void)name;
    (void)user;
    return 1;
}

int importFromC(const char* image, const char* discFolder, char* message, size_t messageSize) {
    const ProgressFn progress = keepGoing;
    return orvane_disc_import(image, discFolder, progress, NULL, message, messageSize);
}

int installedFromC(const char* discFolder) { return orvane_disc_installed(discFolder); }

int cancelledCodeFromC(void) { return kImportCancelled; }
