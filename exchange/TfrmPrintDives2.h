// The per-dive report: one page per dive with the dive computer's values, the diver's entries, the
// cylinder and gas-use block, a profile chart of depth, temperature, cylinder pressure, SAC and bookmarks
// over the dive time, two tissue charts (the compartments' saturation at the start and at the end of the
// dive, computed by the decompression model) and the notes, which go on at the top of the next page under
// the same dive when they are long. Dive logs are printed by id (a single id may name a simulation); the
// ignored flag is not tested here.
//
// The form keeps its data sets for one run and releases them after it; the data set the log header read
// reuses is released when the form is freed.
#pragma once

#include "exchange/TReportForm.h"
#include "platform/SeriesChart.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

class TADODataSet;

class TfrmPrintDives2 : public TReportForm
{
    Q_DECLARE_TR_FUNCTIONS(TfrmPrintDives2)

public:
    TfrmPrintDives2();
    ~TfrmPrintDives2() override;

    // 0 after the preview or printout, -1 when anything failed (no message of its own).
    int PrintReport(TNembo9Data *data, const QStringList &ids, bool preview);

    // The band's before-print event for the current dive (fills the page and the charts).
    void QRBand1BeforePrint();
    void PrepareDivePage();
    // The profile series loaded from the dive's samples, then closed, converted and checked.
    void DBChartBeforeDrawSeries();
    // The bottom axis' label for a value in seconds.
    QString TimeAxisLabelText(double seconds) const;
    // The tick step of the bottom axis (seconds) for the time range the axis spans.
    static double TimeAxisIncrement(double rangeSeconds);
    // The tissue charts' bottom labels.
    static QString TissueAxisLabel(int compartment);
    // The tissue charts' fixed value axis ends here (percent); values from the top band up stand over it.
    static constexpr double TissueAxisEnd = 200, TissueTopBand = 15;
    // The value marks over the bars, for the tests.
    const std::vector<QCPItemText *> &TissueMarks() const { return m_tissueMarks; }
    // The cylinder block's texts and both tissue charts for the current dive.
    void SetSurfaceAirConsumptionEnd(TADODataSet *dives, TADODataSet *samples);
    void repPrintDiveStartPage(int page);

    // The charts and series, for the tests.
    platform::SeriesChart &ProfileChart() { return *m_profile; }
    platform::SeriesChart &StartTissueChart() { return *m_startTissue; }
    platform::SeriesChart &EndTissueChart() { return *m_endTissue; }
    platform::AreaSeries *serDepth = nullptr;
    platform::LineSeries *serTemperature = nullptr;
    platform::LineSeries *serAir = nullptr;
    platform::LineSeries *serSAC = nullptr;
    platform::PicturePointSeries *serBookmark = nullptr;
    platform::LineSeries *serTemperatureMarks = nullptr;
    platform::BarSeries *serStartTissue = nullptr;
    platform::BarSeries *serEndTissue = nullptr;
    QCPAxis *DepthAxis() const { return m_depthAxis; }
    QCPAxis *TemperatureAxis() const { return m_tempAxis; }
    QCPAxis *AirAxis() const { return m_airAxis; }
    QCPAxis *SacAxis() const { return m_sacAxis; }
    QCPAxis *TimeAxis() const { return m_timeAxis; }
    // The vertical bands of the profile chart's axis rects in percent of the chart's height (top, bottom).
    static constexpr double DepthBand[2] = {0, 56}, TemperatureBand[2] = {60, 76}, AirBand[2] = {83, 99};
    QPixmap serBookmarkGetImage(int index) const;
    // The text of a named item of the page (labels set by the report and data texts as bound).
    QString Text(const QString &name);
    bool GaugeNoteShown() const { return m_gaugeMode; }
    bool Simulation() const { return m_simulation; }
    bool Monochrome() const { return m_monochrome; }
    // The dive that a run is on (for a test that drives the events itself).
    void SetDataSets(int dives, int samples);

private:
    void Build(const QStringList &ids);
    void BuildPage();
    void BuildCharts();
    void DrawProfile(QPainter &painter, const QRect &rect);
    void DrawTissues(platform::SeriesChart &chart, QPainter &painter, const QRect &rect);
    void SetTexts(const QString &name, const QString &text);
    void ShowTissueBars(bool shown);
    QCPItemText *TissueMark(platform::BarSeries &bars, int compartment);

    std::unique_ptr<platform::SeriesChart> m_profile, m_startTissue, m_endTissue;
    QCPAxis *m_depthAxis = nullptr, *m_tempAxis = nullptr, *m_airAxis = nullptr, *m_sacAxis = nullptr,
            *m_timeAxis = nullptr;
    std::vector<QCPItemText *> m_tissueMarks;
    std::vector<QCPItemText *> m_gaugeNotes;
    std::array<QPixmap, 9> m_markers; // 1..8

    int m_divesSlot = -1;
    int m_samplesSlot = -1;
    int m_headerSlot = -1;
    bool m_simulation = false;
    bool m_freeDive = false;
    bool m_gaugeMode = false;
    bool m_monochrome = false;
    bool m_printNotes = true;
    int m_startTemperature = 0, m_maxDepthTemperature = 0, m_endTemperature = 0;
    int m_previousPageDive = -1;
    double m_diveTime = 0;
    QStringList m_customCaptions;
};
