// The location, dive-kit and gear lists (see the header).
#include "TfrmPrintLists.h"

#include "datastore/TDataSetRecords.h"
#include "datastore/TNembo9Data.h"

#include <stdexcept>

using platform::TBandKind;
using platform::TBandReport;
using platform::TReportItem;

namespace
{
// Notes fields print their rich text as plain text.
void PlainNotes(TADODataSet *dataSet)
{
    // Both the null data set and a query without a MEMO field are let through quietly, so the
    // helper suits a list with or without notes. The handler stays on the field after this returns
    // and acts each time the field's text is asked for.
    if (TField *memo = dataSet ? dataSet->FindField(QStringLiteral("MEMO")) : nullptr)
        memo->OnGetText = [](TField *sender, QString &text, bool) {
            text = TReportForm::PlainTextOfNotes(sender->AsString());
        };
}

// Turns a slot without a data set, or one that is not open, into an exception, so the code after a
// call can use the result unchecked. The results of OpenDataSet and the refresh calls in the Build
// methods are not looked at there; this check stands in for them.
TADODataSet *OpenedDataSet(TNembo9Data &data, int slot)
{
    TADODataSet *dataSet = data.GetDataSet(slot);
    if (!dataSet || !dataSet->Active())
        throw std::runtime_error("the list could not be read");
    return dataSet;
}

// Takes the item by value and hands it back dressed, so that calls can sit inside the braced item
// lists below. Plain labels leave the name empty.
TReportItem Text(TReportItem item, const QFont &font, const QString &name = {})
{
    item.font = font;
    item.name = name;
    return item;
}

// The page of every list: A4 portrait with half-inch margins; the band width and the two fonts.
struct ListPage {
    // Columns that run to the right edge take this width minus their left offset.
    int width;
    QFont normal;
    QFont bold;
};

ListPage SetUpPage(TBandReport &report)
{
    report.SetA4(QPageLayout::Portrait);
    report.SetMargins(12.7, 12.7, 12.7, 12.7);
    // The width is read after paper and margins are set, because it depends on both.
    return {report.BandWidth(), TBandReport::ReportFont(13), TBandReport::ReportFont(13, true)};
}

// The list's title and a rule under it, below the page header's own line.
void AddListTitle(TBandReport &report, const QString &title, int width)
{
    // Appends to the band instead of replacing it, so BuildPageHeader has to run first. Both
    // callers pass it 70, which leaves room for the title at 36 and the rule at 64.
    platform::TReportBand &header = report.Band(TBandKind::PageHeader);
    header.items.push_back(Text(TReportItem::Label(title, 0, 36), TBandReport::ReportFont(16, true),
                                QStringLiteral("lblListTitle")));
    header.items.push_back(TReportItem::HorizontalLine(0, 64, width));
}

// The detail band of an item: its name in bold and its notes beside it.
void SetNameAndNotesDetail(TBandReport &report, const ListPage &page, int height)
{
    platform::TReportBand &detail = report.Band(TBandKind::Detail);
    // Start from an empty band, so a second run on the same form does not add to the items and
    // settings of the first.
    detail = {};
    detail.height = height;
    // The name ends at 290 and the notes start at 300, leaving a gap of 10. With a band width of
    // 700 the notes would get 400.
    detail.items = {
        Text(TReportItem::Data(QStringLiteral("NAME"), 0, 6, 290), page.bold, QStringLiteral("qrdbName")),
        Text(TReportItem::Memo(QStringLiteral("MEMO"), 300, 6, page.width - 300), page.normal,
             QStringLiteral("qrdbNotes"))};
}

// The current user's items of itemType in the lookup data set, their notes as plain text.
void ReadItems(TNembo9Data &data, const QString &sql, int itemType, const char *failure)
{
    // The slot is tested first, so no query is sent without one. The two values fill the question
    // marks in order: the user, then the type. A query that ran is still checked by OpenedDataSet
    // before its notes get their handler.
    if (data.QuerySlot < 0 || data.RefreshDataSet2(data.QuerySlot, sql, {data.CurrentUserId, itemType}) < 0)
        throw std::runtime_error(failure);
    PlainNotes(OpenedDataSet(data, data.QuerySlot));
}

// The lookup data set is shared: its notes field gets its plain handler back after a list.
void ReleaseNotes(TNembo9Data &data, int slot)
{
    if (TADODataSet *dataSet = data.GetDataSet(slot))
        if (TField *memo = dataSet->FindField(QStringLiteral("MEMO")))
            memo->OnGetText = nullptr;
}
} // namespace

// ------------------------------------------------------------------------------------------- locations

int TfrmPrintLocations::PrintReport(bool preview, int, TNembo9Data *data)
{
    // Build and the slot lambdas reach the data through this member, so it is set before RunOver.
    m_data = data;
    if (!data)
        return -1;
    // The slots go in as lambdas because on a first run both are still -1 here; Build fills them
    // in later.
    return RunOver(
        preview, [this] { Build(); }, [this] { return m_locationsSlot; }, [this] { return m_sitesSlot; });
}

