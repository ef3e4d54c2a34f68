// The previous logbook version's tables, field by field in their stored order and types.
#include "LegacyLogbookBuilder.h"

#include <stdexcept>

namespace tpstest
{

// Builds a logbook database for tests: the constructor declares the tables and columns, and the
// row methods then add records to them. The order of the calls is the stored column order, so
// moving a line changes the layout. Options decide which optional tables exist and how dive notes
// are kept, and the row methods depend on those choices. Each row method fills in the identifying
// columns and returns the row, so the caller can chain the remaining values. This overload uses
// the default options.
LegacyLogbookBuilder::LegacyLogbookBuilder(const std::string &versionText)
    : LegacyLogbookBuilder(versionText, Options{})
{
}

LegacyLogbookBuilder::LegacyLogbookBuilder(const std::string &versionText, Options options)
    : options_(options), writer_(options.writer)
{
    using T = TpsType;
    // A prefix test: "1.3" and "1.35" both match, "11.3" does not. It decides whether two DIVES
    // columns are left out further down.
    const bool v13 = versionText.rfind("1.3", 0) == 0;

    // The version table gets its single row here, with the text exactly as the caller gave it.
    writer_.addTable("VKVERSION", "VER")
        .text("VJBVERSIONSTR", 20)
        .addRow()
        .setText("VJBVERSIONSTR", versionText);

    auto &dives = writer_.addTable("DIVES", "DIV");
    // As text, NOTES is the first column of DIVES; as a memo it is declared after all the other
    // columns. The two layouts therefore differ in the position of every column, not just in the
    // type of one.
    if (!options.notesAsMemo)
        dives.text("NOTES", 8100);
    for (auto name : {"DIVESYSID", "SERIESSYSID", "SERIES", "DIVENUMBER", "DCSERIALNUMBER"})
        dives.field(name, T::Long);
    dives.text("DCPERSONALDATA", 30).field("DCDIVENUMBER", T::Long);
    for (auto name : {"DCDEVICEMODEL", "DCDEVICEVERSION", "DCALTITUDEMODE", "DCPERSONALMODE", "DCDEVICEMODE"})
        dives.field(name, T::Byte);
    dives.field("DCSAMPLERATESEC", T::UShort).field("DIVEDATE", T::Long);
    for (auto name : {"LOCATION", "SITE", "WEATHER", "WATERVISIBILITY"})
        dives.text(name, 40);
    for (auto name : {"AIRTEMPF", "WATERTEMPF", "WATERTEMPATENDF"})
        dives.field(name, T::Short);
    dives.text("BUDDY", 40).text("DIVEMASTER", 40).text("BOATNAME", 30);
    dives.decimal("CYLINDERSIZE", 5, 5).field("CYLINDERUNITS", T::Byte).text("CYLINDERDESC", 30);
    for (auto name :
         {"CYLINDERWORKPRESSUREPSI", "CYLINDERSTARTPRESSUREPSI", "CYLINDERENDPRESSUREPSI", "SACRATE"})
        dives.decimal(name, 5, 4);
    dives.field("SACUNITSCDE", T::Byte).field("DIVETIMESEC", T::ULong).field("SURFACEINTERVALSEC", T::ULong);
    dives.field("TIMEOFDAY", T::Long).decimal("MAXDEPTHFEET", 6, 8).decimal("MEANDEPTHFEET", 6, 8);
    for (auto name : {"USERFIELD1", "USERFIELD2", "USERFIELD3", "USERFIELD4", "USERFIELD5"})
        dives.text(name, 40);
    for (auto name : {"MARKED", "PRINTDIVE", "SENTTODAN", "O2PCT", "OTUPCT", "CNSPCT"})
        dives.field(name, T::Byte);
    dives.field("IMAGEID", T::Long).decimal("WEIGHT", 5, 4);
    // PREVTPRESS and PREVTPERCENT are declared with the same types and sizes as TPRESS and
    // TPERCENT in PROFILE; keep the pairs alike.
    dives.decimal("PREVTPRESS", 10, 16, 9)
        .field("PREVTPERCENT", T::UShort, 9)
        .field("PREVDECOMPRESS", T::Short);
    dives.field("PREVFDAY", T::Real).decimal("PREVMAXDEPTHFEET", 6, 8).field("ERRORMODESEGMENT", T::Long);
    dives.field("HOWENTERED", T::UShort).field("MODIFY", T::UShort);
    for (auto name : {"VRNDIVETIMEADJUST", "DIRTY", "NOPROFILE"})
        dives.field(name, T::Byte);
    dives.decimal("PO2MAX", 2, 1).field("FREEDIVE", T::Byte);
    // Version 1.3 databases end their plain columns at FREEDIVE, so setting either of these
    // columns makes sense only for other versions.
    if (!v13)
        dives.field("RGBMPCT", T::Byte).field("HPTRANSMITTERENABLED", T::Byte);
    if (options.notesAsMemo)
        dives.memo("NOTES", 8100);
    // The value 0x10 goes with the keys on a table's own id, in DIVES, PROFILE and GEARBAG;
    // KEYDIVE and KEYPROFILE are declared without it.
    dives.key("KEYSYSID", {"DIVESYSID"}, 0x10);

    auto &profile = writer_.addTable("PROFILE", "PRO");
    profile.field("PROFILESYSID", T::Long).field("DIVESYSID", T::Long).field("SEGNUMBER", T::UShort);
    profile.decimal("DEPTHFEET", 6, 8).field("ALARMS", T::ULong);
    profile.decimal("TPRESS", 10, 16, 9).field("TPERCENT", T::UShort, 9);
    profile.field("TIMEREMAINMINS", T::Short).field("CEILINGZONE", T::Short);
    profile.decimal("CEILINGDEPTHFEET", 6, 8).decimal("DISPCEILDEPTHFEET", 3, 1).field("DECOMPRESS", T::Byte);
    profile.decimal("CYLINDERPRESSUREPSI", 3, 1);
    for (auto name : {"AIRTIMEMINS", "OTUPCT", "CNSPCT"})
        profile.field(name, T::Byte);
    profile.decimal("ASCRATEFEET_MIN", 3, 2).field("SAFETYZONE", T::Short).field("SAFETYTIMESECS", T::UShort);
    // KEYDIVE puts the segment number after the dive id, so the samples of one dive sort together
    // and in segment order.
    profile.key("KEYSYSID", {"PROFILESYSID"}, 0x10).key("KEYDIVE", {"DIVESYSID", "SEGNUMBER"});

    // Notes hang on a profile sample through PROFILESYSID, not on the dive; the dive is found
    // through the PROFILE row.
    writer_.addTable("SEGNOTES", "SEG")
        .field("SEGNOTESSYSID", T::Long)
        .field("PROFILESYSID", T::Long)
        .text("NOTE", 80);

    auto &gear = writer_.addTable("DIVEGEAR", "DGR");
    gear.field("DIVEGEARSYSID", T::Long)
        .field("DIVESYSID", T::Long)
        .text("DGDESCRIPTION", 40)
        .field("DGTYPE", T::Byte);
    // The only key here is by dive; DIVEGEARSYSID has none.
    gear.key("KEYDIVE", {"DIVESYSID"});

    // The lookup tables repeat names that DIVES stores as text, not as ids. Their widths match the
    // DIVES columns, for example 30 for BOATNAME and 40 for LOCATION, so a name that fits one fits
    // the other.
    writer_.addTable("BOATLU", "BOA")
        .field("BOATLUSYSID", T::Long)
        .text("BOATNAME", 30)
        .text("PHONENUMBER", 20)
        .memo("NOTES", 2048);
    writer_.addTable("LOCATIONLU", "LOC").field("LOCATIONLUSYSID", T::Long).text("LOCATION", 40);
    auto &sites = writer_.addTable("SITELU", "SIT");
    sites.field("SITELUSYSID", T::Long).field("LOCATIONSYSID", T::Long).text("SITE", 40).text("DIVETYPE", 20);
    sites.text("BOTTOMCOND", 20).text("LAT", 15).text("LON", 15).text("PHONENUMBER", 20);
    sites.memo("NOTES", 1000).memo("EMGDIRECTIONS", 1000);
    auto &buddies = writer_.addTable("BUDDYLU", "BUD");
    buddies.field("BUDDYLUSYSID", T::Long).text("BUDDY", 40).text("PHONENUMBER", 20).text("ADDRESS", 40);
    buddies.text("CITY", 30).text("STATE_PROVINCE", 20).text("POSTALCODE", 15).text("COUNTRY", 20);
    buddies.memo("NOTES", 1000);
    writer_.addTable("WEATHERLU", "WEA").field("WEATHERLUSYSID", T::Long).text("WEATHER", 40);
    writer_.addTable("VISIBILITYLU", "VIS").field("VISIBILITYLUSYSID", T::Long).text("WATERVISIBILITY", 40);

    // Without this option the table does not exist at all, and gasChange() throws.
    if (options.gasChanges) {
        auto &gas = writer_.addTable("GASCHANGE", "GAS");
        gas.field("GASCHANGESYSID", T::Long).field("PROFILESYSID", T::Long).field("O2PCT", T::Byte);
        gas.key("KEYPROFILE", {"PROFILESYSID"});
    }
    if (options.kits)
        writer_.addTable("KITS", "KIT").field("KITSYSID", T::Long).text("KITNAME", 40);
    // Links a kit to gear bag items by their ids. The option is independent of kits and gearBag,
    // so a test can have the links without either table they refer to.
    if (options.kitContents)
        writer_.addTable("KITSTOGB", "KTG")
            .field("KITTOGBSYSID", T::Long)
            .field("KITSYSID", T::Long)
            .field("GEARBAGSYSID", T::Long);
    if (options.gearBag) {
        auto &bag = writer_.addTable("GEARBAG", "GBG");
        bag.field("GEARBAGSYSID", T::Long).text("DESCRIPTION", 40).text("MANUFACTURER", 30);
        bag.text("MANPHONENUMBER", 20).field("DATEPURCHASED", T::Long).decimal("COST", 4, 2);
        bag.text("SERIALNUMBER", 20).text("DATELASTSERVICED", 20).field("DATEOFNEXTSERVICE", T::Long);
        bag.key("KEYSYSID", {"GEARBAGSYSID"}, 0x10);
    }
}

// Turns a missing table into an exception naming it, so a test that forgot an option fails here
// instead of through a null pointer.
TableBuilder &LegacyLogbookBuilder::table(const std::string &name)
{
    TableBuilder *found = writer_.table(name);
    if (!found)
        throw std::invalid_argument("no such table in this database: " + name);
    return *found;
}

// Sets nothing but the id, and does not check whether it is already in use.
Row &LegacyLogbookBuilder::dive(int32_t diveSysId)
{
    return table("DIVES").addRow().set("DIVESYSID", diveSysId);
}

// The dive id and segment together form the KEYDIVE entry: profile(101, 7, 1) is sample 101, filed
// as segment 1 of dive 7. No check is made that dive 7 exists.
Row &LegacyLogbookBuilder::profile(int32_t profileSysId, int32_t diveSysId, int segment)
{
    return table("PROFILE")
        .addRow()
        .set("PROFILESYSID", profileSysId)
        .set("DIVESYSID", diveSysId)
        .set("SEGNUMBER", segment);
}

// The change belongs to a sample, so profileSysId must be the id given to profile(), not a dive
// id.
Row &LegacyLogbookBuilder::gasChange(int32_t gasChangeSysId, int32_t profileSysId, int o2Percent)
{
    return table("GASCHANGE")
        .addRow()
        .set("GASCHANGESYSID", gasChangeSysId)
        .set("PROFILESYSID", profileSysId)
        .set("O2PCT", o2Percent);
}

// Gear is tied to the dive directly by diveSysId; it needs no GEARBAG row.
Row &LegacyLogbookBuilder::gear(int32_t gearSysId, int32_t diveSysId, const std::string &description,
                                int type)
{
    return table("DIVEGEAR")
        .addRow()
        .set("DIVEGEARSYSID", gearSysId)
        .set("DIVESYSID", diveSysId)
        .setText("DGDESCRIPTION", description)
        .set("DGTYPE", type);
}

void LegacyLogbookBuilder::setNotes(Row &dive, const std::string &notes)
{
    // Must follow the same option as the constructor, which declared NOTES as either a memo or a
    // text column. The row should come from dive().
    if (options_.notesAsMemo)
        dive.setMemo("NOTES", notes);
    else
        dive.setText("NOTES", notes);
}

} // namespace tpstest
