// The dive search dialog: finds the current user's dive logs by date, maximum depth, dive time, gas mode,
// device model and decompression stops, lists them with footer totals, copies the list to the clipboard
// and, on a double click, asks the main window to select the dive in the logbook tree. One resident
// instance (frmSearch) serves the whole run; the main window calls SetDB before every showing.
//
// Every criterion enters the query as a bound parameter. The result list and the device-model list each
// keep one data-set slot of the data module for the rest of the run, re-queried on every search.
#pragma once

#include "Notifier.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class TImageList;
class TNembo9Data;
class TSearchFooter;
class TSearchModel;

class TfrmSearch : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSearch(QWidget *owner = nullptr);
    ~TfrmSearch() override;

    // Keeps both (not owned), binds the grid, sets the depth unit label and refills the gas-mode list.
    void SetDB(TNembo9Data *data, MNotifier *notifier);
    // The logbook tree's item icons as the grid's state images (by ICONID); not owned.
    void SetStateImages(const TImageList *images);

    // Runs the search with the current criteria.
    void btnSearchClick();
    // Selects the current row's dive in the logbook tree (code 13); the form stays open.
    void gridItemsDblClick();
    // Every row of the grid on the clipboard as tab-separated text, headed by the shown columns' captions.
    void lblCopyProfileClick();
    void cbByDateClick();
    void cbByDepthClick();
    void cbByDiveTimeClick();
    void cbByGasModelClick();
    void cbDeviceModelClick();

    // The column and footer texts.
    QString colMaxDepthGetText(const QVariant &value) const;
    static QString colDurationGetText(const QVariant &value);
    static QString colGasModeGetText(const QVariant &value);
    QString colNameDrawSummaryFooter() const;
    QString colDurationDrawSummaryFooter() const;
    QString colMaxDepthDrawSummaryFooter() const;

    // The grid's rows as shown (sorted by name), a row per list of the shown columns' texts.
    QList<QStringList> ShownRows() const;
    QStringList ShownCaptions() const;
    // The dialog's texts, the gas models, the unit, the captions of the grid and its footers in the
    // language in force.
    void retranslateUi();
    int SearchSlot() const { return FSearchSlot; }
    int DeviceModelSlot() const { return FDeviceModelSlot; }

    QGroupBox *grpOptions;
    QCheckBox *cbByDate;
    QDateEdit *dteDateFrom;
    QDateEdit *dteDateTo;
    QCheckBox *cbByDepth;
    QLineEdit *edtDepthMin;
    QLineEdit *edtDepthMax;
    QLabel *lblM_FT;
    QCheckBox *cbByDiveTime;
    QLineEdit *edtDiveTime;
    QLineEdit *edtDiveTimeMax;
    QCheckBox *cbByGasModel;
    QComboBox *dxGasModel;
    QCheckBox *cbDeviceModel;
    QComboBox *dxDeviceModel;
    QCheckBox *chkDeco;
    QPushButton *btnSearch;
    QLabel *lblCopyProfile;
    QLabel *lblMinutes;
    QTreeView *gridItems;
    QPushButton *btnClose;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ShowFooters();
    // The depth unit's label and the gas-model list's texts, keeping the chosen model.
    void ShowUnitAndGasModels();
    void FormShow();
    void FillDeviceModels();
    void BindGrid();
    // Creates the slot on first use and re-runs it with the query afterwards; false when no slot exists.
    bool RunSlot(int &slot, const QString &sql, const QVariantList &params);

    TNembo9Data *FData = nullptr;
    MNotifier *FNotifier = nullptr;
    int FSearchSlot = -1;
    int FDeviceModelSlot = -1;
    TSearchModel *FModel;
    TSearchFooter *FFooter;
};

extern TfrmSearch *frmSearch;
