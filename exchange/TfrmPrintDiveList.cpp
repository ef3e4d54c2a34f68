// The dive index (see the header).
#include "TfrmPrintDiveList.h"

#include "datastore/TNembo9Data.h"
#include "datastore/ZyloDateTime.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"

#include <stdexcept>

using platform::TBandKind;
using platform::TBandReport;
using platform::TReportItem;

namespace
{
// The eight columns: heading (translated where it is printed), field, x, width, alignment.
struct Column {
    const char *heading;
    const char *field;
    int x, width;
    Qt::Alignment alignment;
};
// Positions and widths are in report pixels. Each column ends at least 10 pixels before the next
// begins: Site covers 720 to 890 and Dive Computer starts at 900. A wider column means moving
// every one to its right. QT_TRANSLATE_NOOP just marks the headings for translation, which keeps
// the table constexpr.
constexpr Column Columns[] = {
    {QT_TRANSLATE_NOOP("TfrmPrintDiveList", "DiveNbr"), "I_CUSTOM11", 0, 60, Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("TfrmPrintDiveList", "Date/Time"), "STARTTIME", 70, 150, Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("TfrmPrintDiveList", "Dive Time"), "DISTANCE", 230, 80, Qt::AlignRight},
    {QT_TRANSLATE_NOOP("TfrmPrintDiveList", "Max Depth"), "D_CUSTOM9", 320, 85, Qt::AlignRight},
    {QT_TRANSLATE_NOOP("TfrmPrintDiveList", "Avg. Depth"), "D_CUSTOM10", 415, 85, Qt::AlignRight},
    {QT_TRANSLATE_NOOP("TfrmPrintDiveList", "Location"), "T_CUSTOM3", 520, 190, Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("TfrmPrintDiveList", "Site"), "T_CUSTOM4", 720, 170, Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("TfrmPrintDiveList", "Dive Computer"), "T_CUSTOM1", 900, 127, Qt::AlignLeft},
};

// Shared by the starting, current and total times of the summary, so the three values are written
// in the same form.
QString TimeText(double seconds)
{
    return SecToTimeStr(seconds, false, true);
}
} // namespace

int TfrmPrintDiveList::PrintReport(bool preview, const QStringList &ids, TNembo9Data *data)
{
    // Set before RunOver, because Build reads the data module through this member.
    m_data = data;
    // The slot is passed as a function, not as a value: on the first run m_slot is still -1 here
    // and gets its number inside Build.
    return RunOver(
        preview, [&] { Build(ids); }, [this] { return m_slot; });
}

