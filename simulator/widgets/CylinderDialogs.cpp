// The simulator's cylinder picker and cylinder editor.
#include "simulator/widgets/CylinderDialogs.h"

#include "datastore/helpers/ZyloMath.h"
#include "platform/UserDialogs.h"
#include "platform/widgets/FormPlacement.h"
#include "simulator/CylinderConfig.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace sondrel
{

// The buttons belong to the dialog, but the row has no parent yet, so the caller must add it to a
// layout. Only Cancel is connected here. Each dialog connects OK itself, because TfrmSetCylinder
// accepts at once while TfrmEditCylinder checks its entries first.
QHBoxLayout *OkCancelRow(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton(dialog);
    cancel = new QPushButton(dialog);
    RetranslateOkCancel(ok, cancel);
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

// Both dialogs call this again from retranslateUi, so a change of language renews the button texts
// too. The shared context "DialogParts" lets one translation serve both.
void RetranslateOkCancel(QPushButton *ok, QPushButton *cancel)
{
    ok->setText(QCoreApplication::translate("DialogParts", "&OK"));
    cancel->setText(QCoreApplication::translate("DialogParts", "&Cancel"));
}

// Call this after the header labels are set, since the widths follow the captions of the moment.
void FitHeaderCaptions(QTreeWidget *list)
{
    WidenSectionsToCaptions(list->header());
}

QLabel *FieldNote(QWidget *parent)
{
    auto *note = new QLabel(parent);
    note->setObjectName(QStringLiteral("fieldNote"));
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    note->setPalette(palette);
    // Hidden explicitly, so that showing the dialog does not bring the empty note up with it;
    // CheckedNumber shows it when it refuses an entry.
    note->setVisible(false);
    return note;
}

// Both limits are allowed values. With limits 21 and 100, "21" returns 21 and hides the note,
// while "20" returns nullopt and shows the note with the two limits.
std::optional<double> CheckedNumber(const QLineEdit *entry, QLabel *note, const QString &caption, double min,
                                    double max)
{
    const QString text = entry->text().trimmed();
    bool ok = false;
    const double value = MakeDouble(text, false, &ok);
    // A text holding any letter is refused even if the conversion reports success, so "1e2" does
    // not pass as 100.
    const bool letters = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    if (ok && !letters && value >= min && value <= max) {
        note->setVisible(false);
        return value;
    }
    // One arg call fills all three places in a single pass, so a percent sign in a caption such as
    // "O2%" is not searched for further places.
    note->setText(QCoreApplication::translate("DialogParts", "%1 takes a number from %2 to %3.")
                      .arg(caption, QString::number(min), QString::number(max)));
    note->setVisible(true);
    return std::nullopt;
}

namespace
{

// No success flag is asked for, so callers work with whatever number the conversion gives and
// apply their own limits to it.
double Number(const QLineEdit *entry)
{
    return MakeDouble(entry->text(), false);
}

void MarkRange(QLineEdit *entry, QPushButton *ok, bool inRange)
{
    QPalette palette = entry->palette();
    // The normal colour comes from a default palette, not from the entry, whose own palette may
    // still hold the out-of-range colour from the edit before.
    palette.setColor(QPalette::Base,
                     inRange ? QPalette().color(QPalette::Base) : ClassLibraryColour(kOutOfRangeColour));
    entry->setPalette(palette);
    ok->setEnabled(inRange);
}

} // namespace

// Runs at each edit, so typing "32" passes through "3", which is marked and disables OK until the
// second digit arrives. 21 and 100 themselves are in range.
void MarkO2Range(QLineEdit *entry, QPushButton *ok)
{
    const double v = Number(entry);
    MarkRange(entry, ok, !(v > 100 || v < 21));
}

void MarkPO2Range(QLineEdit *entry, QPushButton *ok)
{
    const double v = Number(entry);
    MarkRange(entry, ok, !(v > 1.6 || v < 0.5));
}

TfrmSetCylinder::TfrmSetCylinder(QWidget *owner) : QDialog(owner)
{
    auto *layout = new QVBoxLayout(this);
    auto *entries = new QHBoxLayout;
    lblO2 = new QLineEdit(QStringLiteral("21"), this);
    lblO2->setToolTip(QStringLiteral("21 - 100"));
    lblPO2 = new QLineEdit(QStringLiteral("1.6"), this);
    lblPO2->setToolTip(QStringLiteral("0.5 - 1.6"));
    m_o2Caption = new QLabel(this);
    m_po2Caption = new QLabel(this);
    entries->addWidget(m_o2Caption);
    entries->addWidget(lblO2);
    entries->addWidget(m_po2Caption);
    entries->addWidget(lblPO2);
    layout->addLayout(entries);
    lstCyl = new QTreeWidget(this);
    lstCyl->setRootIsDecorated(false);
    lstCyl->setColumnCount(4);
    layout->addWidget(lstCyl);
    layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    resize(380, 260);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(lstCyl, &QTreeWidget::itemClicked, this, [this] { lstCylClick(); });
    connect(lstCyl, &QTreeWidget::itemDoubleClicked, this, [this] { lstCylDblClick(); });
    // textEdited reports only the user's typing; a text set by the program does not run the range
    // check.
    connect(lblO2, &QLineEdit::textEdited, this, [this] { lblO2Change(); });
    connect(lblPO2, &QLineEdit::textEdited, this, [this] { lblPO2Change(); });
    // Leaving the O2 entry is noticed through eventFilter, which passes it on to lblO2Exit.
    lblO2->installEventFilter(this);
    retranslateUi();
}

void TfrmSetCylinder::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmSetCylinder::retranslateUi()
{
    setWindowTitle(tr("Select Cylinder"));
    m_o2Caption->setText(tr("O2%:"));
    m_po2Caption->setText(tr("PO2:"));
    lstCyl->setHeaderLabels({tr("Cylinder name"), tr("Cylinder size"), tr("Units"), tr("Pressure")});
    FitHeaderCaptions(lstCyl);
    RetranslateOkCancel(btnOK, btnCancel);
}

// Call this before AddRow, as it empties the list. With rowsGiven true the caller's rows stand;
// with false FormShow reads them from the configuration. FormShow appends without clearing, so
// showing the dialog again without Prepare would list the configured cylinders twice.
void TfrmSetCylinder::Prepare(bool rowsGiven)
{
    lstCyl->clear();
    m_rowsGiven = rowsGiven;
}

void TfrmSetCylinder::AddRow(const QString &name, int size, const QString &units, int pressure)
{
    // The item adds itself to the list, which then owns it. The order of the texts must match the
    // header labels in retranslateUi.
    new QTreeWidgetItem(lstCyl, {name, QString::number(size), units, QString::number(pressure)});
}

void TfrmSetCylinder::FormShow()
{
    if (m_rowsGiven)
        return;
    // A cylinder whose numbers are out of range is left out and named, never cast into a list row.
    QStringList problems;
    for (const auto &c : ReadConfigCylinders(ConfigReadPath())) {
        QString problem;
        if (const std::optional<ConfigCylinderNumbers> numbers = CylinderNumbers(c, &problem))
            AddRow(c.name, numbers->size, c.units, numbers->press);
        else
            problems << problem;
    }
    if (!problems.isEmpty())
        platform::Dialogs().ShowMessage(problems.join(QLatin1Char('\n')), platform::MessageIcon::Error,
                                        QString());
}

void TfrmSetCylinder::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

// The fraction is cut off before the limits apply: 32.7 gives 32, 20.9 becomes 20 and so gives 21,
// and 100 gives 99. The result lies between 21 and 99.
int TfrmSetCylinder::GetO2() const
{
    const int o2 = static_cast<int>(Number(lblO2));
    return o2 <= 20 ? 21 : o2 >= 100 ? 99 : o2;
}

// The result is held between 0.6 and 1.6, so an entry of 0.5 is returned as 0.6.
double TfrmSetCylinder::GetPO2() const
{
    const double po2 = Number(lblPO2);
    return po2 < 0.6 ? 0.6 : po2 > 1.6 ? 1.6 : po2;
}

void TfrmSetCylinder::lstCylClick()
{
    btnOK->setDefault(true);
}

void TfrmSetCylinder::lstCylDblClick()
{
    accept();
}

void TfrmSetCylinder::lblO2Change()
{
    MarkO2Range(lblO2, btnOK);
}

void TfrmSetCylinder::lblO2Exit()
{
    const double v = Number(lblO2);
    if (v > 100 || v < 0) {
        platform::Dialogs().ShowMessage(tr("O2%: Enter value 0-100"), platform::MessageIcon::None,
                                        QString());
        lblO2->selectAll();
        lblO2->setFocus();
        btnOK->setEnabled(false);
    } else {
        btnOK->setEnabled(true);
    }
}

void TfrmSetCylinder::lblPO2Change()
{
    MarkPO2Range(lblPO2, btnOK);
}

bool TfrmSetCylinder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblO2 && event->type() == QEvent::FocusOut)
        lblO2Exit();
    // The event still goes on to the entry, which needs it for its own loss of focus.
    return QDialog::eventFilter(watched, event);
}

