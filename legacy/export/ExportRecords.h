// The ten record kinds of the CSV set, built from the previous version's records: the dive (EXDIV), its
// profile samples (EXDP), gear (EXDG) and note lines (EXNOT), and the boats, locations, sites, buddies,
// kits and kit contents. The logbook program's import reads their fields by position.
#pragma once

#include "CodePage.h"
#include "CommaFile.h"
#include "SourceTable.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qzexport
{

// The layouts the export reads; names outside them are still found by name when used.
std::span<const WantedField> diveLayout(bool version13);
std::span<const WantedField> profileLayout();
std::span<const WantedField> gearLayout();
std::span<const WantedField> boatLayout();
std::span<const WantedField> locationLayout();
std::span<const WantedField> siteLayout();
std::span<const WantedField> buddyLayout();
std::span<const WantedField> gasChangeLayout();
std::span<const WantedField> kitLayout();
std::span<const WantedField> kitContentLayout();
std::span<const WantedField> gearBagLayout();

// Turns stored 8-bit texts into the files' UTF-8.
class TextConverter
{
public:
    explicit TextConverter(const std::string &codePage) : codePage_(codePage) {}
    std::string operator()(std::string stored);

private:
    legacy::CodePage codePage_;
};

// The notes text as the 8,100-character field holds it, cut into pieces of 255 from the first: every
// piece that is not blank, and always the last one; nothing when the whole text is blank. The pieces keep
// their blanks: the import joins them as they are, so a blank at a cut still parts two words.
std::vector<std::string> noteLines(std::string_view notes);

constexpr int NotesLength = 8100;
constexpr int NotesLineLength = 255;

// OLFPCT and OTUFLAG of a dive: the larger of OTUPCT and CNSPCT, and 1 when OTUPCT is the larger, else
// 2; both 0 when O2PCT is 0.
struct OxygenLoad {
    int64_t olfPercent = 0;
    int64_t otuFlag = 0;
};
OxygenLoad oxygenLoad(int64_t o2Percent, int64_t otuPercent, int64_t cnsPercent);

// Bit 0x1000 of a sample's ALARMS: a gas change at this sample.
constexpr uint32_t GasChangeAlarm = 0x1000;

legacy::CommaRecord diveRecord(SourceTable &dives, const legacy::TpsRecord &dive, TextConverter &text);
legacy::CommaRecord profileRecord(SourceTable &profile, const legacy::TpsRecord &sample, int64_t o2Percent);
legacy::CommaRecord gearRecord(SourceTable &gear, const legacy::TpsRecord &item, TextConverter &text);
// A notes piece as its line: the last piece of a dive without its trailing blanks, the others whole.
legacy::CommaRecord noteRecord(int64_t diveSysId, const std::string &line, bool lastPiece,
                               TextConverter &text);
legacy::CommaRecord boatRecord(SourceTable &boats, const legacy::TpsRecord &boat, TextConverter &text);
legacy::CommaRecord locationRecord(SourceTable &locations, const legacy::TpsRecord &location,
                                   TextConverter &text);
legacy::CommaRecord siteRecord(SourceTable &sites, const legacy::TpsRecord &site, TextConverter &text);
legacy::CommaRecord buddyRecord(SourceTable &buddies, const legacy::TpsRecord &buddy, TextConverter &text);
legacy::CommaRecord kitRecord(SourceTable &kits, const legacy::TpsRecord &kit, TextConverter &text);
legacy::CommaRecord kitContentRecord(int64_t kitSysId, const std::string &gearName, TextConverter &text);

// DIVEDATE as dd/mm/yyyy and TIMEOFDAY as hh:mm, with leading zeros. A day number outside the run
// time's calendar gives an empty text; "no time" gives 00:00.
std::string dateText(int64_t daySerial);
std::string timeText(int64_t timeSerial);

} // namespace qzexport
