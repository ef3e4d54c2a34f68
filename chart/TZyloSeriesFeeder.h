// The feeder between a data set of the data store and a chart series: one walk over the records turns each
// into a SeriesSample that it keeps (in load order, one per point of its series) and hands to the series;
// it locates the record of a point again and filters the data set by time.
#pragma once

#include "datastore/TADODataSet.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct SeriesSample {
    int ID = 0;
    double X = 0;
    double Y = 0;
    double Value = 0;
    QString Label = QStringLiteral("0");
    double Time = 0;
};

class TZyloSeriesFeeder
{
public:
    TZyloSeriesFeeder();
    ~TZyloSeriesFeeder();
    TZyloSeriesFeeder(const TZyloSeriesFeeder &) = delete;
    TZyloSeriesFeeder &operator=(const TZyloSeriesFeeder &) = delete;

    std::function<void(const SeriesSample &)> OnSampleLoaded;
    std::function<void()> OnClear;

    // The data set is not owned: the feeder listens for its end and then forgets it, so FGetDataSet never
    // hands out a freed data set.
    void SetDataSet(TADODataSet *dataSet);
    TDataSource *DataSource = nullptr; // not owned; kept for the series' users

    QString IDField;
    QString XField;
    QString YField;
    QString ValueField;
    QString LabelField;
    QString TimeField;

    const std::vector<std::unique_ptr<SeriesSample>> &Samples() const { return m_samples; }

    int LoadSamples();
    int ClearSamples();
    int LocateID(int id);
    int LocateIndex(int index);
    TADODataSet *FGetDataSet();
    int SamplesUntil(double t);
    void Log(const QString &text);

private:
    void Forget();
    TADODataSet *m_dataSet = nullptr;
    int m_listener = -1;
    std::vector<std::unique_ptr<SeriesSample>> m_samples;
};
