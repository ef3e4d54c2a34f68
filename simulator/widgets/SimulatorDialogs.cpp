// The simulator's options dialog and descent dialog.
#include "simulator/widgets/SimulatorDialogs.h"

#include "datastore/helpers/FixString.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/UserDialogs.h"
#include "simulator/CylinderConfig.h"
#include "simulator/widgets/DialogParts.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace sondrel
{

namespace
{

// A list row; the size column stands right-aligned like its header.
QTreeWidgetItem *AddListRow(QTreeWidget *list, const QStringList &texts)
{
    auto *row = new QTreeWidgetItem(list, texts);
    // Column 1 holds the size in the lists built here; the header item gets the same alignment
    // separately, because a tree widget does not pass it on to its rows.
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

} // namespace

// Builds the widgets without texts and leaves the captions to retranslateUi, so the same code
// serves the first display and a later change of language. The list is the working copy of the
// cylinder file: LoadCylinders fills it, the entries below edit the chosen row, and SaveCylinders
// writes it back. m_chosen holds the index of the row being edited, or -1 for none, and m_editing
// says whether a change in an entry may reach that row.
TfrmOptions::TfrmOptions(QWidget *owner) : QDialog(owner)
{
    auto *layout = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    auto *cylinders = new QWidget(pages);
    pages->addTab(cylinders, QString());
    pages->addTab(new QWidget(pages), QString());
    pages->addTab(new QWidget(pages), QString());
    // The two spare pages are hidden and disabled but stay in the tab widget, since retranslateUi
    // sets their texts by the indexes 1 and 2.
    pages->setTabVisible(1, false);
    pages->setTabVisible(2, false);
    pages->setTabEnabled(1, false);
    pages->setTabEnabled(2, false);
    layout->addWidget(pages);

    auto *page = new QVBoxLayout(cylinders);
    lstCyl = new QTreeWidget(cylinders);
    lstCyl->setRootIsDecorated(false);
    lstCyl->setColumnCount(4);
    lstCyl->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    lstCyl->setColumnWidth(0, 100);
    lstCyl->setColumnWidth(1, 100);
    page->addWidget(lstCyl);
    auto *form = m_form = new QFormLayout;
    txtName = new QLineEdit(cylinders);
    txtSize = new QLineEdit(cylinders);
    txtPressure = new QLineEdit(cylinders);
    cmbUnits = new QComboBox(cylinders);
    // Two empty places, for setItemText in retranslateUi needs existing items. Index 0 is liters
    // and index 1 is cubic feet throughout this dialog.
    cmbUnits->addItems({QString(), QString()});
    form->addRow(new QLabel(this), txtName);
    form->addRow(new QLabel(this), txtSize);
    form->addRow(new QLabel(this), cmbUnits);
    auto *pressure = m_pressureRow = new QHBoxLayout;
    pressure->addWidget(txtPressure);
    m_pressureUnit = new QLabel(cylinders);
    pressure->addWidget(m_pressureUnit);
    form->addRow(new QLabel(this), pressure);
    page->addLayout(form);
    auto *edit = new QHBoxLayout;
    btnADD = new QPushButton(cylinders);
    btnDEL = new QPushButton(cylinders);
    btnEDIT = new QPushButton(cylinders);
    btnDEL->setEnabled(false);
    btnEDIT->setVisible(false);
    edit->addWidget(btnADD);
    edit->addWidget(btnDEL);
    edit->addWidget(btnEDIT);
    edit->addStretch();
    page->addLayout(edit);

    // The row's OK button becomes btnClose. The status label goes in at position 0, to the left of
    // both buttons.
    auto *bottom = OkCancelRow(this, btnClose, btnCancel);
    lblStatus = new QLabel(this);
    bottom->insertWidget(0, lblStatus);
    layout->addLayout(bottom);
    resize(440, 400);

    connect(lstCyl, &QTreeWidget::itemClicked, this, [this] { lstCylClick(); });
    connect(btnADD, &QPushButton::clicked, this, [this] { btnADDClick(); });
    connect(btnDEL, &QPushButton::clicked, this, [this] { btnDELClick(); });
    connect(btnEDIT, &QPushButton::clicked, this, [this] { btnEDITClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    // textChanged fires for setText and clear as well as for typing. Code that fills the entries
    // must therefore switch m_editing off or set m_chosen to -1 first, or btnEDITClick copies
    // half-filled entries into the row.
    for (QLineEdit *e : {txtName, txtSize, txtPressure})
        connect(e, &QLineEdit::textChanged, this, [this] { btnEDITClick(); });
    connect(cmbUnits, &QComboBox::currentIndexChanged, this, [this] { btnEDITClick(); });
    retranslateUi();
}

void TfrmOptions::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed; texts set at run time keep
    // their old language until they are set again.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmOptions::retranslateUi()
{
    setWindowTitle(tr("Cylinders"));
    pages->setTabText(0, tr("&Cylinders"));
    pages->setTabText(1, tr("&General"));
    pages->setTabText(2, tr("Language"));
    lstCyl->setHeaderLabels({tr("Cylinder name"), tr("Size "), tr("Units"), tr("Pressure")});
    FitHeaderCaptions(lstCyl);
    // The rows show the units in the language they were read in; the file keeps its own names.
    const QString oldLitres = cmbUnits->itemText(0);
    // Both old unit texts are taken before the items are renamed, because the rows are recognised
    // by them: a row whose unit equals the old text of item 0 gets the new text of item 0. Rows
    // with a unit that matches neither stay as they are.
    const QString oldCubicFeet = cmbUnits->itemText(1);
    cmbUnits->setItemText(0, tr("liters"));
    cmbUnits->setItemText(1, tr("cu ft"));
    for (int i = 0; i < lstCyl->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = lstCyl->topLevelItem(i);
        if (row->text(2) == oldLitres)
            row->setText(2, cmbUnits->itemText(0));
        else if (row->text(2) == oldCubicFeet)
            row->setText(2, cmbUnits->itemText(1));
    }
    // A form finds a caption by the field that was added with it. The pressure field is a layout
    // of entry and unit label, so its caption is looked up by m_pressureRow and not by
    // txtPressure.
    const std::pair<QWidget *, QString> rows[] = {
        {m_form->labelForField(txtName), tr("Cylinder name")},
        {m_form->labelForField(txtSize), tr("Size")},
        {m_form->labelForField(cmbUnits), tr("Units")},
        {m_form->labelForField(m_pressureRow), tr("Pressure")},
    };
    for (const auto &[label, text] : rows)
        if (auto *caption = qobject_cast<QLabel *>(label))
            caption->setText(text);
    m_pressureUnit->setText(tr("bar"));
    btnADD->setText(tr("&Add new"));
    btnDEL->setText(tr("&Delete"));
    btnEDIT->setText(tr("&Edit"));
    RetranslateOkCancel(btnClose, btnCancel);
}

// Empties the entries without touching the rows. m_chosen has to become -1 before the entries are
// cleared: each clear that changes a text runs btnEDITClick, which would otherwise blank the row
// chosen so far.
void TfrmOptions::ResetEntries()
{
    lstCyl->clearSelection();
    lstCyl->setCurrentItem(nullptr);
    m_chosen = -1;
    txtName->clear();
    txtSize->clear();
    txtPressure->clear();
    cmbUnits->setCurrentIndex(0);
}

// Replaces the list by the file's cylinders. Editing is switched off first, as clearing the
// entries at the end emits change signals. An empty unit counts as liters, and the unit box ends
// without a choice (index -1) until a row is clicked.
void TfrmOptions::LoadCylinders(const QString &fileName)
{
    m_editing = false;
    lstCyl->clear();
    m_chosen = -1;
    for (const auto &c : ReadConfigCylinders(fileName)) {
        // The two known units in the language in force; another unit as the file writes it.
        const QString units = c.units.isEmpty() || c.units == QLatin1String("liters") ? cmbUnits->itemText(0)
                              : c.units == QLatin1String("cu ft")                     ? cmbUnits->itemText(1)
                                                                                      : c.units;
        AddListRow(lstCyl, {c.name, c.size, units, c.press});
    }
    txtName->clear();
    txtSize->clear();
    txtPressure->clear();
    cmbUnits->setCurrentIndex(-1);
}

// The reverse of the unit mapping in LoadCylinders: a row showing the translated text of item 0 is
// written as "liters", one showing item 1 as "cu ft", any other unit unchanged. This keeps the
// file independent of the language. The result is true only when the write reports Written.
bool TfrmOptions::SaveCylinders(const QString &fileName)
{
    std::vector<ConfigCylinder> rows;
    for (int i = 0; i < lstCyl->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = lstCyl->topLevelItem(i);
        const QString units = row->text(2) == cmbUnits->itemText(0)   ? QStringLiteral("liters")
                              : row->text(2) == cmbUnits->itemText(1) ? QStringLiteral("cu ft")
                                                                      : row->text(2);
        rows.push_back({row->text(0), row->text(1), units, row->text(3)});
    }
    return WriteConfigCylinders(fileName, rows) == ConfigWriteResult::Written;
}

void TfrmOptions::lstCylClick()
{
    // Must be off while the entries are filled. Otherwise setting the name would run btnEDITClick
    // at once, and the size, unit and pressure of the previously chosen row would overwrite this
    // row before they are read from it.
    m_editing = false;
    btnDEL->setEnabled(false);
    QTreeWidgetItem *row = lstCyl->currentItem();
    // A current item need not be a selected one, so both are tested; without a selected row
    // nothing is chosen and Delete stays disabled.
    m_chosen = row && row->isSelected() ? lstCyl->indexOfTopLevelItem(row) : -1;
    if (m_chosen < 0)
        return;
    row->setSelected(true);
    txtName->setText(row->text(0));
    txtSize->setText(row->text(1));
    cmbUnits->setCurrentIndex(row->text(2) == cmbUnits->itemText(0) ? 0 : 1);
    txtPressure->setText(row->text(3));
    btnDEL->setEnabled(true);
    // From here on a change in an entry goes straight into the row.
    m_editing = true;
}

// Runs on each change of an entry, not just for its hidden button, and copies all four entries
// into the chosen row. The range test keeps a stale index from reaching a row that no longer
// exists.
void TfrmOptions::btnEDITClick()
{
    if (!m_editing || m_chosen < 0 || m_chosen >= lstCyl->topLevelItemCount())
        return;
    QTreeWidgetItem *row = lstCyl->topLevelItem(m_chosen);
    row->setText(0, txtName->text());
    row->setText(1, txtSize->text());
    row->setText(2, cmbUnits->currentText());
    row->setText(3, txtPressure->text());
}

void TfrmOptions::btnADDClick()
{
    QSet<QString> names;
    for (int i = 0; i < lstCyl->topLevelItemCount(); ++i)
        names.insert(lstCyl->topLevelItem(i)->text(0));
    // Finds the lowest free number, counting from 1: if the names with 1 and 3 are taken, the new
    // one gets 2. The set holds whole names, so rows named otherwise do not matter.
    int n = 1;
    while (names.contains(FixString(12112) + QLatin1Char(' ') + QString::number(n)))
        ++n;
    const QString name = FixString(12112) + QLatin1Char(' ') + QString::number(n);
    m_editing = false; // the entries below must not rename the chosen row
    // The new row starts with the size, unit and pressure now in the entries; its name is the
    // generated one.
    auto *row = AddListRow(lstCyl, {name, txtSize->text(), cmbUnits->currentText(), txtPressure->text()});
    lstCyl->setCurrentItem(row);
    row->setSelected(true);
    // Selecting by code does not emit itemClicked, so the click handler is called directly. It
    // sets m_chosen, loads the new name into the entry and enables Delete.
    lstCylClick();
}

void TfrmOptions::btnDELClick()
{
    // takeTopLevelItem removes the row from the list and hands its ownership to the caller, hence
    // the delete.
    if (m_chosen >= 0 && m_chosen < lstCyl->topLevelItemCount())
        delete lstCyl->takeTopLevelItem(m_chosen);
    // After the removal the old index belongs to the row that followed: with row 2 deleted, the
    // former row 3 is now row 2, and typing in the entries would overwrite it.
    m_chosen = -1;
    m_editing = false;
    btnDEL->setEnabled(false);
}

// Changes live in the list until OK writes them here. Cancel writes nothing, and the next
// showEvent reads the file again, which drops the abandoned changes although the dialog object
// itself is reused.
void TfrmOptions::btnCloseClick()
{
    SaveCylinders(ConfigWritePath());
    accept();
}

void TfrmOptions::showEvent(QShowEvent *event)
{
    LoadCylinders(ConfigReadPath());
    QDialog::showEvent(event);
}

TfrmDescent::TfrmDescent(QWidget *owner) : QDialog(owner)
{
    auto *layout = new QVBoxLayout(this);
    auto *form = m_form = new QFormLayout;
    // Builds one form line of entry, unit and hidden note, and stores the new widgets in the
    // members passed by reference. The form knows the line's layout and not the entry as its
    // field, so m_rowOf keeps the way from entry to layout for retranslateUi.
    const auto row = [&](QLineEdit *&entry, const QString &text, QLabel *&unit, QLabel *&note) {
        entry = new QLineEdit(text, this);
        unit = new QLabel(this);
        note = FieldNote(this);
        auto *line = new QHBoxLayout;
        line->addWidget(entry);
        line->addWidget(unit);
        line->addWidget(note);
        line->addStretch(1);
        form->addRow(new QLabel(this), line);
        m_rowOf.insert(entry, line);
    };
    row(txtMaxDepth, QStringLiteral("30"), lblDepthUnit, noteMaxDepth);
    row(txtBottomTime, QStringLiteral("20"), m_minutesUnit, noteBottomTime);
    row(txtDescRate, QStringLiteral("7"), lblSpeedUnit, noteDescRate);
    layout->addLayout(form);
    layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(txtMaxDepth, &QLineEdit::textChanged, this, [this] { txtMaxDepthChange(); });
    retranslateUi();
}

void TfrmDescent::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmDescent::retranslateUi()
{
    setWindowTitle(tr("Create descent"));
    const std::pair<QLineEdit *, QString> rows[] = {
        {txtMaxDepth, tr("Max. Depth:")}, {txtBottomTime, tr("Bottom Time:")}, {txtDescRate, tr("Descent rate:")}};
    for (const auto &[entry, text] : rows)
        if (auto *caption = qobject_cast<QLabel *>(m_form->labelForField(m_rowOf.value(entry))))
            caption->setText(text);
    m_minutesUnit->setText(tr("min"));
    // Setting the unit it already has puts the unit texts into the new language.
    SetFeet(m_feet);
    RetranslateOkCancel(btnOK, btnCancel);
}

// Changes the unit texts and the limits that btnOKClick applies, but does not convert numbers
// already in the entries: a depth of 30 stays 30. Whoever switches the unit has to set the entries
// to match.
void TfrmDescent::SetFeet(bool feet)
{
    m_feet = feet;
    lblDepthUnit->setText(feet ? tr("ft") : tr("m"));
    lblSpeedUnit->setText(feet ? tr("ft/min") : tr("m/min"));
}

void TfrmDescent::btnOKClick()
{
    // Tested ahead of the general check, so that a time such as 250 brings up the message box and
    // moves the focus to the entry. A time of exactly 200 passes; one below 1 is left to the note.
    if (MakeDouble(txtBottomTime->text(), false) > 200) {
        platform::ShowMessage(FixString(12220));
        txtBottomTime->setFocus();
        return;
    }
    // The depth and the rate in the unit the dialog shows: up to 200 m and 30 m/min.
    const bool checks[] = {
        CheckedNumber(txtMaxDepth, noteMaxDepth, tr("Max. Depth"), 1, m_feet ? 656 : 200).has_value(),
        CheckedNumber(txtBottomTime, noteBottomTime, tr("Bottom Time"), 1, 200).has_value(),
        CheckedNumber(txtDescRate, noteDescRate, tr("Descent rate"), 1, m_feet ? 98 : 30).has_value(),
    };
    // All three checks have already run when the array is built, so each refused entry shows its
    // note at once; joining the calls with && would stop at the first refusal. In feet the limits
    // are the metric ones rounded down: 200 m is 656 ft and 30 m/min is 98 ft/min.
    if (!std::all_of(std::begin(checks), std::end(checks), [](bool ok) { return ok; }))
        return;
    accept();
}

TfrmDiveProperties::TfrmDiveProperties(QWidget *owner) : QDialog(owner)
{
    auto *layout = new QVBoxLayout(this);
    auto *form = m_form = new QFormLayout;
    txtSACRate = new QLineEdit(QStringLiteral("25"), this);
    noteSACRate = FieldNote(this);
    m_sacRow = new QHBoxLayout;
    m_sacRow->addWidget(txtSACRate);
    m_sacUnit = new QLabel(this);
    m_sacRow->addWidget(m_sacUnit);
    m_sacRow->addWidget(noteSACRate);
    m_sacRow->addStretch(1);
    form->addRow(new QLabel(this), m_sacRow);
    // Adds one combo box with an empty caption to the form, the first item chosen. The order of
    // the items matters, since callers use the item index as the setting's value.
    const auto choice = [&](const QStringList &items) {
        auto *box = new QComboBox(this);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents); // as wide as the choices' texts
        box->addItems(items);
        box->setCurrentIndex(0);
        form->addRow(new QLabel(this), box);
        return box;
    };
    // Three empty places that retranslateUi fills with the translated choices.
    cmbDeepStops = choice({QString(), QString(), QString()});
    cmbRGBM = choice({QStringLiteral("100%"), QStringLiteral("50%")});
    // The modes' names are no words.
    cmbPMode = choice({QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2")});
    cmbAMode = choice({QStringLiteral("A0"), QStringLiteral("A1"), QStringLiteral("A2")});
    for (QComboBox *box : {cmbPMode, cmbAMode})
        box->setProperty("showsData", true);
    layout->addLayout(form);
    layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    retranslateUi();
}

void TfrmDiveProperties::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmDiveProperties::retranslateUi()
{
    setWindowTitle(tr("Dive Properties"));
    // The SAC rate is a layout in the form, so it is looked up apart from the combo boxes, which
    // are form fields themselves.
    if (auto *caption = qobject_cast<QLabel *>(m_form->labelForField(m_sacRow)))
        caption->setText(tr("SAC Rate:"));
    const std::pair<QComboBox *, QString> rows[] = {{cmbDeepStops, tr("Deep stops:")},
                                                    {cmbRGBM, tr("RGBM:")},
                                                    {cmbPMode, tr("Personal mode:")},
                                                    {cmbAMode, tr("Altitude mode:")}};
    for (const auto &[box, text] : rows)
        if (auto *caption = qobject_cast<QLabel *>(m_form->labelForField(box)))
            caption->setText(text);
    m_sacUnit->setText(tr("l/min"));
    // Renaming the items in place keeps the current choice; clearing and refilling the box would
    // lose it.
    cmbDeepStops->setItemText(0, tr("Off"));
    cmbDeepStops->setItemText(1, tr("1 min"));
    cmbDeepStops->setItemText(2, tr("2 min"));
    RetranslateOkCancel(btnOK, btnCancel);
}

void TfrmDiveProperties::btnOKClick()
{
    // The test asks whether there is an accepted number, not whether it differs from zero. On a
    // refusal CheckedNumber has already shown the note, so nothing more is done here.
    if (CheckedNumber(txtSACRate, noteSACRate, tr("SAC Rate"), 1, 100))
        accept();
}

// An empty list that the caller fills before showing the dialog. OK accepts whether or not a row
// is selected, so the caller has to look at the selection itself.
TfrmSelectDive::TfrmSelectDive(QWidget *owner) : QDialog(owner)
{
    auto *layout = new QVBoxLayout(this);
    lstDives = new QTreeWidget(this);
    lstDives->setRootIsDecorated(false);
    lstDives->setColumnCount(1);
    lstDives->setColumnWidth(0, 100);
    resize(420, 300); // room for a date, a time and a site
    layout->addWidget(lstDives);
    layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    retranslateUi();
}

void TfrmSelectDive::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmSelectDive::retranslateUi()
{
    setWindowTitle(tr("Select Dive"));
    lstDives->setHeaderLabels({tr("Dive")});
    FitHeaderCaptions(lstDives);
    RetranslateOkCancel(btnOK, btnCancel);
}

} // namespace sondrel
