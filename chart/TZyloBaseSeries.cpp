// The base series' feeding, clearing and click location, and the selected look of a dive's depth area.
#include "TZyloBaseSeries.h"

#include "SeriesGuard.h"

using chartseries::Guarded;
using chartseries::GuardedVoid;

namespace
{
// Wires a base series to its own new feeder: the feeder clears the series first and adds each sample.
template <typename Series> std::unique_ptr<TZyloSeriesFeeder> MakeFeeder(Series *series)
{
    auto feeder = std::make_unique<TZyloSeriesFeeder>();
    feeder->OnClear = [series] { series->ClearSeries(); };
    feeder->OnSampleLoaded = [series](const SeriesSample &sample) { series->SampleLoaded(sample); };
    return feeder;
}
} // namespace

// ------------------------------------------------------------------ TZyloBaseArea

TZyloBaseArea::TZyloBaseArea(platform::SeriesChart *owner) : platform::AreaSeries(owner)
{
    GuardedVoid(
        "TZyloBaseArea::TZyloBaseArea :", [this](const QString &t) { Log(t); },
        [this] {
            SetClickableLine(true);
            OnClickPointer = [this](int index, Qt::MouseButton, QPoint) { LocateRecordOnClick(index); };
            m_feeder = MakeFeeder(this);
        });
}

TZyloBaseArea::~TZyloBaseArea()
{
    GuardedVoid(
        "TZyloBaseArea::~TZyloBaseArea :", [this](const QString &t) { Log(t); },
        [this] { m_feeder.reset(); });
}

void TZyloBaseArea::SampleLoaded(const SeriesSample &sample)
{
    GuardedVoid(
        "TZyloBaseArea::SampleLoaded :", [this](const QString &t) { Log(t); },
        [&] { AddXY(sample.X, sample.Y, sample.Label); });
}

void TZyloBaseArea::ClearSeries()
{
    GuardedVoid(
        "TZyloBaseArea::ClearSeries :", [this](const QString &t) { Log(t); }, [this] { Clear(); });
}

void TZyloBaseArea::LocateRecordOnClick(int valueIndex)
{
    GuardedVoid(
        "TZyloBaseArea::LocateRecordOnClick:", [this](const QString &t) { Log(t); },
        [&] { m_feeder->LocateIndex(valueIndex); });
}

void TZyloBaseArea::Log(const QString &text)
{
    chartseries::ShowLog("TZyloBaseArea::Log", text);
}

// ------------------------------------------------------------------ TZyloBasePicture

TZyloBasePicture::TZyloBasePicture(platform::SeriesChart *owner) : platform::PicturePointSeries(owner)
{
    GuardedVoid(
        "TZyloBasePicture::TZyloBasePicture :", [this](const QString &t) { Log(t); },
        [this] {
            OnClickPointer = [this](int index, Qt::MouseButton, QPoint) { LocateRecordOnClick(index); };
            m_feeder = MakeFeeder(this);
        });
}

TZyloBasePicture::~TZyloBasePicture()
{
    GuardedVoid(
        "TZyloBasePicture::~TZyloBasePicture :", [this](const QString &t) { Log(t); },
        [this] { m_feeder.reset(); });
}

void TZyloBasePicture::SampleLoaded(const SeriesSample &sample)
{
    GuardedVoid(
        "TZyloBasePicture::SampleLoaded :", [this](const QString &t) { Log(t); },
        [&] { AddXY(sample.X, sample.Y, sample.Label); });
}

void TZyloBasePicture::ClearSeries()
{
    GuardedVoid(
        "TZyloBasePicture::ClearSeries :", [this](const QString &t) { Log(t); }, [this] { Clear(); });
}

void TZyloBasePicture::LocateRecordOnClick(int valueIndex)
{
    GuardedVoid(
        "TZyloBasePicture::LocateRecordOnClick:", [this](const QString &t) { Log(t); },
        [&] { m_feeder->LocateIndex(valueIndex); });
}

void TZyloBasePicture::Log(const QString &text)
{
    chartseries::ShowLog("TZyloBasePicture::Log", text);
}

// ------------------------------------------------------------------ TZyloDive

TZyloDive::TZyloDive(platform::SeriesChart *owner) : TZyloBaseArea(owner)
{
    GuardedVoid(
        "TZyloDive::TZyloDive :", [this](const QString &t) { Log(t); },
        [&] {
            SetSelected(false);
            // Drawn first, beneath every other series; the one that stood first takes this one's place.
            owner->ExchangeSeries(owner->IndexOf(this), 0);
            SetTransparency(60);
        });
}

void TZyloDive::SetSelected(bool value)
{
    GuardedVoid(
        "TZyloDive::SetSelected :", [this](const QString &t) { Log(t); },
        [&] {
            m_selected = value;
            if (value) {
                platform::SeriesChart *chart = ParentChart();
                chart->ExchangeSeries(chart->IndexOf(this), chart->SeriesCount() - 1);
                SetSolidBrush(true);
                SetPenWidth(1);
                SetPenColor(Qt::black);
            } else {
                SetSolidBrush(false);
                SetPenWidth(2);
                SetPenColor(Color());
            }
        });
}

void TZyloDive::Log(const QString &text)
{
    chartseries::ShowLog("TZyloDive::Log", text);
}
