// The base series of the profile chart: an area and a picture series that each own a feeder, add every
// fed sample as one point (so point index = sample index) and move the data set to a clicked point's
// record; and TZyloDive, the depth area of one dive with its selected look and drawing order.
#pragma once

#include "TZyloSeriesFeeder.h"
#include "platform/SeriesChart.h"

#include <memory>

// What the area and the picture base series share over their chart-library series; the class name
// makes the prefixes of their messages.
template <typename SeriesBase> class TZyloFedSeries : public SeriesBase
{
public:
    void SampleLoaded(const SeriesSample &sample);
    void ClearSeries();
    void LocateRecordOnClick(int valueIndex);
    void Log(const QString &text);
    TZyloSeriesFeeder *Feeder() const { return m_feeder.get(); }

protected:
    TZyloFedSeries(platform::SeriesChart *owner, const char *className);
    ~TZyloFedSeries() override;
    QString Prefix(const char *operation) const
    {
        return QLatin1String(m_className) + QLatin1String("::") + QLatin1String(operation);
    }

private:
    const char *m_className;
    std::unique_ptr<TZyloSeriesFeeder> m_feeder;
};

extern template class TZyloFedSeries<platform::AreaSeries>;
extern template class TZyloFedSeries<platform::PicturePointSeries>;

class TZyloBaseArea : public TZyloFedSeries<platform::AreaSeries>
{
public:
    explicit TZyloBaseArea(platform::SeriesChart *owner);
    const char *ClassName() const override { return "TZyloBaseArea"; }
};

class TZyloBasePicture : public TZyloFedSeries<platform::PicturePointSeries>
{
public:
    explicit TZyloBasePicture(platform::SeriesChart *owner);
    const char *ClassName() const override { return "TZyloBasePicture"; }
};

class TZyloDive : public TZyloBaseArea
{
public:
    explicit TZyloDive(platform::SeriesChart *owner);
    const char *ClassName() const override { return "TZyloDive"; }

    bool Selected() const { return m_selected; }
    void SetSelected(bool value);
    void Log(const QString &text);

private:
    bool m_selected = false;
};