TfrmEditCylinder::TfrmEditCylinder(QWidget *owner) : QDialog(owner)
{
    auto *layout = new QVBoxLayout(this);
    auto *form = m_form = new QFormLayout;
    // A length of 0 leaves the entry without a limit of its own.
    const auto entry = [this](const QString &text, int length) {
        auto *e = new QLineEdit(text, this);
        if (length > 0)
            e->setMaxLength(length);
        return e;
    };
    // Each row: the entry, its unit, and the note that says what the entry takes.
    const auto row = [&](QWidget *field, QWidget *unit, QLabel *&note) {
        auto *line = new QHBoxLayout;
        // The lines are kept in the order of the row calls; retranslateUi finds each caption label
        // through them.
        m_rows.push_back(line);
        line->addWidget(field);
        if (unit)
            line->addWidget(unit);
        note = FieldNote(this);
        line->addWidget(note);
        line->addStretch(1);
        form->addRow(new QLabel(this), line);
    };
    txtSize = entry(QString(), 3);
    cmbUnits = new QComboBox(this);
    // Two empty items hold the places that retranslateUi fills, as setItemText changes only items
    // that exist.
    cmbUnits->addItems({QString(), QString()});
    cmbUnits->setSizeAdjustPolicy(QComboBox::AdjustToContents); // as wide as the units' names
    row(txtSize, cmbUnits, noteSize);
    txtPressure = entry(QString(), 5);
    lblPressUnit = new QLabel(this);
    row(txtPressure, lblPressUnit, notePressure);
    txtWPressure = entry(QString(), 5);
    lblPressUnitWork = new QLabel(this);
    row(txtWPressure, lblPressUnitWork, noteWPressure);
    txtO2pct = entry(QStringLiteral("21"), 0);
    row(txtO2pct, nullptr, noteO2);
    txtPO2max = entry(QStringLiteral("1.6"), 0);
    row(txtPO2max, nullptr, notePO2);
    layout->addLayout(form);
    layout->addLayout(OkCancelRow(this, btnOK, btnCancel));

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(txtO2pct, &QLineEdit::textEdited, this, [this] { txtO2pctChange(); });
    connect(txtPO2max, &QLineEdit::textEdited, this, [this] { txtPO2maxChange(); });
    retranslateUi();
}

