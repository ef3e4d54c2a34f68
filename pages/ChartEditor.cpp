// The chart editor dialog.
#include "ChartEditor.h"

#include "FormCaptions.h"
#include "platform/SeriesChart.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Lets the user choose which series of a chart show and how its axes are ranged. The constructor
// copies the chart's state into check boxes and spin boxes, and the chart stays untouched until Ok
// runs Apply, which writes the choices back and redraws. The rows are built once and hold plain
// pointers to the chart's axes, so the chart must outlive the dialog.
TfrmChartEditor::TfrmChartEditor(platform::SeriesChart *chart, QWidget *owner)
    : QDialog(owner), m_chart(chart)
{
    setObjectName(QStringLiteral("frmChartEditor"));
    auto *layout = new QVBoxLayout(this);

    m_seriesBox = new QGroupBox(this);
    auto *seriesLayout = new QVBoxLayout(m_seriesBox);
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        auto *box = new QCheckBox(m_seriesBox);
        box->setChecked(chart->Series(i)->Active());
        seriesLayout->addWidget(box);
        m_series.push_back(box);
    }
    layout->addWidget(m_seriesBox);

    m_axesBox = new QGroupBox(this);
    m_axesForm = new QFormLayout(m_axesBox);
    for (QCPAxisRect *rect : chart->axisRects()) {
        for (QCPAxis *axis : rect->axes()) {
            // An axis that is hidden now gets no row, so Apply sets no range for it.
            if (!axis->visible())
                continue;
            auto *row = new QWidget(m_axesBox);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            auto *automatic = new QCheckBox(row);
            // Each axis starts as automatic. The toggled handler is connected after this, so the
            // spin boxes have to be disabled by hand below.
            automatic->setChecked(true);
            auto *minimum = new QDoubleSpinBox(row);
            auto *maximum = new QDoubleSpinBox(row);
            for (QDoubleSpinBox *spin : {minimum, maximum}) {
                // The range has to be widened before the values are set: a spin box starts with 0
                // to 99.99 and would clamp an axis end of 250.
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
            // The labels are stored in pairs, "from" at even and "to" at odd indexes;
            // retranslateUi relies on that order.
            m_rangeWords.push_back(new QLabel(row));
            rowLayout->addWidget(m_rangeWords.last());
            rowLayout->addWidget(minimum);
            m_rangeWords.push_back(new QLabel(row));
            rowLayout->addWidget(m_rangeWords.last());
            rowLayout->addWidget(maximum);
            AddRow(m_axesForm, row);
            m_axes.push_back({axis, automatic, minimum, maximum});
        }
    }
    layout->addWidget(m_axesBox);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    retranslateUi();
}

void TfrmChartEditor::retranslateUi()
{
    setWindowTitle(tr("Chart"));
    m_seriesBox->setTitle(tr("Series"));
    m_axesBox->setTitle(tr("Axes"));
    for (int i = 0; i < m_series.size() && i < m_chart->SeriesCount(); ++i) {
        const QString title = m_chart->Series(i)->Title();
        m_series[i]->setText(title.isEmpty() ? tr("Series %1").arg(i + 1) : title);
    }
    for (int i = 0; i < m_rangeWords.size(); ++i)
        m_rangeWords[i]->setText(i % 2 == 0 ? tr("from") : tr("to"));
    for (const AxisRow &row : m_axes)
        SetRowCaption(m_axesForm, row.automatic->parentWidget(),
                      row.axis->label().isEmpty() ? tr("Axis") : row.axis->label());
    for (const AxisRow &row : m_axes)
        row.automatic->setText(tr("Automatic"));
}

void TfrmChartEditor::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmChartEditor::Apply()
{
    for (int i = 0; i < m_series.size() && i < m_chart->SeriesCount(); ++i)
        m_chart->Series(i)->SetActive(m_series[i]->isChecked());
    // Has to come before the ranges are worked out, since the loop below skips plottables that are
    // not visible.
    m_chart->SyncSeries();
    for (const AxisRow &row : m_axes) {
        if (row.automatic->isChecked()) {
            // Follows the data of the series drawn on it.
            bool first = true;
            for (QCPAbstractPlottable *p : row.axis->plottables()) {
                if (!p->visible())
                    continue;
                const bool key = p->keyAxis() == row.axis;
                // The first visible plottable sets the range and later ones only enlarge it: data
                // from 0 to 10 and then from 5 to 20 give 0 to 20. With no visible plottable the
                // axis keeps its range.
                if (key)
                    p->rescaleKeyAxis(!first);
                else
                    p->rescaleValueAxis(!first, false);
                first = false;
            }
        } else if (row.minimum->value() < row.maximum->value()) {
            // Reached only with a real span; a pair such as 10 and 10 leaves the axis as it was.
            row.axis->setRange(row.minimum->value(), row.maximum->value());
        }
    }
    m_chart->replot();
}
