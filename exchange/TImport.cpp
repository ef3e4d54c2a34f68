// The item readers of the previous version's CSV set: sites, locations, boats, dive kits and the gear of
// one dive, each in the folder of its kind.
#include "exchange/TImport.h"

#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>
#include <QVariantList>

namespace
{

using exchange::CsvField;
using exchange::ImportFailure;

// Icon numbers handed to AddItem with each new item. They are independent of the item kind, so a
// new kind needs both a kind and an icon.
constexpr int IconGear = 5;
constexpr int IconSite = 8;
constexpr int IconLocation = 9;
constexpr int IconBoat = 10;
constexpr int IconDiveKit = 18;

// Text numbers that FixString turns into a folder's name. They are used only when a folder has to
// be created.
constexpr int TextLocations = 12115;
constexpr int TextDiveGear = 12117;
constexpr int TextBoats = 13404;

} // namespace

// The data module is borrowed, not owned. A null pointer is accepted here and is reported only
// when a reader first calls Data().
TImport::TImport(TNembo9Data *data) : m_data(data) {}

TImport::~TImport() = default;

// Every access to the logbook goes through here, so a missing one becomes an ImportFailure that
// the readers' handlers can show, instead of a null dereference.
TNembo9Data &TImport::Data() const
{
    if (m_data == nullptr)
        throw ImportFailure(QCoreApplication::translate("TImport", "No logbook is open."));
    return *m_data;
}

void TImport::ProgressMaximum(int maximum) const
{
    // Calling an empty std::function throws, so an unset callback has to be skipped for the
    // readers to run without a wizard.
    if (ProgressStart)
        ProgressStart(maximum);
}

void TImport::Progress(int position) const
{
    if (ProgressStep)
        ProgressStep(position);
}

// For example, AddBoats without a logbook shows "TImport::AddBoats -> No logbook is open."
void TImport::ShowFailure(const char *reader, const QString &text) const
{
    platform::ShowMessage(QStringLiteral("TImport::") + QLatin1String(reader) + QStringLiteral(" -> ") +
                          text);
}

// The kinds are tried in the order given, so an earlier kind wins when two items share a name. A
// hit leaves the tree data set on the found row, which is where ITEMID is read; ReadDiveLine
// relies on the same position to edit the site's PARENT.
int TImport::FindItem(const QString &name, std::initializer_list<int> kinds)
{
    TNembo9Data &data = Data();
    for (int kind : kinds)
        if (data.LocateDataSetRecord(data.TreeSlot, QStringLiteral("NAME;TYPE"), QVariantList{name, kind},
                                     false, true))
            return data.ReadField(data.TreeSlot, QStringLiteral("ITEMID")).toInt();
    return 0;
}

int TImport::InsertItem(int kind, int icon, const QString &name, const QString &notes, int parent)
{
    // Refreshed and located, so that the next lookup of the same name finds the new row.
    const int id = Data().AddItem(kind, icon, name, notes, parent, true, true);
    // An id of 0 or less means that no row was added. Throwing here means callers can use the
    // returned id as a parent or gear id without testing it.
    if (id <= 0)
        throw ImportFailure(QCoreApplication::translate("TImport", "'%1' could not be stored.").arg(name));
    return id;
}

// ------------------------------------------------------------------------------------- sites, locations

int TImport::ItemFolder(int folderId, int folderText)
{
    // Passing 0 forces a new folder, as AddBoats does.
    if (folderId >= 1)
        return folderId;
    TNembo9Data &data = Data();
    return data.AddItemFolder(ikFolder, FixString(folderText), data.CurrentUserId, true, true);
}

// The caller sets count to 0 first. It is a reference rather than a return value so that it
// survives an exception: if the fourth row throws after three were added, the caller still holds
// 3.
void TImport::ImportRows(const QString &path, int &count,
                         const std::function<bool(const QStringList &)> &store)
{
    const QStringList lines = exchange::LoadCsvLines(path);
    RowCount = static_cast<int>(lines.size());
    ProgressMaximum(RowCount);
    // The index is a member, so it stays on the row being stored, even after store throws. It
    // counts from 0, while the progress position counts from 1.
    for (RowIndex = 0; RowIndex < RowCount; ++RowIndex) {
        Progress(RowIndex + 1);
        if (store(exchange::SplitCsvRow(lines[RowIndex])))
            ++count;
    }
}

int TImport::AddSites(const QString &path)
{
    CurrentFolderId = ItemFolder(Data().SitesFolderId, TextLocations);
    int count = 0;
    ImportRows(path, count, [this](const QStringList &row) {
        const QString &site = CsvField(row, 2);
        // A "0" in field 2 stands for no name there, and field 3 is taken instead: "0" followed by
        // "Reef" gives the site "Reef".
        const QString name = site == QLatin1String("0") ? CsvField(row, 3) : site;
        const QString notes = CsvField(row, 4);
        // An empty row of the old site table names nothing: a site without a name is no site.
        if (name.trimmed().isEmpty() || FindItem(name, {ikSite}) > 0)
            return false;
        InsertItem(ikSite, IconSite, name, notes, CurrentFolderId);
        return true;
    });
    return count;
}

int TImport::AddLocations(const QString &path)
{
    // Declared outside the try block so that the handler can still return the rows added before
    // the failure.
    int count = 0;
    try {
        CurrentFolderId = ItemFolder(Data().LocationFolderId, TextLocations);
        ImportRows(path, count, [this](const QStringList &row) {
            const QString &name = CsvField(row, 1);
            // Only locations are compared, so a site of the same name does not block the row. A
            // name repeated within the file is stored once, because InsertItem makes the first one
            // findable.
            if (FindItem(name, {ikLocation}) > 0)
                return false;
            InsertItem(ikLocation, IconLocation, name, QString(), CurrentFolderId);
            return true;
        });
        return count;
    } catch (const std::exception &e) {
        ShowFailure("AddLocations", QString::fromStdString(e.what()));
        return count;
    }
}

