// The cylinder editor (see the header).
#include "EditCylinder.h"

#include "DataAwareEditors.h"
#include "ValueChecks.h"

#include "datastore/helpers/FixString.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TfrmEditCylinder> frmEditCylinder;

TfrmEditCylinder::TfrmEditCylinder(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmEditCylinder"));
    setWindowTitle(QStringLiteral("Cylinder"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    dbeName = new TDBEdit(this);
    dbeName->setMaxLength(20); // the column holds 20 characters
    dbeSize = new TDBEdit(this);
    dbcUnit = new TDBComboBox(this);
    dbcUnit->SetStyle(TDBComboBox::DropDownList);
    dbcUnit->SetItems({FixString(12328), FixString(12329)}); // "liters", "cu ft"
    dbePressure = new TDBEdit(this);
    dbeName->CheckValues(TValueKind::Name);
    dbeSize->CheckValues(TValueKind::Number);
    dbePressure->CheckValues(TValueKind::Pressure);
    for (QWidget *editor : std::initializer_list<QWidget *>{dbeName, dbeSize, dbcUnit, dbePressure})
        editor->setMinimumWidth(dbeName->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);
    form->addRow(QStringLiteral("Name"), dbeName);
    form->addRow(QStringLiteral("Size"), dbeSize);
    form->addRow(QStringLiteral("Unit"), dbcUnit);
    form->addRow(QStringLiteral("Work pressure"), dbePressure);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
}

void TfrmEditCylinder::SetDataSource(TDataSource *source)
{
    const std::pair<TDBEditorBinding *, const char *> editors[] = {
        {dbeName, "Name"}, {dbeSize, "Capacity"}, {dbcUnit, "Liters"}, {dbePressure, "Pressure"}};
    for (const auto &[editor, field] : editors) {
        editor->SetDataField(QLatin1String(field));
        editor->SetDataSource(source);
    }
}
