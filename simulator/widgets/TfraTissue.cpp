// The simulator's tissue frame: chart set-up and filling.
#include "simulator/widgets/TfraTissue.h"

#include <QEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace sondrel
{

namespace
{

platform::BarSeries *MakeBars(platform::SeriesChart *chart, const QString &title, const QColor &colour)
{
    auto *bars = new platform::BarSeries(chart);
    bars->SetTitle(title);
    bars->SetColor(colour);
    bars->SetBarWidthPercent(80);
    bars->SetShowInLegend(false);
    return bars;
}

} // namespace

TfraTissue::TfraTissue(QWidget *owner) : QFrame(owner)
{
    setFixedSize(Width, Height);
    chart_tissue = new platform::SeriesChart(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chart_tissue);
    chart_tissue->setInteractions({});
    chart_tissue->legend->setVisible(false);

    QCPAxis *bottom = chart_tissue->xAxis;
    bottom->setTickLabels(false);
    bottom->setTicks(false);
    bottom->setRange(-0.5, 8.5);
    bottom->grid()->setVisible(false);

    QCPAxis *left = chart_tissue->yAxis;
    auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
    ticker->setTickStep(50);
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
    left->setTicker(ticker);
    left->setSubTicks(true);
    left->grid()->setPen(QPen(Qt::gray, 1, Qt::DotLine));
    left->grid()->setSubGridVisible(true);
    left->grid()->setSubGridPen(QPen(Qt::lightGray, 1, Qt::DotLine));
    left->setRange(0, 200);

    // In list order, each drawn over the one before, neither beside nor on top of the other.
    BarSeries1 = MakeBars(chart_tissue, QString(), Qt::red);
    BarSeries2 = MakeBars(chart_tissue, QString(), QColor(129, 184, 88)); // 5814401

    BarSeries1->ShowValueTips(m_tipText);
    m_labelFont = bottom->labelFont();
    BarSeries1->Clear();
    BarSeries2->Clear();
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
    // The inner spaces push the two words to the ends of the axis; a longer text of another language is
    // drawn smaller instead of past the frame's edges.
    const QString label = tr("FAST                            SLOW");
    QFont font = m_labelFont;
    while (font.pointSizeF() > 5 && QFontMetrics(font).horizontalAdvance(label) > Width - 8)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    chart_tissue->xAxis->setLabelFont(font);
    chart_tissue->xAxis->setLabel(label);
    BarSeries1->SetTitle(tr("Tissue"));
    chart_tissue->replot();
}

void TfraTissue::ShowCompartments(const std::vector<int> &percents)
{
    BarSeries1->Clear();
    BarSeries2->Clear();
    for (std::size_t i = 0; i < percents.size(); ++i) {
        BarSeries1->AddXY(static_cast<double>(i), percents[i]);
        BarSeries2->AddXY(static_cast<double>(i), std::min(percents[i], 100));
    }
    chart_tissue->yAxis->setRange(0, 200); // fixed whatever the values
    chart_tissue->replot();
}

} // namespace sondrel
