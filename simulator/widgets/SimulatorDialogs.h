// The simulator's options dialog (in use the editor of the predefined cylinders) and its descent dialog.
// Both are program-wide instances; the main window fills their entries before showing them and reads them
// after.
#pragma once

#include "simulator/widgets/DialogParts.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace sondrel
{

class TfrmOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget *owner = nullptr);

    QTabWidget *pages; // only "&Cylinders" reachable
    QTreeWidget *lstCyl;
    QLineEdit *txtName;
    QLineEdit *txtSize;
    QLineEdit *txtPressure;
    QComboBox *cmbUnits; // "liters", "cu ft"
    QPushButton *btnADD;
    QPushButton *btnDEL;
    QPushButton *btnEDIT; // hidden
    QLabel *lblStatus;
    QPushButton *btnClose;
    QPushButton *btnCancel;

    void ResetEntries();
    void LoadCylinders(const QString &fileName);
    bool SaveCylinders(const QString &fileName);
    void lstCylClick();
    void btnEDITClick();
    void btnADDClick();
    void btnDELClick();
    void btnCloseClick();
    void retranslateUi();

    int ChosenRow() const { return m_chosen; }

protected:
    void changeEvent(QEvent *event) override;
    // The list is always read from the file before the dialog shows, so OK never writes a list that was
    // not read.
    void showEvent(QShowEvent *event) override;

private:
    int m_chosen = -1;
    bool m_editing = false;
    QFormLayout *m_form;
    QHBoxLayout *m_pressureRow;
    QLabel *m_pressureUnit;
};

class TfrmDescent : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDescent(QWidget *owner = nullptr);

    QLineEdit *txtMaxDepth;
    QLabel *lblDepthUnit;
    QLineEdit *txtBottomTime;
    QLineEdit *txtDescRate;
    QLabel *lblSpeedUnit;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    // Beside each entry: what it takes, once it refused a text.
    QLabel *noteMaxDepth;
    QLabel *noteBottomTime;
    QLabel *noteDescRate;

    // A bottom time above 200 minutes keeps the dialog open with text 12220; an entry that is no number
    // in its range (depth 1 to 200 m, bottom time 1 to 200 min, rate 1 to 30 m/min, or the same in feet)
    // keeps it open with the entry's note.
    void btnOKClick();
    void txtMaxDepthChange() {}
    // The depth and rate entries in feet (ft, ft/min) or metres (m, m/min).
    void SetFeet(bool feet);
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;

private:
    QFormLayout *m_form;
    QHash<QLineEdit *, QHBoxLayout *> m_rowOf;
    QLabel *m_minutesUnit = nullptr;
    bool m_feet = false;
};

// Plain forms: the Properties command fills and reads the entries; each choice's item index is the
// setting's value.
class TfrmDiveProperties : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDiveProperties(QWidget *owner = nullptr);

    QLineEdit *txtSACRate;
    QComboBox *cmbDeepStops; // "Off", "1 min", "2 min"
    QComboBox *cmbRGBM;      // "100%", "50%"
    QComboBox *cmbPMode;     // "P0", "P1", "P2"
    QComboBox *cmbAMode;     // "A0", "A1", "A2"
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QLabel *noteSACRate; // beside the SAC rate: what it takes, once it refused a text

    // OK closes the dialog only with a SAC rate from 1 to 100 l/min; otherwise the note says so.
    void btnOKClick();
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;

private:
    QFormLayout *m_form;
    QHBoxLayout *m_sacRow;
    QLabel *m_sacUnit;
};

// The dive chooser of the archive import: one column "Dive".
class TfrmSelectDive : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectDive(QWidget *owner = nullptr);

    QTreeWidget *lstDives;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;
};

// The program-wide instances (the main window owns its own properties dialog).
inline TfrmOptions &frmOptions()
{
    return ProgramWide<TfrmOptions>();
}
inline TfrmSelectDive &frmSelectDive()
{
    return ProgramWide<TfrmSelectDive>();
}
inline TfrmDescent &frmDescent()
{
    return ProgramWide<TfrmDescent>();
}

} // namespace sondrel
