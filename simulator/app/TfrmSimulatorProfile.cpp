// The plan chart's series and the profile grid, both rebuilt from the plan after every change, the
// selected point, and the simulated state shown for a time in the instrument display, the tissue bars and
// the cylinder gauges.
#include "simulator/app/TfrmSimulator.h"

#include "datastore/helpers/FixString.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/Clipboard.h"
#include "platform/SeriesChart.h"
#include "simulator/widgets/TfraCylinder.h"
#include "simulator/widgets/TfraDiveComputer.h"
#include "simulator/widgets/TfraTissue.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTableWidget>

#include <algorithm>

namespace sondrel
{

namespace
{

struct ColumnSpec {
    const char *name;
    const char *caption;
    int width;
    bool shown;
    bool right;
    bool numericHeader;
};

// In display order.
const ColumnSpec kColumns[TfrmSimulator::ProfileColumnCount] = {
    {"dx_col01", "Runtime", 72, true, false, false},    {"dx_col02", "Depth", 51, true, true, true},
    {"dx_col04", "Ceiling", 52, true, true, true},      {"dx_col03", "Gas", 60, true, false, false},
    {"dx_col05", "Stop time", 72, false, false, false}, {"dx_col06", "O2 %", 45, true, true, true},
    {"dx_col07", "PO2", 50, true, true, true},          {"dx_col10", "OTU", 64, true, true, true},
    {"dx_col08", "End", 66, false, true, true},         {"dx_col09", "CNS", 78, true, true, true},
    {"dx_col11", "Alarms", 125, true, false, false},    {"dx_col12", "seconds", 96, false, false, false},
};

constexpr double kFeetPerMetre = 3.2808398950131231941;

// The pictures of the mark series, drawn here.
QPixmap Square(const QColor &colour)
{
    QPixmap picture(8, 8);
    picture.fill(colour);
    return picture;
}

QPixmap Diamond(const QColor &colour, int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::black);
    const double h = size / 2.0;
    painter.drawPolygon(QPolygonF{{h, 0}, {size - 0.5, h}, {h, size - 0.5}, {0, h}});
    return picture;
}

QPixmap RightTriangle()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setBrush(QColor(0, 128, 0));
    painter.setPen(Qt::black);
    painter.drawPolygon(QPolygonF{{0, 15}, {15, 15}, {0, 0}});
    return picture;
}

// The depth axis' labels in feet for a user in feet; the axis itself stays in metres.
class FeetTicker : public QCPAxisTicker
{
public:
    explicit FeetTicker(const TSimulation *plan) : m_plan(plan) {}

protected:
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision) override
    {
        const QString label = QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
        if (!m_plan->DepthInFeet())
            return label;
        return QString::number(MakeDouble(label, false) * kFeetPerMetre, 'f', 0);
    }

private:
    const TSimulation *m_plan;
};

QString Number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

QString TfrmSimulator::FormatMinSec(int seconds)
{
    const auto two = [](int v) {
        return v <= 9 ? QStringLiteral("0") + QString::number(v) : QString::number(v);
    };
    return two(seconds / 60) + QLatin1Char(':') + two(seconds % 60);
}

