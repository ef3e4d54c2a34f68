// The print choice dialog "Print Selection": which report (the per-dive "Logbooks" report or the "Dive
// Index"), which dives ("Selected dive(s)" or "All dives"), and whether to print or preview. The print
// command shows it modally for dives, simulations, folders and shortcuts and reads the three choices after
// it closed with OK (modal result 1); Cancel closes it with 2 and nothing is printed.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QPushButton;

class TfrmPrintSelection : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(TfrmPrintSelection)

public:
    enum { mrOk = 1, mrCancel = 2 };
    // Stays on top and is centred on the owner (the main window) when shown.
    explicit TfrmPrintSelection(QWidget *owner = nullptr);

    // 0 "Logbooks" (per-dive report), 1 "Dive Index".
    std::uint8_t PrintMethod = 0;
    // 0 "Selected dive(s)", 1 "All dives".
    std::uint8_t DivesToPrint = 0;
    // 0 print, 1 preview: the button that closed the dialog.
    std::uint8_t Output = 0;

    void FormShow();
    // The change of either radio group: the group's new item index becomes its choice.
    void OnSelectionChanged(QGroupBox *sender, int itemIndex);
    void btnPrintClick();
    void btnPreviewClick();
    void btnCancelClick();

    QGroupBox *rgPrintMethod = nullptr;
    QGroupBox *rgDivesToPrint = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnPreview = nullptr;
    QPushButton *btnCancel = nullptr;

    // The item index of a radio group (-1 when none is checked) and setting it (as a click does).
    static int ItemIndex(QGroupBox *group);
    static void SetItemIndex(QGroupBox *group, int index);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
};
