// The two program-wide cylinder dialogs of the simulator: the picker "Select Cylinder" (the predefined
// cylinders of "config.xml" with an O2 and a PO2 entry) and the editor "Edit Cylinder". Entries out of
// range turn light red and disable OK while typing; back in range they take the window colour again.
#pragma once

#include "simulator/CylinderConfig.h"
#include "simulator/widgets/DialogParts.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace sondrel
{

class TfrmSetCylinder : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetCylinder(QWidget *owner = nullptr);

    QLineEdit *lblO2;
    QLineEdit *lblPO2;
    QTreeWidget *lstCyl; // caption the name; columns size, units, pressure
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Empties the list; without given rows the list is read from "config.xml" when the dialog shows.
    void Prepare(bool rowsGiven);
    void AddRow(const QString &name, int size, const QString &units, int pressure);
    void FormShow();
    int GetO2() const;
    double GetPO2() const;

    void lstCylClick();
    void lstCylDblClick();
    void lblO2Change();
    void lblO2Exit();
    void lblPO2Change();
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_rowsGiven = false;
    QLabel *m_o2Caption;
    QLabel *m_po2Caption;
};

class TfrmEditCylinder : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditCylinder(QWidget *owner = nullptr);

    QLineEdit *txtSize;
    QLineEdit *txtPressure;
    QLabel *lblPressUnit;
    QLineEdit *txtWPressure;
    QLabel *lblPressUnitWork;
    QLineEdit *txtO2pct;
    QLineEdit *txtPO2max;
    QComboBox *cmbUnits; // "liters", "cu ft"
    QPushButton *btnOK;
    QPushButton *btnCancel;
    // Beside each entry: what it takes, once it refused a text.
    QLabel *noteSize;
    QLabel *notePressure;
    QLabel *noteWPressure;
    QLabel *noteO2;
    QLabel *notePO2;

    int sizeunit = 0; // the choice stored by OK
    // The highest pressure the entries take, in the unit they show (the frame sets it for psi).
    double pressureMax = MaxCylinderPressure;

    // OK takes the entries only when each is a number in its range; otherwise the refused ones show
    // their notes and the dialog stays open.
    void btnOKClick();
    void txtO2pctChange();
    void txtPO2maxChange();
    // Both pressure entries' unit: " psi" or " bar".
    void SetPressureUnit(bool psi);
    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;

private:
    QFormLayout *m_form;
    std::vector<QHBoxLayout *> m_rows; // size, pressure, work pressure, O2, PO2
    bool m_psi = false;
};

// The program-wide instances.
inline TfrmSetCylinder &frmSetCylinder()
{
    return ProgramWide<TfrmSetCylinder>();
}
inline TfrmEditCylinder &frmEditCylinder()
{
    return ProgramWide<TfrmEditCylinder>();
}

} // namespace sondrel
