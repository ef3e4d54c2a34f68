// The simulator's about box.
#include "simulator/widgets/TfrmInfo.h"

#include "platform/RegionalSettings.h"
#include "platform/version/VersionInfo.h"

#include <QFile>
#include <QFont>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace sondrel
{

// Picks two entries out of text lines such as "MemTotal: 8000 kB". Lines of another form are
// skipped, and the order of the entries doesn't matter. An unreadable file or a total of 0 gives
// no value, which also keeps the division below from dividing by zero.
std::optional<MemoryStatus> ReadMemoryStatus(const QString &meminfoPath)
{
    QFile file(meminfoPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    qulonglong totalKb = 0, availableKb = 0;
    bool haveTotal = false, haveAvailable = false;
    const QRegularExpression line(QStringLiteral("^(\\w+):\\s+(\\d+)\\s*kB"));
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const auto m = line.match(QString::fromLatin1(raw));
        if (!m.hasMatch())
            continue;
        if (m.captured(1) == QLatin1String("MemTotal"))
            haveTotal = true, totalKb = m.captured(2).toULongLong();
        else if (m.captured(1) == QLatin1String("MemAvailable"))
            haveAvailable = true, availableKb = m.captured(2).toULongLong();
    }
    if (!haveTotal || totalKb == 0)
        return std::nullopt;
    MemoryStatus status;
    status.totalBytes = totalKb * 1024;
    // Both figures are unsigned, so an available amount above the total would wrap to a huge
    // number; in that case, or without a MemAvailable line, the load stays 0. The division
    // truncates: 8000 kB in total with 5000 available gives 300000 / 8000 = 37.
    if (haveAvailable && availableKb <= totalKb)
        status.loadPercent = static_cast<int>((totalKb - availableKb) * 100 / totalKb);
    return status;
}

QString TotalMemoryText(const MemoryStatus &status)
{
    QString digits = QString::number(status.totalBytes / 1024);
    const QChar separator = platform::Regional().thousandSeparator;
    // Separators go in from the right, so an insertion never shifts a position still to come:
    // "1048576" becomes "1048,576" at 4 and then "1,048,576" at 1. Up to three digits, the loop
    // doesn't run.
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, separator);
    return digits + QStringLiteral(" KB");
}

QString MemoryLoadText(const MemoryStatus &status)
{
    return QStringLiteral("%1 %").arg(status.loadPercent);
}

TfrmInfo::TfrmInfo(QWidget *owner) : QDialog(owner)
{
    auto *layout = new QVBoxLayout(this);
    QFont bold = font();
    bold.setBold(true);
    lblAppName = new QLabel(QStringLiteral("Varvik Duzi Vizadader"), this);
    lblAppName->setFont(bold);
    lblVer = new QLabel(VersionInfo().GetVersionText(true, true, true, true), this);
    lblVer->setFont(bold);
    // The product's name and version are no texts to translate.
    lblAppName->setProperty("showsData", true);
    lblVer->setProperty("showsData", true);
    layout->addWidget(lblAppName);
    layout->addWidget(lblVer);
    m_warning = new QLabel(this);
    layout->addWidget(m_warning);
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    auto *form = m_form = new QFormLayout;
    PhysMem = new QLabel(this);
    FreeRes = new QLabel(this);
    for (QLabel *figure : {PhysMem, FreeRes})
        figure->setProperty("showsData", true);
    // The caption labels start out empty and aren't kept as members; retranslateUi finds each one
    // through the field it stands beside. Both rows must therefore exist before that call at the
    // end of the constructor.
    form->addRow(new QLabel(this), PhysMem);
    form->addRow(new QLabel(this), FreeRes);
    layout->addLayout(form);
    auto *row = new QHBoxLayout;
    row->addStretch();
    btnClose = new QPushButton(this);
    row->addWidget(btnClose);
    layout->addLayout(row);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    retranslateUi();
}

void TfrmInfo::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmInfo::retranslateUi()
{
    // The product's name alone, but a window title: the language check asks it of the translation, which
    // keeps it as it is.
    setWindowTitle(tr("Varvik Duzi Vizadader"));
    m_warning->setText(tr("A dive planner for practice; never use it to plan a real dive."));
    const std::pair<QLabel *, QString> rows[] = {{PhysMem, tr("Physical Memory Available:")},
                                                 {FreeRes, tr("Memory in Use:")}};
    for (const auto &[field, text] : rows)
        if (auto *caption = qobject_cast<QLabel *>(m_form->labelForField(field)))
            caption->setText(text);
    btnClose->setText(tr("&Close"));
}

// Without a status both fields are emptied, so figures from an earlier showing can't remain.
void TfrmInfo::FormShow()
{
    const auto status = ReadMemoryStatus(meminfoPath);
    PhysMem->setText(status ? TotalMemoryText(*status) : QString());
    FreeRes->setText(status ? MemoryLoadText(*status) : QString());
}

void TfrmInfo::showEvent(QShowEvent *event)
{
    // The figures are read at each showing rather than in the constructor, so they are current and
    // a meminfoPath changed after construction still takes effect. Filling them before the base
    // class call has the texts in place first.
    FormShow();
    QDialog::showEvent(event);
}

} // namespace sondrel