// Turns the ids into a query, opens or refreshes the data set, then rebuilds the bands. Failures
// leave by exception, and PrintReport reports them as -1.
void TfrmPrintDiveList::Build(const QStringList &ids)
{
    QList<int> numbers;
    for (const QString &id : ids) {
        bool ok = false;
        // Blanks around a number are accepted, so " 12 " gives 12, while "12a" or an empty text
        // throws before the query or the data set is touched.
        const int number = id.trimmed().toInt(&ok);
        if (!ok)
            throw std::invalid_argument("an item id is no whole number");
        numbers << number;
    }
    // The dives and simulations named or inside a named folder, and the targets of the named shortcuts
    // and of the shortcuts inside a named folder; the targets pass the same tests as the dives named
    // directly (the user, dive or simulation, not ignored). A dive reached twice is one row.
    const QString chosen =
        numbers.isEmpty()
            ? QStringLiteral("0 = 1")
            : QStringLiteral("(%1 OR %2 OR ITEMS.ITEMID IN (SELECT S.I_CUSTOM24 FROM ITEMS AS S WHERE "
                             "S.USERID = ? AND S.TYPE = %3 AND (%4 OR %5)))")
                  .arg(
                      m_data->BuildOrClauseForSQL(QStringLiteral("ITEMS"), QStringLiteral("ITEMID"), numbers),
                      m_data->BuildOrClauseForSQL(QStringLiteral("ITEMS"), QStringLiteral("PARENT"), numbers))
                  .arg(int(ikShortcut))
                  .arg(m_data->BuildOrClauseForSQL(QStringLiteral("S"), QStringLiteral("ITEMID"), numbers),
                       m_data->BuildOrClauseForSQL(QStringLiteral("S"), QStringLiteral("PARENT"), numbers));
    // A NULL in B_CUSTOM2 counts as 0, so such a dive is listed. The chosen condition is put in by
    // the last arg call, after the type numbers, and its own placeholder therefore comes second in
    // the finished text.
    m_sql = QStringLiteral(
                "SELECT ITEMID, I_CUSTOM11, STARTTIME, DISTANCE, D_CUSTOM9, D_CUSTOM10, T_CUSTOM3, "
                "T_CUSTOM4, T_CUSTOM1 FROM ITEMS WHERE ITEMS.USERID = ? AND (ITEMS.TYPE = %1 OR "
                "ITEMS.TYPE = %2) AND COALESCE(ITEMS.B_CUSTOM2, 0) = 0 AND %3 ORDER BY ITEMS.I_CUSTOM11")
                .arg(int(ikDiveLog))
                .arg(int(ikSimulation))
                .arg(chosen);
    // One value for each question mark, in the order of the text: the outer USERID first, then the
    // one in the shortcut subquery. With no ids the condition is "0 = 1", which has no
    // placeholder, so a second value would be one too many.
    QVariantList params{m_data->CurrentUserId};
    if (!numbers.isEmpty())
        params << m_data->CurrentUserId;
    if (m_slot < 0) {
        m_slot = m_data->CreateDataSet(m_sql, nullptr, QString(), QString(), clUseClient, ltPessimistic, 1000,
                                       ctKeyset, params);
        if (m_slot < 0)
            throw std::runtime_error("no data set for the dive index");
        // Registered with the base form before the data set is opened, so the slot already has its
        // owner if opening throws.
        OwnSlot(m_slot);
        m_data->OpenDataSet(m_slot);
    } else {
        // The selected fields are the same on every run. The conditions and the bound user can
        // differ, so both the text and the values are passed again.
        m_data->RefreshDataSet2(m_slot, m_sql, params);
    }
    // Neither opening nor refreshing returns a result that is looked at above, so this one test
    // covers both ways.
    TADODataSet *dataSet = m_data->GetDataSet(m_slot);
    if (!dataSet || !dataSet->Active())
        throw std::runtime_error("the dive index could not be read");
    // The handlers shape what the detail rows print. The summary's sum does not depend on them: it
    // gets plain seconds and formats them in exprTotalDiveTimePrint.
    dataSet->FieldByName(QStringLiteral("DISTANCE"))->OnGetText =
        m_data->GetHandler(&MQZDataConverter::DurationGetText);
    for (const char *depth : {"D_CUSTOM9", "D_CUSTOM10"})
        dataSet->FieldByName(QLatin1String(depth))->OnGetText =
            m_data->GetHandler(&MQZDataConverter::DepthGetText);

    m_title = ReportTitle(*m_data);
    const TIniFile ini(platform::IniFilePath());
    // The setting holds the number of the user's first logged dive, so one less is the count of
    // dives made before it. A setting of 51 gives 50 earlier dives, and the default of 1 gives
    // none.
    m_startingDives = ini.ReadInteger(QStringLiteral("Settings"),
                                      QStringLiteral("STARTDIVE_%1").arg(m_data->CurrentUserId), 1) -
                      1;
    // Comes last because the summary band prints m_startingDives, which has just been read.
    BuildBands();
}

