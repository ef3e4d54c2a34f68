// The tissue chart beside the profile chart: the nitrogen loading of the model's nine compartments at the
// cursor, fastest on the left, in percent of each compartment's limit on a fixed 0-200 axis. The chart
// frame fills it; the "N" bar (capped at 100) stands over the "N100" bar, so a load above the limit shows
// red above the 100 line.
#pragma once

#include "platform/SeriesChart.h"

#include <QFrame>

#include <functional>
#include <vector>

class TfraTissue : public QFrame
{
    Q_OBJECT
public:
    explicit TfraTissue(QWidget *owner = nullptr);

    platform::SeriesChart *chart_tissue;
    platform::BarSeries *BarSeries1; // "N100"
    platform::BarSeries *BarSeries2; // "N"
    platform::BarSeries *Series1;    // "H100", never filled in the logbook
    platform::BarSeries *Series2;    // "H", never filled in the logbook

    // What the chart frame does for the cursor's sample: series 0 and 1 emptied, then one bar per
    // compartment (fastest first) in whole percent of its limit, the "N" bar capped at 100.
    void ShowTissues(const std::vector<int> &percents);
    // Gauge and free dives: no bars, the mode's name under the chart.
    void ShowNoTissues(const QString &bottomTitle);
    // The same with the catalogue's text of that number, which follows a language change.
    void ShowNoTissues(int textNumber);
    void retranslateUi();

    // The marks tip (on BarSeries1): the text shown for a bar, empty when none is under the mouse.
    QString ChartTool1Text() const { return m_tipText; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void FitLeftAxis();
    QString m_tipText;
    QCPTextElement *m_title;
    std::function<QString()> m_bottomTitle; // the bottom title for what the chart shows
};