void TfrmPrintLocations::Build()
{
    const QVariantList user{m_data->CurrentUserId};
    const QString locations =
        QStringLiteral("SELECT ITEMID, NAME, MEMO FROM ITEMS WHERE USERID = ? AND TYPE = %1 "
                       "ORDER BY NAME")
            .arg(int(ikLocation));
    // The first run creates the data set and later runs query the same slot again. The user is
    // passed anew each time, so the locations follow a change of the current user.
    if (m_locationsSlot < 0) {
        m_locationsSlot = m_data->CreateDataSet(locations, nullptr, QString(), QString(), clUseClient,
                                                ltPessimistic, 1000, ctKeyset, user);
        if (m_locationsSlot < 0)
            throw std::runtime_error("no data set for the locations");
        // Handed over for release before it is opened, so the slot is not lost if opening fails.
        OwnSlot(m_locationsSlot);
        m_data->OpenDataSet(m_locationsSlot);
    } else {
        m_data->RefreshDataSet2(m_locationsSlot, locations, user);
    }
    PlainNotes(OpenedDataSet(*m_data, m_locationsSlot));
    if (m_sitesSlot < 0) {
        // Linked to the locations' data source, PARENT against ITEMID: while the location with
        // ITEMID 12 is current, the sites are those with PARENT 12. The locations must therefore
        // exist before this data set is made.
        m_sitesSlot = m_data->CreateDataSet(
            QStringLiteral("SELECT ITEMID, PARENT, NAME FROM ITEMS WHERE USERID = ? AND TYPE = %1")
                .arg(int(ikSite)),
            m_data->GetDataSetSource(m_locationsSlot), QStringLiteral("PARENT"), QStringLiteral("ITEMID"),
            clUseClient, ltPessimistic, 1000, ctKeyset, user);
        if (m_sitesSlot < 0)
            throw std::runtime_error("no data set for the sites");
        OwnSlot(m_sitesSlot);
        m_data->OpenDataSet(m_sitesSlot);
    } else {
        m_data->RefreshDataSet1(m_sitesSlot);
    }
    OpenedDataSet(*m_data, m_sitesSlot);
    m_title = ReportTitle(*m_data);

    const ListPage page = SetUpPage(m_report);
    BuildPageHeader(40);
    // This list has no title of its own, so its rule goes straight into the page header, at 34 of
    // the 40 asked for above.
    m_report.Band(TBandKind::PageHeader).items.push_back(TReportItem::HorizontalLine(0, 34, page.width));
    m_report.Band(TBandKind::ColumnHeader) = {26,
                                              Qt::white,
                                              {Text(TReportItem::Label(tr("Location"), 0, 4), page.bold),
                                               Text(TReportItem::Label(tr("Notes"), 300, 4), page.bold),
                                               TReportItem::HorizontalLine(0, 22, page.width)}};
    SetNameAndNotesDetail(m_report, page, 24);
    platform::TReportBand &sites = m_report.Band(TBandKind::SubDetail);
    sites = {};
    sites.height = 18;
    // A location without sites still gets its "Sites:" row.
    sites.printIfEmpty = true;
    sites.items = {
        Text(TReportItem::Label(tr("Sites:"), 20, 1), page.normal),
        Text(TReportItem::Data(QStringLiteral("NAME"), 80, 1, 400), page.normal, QStringLiteral("qrdbSite"))};
}

// ------------------------------------------------------------------------------------------- dive kits

int TfrmPrintDiveKit::PrintReport(bool preview, TNembo9Data *data, int itemType)
{
    m_data = data;
    if (!data)
        return -1;
    // The main rows come from the shared lookup slot and the contents from this form's own slot,
    // which Build makes anew for a kit list.
    const int result = RunOver(
        preview, [this, itemType] { Build(itemType); }, [this] { return m_data->QuerySlot; },
        [this] { return m_contentsSlot; });
    // Done after RunOver has returned, since the handler is needed while the pages are made. Left
    // in place, it would also change the notes of whatever uses the lookup data set next.
    ReleaseNotes(*data, data->QuerySlot);
    return result;
}

