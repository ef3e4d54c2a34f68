// The simulator's options dialog and descent dialog.
#include "simulator/widgets/SimulatorDialogs.h"

#include "datastore/helpers/FixString.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/UserDialogs.h"
#include "simulator/CylinderConfig.h"
#include "simulator/widgets/DialogParts.h"

#include <QComboBox>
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
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

} // namespace

TfrmOptions::TfrmOptions(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Cylinders"));
    auto *layout = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    auto *cylinders = new QWidget(pages);
    pages->addTab(cylinders, QStringLiteral("&Cylinders"));
    pages->addTab(new QWidget(pages), QStringLiteral("&General"));
    pages->addTab(new QWidget(pages), QStringLiteral("Language"));
    pages->setTabVisible(1, false);
    pages->setTabVisible(2, false);
    pages->setTabEnabled(1, false);
    pages->setTabEnabled(2, false);
    layout->addWidget(pages);

    auto *page = new QVBoxLayout(cylinders);
    lstCyl = new QTreeWidget(cylinders);
    lstCyl->setRootIsDecorated(false);
    lstCyl->setHeaderLabels({QStringLiteral("Cylinder name"), QStringLiteral("Size "),
                             QStringLiteral("Units"), QStringLiteral("Pressure")});
    lstCyl->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    lstCyl->setColumnWidth(0, 100);
    lstCyl->setColumnWidth(1, 100);
    page->addWidget(lstCyl);
    auto *form = new QFormLayout;
    txtName = new QLineEdit(cylinders);
    txtSize = new QLineEdit(cylinders);
    txtPressure = new QLineEdit(cylinders);
    cmbUnits = new QComboBox(cylinders);
    cmbUnits->addItems({QStringLiteral("liters"), QStringLiteral("cu ft")});
    form->addRow(QStringLiteral("Cylinder name"), txtName);
    form->addRow(QStringLiteral("Size"), txtSize);
    form->addRow(QStringLiteral("Units"), cmbUnits);
    auto *pressure = new QHBoxLayout;
    pressure->addWidget(txtPressure);
    pressure->addWidget(new QLabel(QStringLiteral("bar"), cylinders));
    form->addRow(QStringLiteral("Pressure"), pressure);
    page->addLayout(form);
    auto *edit = new QHBoxLayout;
    btnADD = new QPushButton(QStringLiteral("&Add new"), cylinders);
    btnDEL = new QPushButton(QStringLiteral("&Delete"), cylinders);
    btnEDIT = new QPushButton(QStringLiteral("&Edit"), cylinders);
    btnDEL->setEnabled(false);
    btnEDIT->setVisible(false);
    edit->addWidget(btnADD);
    edit->addWidget(btnDEL);
    edit->addWidget(btnEDIT);
    edit->addStretch();
    page->addLayout(edit);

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
    for (QLineEdit *e : {txtName, txtSize, txtPressure})
        connect(e, &QLineEdit::textChanged, this, [this] { btnEDITClick(); });
    connect(cmbUnits, &QComboBox::currentIndexChanged, this, [this] { btnEDITClick(); });
}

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

void TfrmOptions::LoadCylinders(const QString &fileName)
{
    m_editing = false;
    lstCyl->clear();
    m_chosen = -1;
    for (const auto &c : ReadConfigCylinders(fileName)) {
        const QString units =
            c.units.isEmpty() || c.units == QLatin1String("liters") ? cmbUnits->itemText(0) : c.units;
        AddListRow(lstCyl, {c.name, c.size, units, c.press});
    }
    txtName->clear();
    txtSize->clear();
    txtPressure->clear();
    cmbUnits->setCurrentIndex(-1);
}

bool TfrmOptions::SaveCylinders(const QString &fileName)
{
    std::vector<ConfigCylinder> rows;
    for (int i = 0; i < lstCyl->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = lstCyl->topLevelItem(i);
        const QString units = row->text(2) == cmbUnits->itemText(0) ? QStringLiteral("liters") : row->text(2);
        rows.push_back({row->text(0), row->text(1), units, row->text(3)});
    }
    return WriteConfigCylinders(fileName, rows) == ConfigWriteResult::Written;
}

void TfrmOptions::lstCylClick()
{
    m_editing = false;
    btnDEL->setEnabled(false);
    QTreeWidgetItem *row = lstCyl->currentItem();
    m_chosen = row && row->isSelected() ? lstCyl->indexOfTopLevelItem(row) : -1;
    if (m_chosen < 0)
        return;
    row->setSelected(true);
    txtName->setText(row->text(0));
    txtSize->setText(row->text(1));
    cmbUnits->setCurrentIndex(row->text(2) == cmbUnits->itemText(0) ? 0 : 1);
    txtPressure->setText(row->text(3));
    btnDEL->setEnabled(true);
    m_editing = true;
}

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
    int n = 1;
    while (names.contains(FixString(12112) + QLatin1Char(' ') + QString::number(n)))
        ++n;
    const QString name = FixString(12112) + QLatin1Char(' ') + QString::number(n);
    m_editing = false; // the entries below must not rename the chosen row
    auto *row = AddListRow(lstCyl, {name, txtSize->text(), cmbUnits->currentText(), txtPressure->text()});
    lstCyl->setCurrentItem(row);
    row->setSelected(true);
    lstCylClick();
}

