// Point series and callback axis labels of the chart-series layer.
#include "platform/ChartPoints.h"

#include <cmath>
#include <iterator>

namespace platform
{

PointSeries::PointSeries(SeriesChart *chart, QCPScatterStyle::ScatterShape shape, int size)
    : ChartSeries(chart), m_graph(chart->addGraph()), m_shape(shape), m_size(size)
{
    Attach(m_graph);
    UpdateAppearance();
}

void PointSeries::UpdateAppearance()
{
    ChartSeries::UpdateAppearance();
    if (!m_graph)
        return;
    m_graph->setLineStyle(QCPGraph::lsNone);
    m_graph->setPen(QPen(Color()));
    // Filled shapes of the series' colour; the library's size counts the shape's full width.
    m_graph->setScatterStyle(QCPScatterStyle(m_shape, Color(), Color(), std::max(2, m_size * 2)));
}

void PointSeries::UpdatePlottable()
{
    QVector<double> keys(m_x.begin(), m_x.end());
    QVector<double> values(m_y.begin(), m_y.end());
    m_graph->setData(keys, values, !Ordered());
}

QSharedPointer<LabelTicker> LabelTicker::Make(Labeler labeler, double step)
{
    QSharedPointer<LabelTicker> ticker(new LabelTicker);
    ticker->m_labeler = std::move(labeler);
    ticker->m_step = step;
    return ticker;
}

double LabelTicker::getTickStep(const QCPRange &range)
{
    const double step = QCPAxisTicker::getTickStep(range);
    if (m_step <= 0)
        return step;
    // Steps of 1, 2, 5, 10, 15, 20 and 30 units, then hours of them (2, 3, 4, 6, 12, 24), then doubling:
    // the tick marks of minutes and hours.
    static constexpr double kMultiples[] = {1, 2, 5, 10, 15, 20, 30, 60, 120, 180, 240, 360, 720, 1440};
    for (double multiple : kMultiples)
        if (multiple * m_step >= step)
            return multiple * m_step;
    double wide = kMultiples[std::size(kMultiples) - 1] * m_step;
    while (wide < step)
        wide *= 2;
    return wide;
}

QString LabelTicker::getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision)
{
    if (!m_labeler)
        return QCPAxisTicker::getTickLabel(tick, locale, formatChar, precision);
    return m_labeler(tick);
}

} // namespace platform