void TfrmPrintDiveList::BuildBands()
{
    m_report.SetA4(QPageLayout::Landscape);
    m_report.SetMargins(12.7, 12.7, 12.7, 12.7);
    // Read after the paper and the margins are set, since both decide how wide a band is. The
    // centred logo and the full-width lines are computed from it.
    const int width = m_report.BandWidth();
    const QFont normal = TBandReport::ReportFont(13);
    const QFont bold = TBandReport::ReportFont(13, true);

    // Page header: the logo centred at the top, the title at the left, the date under the logo, the page
    // number at the right.
    BuildPageHeader(118, -1);
    platform::TReportBand &header = m_report.Band(TBandKind::PageHeader);
    TReportItem logo = TReportItem::Picture(Logo(), (width - 200) / 2, 0, 200, 56);
    logo.name = QStringLiteral("imgLogo");
    header.items.push_back(logo);
    // The date item is looked up by name and skipped when absent. The pointer is used up before
    // the next push_back, which may move the items in memory.
    if (TReportItem *date = m_report.Item(QStringLiteral("qrsDate"))) {
        date->x = (width - 200) / 2;
        date->y = 64;
        date->width = 200;
    }
    header.items.push_back(TReportItem::HorizontalLine(0, 112, width));

    platform::TReportBand &columns = m_report.Band(TBandKind::ColumnHeader);
    // The form can run more than once, so each band is emptied first. Otherwise a second run would
    // add the eight columns again on top of the old ones.
    columns = {};
    columns.height = 28;
    platform::TReportBand &detail = m_report.Band(TBandKind::Detail);
    detail = {};
    detail.height = 20;
    // Heading and value take x, width and alignment from the same table row, which keeps them in
    // line under each other.
    for (const Column &column : Columns) {
        TReportItem heading = TReportItem::Label(
            QCoreApplication::translate("TfrmPrintDiveList", column.heading), column.x, 4, column.width);
        heading.font = bold;
        heading.alignment = column.alignment;
        columns.items.push_back(heading);
        TReportItem data = TReportItem::Data(QLatin1String(column.field), column.x, 2, column.width);
        data.name = QLatin1String(column.field);
        data.font = normal;
        data.alignment = column.alignment;
        detail.items.push_back(data);
    }
    columns.items.push_back(TReportItem::HorizontalLine(0, 24, width));

    // Summary: two blocks of starting, current and total values.
    platform::TReportBand &summary = m_report.Band(TBandKind::Summary);
    summary = {};
    summary.height = 100;
    summary.items.push_back(TReportItem::HorizontalLine(0, 4, width));
    const auto label = [&](const QString &text, int x, int y, const QFont &font, const QString &name = {}) {
        TReportItem item = TReportItem::Label(text, x, y, 0);
        item.font = font;
        item.name = name;
        summary.items.push_back(item);
    };
    label(tr("Dive Time : "), 0, 14, bold);
    label(tr("Number of Dives:"), 400, 14, bold);
    // The blocks lie 400 pixels apart: captions at x 20 and 420, values at 140 and 540. The
    // explicit positions below have to follow if this distance changes.
    for (int block : {0, 400}) {
        label(tr("Starting:"), block + 20, 36, normal);
        label(tr("Current:"), block + 20, 56, normal);
        label(tr("Total: "), block + 20, 76, bold);
    }
    label(TimeText(m_data->PreviousDiveTime), 140, 36, normal, QStringLiteral("lblStartingTime"));
    label(QString::number(m_startingDives), 540, 36, normal, QStringLiteral("lblStartingDives"));
    // Both total labels start empty. Their values are known after the rows have been counted, so
    // the print events below fill them.
    label(QString(), 140, 76, bold, QStringLiteral("lblTotalTime"));
    label(QString(), 540, 76, bold, QStringLiteral("lblTotalDives"));
    TReportItem sum = TReportItem::Sum(QStringLiteral("DISTANCE"), 140, 56, 120);
    sum.name = QStringLiteral("exprTotalDiveTime");
    sum.font = normal;
    sum.onPrint = [this](double value, QString &text) { exprTotalDiveTimePrint(value, text); };
    TReportItem count = TReportItem::Count(540, 56, 120);
    count.name = QStringLiteral("exprDives");
    count.font = normal;
    count.onPrint = [this](double value, QString &text) { exprDivesPrint(value, text); };
    // The expressions stand before the total labels, so their events fill them before they print.
    summary.items.insert(summary.items.begin(), {sum, count});
}

// Writes two texts from one sum: with 3600 seconds of earlier diving and 7200 in the table, the
// expression shows the time for 7200 and the total label the time for 10800. The label is found by
// name, so renaming it in BuildBands would leave the total blank.
void TfrmPrintDiveList::exprTotalDiveTimePrint(double value, QString &text)
{
    if (TReportItem *total = m_report.Item(QStringLiteral("lblTotalTime")))
        total->text = TimeText(value + (m_data ? m_data->PreviousDiveTime : 0));
    text = TimeText(value);
}

// Works like the time event, but counts: 50 starting dives and 10 rows print 10 here and 60 in the
// total label.
void TfrmPrintDiveList::exprDivesPrint(double value, QString &text)
{
    if (TReportItem *total = m_report.Item(QStringLiteral("lblTotalDives")))
        total->text = QString::number(m_startingDives + static_cast<qint64>(value));
    text = QString::number(static_cast<qint64>(value));
}
