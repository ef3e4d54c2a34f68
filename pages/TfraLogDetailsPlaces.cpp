// The log details page: the dive's location and site chosen from the user's place items (which the log
// keeps as their names, T_CUSTOM3 and T_CUSTOM4), new places added on the spot, the pick lists of the
// Lists table, and the captions of the five custom fields kept in the program's INI file.
#include "TfraLogDetails.h"
#include "TfraLogDetailsParts.h"

#include "datastore/TNembo9Data.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/UserDialogs.h"
#include "shell/GuardedCall.h"

#include <QComboBox>
#include <QLabel>

using logdetails::UpdatesHeld;
using logdetails::WriteField;

namespace
{

// Keeps the log's place names, the place items and the combos in step. The log stores only names,
// so GetLocationID turns the location name back into an item id, and FLocationId then narrows the
// site list. That gives the order: write and post the log row, resolve the id, refill the sites,
// and finally apply default names and announce the change. FLoading keeps the combo handlers from
// writing while a dive is being loaded. FListSlot is reused by the site list and the pick lists,
// whose rows are copied into the combos at once.
constexpr int kLocationIcon = 9;
constexpr int kSiteIcon = 8;

QString CustomKey(int index)
{
    // Keys count from 1 while indices count from 0: index 0 gives CUSTOM1 and index 4 gives
    // CUSTOM5.
    return QStringLiteral("CUSTOM%1").arg(index + 1);
}

} // namespace

// Returns -1 when no item of this user has the name, and also when the call fails, as the guard's
// fallback value. Of several items with the same name, the order by ITEMID picks the lowest id.
int TfraLogDetails::GetLocationID(const QString &name)
{
    return GuardedCall("TfraLogDetails::GetLocationID: ", -1, [&] {
        FSQL = QStringLiteral(
            "SELECT ITEMID FROM ITEMS WHERE TYPE = ? AND USERID = ? AND NAME = ? ORDER BY ITEMID");
        if (QueryInSlot(FLocationLookupSlot, FSQL,
                        {static_cast<int>(ikLocation), m_data->CurrentUserId, name}) <= 0)
            return -1;
        m_data->FirstDataSetRecord(FLocationLookupSlot);
        return m_data->ReadField(FLocationLookupSlot, QStringLiteral("ITEMID")).toInt();
    });
}

