// Building the records of the CSV set from the previous version's tables, field by field in the order
// the logbook program's import reads them.
#include "ExportRecords.h"

#include "DateTimeSerial.h"

#include <algorithm>
#include <cstdio>

namespace qzexport
{
namespace
{

using legacy::CommaRecord;
using legacy::Decimal;
using legacy::TpsRecord;
using N = WantedField;

// Maps table records to CSV records. openSources opens the tables with the layouts below; the
// record functions then read fields by name through Fill, which appends each value to a
// CommaRecord, so the order of the calls is the order of the columns. Stored text passes through
// TextConverter on the way, while dates, times, notes and the oxygen load have helpers of their
// own. The record functions return no error: Export asks the SourceTable for it before it appends
// what they built.
constexpr WantedField diveFields[] = {
    {"DIVESYSID", N::Number, true},
    {"NOTES", N::Text, false, true},
    {"DIVEDATE", N::Number},
    {"TIMEOFDAY", N::Number},
    {"MAXDEPTHFEET", N::Number},
    {"DCPERSONALDATA", N::Text},
    {"LOCATION", N::Text},
    {"SITE", N::Text},
    {"O2PCT", N::Number},
    {"OTUPCT", N::Number},
    {"CNSPCT", N::Number},
    {"PREVTPRESS", N::Number},
    {"PREVFDAY", N::Number},
    {"RGBMPCT", N::Number},
    {"HPTRANSMITTERENABLED", N::Number},
};
constexpr WantedField profileFields[] = {
    {"PROFILESYSID", N::Number, true}, {"DIVESYSID", N::Number, true}, {"SEGNUMBER", N::Number},
    {"DEPTHFEET", N::Number},          {"ALARMS", N::Number},          {"TPRESS", N::Number},
};
constexpr WantedField gearFields[] = {
    {"DIVESYSID", N::Number, true}, {"DGDESCRIPTION", N::Text}, {"DGTYPE", N::Number}};
constexpr WantedField boatFields[] = {{"BOATLUSYSID", N::Number},
                                      {"BOATNAME", N::Text},
                                      {"PHONENUMBER", N::Text},
                                      {"NOTES", N::Text, false, true}};
constexpr WantedField locationFields[] = {{"LOCATIONLUSYSID", N::Number}, {"LOCATION", N::Text}};
constexpr WantedField siteFields[] = {{"SITELUSYSID", N::Number},
                                      {"LOCATIONSYSID", N::Number},
                                      {"SITE", N::Text},
                                      {"NOTES", N::Text, false, true},
                                      {"EMGDIRECTIONS", N::Text, false, true}};
constexpr WantedField buddyFields[] = {
    {"BUDDYLUSYSID", N::Number}, {"BUDDY", N::Text}, {"NOTES", N::Text, false, true}};
constexpr WantedField gasChangeFields[] = {{"PROFILESYSID", N::Number, true}, {"O2PCT", N::Number}};
constexpr WantedField kitFields[] = {{"KITSYSID", N::Number}, {"KITNAME", N::Text}};
constexpr WantedField kitContentFields[] = {{"KITSYSID", N::Number}, {"GEARBAGSYSID", N::Number, true}};
constexpr WantedField gearBagFields[] = {{"GEARBAGSYSID", N::Number, true}, {"DESCRIPTION", N::Text}};

// The 1.3 dive layout has neither RGBMPCT nor HPTRANSMITTERENABLED: its records read them as 0.
bool onlyInCurrentLayout(const WantedField &w)
{
    // Wrapping the name in a string_view makes this a comparison of characters, not of addresses.
    return std::string_view(w.name) == "RGBMPCT" || std::string_view(w.name) == "HPTRANSMITTERENABLED";
}

// Reads the fields of one record into a comma record, one helper per kind of output field.
class Fill
{
public:
    // The converter may be left out only if text() is not called, since text() dereferences it
    // unchecked; profileRecord, which has no text columns, does so.
    Fill(SourceTable &table, const TpsRecord &record, TextConverter *text = nullptr)
        : table_(table), record_(record), text_(text)
    {
    }
    Decimal value(std::string_view name, size_t element = 0) { return table_.number(record_, name, element); }
    Fill &integer(std::string_view name) { return put(value(name).truncated()); }
    // Takes a value already worked out, for columns that are masked, rounded or computed rather
    // than read straight from a field. integer() ends here too.
    Fill &put(int64_t v)
    {
        out.integer(v);
        return *this;
    }
    Fill &decimal(std::string_view name, int places, size_t element = 0)
    {
        out.decimal(value(name, element), places);
        return *this;
    }
    Fill &text(std::string_view name, size_t width)
    {
        // The width is applied to the stored bytes before conversion, so the UTF-8 result can be
        // longer than width.
        out.text((*text_)(table_.text(record_, name, width)));
        return *this;
    }
    // Public so that a builder can append values that need no conversion. Those calls return the
    // CommaRecord, not the Fill, so a chain begun on out cannot go on with Fill's helpers.
    CommaRecord out;

private:
    SourceTable &table_;
    const TpsRecord &record_;
    TextConverter *text_;
};

} // namespace

std::span<const WantedField> diveLayout(bool version13)
{
    // Static because the returned span points into it: a plain local vector would be gone when the
    // caller reads the layout. It is built once, on the first call, as a copy of the current
    // layout with the two newer fields marked absent.
    static const std::vector<WantedField> v13 = [] {
        std::vector<WantedField> w;
        for (WantedField f : diveFields) {
            f.absent = onlyInCurrentLayout(f);
            w.push_back(f);
        }
        return w;
    }();
    if (version13)
        return v13;
    return diveFields;
}
std::span<const WantedField> profileLayout()
{
    return profileFields;
}
std::span<const WantedField> gearLayout()
{
    return gearFields;
}
std::span<const WantedField> boatLayout()
{
    return boatFields;
}
std::span<const WantedField> locationLayout()
{
    return locationFields;
}
std::span<const WantedField> siteLayout()
{
    return siteFields;
}
std::span<const WantedField> buddyLayout()
{
    return buddyFields;
}
std::span<const WantedField> gasChangeLayout()
{
    return gasChangeFields;
}
std::span<const WantedField> kitLayout()
{
    return kitFields;
}
std::span<const WantedField> kitContentLayout()
{
    return kitContentFields;
}
std::span<const WantedField> gearBagLayout()
{
    return gearBagFields;
}

std::string TextConverter::operator()(std::string stored)
{
    // A NUL in a fixed text field is a leftover, not text.
    std::replace(stored.begin(), stored.end(), '\0', ' ');
    return codePage_.toUtf8(stored);
}

std::vector<std::string> noteLines(std::string_view notes)
{
    // Cut and then padded, the field has exactly NotesLength characters whatever came in, so the
    // cuts below fall at the same places for every dive.
    std::string field(notes.substr(0, std::min<size_t>(notes.size(), NotesLength)));
    field.resize(NotesLength, ' ');
    // A NUL is a leftover of the fixed field (the text converter makes it a blank too): the pieces after
    // the text's end must read as blank.
    std::replace(field.begin(), field.end(), '\0', ' ');
    auto blank = [](std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; };
    std::vector<std::string> lines;
    // Notes without any text give no lines, and so no note record for the dive.
    if (blank(field))
        return lines;
    // Blank pieces are dropped except the final one, which is kept even when blank. If the field
    // held ten lines, notes of two and a half lines would give four: the three with text and the
    // blank tenth.
    for (size_t at = 0; at < field.size(); at += NotesLineLength) {
        std::string_view piece = std::string_view(field).substr(at, NotesLineLength);
        // The >= also marks a shorter final piece, should the field's length not be a multiple of
        // the line's.
        bool last = at + NotesLineLength >= field.size();
        if (!blank(piece) || last)
            lines.emplace_back(piece);
    }
    return lines;
}

OxygenLoad oxygenLoad(int64_t o2Percent, int64_t otuPercent, int64_t cnsPercent)
{
    // Without an oxygen percentage the two loads are ignored and a default OxygenLoad is returned.
    if (o2Percent == 0)
        return {};
    // The larger load wins and the flag says which it was: OTU 15 and CNS 20 give 20 with flag 2,
    // OTU 25 and CNS 20 give 25 with flag 1. Equal loads count as CNS, flag 2.
    return {std::max(otuPercent, cnsPercent), otuPercent > cnsPercent ? 1 : 2};
}

std::string dateText(int64_t daySerial)
{
    auto date = legacy::dateFromSerial(daySerial);
    // A serial that is no date becomes an empty text, so the column is still written and later
    // ones keep their places.
    if (!date)
        return {};
    char text[16];
    // Day first, with leading zeros: 5 March 2004 becomes "05/03/2004", which with its zero takes
    // 11 of the 16 bytes.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", date->day, date->month, date->year);
    return text;
}

std::string timeText(int64_t timeSerial)
{
    // A serial that is no time falls back to a default ClockTime, so unlike dateText this does not
    // return an empty text.
    auto time = legacy::timeFromSerial(timeSerial).value_or(legacy::ClockTime{});
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", time.hours, time.minutes);
    return text;
}

CommaRecord diveRecord(SourceTable &dives, const TpsRecord &dive, TextConverter &text)
{
    Fill f(dives, dive, &text);
    f.integer("DIVESYSID").integer("DIVENUMBER");
    // Date and time go straight to the record: they are built here as plain ASCII and need no code
    // page conversion.
    f.out.text(dateText(f.value("DIVEDATE").truncated())).text(timeText(f.value("TIMEOFDAY").truncated()));
    f.integer("SERIES").integer("DCDIVENUMBER").integer("DIVETIMESEC").integer("SURFACEINTERVALSEC");
    f.decimal("MAXDEPTHFEET", 1)
        .decimal("MEANDEPTHFEET", 1)
        .integer("DCDEVICEMODEL")
        .integer("DCSERIALNUMBER");
    f.text("DCPERSONALDATA", 30)
        .integer("DCSAMPLERATESEC")
        .integer("DCALTITUDEMODE")
        .integer("DCPERSONALMODE");
    // Only the low byte of MODIFY is written, as 0 to 255: a stored 256 gives 0 and a stored -1
    // gives 255.
    f.integer("VRNDIVETIMEADJUST").put(f.value("MODIFY").truncated() & 0xFF);
    f.text("LOCATION", 40).text("SITE", 40).text("WEATHER", 40).text("WATERVISIBILITY", 40);
    f.integer("AIRTEMPF").integer("WATERTEMPF").integer("WATERTEMPATENDF");
    f.text("BUDDY", 40).text("DIVEMASTER", 40).text("BOATNAME", 40);
    f.text("CYLINDERDESC", 30).decimal("CYLINDERSIZE", 5).integer("CYLINDERUNITS");
    f.decimal("CYLINDERWORKPRESSUREPSI", 4).decimal("CYLINDERSTARTPRESSUREPSI", 4);
    f.put(f.value("CYLINDERENDPRESSUREPSI").truncated());
    f.decimal("SACRATE", 4).integer("SACUNITSCDE");
    for (auto name : {"USERFIELD1", "USERFIELD2", "USERFIELD3", "USERFIELD4", "USERFIELD5"})
        f.text(name, 40);
    // The weight is rounded, whereas the other whole-number columns of this record are truncated.
    f.put(f.value("WEIGHT").rounded());
    // Kept in a variable because it is used twice: as a column and to decide whether the oxygen
    // load counts at all.
    const int64_t o2 = f.value("O2PCT").truncated();
    OxygenLoad load = oxygenLoad(o2, f.value("OTUPCT").truncated(), f.value("CNSPCT").truncated());
    f.put(o2).put(load.olfPercent).put(load.otuFlag);
    // Both arrays fill nine columns each, one array after the other and not in pairs.
    for (size_t i = 0; i < 9; ++i)
        f.decimal("PREVTPRESS", 16, i);
    for (size_t i = 0; i < 9; ++i)
        f.put(f.value("PREVTPERCENT", i).truncated());
    f.integer("PREVDECOMPRESS");
    // Read as a floating-point number through the table itself, since Fill's helpers all go
    // through Decimal.
    f.out.real(dives.real(dive, "PREVFDAY"));
    f.decimal("PREVMAXDEPTHFEET", 8).integer("ERRORMODESEGMENT").integer("HOWENTERED");
    f.integer("DIRTY").integer("NOPROFILE").decimal("PO2MAX", 1).integer("FREEDIVE");
    f.integer("RGBMPCT").integer("HPTRANSMITTERENABLED").integer("DCDEVICEMODE");
    return f.out;
}

CommaRecord profileRecord(SourceTable &profile, const TpsRecord &sample, int64_t o2Percent)
{
    // The flags in the order of the record, with their bits in ALARMS.
    static constexpr uint32_t flagBits[] = {0x002, 0x001, 0x008, 0x004, 0x040, 0x010,
                                            0x080, 0x020, 0x100, 0x200, 0x400, 0x800};
    Fill f(profile, sample);
    f.integer("DIVESYSID").integer("SEGNUMBER").decimal("DEPTHFEET", 1);
    // One read of ALARMS serves all twelve flag columns. A value of 0x005 has bits 0x001 and 0x004
    // set, so the second and fourth columns are 1 and the others 0; bits not in flagBits are
    // ignored.
    const int64_t alarms = f.value("ALARMS").truncated();
    for (uint32_t bit : flagBits)
        f.put((alarms & bit) ? 1 : 0);
    for (size_t i = 0; i < 9; ++i)
        f.decimal("TPRESS", 1, i);
    for (size_t i = 0; i < 9; ++i)
        f.put(f.value("TPERCENT", i).truncated());
    f.integer("TIMEREMAINMINS").integer("CEILINGZONE").decimal("CEILINGDEPTHFEET", 1);
    f.decimal("DISPCEILDEPTHFEET", 1).integer("DECOMPRESS").decimal("CYLINDERPRESSUREPSI", 1);
    f.integer("AIRTIMEMINS").integer("OTUPCT").integer("CNSPCT").decimal("ASCRATEFEET_MIN", 2);
    // The oxygen percentage closes the record and comes from the caller, because run() works it
    // out with the help of another table.
    f.integer("SAFETYZONE").integer("SAFETYTIMESECS").put(o2Percent);
    return f.out;
}

CommaRecord gearRecord(SourceTable &gear, const TpsRecord &item, TextConverter &text)
{
    Fill f(gear, item, &text);
    f.integer("DIVESYSID").text("DGDESCRIPTION", 40).integer("DGTYPE");
    return f.out;
}

CommaRecord noteRecord(int64_t diveSysId, const std::string &line, bool lastPiece, TextConverter &text)
{
    CommaRecord r;
    r.integer(diveSysId);
    // Pieces are cut at a fixed length, so blanks at the end of one may separate two words and
    // must be kept; after the last piece there is only padding, which may be trimmed.
    if (lastPiece)
        r.text(text(line));
    else
        r.untrimmedText(text(line));
    return r;
}

// This and the location, site, buddy and kit functions share the signature of Export's Builder
// pointer, through which writeAll calls them; changing one means changing the pointer and the
// rest.
CommaRecord boatRecord(SourceTable &boats, const TpsRecord &boat, TextConverter &text)
{
    Fill f(boats, boat, &text);
    f.integer("BOATLUSYSID").text("BOATNAME", 30).text("PHONENUMBER", 20).text("NOTES", 2048);
    return f.out;
}

CommaRecord locationRecord(SourceTable &locations, const TpsRecord &location, TextConverter &text)
{
    Fill f(locations, location, &text);
    f.integer("LOCATIONLUSYSID").text("LOCATION", 40);
    return f.out;
}

CommaRecord siteRecord(SourceTable &sites, const TpsRecord &site, TextConverter &text)
{
    Fill f(sites, site, &text);
    f.integer("SITELUSYSID").integer("LOCATIONSYSID").text("SITE", 40).text("DIVETYPE", 20);
    f.text("BOTTOMCOND", 20).text("LAT", 15).text("LON", 15).text("PHONENUMBER", 20);
    // Both long texts are cut at 1000 stored bytes, whereas boatRecord allows its notes 2048.
    f.text("NOTES", 1000).text("EMGDIRECTIONS", 1000);
    return f.out;
}

CommaRecord buddyRecord(SourceTable &buddies, const TpsRecord &buddy, TextConverter &text)
{
    Fill f(buddies, buddy, &text);
    f.integer("BUDDYLUSYSID").text("BUDDY", 40).text("PHONENUMBER", 20).text("ADDRESS", 40);
    f.text("CITY", 30).text("STATE_PROVINCE", 20).text("POSTALCODE", 15).text("COUNTRY", 20);
    f.text("NOTES", 1000);
    return f.out;
}

CommaRecord kitRecord(SourceTable &kits, const TpsRecord &kit, TextConverter &text)
{
    Fill f(kits, kit, &text);
    f.integer("KITSYSID").text("KITNAME", 40);
    return f.out;
}

// Reads no table: run() looks the gear name up in GEARBAG and passes it as stored, and it is
// converted here. An empty name still fills its column.
CommaRecord kitContentRecord(int64_t kitSysId, const std::string &gearName, TextConverter &text)
{
    CommaRecord r;
    r.integer(kitSysId).text(text(gearName));
    return r;
}

} // namespace qzexport
