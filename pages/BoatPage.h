// The boat page: the name and notes of the boat item on which the logbook tree's data set stands. Its
// notes live in NOTES (the gear and place pages keep theirs in MEMO). The editors only edit: the row is
// posted by the tree data set's next post or when the tree moves to another item.
#pragma once

#include <QFrame>

class QFormLayout;
class TDBEdit;
class TDBMemo;
class TNembo9Data;

class TfraBoat : public QFrame
{
    Q_OBJECT
public:
    explicit TfraBoat(QWidget *owner = nullptr);

    void SetDB(TNembo9Data *data);
    // Brings the record panel to the front; the page shows the row on which the tree data set stands.
    void BoatMode(QObject *sender);

    TDBEdit *dxName() const { return m_name; }
    TDBMemo *dxNotes() const { return m_notes; }
    QWidget *pnlBoat() const { return m_panel; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();

    TNembo9Data *m_data = nullptr;
    QWidget *m_panel;
    TDBEdit *m_name;
    TDBMemo *m_notes;
    QFormLayout *m_form;
};