// ------------------------------------------------------------------------------------------------ boats

int TImport::AddBoats(const QString &path)
{
    int count = 0;
    try {
        // Boats get a new folder on every import.
        CurrentFolderId = ItemFolder(0, TextBoats);
        ImportRows(path, count, [this](const QStringList &row) {
            const QString &name = CsvField(row, 1);
            // Field 3 comes before field 2: "A" in field 2 and "B" in field 3 give "B A". The
            // blank is added even when both are empty.
            const QString notes = CsvField(row, 3) + QLatin1Char(' ') + CsvField(row, 2);
            // There is no lookup by name here, so importing the same file twice stores its boats
            // twice.
            InsertItem(ikBoat, IconBoat, name, notes, CurrentFolderId);
            return true;
        });
        return count;
    } catch (const std::exception &e) {
        ShowFailure("AddBoats", QString::fromStdString(e.what()));
        return count;
    }
}

// ----------------------------------------------------------------------------------------- gear and kits

int TImport::GearFolder()
{
    return ItemFolder(Data().GearFolderId, TextDiveGear);
}

int TImport::AddDiveKits(const QString &kitPath, const QString &kitGearPath)
{
    int count = 0;
    try {
        // Fetched before the files are read, so the gear folder is created, if there is none, even
        // when the kit file is empty.
        const int folder = GearFolder();
        const QStringList kits = exchange::LoadCsvLines(kitPath);
        const QStringList kitGear = exchange::LoadCsvLines(kitGearPath);
        ProgressMaximum(static_cast<int>(kits.size()));
        for (qsizetype k = 0; k < kits.size(); ++k) {
            Progress(static_cast<int>(k) + 1);
            const QStringList kit = exchange::SplitCsvRow(kits[k]);
            const QString &kitName = CsvField(kit, 1);
            // A kit that exists by name (as a kit or as gear) is counted but gets no further gear.
            if (FindItem(kitName, {ikDiveKit, ikGear}) <= 0) {
                const int kitId = InsertItem(ikDiveKit, IconDiveKit, kitName, QString(), folder);
                const double kitKey = exchange::CsvNumber(kit, 0, false);
                // The whole gear file is scanned for each new kit, so a kit's gear lines need not
                // stand together or follow the order of the kits.
                for (const QString &line : kitGear) {
                    const QStringList gear = exchange::SplitCsvRow(line);
                    if (exchange::CsvNumber(gear, 0, false) != kitKey)
                        continue;
                    const QString &gearName = CsvField(gear, 1);
                    // Existing gear is reused by name, so gear shared by several kits is created
                    // once and then copied into each of them.
                    int gearId = FindItem(gearName, {ikGear, ikDiveKit});
                    if (gearId <= 0)
                        gearId = InsertItem(ikGear, IconGear, gearName, QString(), folder);
                    if (Data().CopyGearAsNewDiveItem(gearId, kitId) <= 0)
                        throw ImportFailure(QCoreApplication::translate(
                                                "TImport", "'%1' could not be placed in the kit '%2'.")
                                                .arg(gearName, kitName));
                }
            }
            // Reached only after all the gear of a new kit is in place, so a kit whose gear fails
            // is not counted.
            ++count;
        }
        return count;
    } catch (const std::exception &e) {
        ShowFailure("AddDiveGear", QString::fromStdString(e.what()));
        return count;
    }
}

// There is no handler here on purpose of the callers: StoreDive needs the exception to roll the
// whole dive back, and AddDiveGear shows it.
void TImport::StoreDiveGear(const std::vector<QStringList> &rows, int itemId)
{
    const int folder = GearFolder();
    for (const QStringList &row : rows) {
        const QString &name = CsvField(row, 1);
        int gearId = FindItem(name, {ikGear, ikDiveKit});
        if (gearId <= 0) {
            // Field 2 decides the kind only for an item that has to be created: 2 gives a dive
            // kit, any other number gives gear. An item found by name keeps its own kind.
            const bool kit = exchange::CsvNumber(row, 2, false) == 2;
            gearId =
                InsertItem(kit ? ikDiveKit : ikGear, kit ? IconDiveKit : IconGear, name, QString(), folder);
        }
        if (Data().CopyGearAsNewDiveItem(gearId, itemId) <= 0)
            throw ImportFailure(
                QCoreApplication::translate("TImport", "'%1' could not be linked to the dive.").arg(name));
    }
}

int TImport::AddDiveGear(const QString &path, int diveId, int itemId)
{
    try {
        const QStringList lines = exchange::LoadCsvLines(path);
        std::vector<QStringList> rows;
        for (const QString &line : lines) {
            QStringList row = exchange::SplitCsvRow(line);
            // The rows are collected before anything is stored, so a failure while reading the
            // file leaves the dive's gear untouched.
            if (exchange::CsvNumber(row, 0, false) == diveId)
                rows.push_back(std::move(row));
        }
        StoreDiveGear(rows, itemId);
        // This counts all the lines read, not the matches: a file of 40 lines with 3 for this dive
        // answers 40.
        return static_cast<int>(lines.size());
    } catch (const std::exception &e) {
        ShowFailure("AddDiveGear", QString::fromStdString(e.what()));
        return 0;
    }
}