void TfrmEditCylinder::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmEditCylinder::retranslateUi()
{
    setWindowTitle(tr("Edit Cylinder"));
    // The captions stand in the order of the row calls in the constructor. A new row needs its
    // caption at the same position, or the loop would read past the end of this array.
    const QString captions[] = {tr("Size:"), tr("Pressure:"), tr("Work pressure:"), tr("O2%:"), tr("PO2:")};
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (auto *caption = qobject_cast<QLabel *>(m_form->labelForField(m_rows[i])))
            caption->setText(captions[i]);
    cmbUnits->setItemText(0, tr("liters"));
    cmbUnits->setItemText(1, tr("cu ft"));
    // The combo box renews only its preferred width for new texts; its least width must follow too.
    cmbUnits->setMinimumWidth(cmbUnits->sizeHint().width());
    // Setting the same unit again renews both unit labels in the new language.
    SetPressureUnit(m_psi);
    RetranslateOkCancel(btnOK, btnCancel);
}

// Only the labels change; numbers already entered are not converted.
void TfrmEditCylinder::SetPressureUnit(bool psi)
{
    m_psi = psi;
    const QString unit = psi ? tr(" psi") : tr(" bar");
    lblPressUnit->setText(unit);
    lblPressUnitWork->setText(unit);
}

void TfrmEditCylinder::btnOKClick()
{
    // Every field is checked, so that each refused one shows its note; one refusal keeps the dialog open
    // and the frame takes nothing.
    const bool checks[] = {
        CheckedNumber(txtSize, noteSize, tr("Size"), 1, MaxCylinderSize).has_value(),
        CheckedNumber(txtPressure, notePressure, tr("Pressure"), 1, pressureMax).has_value(),
        CheckedNumber(txtWPressure, noteWPressure, tr("Work pressure"), 1, pressureMax).has_value(),
        CheckedNumber(txtO2pct, noteO2, tr("O2%"), 21, 100).has_value(),
        CheckedNumber(txtPO2max, notePO2, tr("PO2"), 0.5, 1.6).has_value(),
    };
    // The array is complete before this test. Joining the checks with && would stop at the first
    // refusal and leave later notes out of date.
    if (!std::all_of(std::begin(checks), std::end(checks), [](bool ok) { return ok; }))
        return;
    // The index is kept, not the translated text: 0 for liters, 1 for cu ft. It is set before
    // accept, so it is ready when the dialog closes, and a refused click leaves it unchanged.
    sizeunit = cmbUnits->currentIndex();
    accept();
}

void TfrmEditCylinder::txtO2pctChange()
{
    MarkO2Range(txtO2pct, btnOK);
}

void TfrmEditCylinder::txtPO2maxChange()
{
    MarkPO2Range(txtPO2max, btnOK);
}

} // namespace sondrel