void TfrmSimulator::BuildProfile()
{
    Chart1->legend->setVisible(false);
    Chart1->setInteractions({});
    Chart1->axisRect()->setAutoMargins(QCP::msNone);
    Chart1->axisRect()->setMargins(QMargins(25 + 40, 15, 15, 15 + 30));
    Chart1->xAxis->setLabel(QStringLiteral("Dive time (min)"));
    Chart1->xAxis->setOffset(5);
    Chart1->yAxis->setLabel(FixString(12115) +
                            (m_plan->DepthInFeet() ? QStringLiteral(" ft") : QStringLiteral(" m")));
    Chart1->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new FeetTicker(m_plan.get())));
    Chart1->yAxis->setTickLabelFont(QFont(QStringLiteral("Tahoma"), 8));
    for (QCPAxis *axis : {Chart1->xAxis, Chart1->yAxis}) {
        QPen grid(Qt::blue, 0, Qt::DotLine);
        axis->grid()->setPen(grid);
    }
    Chart1->xAxis2->setVisible(false);
    Chart1->yAxis2->setVisible(false);

    serProfile = new platform::AreaSeries(Chart1);
    serProfile->SetColor(QColor(0xa6, 0xca, 0xf0));
    serProfile->SetPenColor(Qt::transparent);
    serProfile->SetShowInLegend(false);
    serProfileReal = new platform::LineSeries(Chart1);
    serProfileReal->SetColor(Qt::black);
    serProfileReal->SetPointerVisible(true, 9);
    serProfileReal->SetPointerLook(QCPScatterStyle::ssDiamond, Qt::black, QColor(255, 165, 0));
    serProfileReal->SetShowInLegend(false);
    const auto marks = [this](const QPixmap &picture) {
        auto *series = new platform::PicturePointSeries(Chart1);
        series->SetOrdered(false);
        series->SetShowInLegend(false);
        series->OnGetImage = [picture](int) { return picture; };
        series->SetPointerSize(picture.size());
        return series;
    };
    serAlarms = marks(Square(Qt::red));
    serWarnings = marks(Square(Qt::green));
    serGasChanges = marks(RightTriangle());
    serDeco = marks(Square(Qt::red));
    serSelectedPoint = marks(Diamond(Qt::red, 11));
    serSelectedPoint->SetColor(Qt::yellow);

    QTableWidget &grid = *dxProfile;
    grid.setColumnCount(ProfileColumnCount);
    for (int c = 0; c < ProfileColumnCount; ++c) {
        auto *header = new QTableWidgetItem(QString::fromLatin1(kColumns[c].caption));
        header->setData(Qt::UserRole + 1, QString::fromLatin1(kColumns[c].name));
        header->setTextAlignment(kColumns[c].numericHeader ? Qt::AlignCenter
                                                           : Qt::AlignLeft | Qt::AlignVCenter);
        grid.setHorizontalHeaderItem(c, header);
        grid.setColumnWidth(c, kColumns[c].width);
        grid.setColumnHidden(c, !kColumns[c].shown);
    }
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.verticalHeader()->setDefaultSectionSize(20);
    grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid.horizontalHeader()->setSectionsMovable(true);
    grid.setShowGrid(true);
    // Only the refill orders the rows, by time; the headers do not sort.
    grid.setSortingEnabled(false);
    connect(&grid, &QTableWidget::cellClicked, this, [this] { dxProfileClick(); });
    grid.installEventFilter(this);
    lblCopyProfile->installEventFilter(this);
    connect(Copy1, &QAction::triggered, this, [this] { Copy1Click(); });
    connect(Chart1, &QCustomPlot::mousePress, this,
            [this](QMouseEvent *event) { Chart1MouseDown(event->button(), event->position()); });
    connect(Chart1, &QCustomPlot::mouseMove, this,
            [this](QMouseEvent *event) { Chart1MouseMove(event->position()); });
    connect(Chart1, &QCustomPlot::mouseRelease, this,
            [this](QMouseEvent *event) { Chart1MouseUp(event->position()); });
    Chart1->setFocusPolicy(Qt::ClickFocus);
}

void TfrmSimulator::ClearChartSeries()
{
    for (platform::ChartSeries *series : std::initializer_list<platform::ChartSeries *>{
             serProfile, serProfileReal, serAlarms, serWarnings, serGasChanges, serDeco})
        series->Clear();
}

