// ExportLog: the previous logbook version's database written out as the ten files of the CSV set.
#include "ExportNames.h"
#include "ExportRecords.h"
#include "QzExport.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace qzexport
{
namespace
{

using legacy::CommaFile;
using legacy::FileError;

// Checks the request, then copies records from the source tables into ten comma files. exportLog
// works out the names, creates the files, opens the database and tests its version; openSources
// opens the tables, and Export::run fills the files through the record builders. The enumerators
// index the file array and follow the suffix order in csvSetNames, so the two must change
// together. A failure that ends the export returns a negative code, and once filling has begun it
// also removes the files.
enum File { Dives, Profiles, Gear, Notes, Boats, Locations, Sites, Buddies, Kits, KitContents };

bool acceptedVersion(const std::string &text)
{
    // rfind with position 0 tests only the start of the text, so "1.4.2" and "2.0" pass while
    // "1.2" does not; exportLog answers that with -1000.
    return text.rfind("1.4", 0) == 0 || text.rfind("1.3", 0) == 0 || text.rfind('2', 0) == 0;
}

// Each flag belongs to an optional table and is set by openSources. While it is false the table
// did not open, and run() leaves it alone.
struct Sources {
    SourceTable dives, profile, segmentNotes, gear, boats, locations, sites, buddies, gasChanges;
    SourceTable kits, kitContents, gearBag;
    bool hasGasChanges = false;
    bool hasKits = false;
    bool hasKitContents = false;
};

// Opens the source tables; 0 or the stage's result code.
int32_t openSources(const legacy::TopSpeedFile &file, bool version13, Sources &s)
{
    struct Required {
        SourceTable *table;
        const char *name;
        std::span<const WantedField> layout;
    };
    const Required batch[] = {
        {&s.dives, "DIVES", diveLayout(version13)},
        {&s.profile, "PROFILE", profileLayout()},
        {&s.gear, "DIVEGEAR", gearLayout()},
        {&s.boats, "BOATLU", boatLayout()},
        {&s.locations, "LOCATIONLU", locationLayout()},
        {&s.sites, "SITELU", siteLayout()},
        {&s.buddies, "BUDDYLU", buddyLayout()},
    };
    // The first table that fails ends the export, so the code describes that one even if later
    // ones would fail too.
    for (const Required &r : batch)
        if (FileError e = r.table->open(file, r.name, r.layout); e != FileError::None)
            return -(legacy::code(e) + 3000);
    // SEGNOTES is part of the database but nothing of it is exported.
    s.segmentNotes.open(file, "SEGNOTES", {});

    // NotFound is let through here and leaves the flag false; another error means the table is
    // there but cannot be used, and ends the export.
    FileError e = s.gasChanges.open(file, "GASCHANGE", gasChangeLayout());
    if (e != FileError::None && e != FileError::NotFound)
        return -(legacy::code(e) + 3000);
    s.hasGasChanges = e == FileError::None;

    e = s.kits.open(file, "KITS", kitLayout());
    if (e != FileError::None && e != FileError::NotFound)
        return -(legacy::code(e) + 4000);
    s.hasKits = e == FileError::None;
    e = s.kitContents.open(file, "KITSTOGB", kitContentLayout());
    if (e != FileError::None && e != FileError::NotFound)
        return -(legacy::code(e) + 4000);
    s.hasKitContents = e == FileError::None;

    // Unlike the two kit tables, GEARBAG is required: NotFound also ends the export here.
    if (FileError g = s.gearBag.open(file, "GEARBAG", gearBagLayout()); g != FileError::None)
        return -(legacy::code(g) + 5000);
    return 0;
}

// Holds the files and sources by reference, so both must outlive it. It neither closes nor
// discards files; exportLog does that once run() has returned or thrown.
class Export
{
public:
    Export(std::array<CommaFile, CsvFileCount> &files, Sources &sources, const std::string &codePage)
        : files_(files), s_(sources), text_(codePage)
    {
    }

    // 0, or the code of the first read or write failure.
    int32_t run()
    {
        // Indexing on the dive's id puts the rows of one dive next to each other, so each dive
        // needs one search instead of a pass over the whole table.
        auto profiles = indexOn(s_.profile, "DIVESYSID");
        auto gear = indexOn(s_.gear, "DIVESYSID");
        std::optional<legacy::TopSpeedIndex> gasChanges;
        if (s_.hasGasChanges)
            gasChanges.emplace(indexOn(s_.gasChanges, "PROFILESYSID"));

        for (const legacy::TpsRecord &dive : s_.dives.records()) {
            const legacy::Decimal diveId = s_.dives.number(dive, "DIVESYSID");
            if (!write(Dives, diveRecord(s_.dives, dive, text_), s_.dives))
                return result_;

            int64_t previousO2 = 0;
            // Starts at the first sample whose id is not below the dive's and stops at the first
            // foreign one. With ids 3, 3, 5, 8, dive 5 starts at position 2 and stops at 3; dive 4
            // also starts at 2 but stops there at once, writing nothing.
            for (size_t i = profiles.lowerBound({diveId}); i < profiles.size(); ++i) {
                const legacy::TpsRecord &sample = profiles[i];
                if (s_.profile.number(sample, "DIVESYSID") != diveId)
                    break;
                // Stays 0 for a sample whose ALARMS lack the gas change bit.
                int64_t o2 = 0;
                if (s_.profile.number(sample, "ALARMS").truncated() & GasChangeAlarm) {
                    if (gasChanges) {
                        size_t g = gasChanges->lowerBound({s_.profile.number(sample, "PROFILESYSID")});
                        o2 = g < gasChanges->size()
                                 ? s_.gasChanges.number((*gasChanges)[g], "O2PCT").truncated()
                                 : 1;
                    } else {
                        o2 = previousO2;
                    }
                }
                previousO2 = o2;
                // The GASCHANGE read is checked after the append. Its failure still makes run()
                // return a code, on which exportLog discards the files, including the row just
                // added.
                if (!write(Profiles, profileRecord(s_.profile, sample, o2), s_.profile) ||
                    (gasChanges && !readable(s_.gasChanges, 3000)))
                    return result_;
            }

            for (size_t i = gear.lowerBound({diveId}); i < gear.size(); ++i) {
                if (s_.gear.number(gear[i], "DIVESYSID") != diveId)
                    break;
                if (!write(Gear, gearRecord(s_.gear, gear[i], text_), s_.gear))
                    return result_;
            }

            // The notes are read and checked on their own, because the pieces below are built from
            // this string and noteRecord reads no table.
            std::string notes = s_.dives.text(dive, "NOTES", NotesLength);
            if (!readable(s_.dives, 3000))
                return result_;
            const std::vector<std::string> pieces = noteLines(notes);
            for (size_t i = 0; i < pieces.size(); ++i)
                if (!write(Notes, noteRecord(diveId.truncated(), pieces[i], i + 1 == pieces.size(), text_),
                           s_.dives))
                    return result_;
        }

        // The || stops at the first failing table, so result_ keeps that table's code.
        if (!writeAll(Boats, s_.boats, boatRecord) || !writeAll(Locations, s_.locations, locationRecord) ||
            !writeAll(Sites, s_.sites, siteRecord) || !writeAll(Buddies, s_.buddies, buddyRecord))
            return result_;
        if (s_.hasKits && !writeAll(Kits, s_.kits, kitRecord, 4000))
            return result_;
        if (s_.hasKitContents) {
            auto bag = indexOn(s_.gearBag, "GEARBAGSYSID");
            for (const legacy::TpsRecord &content : s_.kitContents.records()) {
                size_t g = bag.lowerBound({s_.kitContents.number(content, "GEARBAGSYSID")});
                std::string name =
                    g < bag.size() ? s_.gearBag.text(bag[g], "DESCRIPTION", 40) : std::string();
                auto record =
                    kitContentRecord(s_.kitContents.number(content, "KITSYSID").truncated(), name, text_);
                // The name comes from GEARBAG and the ids from KITSTOGB, so both tables are
                // checked, each with its own stage number, before the record is appended.
                if (!readable(s_.gearBag, 5000) || !write(KitContents, record, s_.kitContents, 4000))
                    return result_;
            }
        }
        return 0;
    }

private:
    using Builder = legacy::CommaRecord (*)(SourceTable &, const legacy::TpsRecord &, TextConverter &);

    bool writeAll(File file, SourceTable &table, Builder build, int stage = 3000)
    {
        for (const legacy::TpsRecord &record : table.records())
            if (!write(file, build(table, record, text_), table, stage))
                return false;
        return true;
    }

    // Appends the record unless reading it failed; on failure the result is set.
    bool write(File file, const legacy::CommaRecord &record, const SourceTable &source, int stage = 3000)
    {
        // The record was built while the arguments were evaluated, so an error from reading its
        // fields is already known here and keeps an incomplete record out of the file.
        if (!readable(source, stage))
            return false;
        if (!files_[file].append(record)) {
            // The enumerator gives the code: a failed append to Notes, which is 3, returns -104.
            // Creating and closing files use the same numbering.
            result_ = -(101 + int32_t(file));
            return false;
        }
        return true;
    }

    bool readable(const SourceTable &source, int stage)
    {
        if (source.error() == FileError::None)
            return true;
        result_ = -(legacy::code(source.error()) + stage);
        return false;
    }

    std::array<CommaFile, CsvFileCount> &files_;
    Sources &s_;
    TextConverter text_;
    int32_t result_ = 0;
};

int32_t exportLog(const ExportLogBlock &callerBlock)
{
    // Everything below reads this copy, so a later change to the caller's block does not affect
    // the run.
    ExportLogBlock block;
    std::memcpy(&block, &callerBlock, sizeof block);
    const std::string importName = blockText(block.IMPORTFILENAME, sizeof block.IMPORTFILENAME);
    const auto names = csvSetNames(blockText(block.EXPORTFILENAME, sizeof block.EXPORTFILENAME));
    if (!names)
        return -10;
    if (!fileExists(importName))
        return -20;

    // The files are created before the database is opened, so a target that cannot be created is
    // reported without reading the source.
    std::array<CommaFile, CsvFileCount> files;
    for (size_t i = 0; i < CsvFileCount; ++i)
        if (files[i].create((*names)[i]) != FileError::None)
            return -(101 + int32_t(i));

    // The whole file is read and checked here, so that a damaged file fails before anything is written.
    legacy::TopSpeedFile database;
    if (FileError e = database.open(importName); e != FileError::None)
        return -(legacy::code(e) + 2000);
    // The two errors are kept apart because they answer with different ranges: 2000 for opening
    // the version table, 3000 for reading it.
    VersionText version = readVersionText(database);
    if (version.openError != FileError::None)
        return -(legacy::code(version.openError) + 2000);
    if (version.readError != FileError::None)
        return -(legacy::code(version.readError) + 3000);
    if (!acceptedVersion(version.text))
        return -1000;

    Sources sources;
    if (int32_t result = openSources(database, version.text.rfind("1.3", 0) == 0, sources); result != 0)
        return result;

    // From here on the files fill; a failure removes them all, so that none of them looks complete.
    auto discardAll = [&] {
        for (CommaFile &f : files)
            f.discard();
    };
    int32_t result;
    // guardedCall catches exceptions too, but by then these files would be out of reach; only here
    // can they still be discarded.
    try {
        result = Export(files, sources, legacy::CodePage::settingName()).run();
    } catch (...) {
        // Out of memory while the files filled: they must not stay behind looking complete.
        result = -(legacy::code(FileError::ReadFailed) + 3000);
    }
    if (result != 0) {
        discardAll();
        return result;
    }
    // Success is reported only after the last close. If one fails, the files already closed are
    // discarded along with the rest, so no partial set remains.
    for (size_t i = 0; i < CsvFileCount; ++i) {
        if (files[i].close() != FileError::None) {
            discardAll();
            return -(101 + int32_t(i));
        }
    }
    return 0;
}

} // namespace
} // namespace qzexport

extern "C" int32_t ExportLog(const ExportLogBlock *block)
{
    // The failure code given here answers exceptions thrown outside the inner try, such as running
    // out of memory while the names are built or the tables opened.
    return qzexport::guardedCall(block, qzexport::exportLog,
                                 -(legacy::code(legacy::FileError::ReadFailed) + 3000));
}