void TfrmOptions::btnDELClick()
{
    if (m_chosen >= 0 && m_chosen < lstCyl->topLevelItemCount())
        delete lstCyl->takeTopLevelItem(m_chosen);
    m_chosen = -1;
    m_editing = false;
    btnDEL->setEnabled(false);
}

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
    setWindowTitle(QStringLiteral("Create descent"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const auto row = [&](const QString &caption, QLineEdit *&entry, const QString &text, QLabel *&unit,
                         const QString &unitText, QLabel *&note) {
        entry = new QLineEdit(text, this);
        unit = new QLabel(unitText, this);
        note = FieldNote(this);
        auto *line = new QHBoxLayout;
        line->addWidget(entry);
        line->addWidget(unit);
        line->addWidget(note);
        line->addStretch(1);
        form->addRow(caption, line);
    };
    QLabel *minutes = nullptr;
    row(QStringLiteral("Max. Depth:"), txtMaxDepth, QStringLiteral("30"), lblDepthUnit, QStringLiteral("m"),
        noteMaxDepth);
    row(QStringLiteral("Bottom Time:"), txtBottomTime, QStringLiteral("20"), minutes, QStringLiteral("min"),
        noteBottomTime);
    row(QStringLiteral("Descent rate:"), txtDescRate, QStringLiteral("7"), lblSpeedUnit,
        QStringLiteral("m/min"), noteDescRate);
    layout->addLayout(form);
    layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(txtMaxDepth, &QLineEdit::textChanged, this, [this] { txtMaxDepthChange(); });
}

void TfrmDescent::btnOKClick()
{
    if (MakeDouble(txtBottomTime->text(), false) > 200) {
        platform::ShowMessage(FixString(12220));
        txtBottomTime->setFocus();
        return;
    }
    // The depth and the rate in the unit the dialog shows: up to 200 m and 30 m/min.
    const bool feet = lblDepthUnit->text() == QLatin1String("ft");
    const bool checks[] = {
        CheckedNumber(txtMaxDepth, noteMaxDepth, QStringLiteral("Max. Depth"), 1, feet ? 656 : 200)
            .has_value(),
        CheckedNumber(txtBottomTime, noteBottomTime, QStringLiteral("Bottom Time"), 1, 200).has_value(),
        CheckedNumber(txtDescRate, noteDescRate, QStringLiteral("Descent rate"), 1, feet ? 98 : 30)
            .has_value(),
    };
    if (!std::all_of(std::begin(checks), std::end(checks), [](bool ok) { return ok; }))
        return;
    accept();
}

TfrmDiveProperties::TfrmDiveProperties(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Dive Properties"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    txtSACRate = new QLineEdit(QStringLiteral("25"), this);
    noteSACRate = FieldNote(this);
    auto *sac = new QHBoxLayout;
    sac->addWidget(txtSACRate);
    sac->addWidget(new QLabel(QStringLiteral("l/min"), this));
    sac->addWidget(noteSACRate);
    sac->addStretch(1);
    form->addRow(QStringLiteral("SAC Rate:"), sac);
    const auto choice = [&](const QString &caption, const QStringList &items) {
        auto *box = new QComboBox(this);
        box->addItems(items);
        box->setCurrentIndex(0);
        form->addRow(caption, box);
        return box;
    };
    cmbDeepStops = choice(QStringLiteral("Deep stops:"),
                          {QStringLiteral("Off"), QStringLiteral("1 min"), QStringLiteral("2 min")});
    cmbRGBM = choice(QStringLiteral("RGBM:"), {QStringLiteral("100%"), QStringLiteral("50%")});
    cmbPMode = choice(QStringLiteral("Personal mode:"),
                      {QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2")});
    cmbAMode = choice(QStringLiteral("Altitude mode:"),
                      {QStringLiteral("A0"), QStringLiteral("A1"), QStringLiteral("A2")});
    layout->addLayout(form);
    layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
}

void TfrmDiveProperties::btnOKClick()
{
    if (CheckedNumber(txtSACRate, noteSACRate, QStringLiteral("SAC Rate"), 1, 100))
        accept();
}

TfrmSelectDive::TfrmSelectDive(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Select Dive"));
    auto *layout = new QVBoxLayout(this);
    lstDives = new QTreeWidget(this);
    lstDives->setRootIsDecorated(false);
    lstDives->setHeaderLabels({QStringLiteral("Dive")});
    lstDives->setColumnWidth(0, 100);
    resize(420, 300); // room for a date, a time and a site
    layout->addWidget(lstDives);
    layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace sondrel
