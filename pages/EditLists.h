// The pick-list editor "Lists": the texts offered in a dive's pick-list fields (the five custom fields,
// weather, visibility, dive master, dive buddy, boat names) from the Lists table, and the user's gear
// items and dive kits from ITEMS, one list at a time in one editing grid that moves onto the active tab.
//
// The window queries in a data-set slot of its own: the data module's shared query slot is re-pointed by
// any caller at any moment, which under an open edit would post typed text into another query's rows and
// give another caller's new rows this window's user and list type. The user id and the list type reach
// the query as bound values.
//
// The main window's "Lists..." command runs ShowEditLists and then shows its selected item again.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QStatusBar;
class QTabWidget;
class TADODataSet;
class TDBGrid;
class TColumnSorter;
class TNembo9Data;

class TfrmEditLists : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditLists(QWidget *owner = nullptr);
    ~TfrmEditLists() override;

    void SetDB(TNembo9Data *data);
    void ReLoad(int type);
    // The new-row handler of the window's data set: the user, the list type, and for gear and kits the
    // gear folder and the item icon.
    void NewRecord(TADODataSet &dataSet);
    void btnPrintClick();
    // Closes the grid's editor, posts a row being edited or inserted and removes the new-row handler.
    void FormClose();

    int CurrentType() const { return m_type; }
    int Slot() const { return m_slot; }
    TDBGrid *Grid() const { return m_grid; }
    QTabWidget *MainTabs() const { return m_main; }
    QTabWidget *SubTabs(int mainTab) const;
    QStatusBar *StatusBar() const { return m_status; }
    // Where the printed list goes: the print preview (empty, the default) or a PDF file.
    void SetPrintOutput(const QString &pdfPath) { m_printPdf = pdfPath; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    // Enter in the grid adds an entry or commits the one being typed, never the dialog's buttons.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    // The columns' captions in the language in force, each as wide as its caption needs; again when a tab
    // brings other columns into sight.
    void ShowColumnCaptions();
    void ActivateSubTab(QTabWidget *sub);
    void FollowCurrentRow();
    // A new row the diver left without typing anything is removed again; true when one was.
    bool DropUnchangedNewRow();
    bool DropUnchangedRow(int key, bool items); // items: ITEMS, else Lists

    TNembo9Data *m_data = nullptr;
    int m_slot = -1;
    int m_type = 201;
    bool m_closed = false;
    bool m_awaitingNewKey = false;
    int m_newKey = -1; // the row the grid added last, until the focus leaves it
    QString m_printPdf;
    QTabWidget *m_main;
    QList<QTabWidget *> m_subs;
    TDBGrid *m_grid;
    TColumnSorter *m_sorter;
    QStatusBar *m_status;
    QLabel *m_title;
    QPushButton *m_print;
    QPushButton *m_close;
    QList<QLabel *> m_hints; // the status bars' lasting key hint
};

// Creates the window with the main window as owner, gives it the data module, shows it modally and frees
// it.
void ShowEditLists(TNembo9Data *data, QWidget *owner);