void TfrmSimulator::FillProfileGrid()
{
    ClearChartSeries();
    QTableWidget &grid = *dxProfile;
    grid.setRowCount(0);

    struct Row {
        int seconds;
        QStringList cells;
    };
    std::vector<Row> rows;
    const TSimulation &plan = *m_plan;
    const auto sampleAt = [&plan](int time) {
        const std::size_t index = static_cast<std::size_t>(std::max(0, time) / TSimulation::Step);
        return index < plan.samples.size() ? plan.samples[index] : samplepoint{};
    };
    for (const samplepoint &point : plan.plan) {
        if (!point.listed)
            continue;
        const samplepoint sample = sampleAt(point.time);
        const samplepoint previous = sampleAt(point.time - TSimulation::Step);
        QStringList cells;
        for (int c = 0; c < ProfileColumnCount; ++c)
            cells << QString();
        cells[dx_col01] = FormatMinSec(point.time);
        cells[dx_col02] = Number(point.depth, 0) + QStringLiteral(" m");
        cells[dx_col04] = Number(sample.ceiling, 1) + QStringLiteral(" m");
        cells[dx_col03] = sample.o2 < 22 ? FixString(12113) : FixString(12122);
        cells[dx_col06] = QString::number(sample.o2) + QLatin1Char('%');
        cells[dx_col07] = Number(sample.po2, 1);
        cells[dx_col10] = Number(sample.otu, 1);
        cells[dx_col08] = Number(point.depth, 1) + QStringLiteral(" m");
        cells[dx_col09] = Number(sample.cns, 1);
        cells[dx_col11] =
            (point.time >= TSimulation::Step && sample.o2 != previous.o2 ? FixString(12124) + QLatin1Char(' ')
                                                                         : QString()) +
            point.text;
        cells[dx_col12] = QString::number(point.time);
        rows.push_back({point.time, cells});
        serProfileReal->AddXY(point.time / 60.0, point.depth);
        serProfile->AddXY(point.time / 60.0, point.depth);
    }
    for (const gaschange &change : plan.gaschanges)
        serGasChanges->AddXY(change.time / 60.0, plan.DepthAt(change.time),
                             QString::number(change.o2) + QLatin1Char('%'));
    for (const alarm &a : plan.alarms) {
        const QString text = a.type == alarm::Deco         ? FixString(12116)
                             : a.type == alarm::AscentRate ? FixString(12201)
                             : a.type == alarm::LowGas     ? FixString(12202)
                                                           : QString();
        platform::PicturePointSeries *series = a.type == alarm::Deco         ? serDeco
                                               : a.type == alarm::AscentRate ? serAlarms
                                                                             : serWarnings;
        series->AddXY(a.time / 60.0, plan.DepthAt(a.time), text);
        if (a.type == alarm::Deco) {
            QStringList cells;
            for (int c = 0; c < ProfileColumnCount; ++c)
                cells << QString();
            cells[dx_col01] = FormatMinSec(a.time);
            cells[dx_col02] = Number(plan.DepthAt(a.time), 0) + QStringLiteral(" m");
            cells[dx_col11] = FixString(12116);
            cells[dx_col12] = QString::number(a.time);
            rows.push_back({a.time, cells});
        }
    }
    // The rows in time order, earliest first.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row &a, const Row &b) { return a.seconds < b.seconds; });
    grid.setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < ProfileColumnCount; ++c) {
            auto *item = new QTableWidgetItem(rows[r].cells[c]);
            item->setTextAlignment(kColumns[c].right ? Qt::AlignRight | Qt::AlignVCenter
                                                     : Qt::AlignLeft | Qt::AlignVCenter);
            grid.setItem(r, c, item);
        }

    serProfile->SetActive(true);
    serProfileReal->SetPenStyle(Qt::NoPen);
    const int last = serProfileReal->Count() - 1;
    if (last >= 0 && serProfileReal->YValue(last) > 1) {
        serProfile->SetActive(false);
        serProfileReal->SetPenStyle(Qt::SolidLine);
    }
    Chart1->replot();
    if (Document.FillProfileGrid)
        Document.FillProfileGrid();
}

void TfrmSimulator::SelectPoint(int index)
{
    SelectedPointIndex = index;
    m_plan->SetSelPoint(index);
    serSelectedPoint->Clear();
    if (index < 0 || index >= serProfileReal->Count())
        return;
    const double x = serProfileReal->XValue(index);
    serSelectedPoint->AddXY(x, serProfileReal->YValue(index));
    Chart1->replot();
    const QString seconds = QString::number(qRound(x * 60));
    for (int r = 0; r < dxProfile->rowCount(); ++r) {
        const QTableWidgetItem *cell = dxProfile->item(r, dx_col12);
        if (cell && cell->text() == seconds) {
            dxProfile->setCurrentCell(r, dx_col01);
            lblMessage->setText(FixString(12114) + QStringLiteral(": ") +
                                dxProfile->item(r, dx_col01)->text() + QLatin1Char(' ') + FixString(12115) +
                                QStringLiteral(": ") + dxProfile->item(r, dx_col02)->text());
            return;
        }
    }
}

