// The cylinder editor: one row of the user's Cylinders table (name, size, unit, work pressure) on
// data-aware editors. It holds no data of its own: the caller (the user page) puts the cylinder data set
// into insert or edit state, shows the editor modally and posts or cancels by its result. One instance
// lives for the whole run; the main window binds it to the cylinder data set at its first show, after it
// gave the "Pressure" field the converter's pressure handlers (so pressures show in the user's unit) and
// the data module gave "Liters" its unit texts ("liters" for 1, "cu ft" for 0).
#pragma once

#include <QDialog>
#include <QPointer>

class QFormLayout;
class QPushButton;
class TDBComboBox;
class TDBEdit;
class TDataSource;

class TfrmEditCylinder : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditCylinder(QWidget *owner = nullptr);

    // Binds the four editors to the cylinder data set's current row; null unbinds.
    void SetDataSource(TDataSource *source);

    TDBEdit *dbeName;     // Name, at most 20 characters
    TDBEdit *dbeSize;     // Capacity
    TDBComboBox *dbcUnit; // Liters: "liters" 1, "cu ft" 0
    TDBEdit *dbePressure; // Pressure
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();
    QFormLayout *m_form;
};

// The resident editor, made at start-up and living until exit; the user page and the log details page
// open it on the user's cylinder list.
extern QPointer<TfrmEditCylinder> frmEditCylinder;
