// The dive kit page: the name and description of a dive kit (ITEMS TYPE 96) and its contents, the gear
// links (TYPE 21 rows under the kit, I_CUSTOM24 = the gear item's ITEMID, name, notes and icon copied from
// the gear when it was added), beside the user's gear that the kit does not hold yet. The log details
// page puts a kit's gear on a dive from these links.
//
// The main window calls SetDB at log-in and LoadLists with the kit's ITEMID whenever a kit is selected in
// the logbook tree (the name and description follow the tree data set's current row by themselves), and
// hands the item-kind icons to the two lists through SetImages.
#pragma once

#include <QFrame>
#include <QString>

class QFormLayout;
class QLabel;
class QPushButton;
class QTreeWidget;
class TButtonPageControl;
class TDBEdit;
class TDBMemo;
class TDataSource;
class TImageList;
class TNembo9Data;

class TfraDiveKit : public QFrame
{
    Q_OBJECT
public:
    explicit TfraDiveKit(QWidget *owner = nullptr);
    ~TfraDiveKit() override;

    void SetDB(TNembo9Data *dataModule);
    void SetImages(const TImageList *images);
    void LoadLists(int kitId);
    int KitId() const { return m_kitId; }

    // ----- handlers
    void btnAddClick(QObject *sender);
    void btnRemoveClick(QObject *sender);
    void FrameResize(QObject *sender);

    // Columns of the two lists: visible "Name" and "Notes", then the hidden ones.
    enum ListColumn { colName, colNotes, colId, colIcon, colTargetId };

    TButtonPageControl *PageControl;
    QWidget *tabDetails;
    QWidget *tabContents;
    TDBEdit *dxFolderName;
    TDBMemo *dxFolderDescription;
    QWidget *pnlLeft;
    QWidget *pnlMiddle;
    QWidget *pnlRight;
    QTreeWidget *dxGearListIN;  // "Selected items"
    QTreeWidget *dxGearListALL; // "All items"
    QPushButton *btnAdd;        // "<--"
    QPushButton *btnRemove;     // "-->"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    void AddRow(QTreeWidget *list, bool withTarget);

    TNembo9Data *m_data = nullptr; // not owned
    TDataSource *m_source = nullptr;
    const TImageList *m_images = nullptr;
    int m_kitId = -1;
    QFormLayout *m_form = nullptr;
    QLabel *m_selectedCaption = nullptr;
    QLabel *m_allCaption = nullptr;
};
