// The chart editor of the pages' charts: which series show and the ranges of the visible axes, each axis
// either following its data or fixed between two values. A double click on the dive list's statistics
// chart opens it.
#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QCPAxis;

namespace platform
{
class SeriesChart;
}

class TfrmChartEditor : public QDialog
{
    Q_OBJECT
public:
    TfrmChartEditor(platform::SeriesChart *chart, QWidget *owner = nullptr);

    // Applies the choices to the chart and redraws it (the OK button does it and closes).
    void Apply();

    struct AxisRow {
        QCPAxis *axis;
        QCheckBox *automatic;
        QDoubleSpinBox *minimum;
        QDoubleSpinBox *maximum;
    };
    const QList<QCheckBox *> &SeriesBoxes() const { return m_series; }
    const QList<AxisRow> &AxisRows() const { return m_axes; }

protected:
    void changeEvent(QEvent *event) override;

private:
    // The texts in the language in force; the series and axis names are the chart's own, which its owner
    // sets again before this dialog (its child) hears of a language change.
    void retranslateUi();

    platform::SeriesChart *m_chart;
    QList<QCheckBox *> m_series;
    QList<AxisRow> m_axes;
    QList<QLabel *> m_rangeWords; // "from" and "to" of each axis row, in turn
    QGroupBox *m_seriesBox;
    QGroupBox *m_axesBox;
    QFormLayout *m_axesForm;
};
