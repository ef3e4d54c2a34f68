// The C interface of QZEXPORT: the previous logbook version's database written out as the CSV set that
// the logbook program's import reads. Each export takes one caller-owned parameter block, copies it first
// and never writes into it. Text fields are fixed-width and blank-padded; a name also ends at a first NUL.
// File names are taken as the file system's bytes, unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define QZEXPORT_API __attribute__((visibility("default")))
#else
#define QZEXPORT_API
#endif

#pragma pack(push, 1)

struct ExportLogBlock {
    char IMPORTFILENAME[256]; // the database of the previous version
    char EXPORTFILENAME[256]; // the main CSV file; the other nine are named after it
};

struct GetKVRVersionBlock {
    char IMPORTFILENAME[256];
    char VERSION[3]; // not read
};

#pragma pack(pop)

static_assert(sizeof(ExportLogBlock) == 512);
static_assert(offsetof(ExportLogBlock, IMPORTFILENAME) == 0);
static_assert(offsetof(ExportLogBlock, EXPORTFILENAME) == 256);
static_assert(sizeof(GetKVRVersionBlock) == 259);
static_assert(offsetof(GetKVRVersionBlock, IMPORTFILENAME) == 0);
static_assert(offsetof(GetKVRVersionBlock, VERSION) == 256);

extern "C" {

// 0 when the ten CSV files were written; otherwise a negative code by stage: -10 the main file name with
// ".CSV" would exceed 256 characters; -20 IMPORTFILENAME does not exist; -101 .. -110 one of the ten files
// (in their order) could not be created or written; -(e + 2000) VKVERSION could not be opened; -(e + 3000)
// its first record could not be read, or a dive-related table could not be opened or read; -1000 the
// version is not accepted; -(e + 4000) the kit tables; -(e + 5000) GEARBAG. e is a file error number.
// After a failure while the files were being filled, the ten files are removed.
QZEXPORT_API int32_t ExportLog(const ExportLogBlock *block);

// The version of the database as a number (the first and third characters of its version text: "1.4"
// gives 14); -20 when IMPORTFILENAME does not exist; e * -6000 when VKVERSION cannot be opened; e * -7000
// when its record cannot be read.
QZEXPORT_API int32_t GetKVRVersion(const GetKVRVersionBlock *block);
}
