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
    // The callbacks hold a plain pointer to the series. That works because the series owns the
    // feeder and destroys it first.
    auto feeder = std::make_unique<TZyloSeriesFeeder>();
    feeder->OnClear = [series] { series->ClearSeries(); };
    feeder->OnSampleLoaded = [series](const SeriesSample &sample) { series->SampleLoaded(sample); };
    return feeder;
}
} // namespace

// ------------------------------------------------------------------ the shared base

template <typename SeriesBase>
TZyloFedSeries<SeriesBase>::TZyloFedSeries(platform::SeriesChart *owner, const char *className)
    : SeriesBase(owner), m_className(className)
{
    // The name is passed in because a virtual ClassName() called from a base constructor would not
    // reach the derived class. Only the pointer is stored, so it must outlive the series, as a
    // string literal does.
    const QString name = QLatin1String(className);
    GuardedVoid(
        name + QLatin1String("::") + name + QLatin1String(" :"), [this](const QString &t) { Log(t); },
        [this] {
            // Default click behaviour; a derived class that assigns OnClickPointer replaces it.
            this->OnClickPointer = [this](int index, Qt::MouseButton, QPoint) { LocateRecordOnClick(index); };
            m_feeder = MakeFeeder(this);
        });
}

template <typename SeriesBase> TZyloFedSeries<SeriesBase>::~TZyloFedSeries()
{
    const QString name = QLatin1String(m_className);
    // The feeder is released here, while the series part it points to still exists.
    GuardedVoid(
        name + QLatin1String("::~") + name + QLatin1String(" :"), [this](const QString &t) { Log(t); },
        [this] { m_feeder.reset(); });
}

// Called by the feeder for each record, just before the sample joins its list, so Samples() does
// not contain it yet.
template <typename SeriesBase> void TZyloFedSeries<SeriesBase>::SampleLoaded(const SeriesSample &sample)
{
    GuardedVoid(
        Prefix("SampleLoaded :"), [this](const QString &t) { Log(t); },
        [&] { this->AddXY(sample.X, sample.Y, sample.Label); });
}

template <typename SeriesBase> void TZyloFedSeries<SeriesBase>::ClearSeries()
{
    GuardedVoid(
        Prefix("ClearSeries :"), [this](const QString &t) { Log(t); }, [this] { this->Clear(); });
}

template <typename SeriesBase> void TZyloFedSeries<SeriesBase>::LocateRecordOnClick(int valueIndex)
{
    // An index without a sample leaves the current record where it is.
    GuardedVoid(
        Prefix("LocateRecordOnClick:"), [this](const QString &t) { Log(t); },
        [&] { m_feeder->LocateIndex(valueIndex); });
}

template <typename SeriesBase> void TZyloFedSeries<SeriesBase>::Log(const QString &text)
{
    chartseries::ShowLog(Prefix("Log"), text);
}

// The member bodies live in this file and the header declares these instances extern. A further
// series base needs a line in both places.
template class TZyloFedSeries<platform::AreaSeries>;
template class TZyloFedSeries<platform::PicturePointSeries>;

TZyloBaseArea::TZyloBaseArea(platform::SeriesChart *owner) : TZyloFedSeries(owner, "TZyloBaseArea")
{
    SetClickableLine(true);
}

TZyloBasePicture::TZyloBasePicture(platform::SeriesChart *owner) : TZyloFedSeries(owner, "TZyloBasePicture")
{
}

// ------------------------------------------------------------------ TZyloDive

TZyloDive::TZyloDive(platform::SeriesChart *owner) : TZyloBaseArea(owner)
{
    GuardedVoid(
        "TZyloDive::TZyloDive :", [this](const QString &t) { Log(t); },
        [&] {
            // The flag is already false; the call is made to apply the unselected look.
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
                // Swaps places with the last series so that this one is drawn on top. With five
                // series and this one at 1, it moves to 4 and the former last goes to 1.
                // Deselecting restores the look but not the position.
                chart->ExchangeSeries(chart->IndexOf(this), chart->SeriesCount() - 1);
                SetSolidBrush(true);
                SetPenWidth(1);
                SetPenColor(Qt::black);
            } else {
                SetSolidBrush(false);
                SetPenWidth(2);
                // Gives the outline the series' own colour again after the black of the selected
                // state.
                SetPenColor(Color());
            }
        });
}

void TZyloDive::Log(const QString &text)
{
    chartseries::ShowLog("TZyloDive::Log", text);
}