void TfrmSimulator::dxProfileClick()
{
    const int row = dxProfile->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem *secondsCell = dxProfile->item(row, dx_col12);
    const int t = secondsCell ? secondsCell->text().toInt() : 0;
    ShowStateAt(t);
    const QTableWidgetItem *gas = dxProfile->item(row, dx_col03);
    if (gas && !gas->text().isEmpty())
        for (int i = 0; i < serProfileReal->Count(); ++i)
            if (qRound(serProfileReal->XValue(i) * 60) == t) {
                SelectPoint(i);
                break;
            }
}

void TfrmSimulator::ShowStateAt(int time)
{
    if (m_plan->plan.empty()) {
        fraDiveComputer1->Clear();
        fraTissue1->ShowCompartments({});
        return;
    }
    const int t = std::max(0, std::min(time, m_plan->GetDiveTime()));
    const std::size_t index = static_cast<std::size_t>(t / TSimulation::Step);
    const samplepoint sample = index < m_plan->samples.size() ? m_plan->samples[index] : samplepoint{};
    std::vector<int> percents;
    for (double v : sample.tissue)
        percents.push_back(static_cast<int>(v));
    fraTissue1->ShowCompartments(percents);

    TfraDiveComputer &display = *fraDiveComputer1;
    double depth = m_plan->DepthAt(t);
    double ceiling = sample.ceiling;
    if (ceiling > 0 && ceiling < 3)
        ceiling = 3;
    if (m_plan->DepthInFeet()) {
        depth *= kFeetPerMetre;
        ceiling *= kFeetPerMetre;
    }
    display.depth = depth;
    display.ceiling = ceiling;
    display.divetime = t;
    display.tankpressure = sample.pressure;
    display.time = sample.stoptime;
    display.po2 = sample.po2;
    display.olf = static_cast<int>(std::max(sample.cns, sample.otu));
    display.o2percent = sample.o2;
    display.sacrate = m_plan->GetSacRate();
    display.deco = sample.deco;
    display.airtime = sample.gastime;
    display.UpdateDisplay();
    UpdateCylinderGauges(t, sample.gasused);
}

void TfrmSimulator::UpdateCylinderGauges(int time, int used)
{
    // A cylinder in litres holds pressure x size; one in cubic feet the frame's gas volume, which the run
    // uses for it too.
    const auto full = [](const TfraCylinder &frame) {
        return frame.sizeunit == 1 ? frame.gasvolume : static_cast<int>(frame.pressure * frame.size);
    };
    if (time < 60) {
        for (TfraCylinder *frame : fraCylinders)
            frame->prgSize->setValue(std::min(full(*frame), frame->prgSize->maximum()));
        return;
    }
    int gas = 21;
    int changed = 0;
    for (const gaschange &change : m_plan->gaschanges)
        if (change.time <= time) {
            gas = static_cast<int>(change.o2);
            changed = change.time;
        }
    for (int i = 0; i < 3; ++i) {
        TfraCylinder &frame = *fraCylinders[i];
        if (frame.o2percent != gas || (i > 0 && changed == 0))
            continue;
        const int value = i == 0 && used <= 0 ? full(frame) : full(frame) - used;
        frame.prgSize->setValue(std::clamp(value, frame.prgSize->minimum(), frame.prgSize->maximum()));
    }
}

void TfrmSimulator::Copy1Click()
{
    QStringList lines;
    QStringList captions;
    std::vector<int> columns;
    const QHeaderView *header = dxProfile->horizontalHeader();
    for (int position = 0; position < dxProfile->columnCount(); ++position) {
        const int column = header->logicalIndex(position);
        if (dxProfile->isColumnHidden(column))
            continue;
        columns.push_back(column);
        captions << dxProfile->horizontalHeaderItem(column)->text();
    }
    lines << captions.join(QLatin1Char('\t'));
    for (int r = 0; r < dxProfile->rowCount(); ++r) {
        QStringList cells;
        for (int column : columns) {
            const QTableWidgetItem *cell = dxProfile->item(r, column);
            cells << (cell ? cell->text() : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    platform::SystemClipboard().SetText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    lblMessage->setText(QStringLiteral("Copied to clipboard"));
}

} // namespace sondrel
