// The cylinder editor (see the header).
#include "EditCylinder.h"

#include "DataAwareEditors.h"
#include "FormCaptions.h"
#include "ValueChecks.h"

#include "datastore/helpers/FixString.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// A QPointer turns null by itself once the dialog is destroyed, so code that runs during shutdown
// can test it.
QPointer<TfrmEditCylinder> frmEditCylinder;

// Builds the rows without captions and leaves every text to retranslateUi, so that start-up and a
// change of language take the same path.
TfrmEditCylinder::TfrmEditCylinder(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmEditCylinder"));
    auto *layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    dbeName = new TDBEdit(this);
    dbeName->setMaxLength(20); // the column holds 20 characters
    dbeSize = new TDBEdit(this);
    dbcUnit = new TDBComboBox(this);
    dbcUnit->SetStyle(TDBComboBox::DropDownList);
    // The order matters: retranslateUi rewrites the texts by index, 0 for liters and 1 for cubic
    // feet.
    dbcUnit->SetItems(
        {FixString(12328), FixString(12329)}); // "liters", "cu ft"; retranslateUi sets them again
    dbePressure = new TDBEdit(this);
    dbeName->CheckValues(TValueKind::Name);
    dbeSize->CheckValues(TValueKind::Number);
    dbePressure->CheckValues(TValueKind::Pressure);
    // Sixteen widths of an M in the name editor's font, used for all four so that they line up.
    for (QWidget *editor : std::initializer_list<QWidget *>{dbeName, dbeSize, dbcUnit, dbePressure})
        editor->setMinimumWidth(dbeName->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);
    for (QWidget *editor : std::initializer_list<QWidget *>{dbeName, dbeSize, dbcUnit, dbePressure})
        AddRow(m_form, editor);
    layout->addLayout(m_form);
    auto *buttons = new QHBoxLayout;
    btnOk = new QPushButton(this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(this);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
    // Comes last because it needs the form's rows, both unit items and both buttons.
    retranslateUi();
}

void TfrmEditCylinder::retranslateUi()
{
    setWindowTitle(tr("Cylinder"));
    SetRowCaption(m_form, dbeName, tr("Name"));
    SetRowCaption(m_form, dbeSize, tr("Size"));
    SetRowCaption(m_form, dbcUnit, tr("Unit"));
    SetRowCaption(m_form, dbePressure, tr("Work pressure"));
    // The unit choices in place, so that the chosen one stays chosen.
    dbcUnit->setItemText(0, FixString(12328));
    dbcUnit->setItemText(1, FixString(12329));
    btnOk->setText(tr("Ok"));
    btnCancel->setText(tr("Cancel"));
}

void TfrmEditCylinder::changeEvent(QEvent *event)
{
    // Qt sends LanguageChange when a translator is installed or removed; the event still goes on
    // to the base class.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmEditCylinder::SetDataSource(TDataSource *source)
{
    // The editors are of two classes, so they are bound through the base they share.
    const std::pair<TDBEditorBinding *, const char *> editors[] = {
        {dbeName, "Name"}, {dbeSize, "Capacity"}, {dbcUnit, "Liters"}, {dbePressure, "Pressure"}};
    for (const auto &[editor, field] : editors) {
        // The field name is set first, so an editor already knows its column when the source
        // arrives.
        editor->SetDataField(QLatin1String(field));
        editor->SetDataSource(source);
    }
}