// Reads the location from the log row, resolves its id and then refills the sites, which depend on
// that id. With rebuild false the existing entries stay unless the combo is empty; the selection
// and the sites are renewed in both cases.
void TfraLogDetails::SetupLocationList(bool rebuild)
{
    GuardedCall("TfraLogDetails::SetupLocationList -> ", [&] {
        TADODataSet *log = LogDataSet();
        FLocationName =
            log->IsEmpty() ? QString() : log->FieldByName(QStringLiteral("T_CUSTOM3"))->AsString();
        FLocationId = GetLocationID(FLocationName);
        if (rebuild || dxLocation->count() == 0) {
            dxLocation->clear();
            // The blank first entry gives a log without a location something to select: the search
            // for an empty name finds it.
            dxLocation->addItem(QString());
            FSQL =
                QStringLiteral("SELECT NAME, USERID FROM ITEMS WHERE TYPE = ? AND USERID = ? ORDER BY NAME");
            if (QueryInSlot(FLocationSlot, FSQL, {static_cast<int>(ikLocation), m_data->CurrentUserId}) >=
                0) {
                m_data->FilterDataSet(FLocationSlot,
                                      QStringLiteral("USERID = %1").arg(m_data->CurrentUserId));
                TADODataSet *locations = m_data->GetDataSet(FLocationSlot);
                for (locations->First(); !locations->Eof(); locations->Next())
                    dxLocation->addItem(locations->FieldByName(QStringLiteral("NAME"))->AsString());
            }
        }
        // A text that names no location item (renamed, deleted, from a device or an import) still shows.
        if (!FLocationName.isEmpty() &&
            dxLocation->findText(FLocationName, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            dxLocation->addItem(FLocationName);
        dxLocation->setCurrentIndex(
            dxLocation->findText(FLocationName, Qt::MatchExactly | Qt::MatchCaseSensitive));
        SetupSiteList();
    });
}

// Needs FLocationId to be current, so callers resolve the location first. With no location item
// the id is -1 and the sites of all the user's locations are listed.
void TfraLogDetails::SetupSiteList()
{
    GuardedCall("TfraLogDetails::SetupSiteList -> ", [&] {
        dxSite->clear();
        TADODataSet *log = LogDataSet();
        FSiteName = log->IsEmpty() ? QString() : log->FieldByName(QStringLiteral("T_CUSTOM4"))->AsString();
        QVariantList params = {static_cast<int>(ikSite), m_data->CurrentUserId};
        FSQL = QStringLiteral("SELECT NAME, USERID, PARENT FROM ITEMS WHERE TYPE = ? AND USERID = ?");
        if (FLocationId > 0) {
            // The location's sites, and the log's own site wherever it lies.
            FSQL += QStringLiteral(" AND (PARENT = ? OR NAME = ?)");
            // Appended in the order of the placeholders: type and user are already in the list,
            // then parent, then name.
            params << FLocationId << FSiteName;
        }
        FSQL += QStringLiteral(" ORDER BY NAME");
        int selected = -1;
        if (QueryInSlot(FListSlot, FSQL, params) >= 0) {
            TADODataSet *sites = m_data->GetDataSet(FListSlot);
            for (sites->First(); !sites->Eof(); sites->Next()) {
                const QString name = sites->FieldByName(QStringLiteral("NAME"))->AsString();
                dxSite->addItem(name);
                if (name == FSiteName)
                    selected = dxSite->count() - 1;
            }
        }
        // The log's site name may match no item at all; it is then added as an entry, so that the
        // log's text still shows.
        if (selected < 0 && !FSiteName.isEmpty()) {
            dxSite->addItem(FSiteName);
            selected = dxSite->count() - 1;
        }
        dxSite->setCurrentIndex(selected);
    });
}

// Fills one combo from the Lists rows of a type and selects the entry equal to the log's column.
// Of equal entries the first is selected.
void TfraLogDetails::SetupCombo(QComboBox *combo, const QString &column, int listType)
{
    GuardedCall("TfraLogDetails::SetupCombo -> ", [&] {
        combo->clear();
        TADODataSet *log = LogDataSet();
        const QString current = log->IsEmpty() ? QString() : log->FieldByName(column)->AsString();
        FSQL = QStringLiteral(
            "SELECT Description AS Name FROM Lists WHERE TYPE = ? AND USERID = ? ORDER BY Description");
        int selected = -1;
        if (QueryInSlot(FListSlot, FSQL, {listType, m_data->CurrentUserId}) >= 0) {
            TADODataSet *entries = m_data->GetDataSet(FListSlot);
            for (entries->First(); !entries->Eof(); entries->Next()) {
                const QString text = entries->FieldByName(QStringLiteral("Name"))->AsString();
                combo->addItem(text);
                if (selected < 0 && text == current)
                    selected = combo->count() - 1;
            }
        }
        combo->setCurrentIndex(selected);
        // A text typed earlier that the list does not hold shows as the combo's text, never as an entry.
        if (selected < 0)
            combo->setEditText(current);
    });
}

void TfraLogDetails::dxLocationChange(QObject *)
{
    GuardedCall("TfraLogDetails::dxLocationChange -> ", [&] {
        TADODataSet *log = LogDataSet();
        if (FLoading || log == nullptr || log->IsEmpty())
            return;
        // Holds the log's notifications until the handler ends, so bound controls do not react
        // between the post and the refilled site list.
        UpdatesHeld held(log);
        const QString location = dxLocation->currentText();
        WriteField(log, "T_CUSTOM3", location);
        log->Post();
        // The id must follow the new name before the sites are refilled, or the list would still
        // show those of the previous location.
        FLocationId = GetLocationID(location);
        SetupSiteList();
        m_data->ApplyDefaultLogNames(FLogId, false);
        NotifyLogChanged();
    });
}

void TfraLogDetails::dxSiteChange(QObject *)
{
    GuardedCall("TfraLogDetails::dxSiteChange -> ", [&] {
        TADODataSet *log = LogDataSet();
        if (FLoading || log == nullptr || log->IsEmpty())
            return;
        UpdatesHeld held(log);
        const QString site = dxSite->currentText();
        WriteField(log, "T_CUSTOM4", site);
        log->Post();
        // The site's location comes with it; of several sites of that name the first location found.
        FSQL = QStringLiteral("SELECT NAME FROM ITEMS WHERE TYPE = ? AND ITEMID IN (SELECT PARENT FROM ITEMS "
                              "WHERE NAME = ? AND TYPE = ? AND USERID = ?) ORDER BY ITEMID");
        // A site whose parent is not an ikLocation item yields no row, and the log's location then
        // stays as it was.
        if (m_data->RefreshDataSet2(
                m_data->QuerySlot, FSQL,
                {static_cast<int>(ikLocation), site, static_cast<int>(ikSite), m_data->CurrentUserId}) > 0) {
            m_data->FirstDataSetRecord(m_data->QuerySlot);
            const QString location = m_data->ReadFieldAsString(m_data->QuerySlot, QStringLiteral("NAME"));
            // The post above ended the edit state, so WriteField opens the row again for this
            // second change.
            WriteField(log, "T_CUSTOM3", location);
            log->Post();
            dxLocation->setCurrentIndex(
                dxLocation->findText(location, Qt::MatchExactly | Qt::MatchCaseSensitive));
        }
        m_data->ApplyDefaultLogNames(FLogId, false);
        NotifyLogChanged();
    });
}

// Asks until the name fits or the user gives up. Cancelling and an empty entry both return no
// value. A name of exactly MaxPlaceNameLength characters is accepted; a longer one brings the
// message and returns to the prompt with the typed text, so nothing has to be entered again.
std::optional<QString> TfraLogDetails::AskPlaceName(const QString &caption, const QString &prompt,
                                                    const QString &tooLong)
{
    QString start;
    for (;;) {
        std::optional<QString> name = platform::Dialogs().InputText(caption, prompt, start, false);
        if (!name || name->isEmpty())
            return std::nullopt;
        if (name->size() <= MaxPlaceNameLength)
            return name;
        platform::ShowMessage(tooLong);
        start = *name;
    }
}

void TfraLogDetails::btnAddLocationClick(QObject *)
{
    if (m_data == nullptr || LogDataSet() == nullptr || LogDataSet()->IsEmpty())
        return;
    // The tree shows nothing in between: its data set changes twice before the tree is told once.
    UpdatesHeld treeHeld(m_data->GetDataSet(m_data->TreeSlot));
    const std::optional<QString> name = AskPlaceName(tr("Add new location"), tr("Location name"),
                                                     tr("location name's max length is 100 characters"));
    if (!name)
        return;
    // The item is created before the log is updated, because SetupLocationList looks the new name
    // up to get its id.
    m_data->AddItem(ikLocation, kLocationIcon, *name, QString(), m_data->LocationFolderId, false, false);
    {
        TADODataSet *log = LogDataSet();
        UpdatesHeld logHeld(log);
        WriteField(log, "T_CUSTOM3", *name);
        // The previous site belonged to the old location, so it is emptied along with the change.
        WriteField(log, "T_CUSTOM4", QString());
        log->Post();
        // A full rebuild is needed for the new name to take its sorted place in the combo. The
        // block around it releases the log's notifications before the default names are applied.
        SetupLocationList(true);
    }
    m_data->ApplyDefaultLogNames(FLogId, false);
    NotifyLogChanged();
}

void TfraLogDetails::btnAddSiteClick(QObject *)
{
    if (m_data == nullptr || LogDataSet() == nullptr || LogDataSet()->IsEmpty())
        return;
    UpdatesHeld treeHeld(m_data->GetDataSet(m_data->TreeSlot));
    const std::optional<QString> name =
        AskPlaceName(tr("Add new site"), tr("Site name"), tr("Site name's max length is 100 characters"));
    if (!name)
        return;
    // A site without a location item goes straight under the locations folder.
    const int parent = FLocationId == -1 ? m_data->LocationFolderId : FLocationId;
    m_data->AddItem(ikSite, kSiteIcon, *name, QString(), parent, false, false);
    TADODataSet *log = LogDataSet();
    UpdatesHeld logHeld(log);
    WriteField(log, "T_CUSTOM4", *name);
    log->Post();
    // The locations have not changed, so their entries are kept; the call still refills the sites
    // and selects the new one.
    SetupLocationList(false);
    m_data->ApplyDefaultLogNames(FLogId, false);
    NotifyLogChanged();
}

void TfraLogDetails::TabDetailsShow(QObject *)
{
    GuardedCall("TfraLogDetails::TabDetailsShow: ", [&] {
        const TIniFile ini(platform::IniFilePath());
        // The label's present text is the default, so a caption missing from the INI file leaves
        // the label as it is.
        for (int i = 0; i < 5; ++i)
            lblCustom[i]->setText(
                ini.ReadString(QStringLiteral("Settings"), CustomKey(i), lblCustom[i]->text()));
    });
}

void TfraLogDetails::WriteCustomCaption(const QString &key, const QString &caption)
{
    TIniFile ini(platform::IniFilePath());
    ini.WriteString(QStringLiteral("Settings"), key, caption);
}

// The index must lie between 0 and 4, as it goes straight into lblCustom and into the key. A
// cancelled, empty or unchanged caption writes nothing.
void TfraLogDetails::lblCustomDblClick(int index)
{
    GuardedCall("TfraLogDetails::lblCustomDblClick: ", [&] {
        QLabel *label = lblCustom[index];
        const std::optional<QString> caption =
            platform::Dialogs().InputText(tr("Change caption"), label->text(), QString(), false);
        if (!caption || caption->isEmpty() || *caption == label->text())
            return;
        // Stored before the label changes, so a write that throws leaves the old caption on show.
        WriteCustomCaption(CustomKey(index), *caption);
        label->setText(*caption);
    });
}
