// The tissue chart's set-up (title, walls, the fixed 0-200 axis, the four bar series) and its filling.
#include "TfraTissue.h"

#include "datastore/helpers/FixString.h"

#include <QEvent>
#include <QLinearGradient>
#include <QVBoxLayout>
#include <algorithm>

namespace
{
const QColor FrameColour(239, 239, 237);
// The axis reaches 4 pixels above 200 so that a full bar is not cut by the frame's top line.
constexpr int MaximumOffsetPixels = 4;

platform::BarSeries *MakeBars(platform::SeriesChart *chart, const QString &title, const QColor &colour,
                              int width, int offset)
{
    auto *bars = new platform::BarSeries(chart);
    bars->SetTitle(title);
    bars->SetColor(colour);
    bars->SetBarWidthPercent(width);
    bars->SetOffsetPercent(offset);
    return bars;
}
} // namespace

TfraTissue::TfraTissue(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("fraTissue"));
    resize(220, 174);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, FrameColour);
    setPalette(palette);

    chart_tissue = new platform::SeriesChart(this);
    chart_tissue->setObjectName(QStringLiteral("chart_tissue"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 0, 2);
    layout->addWidget(chart_tissue);
    // Thin bevel lines at the top, left and bottom; the right side stays open towards the profile chart.
    const struct {
        QFrame::Shape shape;
        QRect place;
    } bevels[] = {
        {QFrame::HLine, {0, 0, 220, 2}}, {QFrame::VLine, {0, 0, 2, 174}}, {QFrame::HLine, {0, 172, 220, 2}}};
    for (const auto &b : bevels) {
        auto *line = new QFrame(this);
        line->setFrameShape(b.shape);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(b.place);
    }

    chart_tissue->setBackground(FrameColour);
    chart_tissue->setInteractions({});
    chart_tissue->legend->setVisible(false);
    chart_tissue->plotLayout()->insertRow(0);
    m_title = new QCPTextElement(chart_tissue, QString(), QFont(QStringLiteral("DejaVu Sans"), 7, QFont::Bold));
    m_title->setTextColor(Qt::black);
    chart_tissue->plotLayout()->addElement(0, 0, m_title);

    // Back wall: the gradient from light to deep blue over the plot.
    QLinearGradient wall(0, 0, 0, 1);
    wall.setCoordinateMode(QGradient::ObjectBoundingMode);
    wall.setColorAt(0, QColor(127, 192, 231));
    wall.setColorAt(1, QColor(27, 38, 115));
    chart_tissue->axisRect()->setBackground(QBrush(wall));

    QCPAxis *bottom = chart_tissue->xAxis;
    bottom->setBasePen(QPen(Qt::black, 1));
    bottom->setTickLabels(false);
    bottom->setTicks(false);
    bottom->grid()->setVisible(false);
    bottom->setRange(-0.5, 8.5);
    bottom->setLabelFont(QFont(QStringLiteral("DejaVu Sans"), 6));

    QCPAxis *left = chart_tissue->yAxis;
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (int v = 0; v <= 200; v += 50)
        ticker->addTick(v, QString::number(v));
    ticker->setSubTickCount(1);
    left->setTicker(ticker);
    left->setTickLabelFont(QFont(QStringLiteral("DejaVu Sans"), 6));
    left->setTickLength(0, 3);
    left->setSubTickLength(0, 2);
    left->setTickPen(QPen(Qt::black));
    left->setSubTickPen(QPen(Qt::black));
    left->grid()->setPen(QPen(QColor(211, 207, 199), 1, Qt::DotLine));
    left->grid()->setSubGridPen(QPen(QColor(127, 192, 231), 1, Qt::DotLine));
    left->grid()->setSubGridVisible(true);
    left->grid()->setZeroLinePen(Qt::NoPen);
    // 2 % of the frame's width left of the plot.
    left->setOffset(220 * 2 / 100);
    left->setRange(0, 200);
    connect(chart_tissue, &QCustomPlot::afterLayout, this, &TfraTissue::FitLeftAxis);

    // Drawn in list order, each over the one before, none stacked on another.
    BarSeries1 = MakeBars(chart_tissue, QStringLiteral("N100"), Qt::red, 80, 5);
    BarSeries2 = MakeBars(chart_tissue, QStringLiteral("N"), QColor(129, 184, 88), 80, 5);
    Series1 = MakeBars(chart_tissue, QStringLiteral("H100"), QColor(128, 0, 128), 35, 77);
    Series2 = MakeBars(chart_tissue, QStringLiteral("H"), Qt::blue, 35, 77);
    Series2->SetBarBrushColor(Qt::white);

    // The marks tip: a bar's value while the mouse rests on it.
    BarSeries1->ShowValueTips(m_tipText);

    // The chart starts empty.
    for (platform::BarSeries *s : {BarSeries1, BarSeries2, Series1, Series2})
        s->Clear();
    m_bottomTitle = [] { return tr("FAST                            SLOW"); };
    retranslateUi();
}

void TfraTissue::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

void TfraTissue::retranslateUi()
{
    m_title->setText(tr("TISSUE SATURATION %"));
    chart_tissue->xAxis->setLabel(m_bottomTitle());
    chart_tissue->replot(QCustomPlot::rpQueuedReplot);
}

void TfraTissue::FitLeftAxis()
{
    // The chart library puts a value v at bottom - v / upper * height (bottom being the last pixel row);
    // 200 is to stand MaximumOffsetPixels below the top.
    const QRect plot = chart_tissue->axisRect()->rect();
    const int span = plot.bottom() - plot.top() - MaximumOffsetPixels;
    if (span <= 0)
        return;
    chart_tissue->yAxis->setRange(0, 200.0 * plot.height() / span);
}

void TfraTissue::ShowTissues(const std::vector<int> &percents)
{
    BarSeries1->Clear();
    BarSeries2->Clear();
    m_bottomTitle = [] { return FixString(12125) + QString(28, QLatin1Char(' ')) + FixString(12130); };
    chart_tissue->xAxis->setLabel(m_bottomTitle());
    for (std::size_t i = 0; i < percents.size(); ++i) {
        BarSeries1->AddXY(static_cast<double>(i), percents[i]);
        BarSeries2->AddXY(static_cast<double>(i), std::min(percents[i], 100));
    }
    chart_tissue->replot();
}

void TfraTissue::ShowNoTissues(const QString &bottomTitle)
{
    m_bottomTitle = [bottomTitle] { return bottomTitle; };
    BarSeries1->Clear();
    BarSeries2->Clear();
    chart_tissue->xAxis->setLabel(bottomTitle);
    chart_tissue->replot();
}

void TfraTissue::ShowNoTissues(int textNumber)
{
    ShowNoTissues(FixString(textNumber));
    m_bottomTitle = [textNumber] { return FixString(textNumber); };
}
