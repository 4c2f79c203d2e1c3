/* The importer's two exported entry points: import a disc image into a disc folder, and check a disc folder.
   This is the importer's C interface: the header compiles as C and as C++. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define ORVANE_NOEXCEPT noexcept
extern "C" {
#else
#define ORVANE_NOEXCEPT
#endif

/* Called before each file and after each written chunk with the bytes done, the bytes total, the current file's
   disc path and the caller's pointer. Returning 0 cancels the import (result code 7). */
typedef int (*ProgressFn)(uint64_t done, uint64_t total, const char* name, void* user);

/* Result codes of orvane_disc_import. */
enum OrvaneImportCode {
    kImportDone = 0,
    kImportNoImage = 1,
    kImportNoFilesystem = 2,
    kImportWrongDisc = 3,
    kImportUnreadable = 4,
    kImportNoSpace = 5,
    kImportNotWritable = 6,
    kImportCancelled = 7
};

/* Copies the file tree of the supported disc's image at `imagePath` into `discFolder` through a staging folder
   beside it, verifies the copied boot executable and swaps it into place. Returns a code of OrvaneImportCode and
   writes its sentence into `message` (cut to messageSize - 1 bytes, NUL-terminated; nothing when message is null
   or messageSize is 0). `progress` may be null. Never throws: a failure of any kind, memory exhaustion included,
   comes back as the code of the step it happened in. */
int orvane_disc_import(const char* imagePath, const char* discFolder, ProgressFn progress, void* user,
                       char* message, size_t messageSize) ORVANE_NOEXCEPT;

/* 1 when `discFolder` holds the genuine boot executable "SLUS_298.76" (length and SHA-256 match), else 0. */
int orvane_disc_installed(const char* discFolder) ORVANE_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#undef ORVANE_NOEXCEPT
