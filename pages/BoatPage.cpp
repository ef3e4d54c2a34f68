// The boat page.
#include "BoatPage.h"

#include "FormCaptions.h"
#include "GuardedCall.h"
#include "PageEditors.h"
#include "ValueChecks.h"
#include "datastore/TNembo9Data.h"

#include <QEvent>
#include <QFormLayout>
#include <QVBoxLayout>

// Builds a form with two data-bound editors, one for a name and one for notes, whose captions are
// set apart from the construction so that a language change can set them again. The editors have
// no source until SetDB binds both to the tree's data set; BoatMode then merely brings the
// finished panel into view and loads nothing itself.
TfraBoat::TfraBoat(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("fraBoat"));
    auto *layout = new QVBoxLayout(this);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("pnlBoat"));
    m_form = new QFormLayout(m_panel);
    m_name = new TDBEdit(m_panel);
    m_name->setObjectName(QStringLiteral("dxName"));
    m_name->CheckValues(TValueKind::Name);
    m_notes = new TDBMemo(m_panel);
    m_notes->setObjectName(QStringLiteral("dxNotes"));
    AddRow(m_form, m_name);
    AddRow(m_form, m_notes);
    layout->addWidget(m_panel);
    retranslateUi();
}

void TfraBoat::retranslateUi()
{
    SetRowCaption(m_form, m_name, tr("Name"));
    SetRowCaption(m_form, m_notes, tr("Notes"));
}

void TfraBoat::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

void TfraBoat::SetDB(TNembo9Data *data)
{
    GuardedCall("TfraBoat::SetDB -> ", [&] {
        m_data = data;
        // Both editors share this one source, so the name and the notes come from the same row.
        TDataSource *tree = m_data->GetDataSetSource(m_data->TreeSlot);
        m_name->SetDataSource(tree);
        m_name->SetDataField(QStringLiteral("NAME"));
        m_notes->SetDataSource(tree);
        m_notes->SetDataField(QStringLiteral("NOTES"));
    });
}

void TfraBoat::BoatMode(QObject *)
{
    GuardedCall("TfraBoat::BoatMode -> ", [&] {
        m_panel->show();
        m_panel->raise();
    });
}
