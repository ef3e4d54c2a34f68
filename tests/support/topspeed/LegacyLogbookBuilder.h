// Databases of the previous logbook version for tests: the tables and record layouts of versions 1.3,
// 1.4 and 2.x in one TopSpeed file, with the optional tables switched on or off.
#pragma once

#include "TopSpeedWriter.h"

#include <string>

namespace tpstest
{

class LegacyLogbookBuilder
{
public:
    struct Options {
        bool gasChanges = true;   // GASCHANGE
        bool kits = true;         // KITS
        bool kitContents = true;  // KITSTOGB
        bool gearBag = true;      // GEARBAG
        bool notesAsMemo = false; // DIVES.NOTES as a memo instead of a record field
        WriterOptions writer;
    };

    // The version text goes into VKVERSION; "1.3" selects the 1.3 dive layout (no RGBMPCT and
    // HPTRANSMITTERENABLED), anything else the current one.
    explicit LegacyLogbookBuilder(const std::string &versionText);
    LegacyLogbookBuilder(const std::string &versionText, Options options);

    TableBuilder &table(const std::string &name);
    Row &dive(int32_t diveSysId);
    Row &profile(int32_t profileSysId, int32_t diveSysId, int segment);
    Row &gasChange(int32_t gasChangeSysId, int32_t profileSysId, int o2Percent);
    Row &gear(int32_t gearSysId, int32_t diveSysId, const std::string &description, int type);
    // Sets the dive's notes, in the record field or the memo as the layout has it.
    void setNotes(Row &dive, const std::string &notes);

    std::vector<uint8_t> build() { return writer_.build(); }
    void save(const std::string &path) { writer_.save(path); }

private:
    Options options_;
    TopSpeedWriter writer_;
};

} // namespace tpstest