void TfrmPrintDiveKit::Build(int itemType)
{
    // Runs before the contents are made, because their data set hangs on the source of this one.
    ReadItems(
        *m_data,
        QStringLiteral("SELECT ITEMID, NAME, MEMO FROM ITEMS WHERE USERID = ? AND TYPE = ? ORDER BY NAME"),
        itemType, "the kits could not be read");
    // A new contents data set for each run; the one of an earlier run is released first.
    ReleaseSlot(m_contentsSlot);
    // Another item type prints names and notes alone: no contents query is made and the sub-detail
    // band is switched off below.
    const bool kits = itemType == ikDiveKit;
    if (kits) {
        // The rows are links filed under a kit: PARENT holds the kit's ITEMID, so the set follows
        // the kit being printed.
        m_contentsSlot = m_data->CreateDataSet(
            QStringLiteral("SELECT ITEMID, PARENT, NAME, MEMO FROM ITEMS WHERE USERID = ? AND TYPE = %1")
                .arg(int(ikGearLink)),
            m_data->GetDataSetSource(m_data->QuerySlot), QStringLiteral("PARENT"), QStringLiteral("ITEMID"),
            clUseClient, ltPessimistic, 1000, ctKeyset, {m_data->CurrentUserId});
        if (m_contentsSlot < 0)
            throw std::runtime_error("no data set for the kits' contents");
        OwnSlot(m_contentsSlot);
        m_data->OpenDataSet(m_contentsSlot);
        // The contents have notes of their own and need the handler too. This slot belongs to the
        // form, so PrintReport does not take the handler off again.
        PlainNotes(OpenedDataSet(*m_data, m_contentsSlot));
    }
    m_title = ReportTitle(*m_data);

    const ListPage page = SetUpPage(m_report);
    BuildPageHeader(70);
    AddListTitle(m_report, tr("Dive Kits"), page.width);
    m_report.Band(TBandKind::ColumnHeader) = {
        24, Qt::white, {Text(TReportItem::Label(tr("Name"), 0, 4), page.bold)}};
    SetNameAndNotesDetail(m_report, page, 26);
    platform::TReportBand &contents = m_report.Band(TBandKind::SubDetail);
    contents = {};
    contents.enabled = kits;
    contents.height = 18;
    // Indented by 30 under the kit, yet 30 + 260 ends at 290 like the kit's own name, so both
    // kinds of notes line up at 300.
    contents.items = {Text(TReportItem::Data(QStringLiteral("NAME"), 30, 1, 260), page.normal,
                           QStringLiteral("qrdbContentName")),
                      Text(TReportItem::Memo(QStringLiteral("MEMO"), 300, 1, page.width - 300), page.normal,
                           QStringLiteral("qrdbContentNotes"))};
}

// ------------------------------------------------------------------------------------------- dive gear

int TfrmPrintDiveGear::PrintReport(bool preview, TNembo9Data *data, int itemType)
{
    m_data = data;
    if (!data)
        return -1;
    // Gear has no rows beneath it, so no second slot is given.
    const int result = RunOver(
        preview, [this, itemType] { Build(itemType); }, [this] { return m_data->QuerySlot; });
    ReleaseNotes(*data, data->QuerySlot);
    return result;
}

void TfrmPrintDiveGear::Build(int itemType)
{
    // T_CUSTOM2 is printed under "Manufacturer" and STARTTIME under "Date purchased"; dropping
    // either from the query would leave its column without a field.
    ReadItems(*m_data,
              QStringLiteral("SELECT ITEMID, NAME, T_CUSTOM2, STARTTIME, MEMO FROM ITEMS WHERE "
                             "USERID = ? AND TYPE = ? ORDER BY NAME"),
              itemType, "the gear could not be read");
    m_title = ReportTitle(*m_data);

    const ListPage page = SetUpPage(m_report);
    BuildPageHeader(70);
    AddListTitle(m_report, tr("Dive Gear"), page.width);
    // The offsets 0, 180, 340 and 470 are repeated in the detail items below; move a heading and
    // its column together.
    m_report.Band(TBandKind::ColumnHeader) = {
        24,
        Qt::white,
        {Text(TReportItem::Label(tr("Name"), 0, 4), page.bold),
         Text(TReportItem::Label(tr("Manufacturer"), 180, 4), page.bold),
         Text(TReportItem::Label(tr("Date purchased"), 340, 4), page.bold),
         Text(TReportItem::Label(tr("Notes"), 470, 4), page.bold)}};
    platform::TReportBand &detail = m_report.Band(TBandKind::Detail);
    detail = {};
    detail.height = 22;
    // Each of the first three columns stops 10 short of the next: 0 + 170, 180 + 150 and 340 + 120
    // end at 170, 330 and 460. The notes take what is left from 470 on.
    detail.items = {
        Text(TReportItem::Data(QStringLiteral("NAME"), 0, 4, 170), page.normal, QStringLiteral("qrdbName")),
        Text(TReportItem::Data(QStringLiteral("T_CUSTOM2"), 180, 4, 150), page.normal,
             QStringLiteral("qrdbManufacturer")),
        Text(TReportItem::Data(QStringLiteral("STARTTIME"), 340, 4, 120), page.normal,
             QStringLiteral("qrdbPurchased")),
        Text(TReportItem::Memo(QStringLiteral("MEMO"), 470, 4, page.width - 470), page.normal,
             QStringLiteral("qrdbNotes"))};
    // Cleared as well as disabled, so nothing is left in the band for this flat list.
    m_report.Band(TBandKind::SubDetail) = {};
    m_report.Band(TBandKind::SubDetail).enabled = false;
}
