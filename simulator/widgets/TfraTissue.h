// The simulator's tissue frame: the nine compartments' loading at the chart cursor, fast to slow, on a
// fixed 0 to 200 axis. The green bar (capped at 100) stands over the red one, so a load above 100 shows red
// above a full green bar. The frame computes nothing; the main window fills the two series.
#pragma once

#include "platform/SeriesChart.h"

#include <QFont>
#include <QFrame>
#include <vector>

namespace sondrel
{

class TfraTissue : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Width = 189;
    static constexpr int Height = 160;

    explicit TfraTissue(QWidget *owner = nullptr);

    platform::SeriesChart *chart_tissue;
    platform::BarSeries *BarSeries1; // "Tissue", red: the whole percentage
    platform::BarSeries *BarSeries2; // green: the percentage up to 100

    // What the main window's state display does: both series emptied, then per compartment in order one
    // bar each, p in both for p up to 100, else p in BarSeries1 and 100 in BarSeries2.
    void ShowCompartments(const std::vector<int> &percents);

    // The marks tip's text: the value of the BarSeries1 bar under the mouse, empty when none.
    QString TipText() const { return m_tipText; }
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;

private:
    QString m_tipText;
    QFont m_labelFont; // the bottom axis title's font at its full size
};

} // namespace sondrel
