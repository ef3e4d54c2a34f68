// The chart editor dialog.
#include "ChartEditor.h"

#include "platform/SeriesChart.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TfrmChartEditor::TfrmChartEditor(platform::SeriesChart *chart, QWidget *owner)
    : QDialog(owner), m_chart(chart)
{
    setObjectName(QStringLiteral("frmChartEditor"));
    setWindowTitle(QStringLiteral("Chart"));
    auto *layout = new QVBoxLayout(this);

    auto *seriesBox = new QGroupBox(QStringLiteral("Series"), this);
    auto *seriesLayout = new QVBoxLayout(seriesBox);
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        platform::ChartSeries *series = chart->Series(i);
        auto *box = new QCheckBox(
            series->Title().isEmpty() ? QStringLiteral("Series %1").arg(i + 1) : series->Title(), seriesBox);
        box->setChecked(series->Active());
        seriesLayout->addWidget(box);
        m_series.push_back(box);
    }
    layout->addWidget(seriesBox);

    auto *axesBox = new QGroupBox(QStringLiteral("Axes"), this);
    auto *axesLayout = new QFormLayout(axesBox);
    for (QCPAxisRect *rect : chart->axisRects()) {
        for (QCPAxis *axis : rect->axes()) {
            if (!axis->visible())
                continue;
            auto *row = new QWidget(axesBox);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            auto *automatic = new QCheckBox(QStringLiteral("Automatic"), row);
            automatic->setChecked(true);
            auto *minimum = new QDoubleSpinBox(row);
            auto *maximum = new QDoubleSpinBox(row);
            for (QDoubleSpinBox *spin : {minimum, maximum}) {
                spin->setRange(-1e9, 1e9);
                spin->setDecimals(2);
                spin->setEnabled(false);
            }
            minimum->setValue(axis->range().lower);
            maximum->setValue(axis->range().upper);
            connect(automatic, &QCheckBox::toggled, row, [minimum, maximum](bool on) {
                minimum->setEnabled(!on);
                maximum->setEnabled(!on);
            });
            rowLayout->addWidget(automatic);
            rowLayout->addWidget(new QLabel(QStringLiteral("from"), row));
            rowLayout->addWidget(minimum);
            rowLayout->addWidget(new QLabel(QStringLiteral("to"), row));
            rowLayout->addWidget(maximum);
            const QString name = axis->label().isEmpty() ? QStringLiteral("Axis") : axis->label();
            axesLayout->addRow(name, row);
            m_axes.push_back({axis, automatic, minimum, maximum});
        }
    }
    layout->addWidget(axesBox);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TfrmChartEditor::Apply()
{
    for (int i = 0; i < m_series.size() && i < m_chart->SeriesCount(); ++i)
        m_chart->Series(i)->SetActive(m_series[i]->isChecked());
    m_chart->SyncSeries();
    for (const AxisRow &row : m_axes) {
        if (row.automatic->isChecked()) {
            // Follows the data of the series drawn on it.
            bool first = true;
            for (QCPAbstractPlottable *p : row.axis->plottables()) {
                if (!p->visible())
                    continue;
                const bool key = p->keyAxis() == row.axis;
                if (key)
                    p->rescaleKeyAxis(!first);
                else
                    p->rescaleValueAxis(!first, false);
                first = false;
            }
        } else if (row.minimum->value() < row.maximum->value()) {
            row.axis->setRange(row.minimum->value(), row.maximum->value());
        }
    }
    m_chart->replot();
}
