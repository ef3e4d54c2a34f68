// Point series and axis labels for the charts that plot single values over dates or times (the dive list's
// statistics, the dive history's daily chart): points drawn as a shape without a line between them, and an
// axis whose labels a callback writes while the chart library keeps choosing where the ticks go.
//
//   auto *times = new platform::PointSeries(&chart, QCPScatterStyle::ssSquare, 2);
//   times->AddXY(startDay, seconds);
//   chart.yAxis->setTicker(platform::LabelTicker::Make([](double v) { return QString::number(v / 60); }));
#pragma once

#include "platform/SeriesChart.h"

#include <functional>
#include <memory>

namespace platform
{

class PointSeries : public ChartSeries
{
public:
    PointSeries(SeriesChart *chart, QCPScatterStyle::ScatterShape shape, int size);

    QCPScatterStyle::ScatterShape Shape() const { return m_shape; }
    int PointSize() const { return m_size; }
    // The chart library's graph, so that a caller can put the series on other axes.
    QCPGraph *Graph() const { return m_graph; }

protected:
    void UpdatePlottable() override;
    void UpdateAppearance() override;

private:
    QCPGraph *m_graph;
    QCPScatterStyle::ScatterShape m_shape;
    int m_size;
};

// Tick positions as the chart library chooses them (optionally only at multiples of a step), labels from a
// callback given the tick's value.
class LabelTicker : public QCPAxisTicker
{
public:
    using Labeler = std::function<QString(double value)>;

    // step 0: the library's own tick steps; above 0: the smallest of 1, 2, 5, 10, 15, 20, 30, 60 ... times
    // step that places no more ticks than the library would (step 60 on seconds gives whole minutes and
    // hours).
    static QSharedPointer<LabelTicker> Make(Labeler labeler, double step = 0);

    QString Label(double value) const { return m_labeler ? m_labeler(value) : QString::number(value); }

protected:
    double getTickStep(const QCPRange &range) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar, int precision) override;

private:
    Labeler m_labeler;
    double m_step = 0;
};

} // namespace platform
