// The feeder's walk over its data set, the record location of points and the time filter.
#include "TZyloSeriesFeeder.h"

#include "SeriesGuard.h"

using chartseries::Guarded;

TZyloSeriesFeeder::TZyloSeriesFeeder() = default;

TZyloSeriesFeeder::~TZyloSeriesFeeder()
{
    Guarded<int>(
        "TZyloSeriesFeeder::~TZyloSeriesFeeder :", -1, [this](const QString &t) { Log(t); },
        [this] {
            ClearSamples();
            // The listener captures this feeder, so it must be removed before the feeder is gone,
            // or the data set would call into freed memory.
            Forget();
            return 0;
        });
}

void TZyloSeriesFeeder::Forget()
{
    if (m_dataSet && m_listener >= 0)
        m_dataSet->RemoveListener(m_listener);
    m_dataSet = nullptr;
    m_listener = -1;
}

// Setting the same data set again keeps the existing listener. Changing it loads nothing: samples
// from the former set remain until the next LoadSamples.
void TZyloSeriesFeeder::SetDataSet(TADODataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    Forget();
    m_dataSet = dataSet;
    if (m_dataSet)
        m_listener = m_dataSet->AddListener([this](TDataEvent event) {
            // Clearing both members keeps Forget from touching a data set that no longer exists.
            // From then on loading, locating and filtering return -1.
            if (event == TDataEvent::Destroying) {
                // The data set removes its listeners itself as it goes.
                m_dataSet = nullptr;
                m_listener = -1;
            }
        });
}

TADODataSet *TZyloSeriesFeeder::FGetDataSet()
{
    return Guarded<TADODataSet *>(
        "TZyloSeriesFeeder::FGetDataSet :", nullptr, [this](const QString &t) { Log(t); },
        [this] { return m_dataSet; });
}

int TZyloSeriesFeeder::ClearSamples()
{
    return Guarded<int>(
        "TZyloSeriesFeeder::ClearSamples :", -1, [this](const QString &t) { Log(t); },
        [this] {
            m_samples.clear();
            return 0;
        });
}

// Rebuilds the sample list and, through the callbacks, the series' points. Returns the number of
// samples, 0 for an empty data set, or -1 when the data set or a field is missing.
int TZyloSeriesFeeder::LoadSamples()
{
    TADODataSet *controlsOff = nullptr;
    const int result = Guarded<int>(
        "TZyloSeriesFeeder::LoadSamples :", -1, [this](const QString &t) { Log(t); },
        [&]() -> int {
            // Points and samples are emptied together before any check, so a failed load leaves an
            // empty series and not the former dive's points.
            if (OnClear)
                OnClear();
            ClearSamples();
            TADODataSet *ds = FGetDataSet();
            if (!ds)
                return -1;
            // Tested before the field names, so an empty data set gives 0 even if a name is wrong.
            if (ds->RecordCount() <= 0)
                return 0;
            for (QString *name : {&IDField, &XField, &YField, &ValueField, &LabelField, &TimeField})
                *name = name->trimmed();
            // The ID field is required because LocateID finds records by it. The others may be
            // empty, but a name that is given must exist.
            if (IDField.isEmpty() || !ds->FindField(IDField))
                return -1;
            for (const QString *name : {&XField, &YField, &ValueField, &LabelField, &TimeField})
                if (!name->isEmpty() && !ds->FindField(*name))
                    return -1;
            TField *id = ds->FindField(IDField);
            TField *x = XField.isEmpty() ? nullptr : ds->FindField(XField);
            TField *y = YField.isEmpty() ? nullptr : ds->FindField(YField);
            TField *value = ValueField.isEmpty() ? nullptr : ds->FindField(ValueField);
            TField *label = LabelField.isEmpty() ? nullptr : ds->FindField(LabelField);
            TField *time = TimeField.isEmpty() ? nullptr : ds->FindField(TimeField);

            ds->DisableControls();
            // Remembered for the recovery after the guarded block. If the data set is destroyed
            // during the walk, the listener clears m_dataSet, the comparison there fails and the
            // dead pointer is not used.
            controlsOff = ds;
            if (ds->RecNo() != 1)
                ds->First();
            const int count = ds->RecordCount();
            m_samples.reserve(count);
            for (int i = 0; i < count; ++i) {
                auto sample = std::make_unique<SeriesSample>();
                sample->ID = id->AsInteger();
                if (x)
                    sample->X = x->AsFloat();
                if (y)
                    sample->Y = y->AsFloat();
                if (value)
                    sample->Value = value->AsFloat();
                // Takes the text as displayed, so a formatter on the field also shapes the label.
                if (label)
                    sample->Label = label->DisplayText();
                if (time)
                    sample->Time = time->AsFloat();
                if (OnSampleLoaded)
                    OnSampleLoaded(*sample);
                m_samples.push_back(std::move(sample));
                ds->Next();
            }
            // Reset before the controls are enabled, so the recovery below cannot enable them a
            // second time.
            controlsOff = nullptr;
            ds->EnableControls();
            return static_cast<int>(m_samples.size());
        });
    // A failed walk still gives the controls back before its message is the last word.
    if (controlsOff && m_dataSet == controlsOff)
        controlsOff->EnableControls();
    return result;
}

// Makes the record with this ID the current one. Returns 0 when it is found, otherwise -1.
int TZyloSeriesFeeder::LocateID(int id)
{
    return Guarded<int>(
        "TZyloSeriesFeeder::LocateID :", -1, [this](const QString &t) { Log(t); },
        [&]() -> int {
            TADODataSet *ds = FGetDataSet();
            if (!ds)
                return -1;
            IDField = IDField.trimmed();
            if (IDField.isEmpty() || !ds->FindField(IDField))
                return -1;
            return ds->Locate(IDField, id, 0) ? 0 : -1;
        });
}

int TZyloSeriesFeeder::LocateIndex(int index)
{
    return Guarded<int>(
        "TZyloSeriesFeeder::LocateIndex :", -1, [this](const QString &t) { Log(t); },
        [&]() -> int {
            // Before the first load the list is empty and every index gives -1. With three
            // samples, 2 is the last valid index.
            if (index < 0 || index >= static_cast<int>(m_samples.size()))
                return -1;
            return LocateID(m_samples[index]->ID);
        });
}

// Limits the data set to records whose time is at most t. For SAMPLETIME and 60000 the filter
// reads "SAMPLETIME <= 60000". Samples already loaded stay until the next LoadSamples. The filter
// sits on the data set itself, so other readers of that set meet it too.
int TZyloSeriesFeeder::SamplesUntil(double t)
{
    return Guarded<int>(
        "TZyloSeriesFeeder::SamplesUntil ( double ) :", -1, [this](const QString &text) { Log(text); },
        [&]() -> int {
            TADODataSet *ds = FGetDataSet();
            TimeField = TimeField.trimmed();
            if (TimeField.isEmpty() || !ds)
                return -1;
            // The filter is evaluated by the layer, which reads a point as the decimal
            // mark whatever the regional settings say.
            ds->SetFilter(TimeField + QStringLiteral(" <= ") + QString::number(t, 'g', 15));
            ds->SetFiltered(true);
            return 0;
        });
}

void TZyloSeriesFeeder::Log(const QString &text)
{
    chartseries::ShowLog("TZyloSeriesFeeder::Log", text);
}
