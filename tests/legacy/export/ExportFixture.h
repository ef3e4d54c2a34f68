// A folder of its own per test, a previous-version database saved into it, and ExportLog run on it.
#pragma once

#include "CommaText.h"
#include "LegacyLogbookBuilder.h"
#include "QzExport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace exporttest
{

namespace fs = std::filesystem;

template <size_t N> void fillField(char (&field)[N], const std::string &text)
{
    std::memset(field, ' ', N);
    std::memcpy(field, text.data(), std::min(N, text.size()));
}

// The suffixes of the ten files, in their order, and the number of fields of each file's records.
inline const char *const csvSuffixes[] = {".CSV",     "$PRO.CSV",  "$DGE.CSV", "$NOT.CSV", "$BOAT.CSV",
                                          "$LOC.CSV", "$SITE.CSV", "$BUD.CSV", "$KIT.CSV", "$KIT2.CSV"};
inline const size_t csvFieldCounts[] = {75, 46, 3, 2, 4, 2, 10, 9, 2, 2};

class ExportFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        dir = fs::temp_directory_path() /
              ("qzexport-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string save(tpstest::LegacyLogbookBuilder &builder, const std::string &name = "logbook.kvr")
    {
        builder.save((dir / name).string());
        return (dir / name).string();
    }

    // Runs ExportLog and checks that it left the caller's block as it was.
    int32_t run(const std::string &importName, const std::string &exportName)
    {
        ExportLogBlock block;
        fillField(block.IMPORTFILENAME, importName);
        fillField(block.EXPORTFILENAME, exportName);
        ExportLogBlock before = block;
        int32_t result = ExportLog(&block);
        EXPECT_EQ(std::memcmp(&before, &block, sizeof block), 0) << "the block was written into";
        return result;
    }
    int32_t run(tpstest::LegacyLogbookBuilder &builder) { return run(save(builder), exportName()); }

    std::string exportName() const { return (dir / "export.csv").string(); }
    CsvFile csv(size_t file, const std::string &base = "export") const
    {
        return readCsv(dir / (base + csvSuffixes[file]));
    }
    bool anyCsvLeft(const std::string &base = "export") const
    {
        for (const char *suffix : csvSuffixes)
            if (fs::exists(dir / (base + suffix)))
                return true;
        return false;
    }

    fs::path dir;
};

} // namespace exporttest
