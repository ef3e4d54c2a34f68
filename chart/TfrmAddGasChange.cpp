// The gas-change dialog: its controls at the places the chart's users know, and the bookmark it stores.
#include "TfrmAddGasChange.h"

#include "FormPlacement.h"
#include "GuardedCall.h"
#include "datastore/LogRequestEvents.h"
#include "datastore/Nembo9Log.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cstdint>

TfrmAddGasChange::TfrmAddGasChange(QWidget *owner, const Point &point) : QDialog(owner), m_point(point)
{
    setObjectName(QStringLiteral("frmAddGasChange"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(170, 96);

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->move(16, 27);

    edtOxygen = new QSpinBox(this);
    edtOxygen->setObjectName(QStringLiteral("edtOxygen"));
    edtOxygen->setRange(21, 99);
    edtOxygen->setValue(21);
    edtOxygen->setGeometry(104, 19, 57, 24);
    Label3->setBuddy(edtOxygen);

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(8, 64, 75, 25);
    btnOk->setDefault(true);
    btnOk->setAutoDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(88, 64, 75, 25);
    btnCancel->setAutoDefault(false);

    // An exception from the store ends here, in the program's exception display, before the result is
    // set: the dialog stays open.
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedCall("", [this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    retranslateUi();
}

void TfrmAddGasChange::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TfrmAddGasChange::retranslateUi()
{
    setWindowTitle(tr("Add gas change"));
    Label3->setText(tr("Oxygen %"));
    Label3->adjustSize();
    btnOk->setText(tr("OK"));
    btnCancel->setText(tr("Cancel"));
}

void TfrmAddGasChange::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the main window, which is the chart frame's window.
    CentreOnOwner(this);
}

void TfrmAddGasChange::btnOkClick()
{
    // 1. The spin edit holds whole percentages.
    const int o2 = edtOxygen->value();
    // 2. "Gas change 32%" in English.
    const QString name = BookmarkTypeText(BookmarkType::GasChange, o2);
    // 3. The data module writes the new row's id into the place; nothing here reads it.
    std::int32_t newId = -1;
    LogRequests::AddBookmark payload;
    payload.newId = &newId;
    payload.logId = m_point.LogId;
    payload.name = name.toStdString();
    payload.sampleTime = m_point.SampleTime;
    payload.altitude = m_point.Depth;
    payload.type = BookmarkType::GasChange;
    payload.oxygenMix = o2;
    payload.refresh = false;
    // 4.
    AddBookmarkPublisherLock();
    AddBookmarkPublisher()->update(AddBookmarkEvent(payload));
    // 5. Only after the publication: a failure above leaves the dialog open.
    accept();
}
