// The base series of the profile chart: an area and a picture series that each own a feeder, add every
// fed sample as one point (so point index = sample index) and move the data set to a clicked point's
// record; and TZyloDive, the depth area of one dive with its selected look and drawing order.
#pragma once

#include "TZyloSeriesFeeder.h"
#include "platform/SeriesChart.h"

#include <memory>

class TZyloBaseArea : public platform::AreaSeries
{
public:
    explicit TZyloBaseArea(platform::SeriesChart *owner);
    ~TZyloBaseArea() override;

    void SampleLoaded(const SeriesSample &sample);
    void ClearSeries();
    void LocateRecordOnClick(int valueIndex);
    void Log(const QString &text);
    TZyloSeriesFeeder *Feeder() const { return m_feeder.get(); }

private:
    std::unique_ptr<TZyloSeriesFeeder> m_feeder;
};

class TZyloBasePicture : public platform::PicturePointSeries
{
public:
    explicit TZyloBasePicture(platform::SeriesChart *owner);
    ~TZyloBasePicture() override;

    void SampleLoaded(const SeriesSample &sample);
    void ClearSeries();
    void LocateRecordOnClick(int valueIndex);
    void Log(const QString &text);
    TZyloSeriesFeeder *Feeder() const { return m_feeder.get(); }

private:
    std::unique_ptr<TZyloSeriesFeeder> m_feeder;
};

class TZyloDive : public TZyloBaseArea
{
public:
    explicit TZyloDive(platform::SeriesChart *owner);

    bool Selected() const { return m_selected; }
    void SetSelected(bool value);
    void Log(const QString &text);

private:
    bool m_selected = false;
};
