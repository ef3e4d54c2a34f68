// The user page: the logged-in user's own ITEMS row (TYPE 0) and the settings that belong to the user or
// the program: display units, the default cylinder and the user's cylinders, personal and DAN data, log
// naming and numbering, custom field names, print options, the community client's proxy and the DAN
// organisation. It writes to the user row through the tree data set, to Cylinders through the cylinder data
// set, and to the program's INI file, which each handler opens and closes itself.
//
// What others rely on: the unit choices go to the data module and its INI section Units at once; the
// default cylinder (D_CUSTOM7, I_CUSTOM24, D_CUSTOM8) and the data module's FDefault... values stay in step
// for the downloads, D_CUSTOM8 in the pressure unit shown beside it (a change between bar and psi converts
// it, so the same pressure stays stored); the login password is stored only as the data module's hash.
//
// The main window calls SetDB at log-in, after a change of user and after its settings dialog closed, and
// gives the page the resident cylinder editor (SetCylinderEditor); the settings dialog holds a second
// instance.
#pragma once

#include "datastore/CountryLists.h"

#include <QFrame>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class TADODataSet;
class TButtonPageControl;
class TDBEdit;
class TDBGrid;
class TNembo9Data;
class TfraChangeLang;
class TfraKelvSettingsUnits;
class TfrmEditCylinder;
class TfrmSettings;

// The registration web page and the data-submission mail address of a DAN organisation: settings of the
// INI section DAN (AmericaRegisterPage, AmericaEmailAddress, EuropeRegisterPage, EuropeEmailAddress), empty
// unless configured; an empty page opens nothing.
struct TDanOrganisation {
    QString registerPage;
    QString emailAddress;
};
TDanOrganisation DanOrganisation(bool europe);

class TfrabUser : public QFrame
{
    Q_OBJECT
public:
    explicit TfrabUser(QWidget *owner = nullptr);
    ~TfrabUser() override;

    void SetDB(TNembo9Data *dataModule);
    // The resident editor of one cylinder row; not owned.
    void SetCylinderEditor(TfrmEditCylinder *editor) { m_cylinderEditor = editor; }

    void InitSettingsStuff();
    void SelectionChanged(QObject *sender);
    void setGenderValue();
    void setGenderValueToDB();
    void SetCustomName(const QString &key, const QString &value);
    void UpdateUserAndPwd();

    // ----- handlers
    void dxUserNameExit(QObject *sender);
    void dxUserNameKeyDown(QObject *sender, int &key);
    void txtPasswordExit(QObject *sender);
    void txtConfirmExit(QObject *sender);
    void fraChangeLang1cmbLangChange(QObject *sender);
    void dxCylUnitChange(QObject *sender);
    void dxCylSizeExit(QObject *sender);
    void dbgCylinderClick(QObject *sender);
    void dbgCylinderDblClick(QObject *sender);
    void btnNewCylClick(QObject *sender);
    void Newcylinder1Click(QObject *sender) { btnNewCylClick(sender); }
    void btnEditCylClick(QObject *sender);
    void Editcylinder1Click(QObject *sender) { btnEditCylClick(sender); }
    void Deletecylinder1Click(QObject *sender);
    void CountryChange(QObject *sender);
    void StateChange(QObject *sender);
    void cmbGenderChange(QObject *sender);
    void txtWeightExit(QObject *sender);
    void cmbDANExit(QObject *sender);
    void btnDANRegisterClick(QObject *sender);
    void TabSheet3Show(QObject *sender);
    void cmbLogName1Change(QObject *sender);
    void btnSetLogNameClick(QObject *sender);
    void btnDefaultLogNameClick(QObject *sender);
    void editStartDiveNbrExit(QObject *sender);
    void dxDiveTimeHExit(QObject *sender);
    void editCust1Exit(QObject *sender); // and its four twins: the sender tells which
    void editReportTitleExit(QObject *sender);
    void chkUseProxyExit(QObject *sender);

    // ----- state
    TCountry FCountries;
    TState FStates;
    bool FLoaded = false;
    bool FInitializing = false;
    QString FDanRegisterPage;
    QString FDanEmailAddress;

    // ----- controls
    TButtonPageControl *PageControl;
    QWidget *TabSheet1; // "Settings"
    QWidget *TabSheet2; // "Personal"
    QWidget *TabSheet3; // "Dive log"
    QWidget *TabSheet4; // "Options"
    TDBEdit *dxUserName;
    TDBEdit *txtPassword;
    TDBEdit *txtConfirm;
    TfraChangeLang *fraChangeLang1;
    TfraKelvSettingsUnits *altitudeSet;
    TfraKelvSettingsUnits *pressureSet;
    TfraKelvSettingsUnits *temperatureSet;
    TfraKelvSettingsUnits *cylsizeSet;
    TfraKelvSettingsUnits *weightSet;
    TDBEdit *dxCylSize;
    QComboBox *dxCylUnit;
    TDBEdit *dxWorkPress;
    QLabel *lblPressUnit;
    TDBGrid *dbgCylinder;
    QPushButton *btnNewCyl;
    QPushButton *btnEditCyl;
    QMenu *mnuCylinders;
    QAction *Newcylinder1;
    QAction *Editcylinder1;
    QAction *Deletecylinder1;

    TDBEdit *dxLastname;
    TDBEdit *dxFirstname;
    TDBEdit *dxAddress1;
    TDBEdit *dxZipCode;
    TDBEdit *dxCity;
    TDBEdit *dxEmail;
    TDBEdit *dxPhone;
    TDBEdit *dxDiveLicense;
    TDBEdit *dxDiveAgency;
    TDBEdit *dxDANNumber;
    TDBEdit *txtDANId;
    TDBEdit *txtHeight;
    QLabel *lblHUnits;
    TDBEdit *txtWeight;
    QLabel *lblWUnits;
    QComboBox *Country;
    QComboBox *State;
    QComboBox *cmbGender;
    QDateEdit *dteDateOfBirth;

    std::array<QComboBox *, 3> cmbLogName;
    QPushButton *btnSetLogName;
    QPushButton *btnDefaultLogName;
    TDBEdit *editStartDiveNbr;
    TDBEdit *dxDiveTimeH;
    TDBEdit *dxDiveTimeMin;
    std::array<TDBEdit *, 5> editCust;
    std::array<QLabel *, 5> lblCust;

    TDBEdit *editReportTitle;
    QCheckBox *chkPrintNotes;
    QCheckBox *chkPrintInColor;
    QCheckBox *chkUseProxy;
    TDBEdit *txtProxyAddress;
    TDBEdit *txtProxyPort;
    QComboBox *cmbDAN;
    QPushButton *btnDANRegister;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override; // leaving the DAN combo
    void changeEvent(QEvent *event) override;

private:
    // Sets every text of the page (its own and the catalogue's) in the language in force.
    void retranslateUi();
    // The unit rows' captions and items, added on the first load. A row fits its words into its fixed room
    // as they are added, so a language change makes the rows again.
    void AddUnitRowTexts();
    void RenewUnitRows();
    // The unit beside the default work pressure, and beside height and weight once a user row was shown.
    void ShowPressureUnit();
    void ShowBodyUnits();
    // The cylinder list's columns with their captions; the focused row stays.
    void SetCylinderColumns();
    void BuildSettingsTab();
    void BuildPersonalTab();
    void BuildDiveLogTab();
    void BuildOptionsTab();
    bool LocateUser();
    void Post();
    void Write(const char *column, const QVariant &value);
    // Runs the writes on the user row with the tree's notifications held back; nothing without a user row.
    void WriteUserHeld(const std::function<void()> &writes);
    // The resident editor on the cylinder row put into edit or insert state: posted and taken as the default
    // cylinder when accepted, cancelled otherwise.
    void EditCylinderRow(TADODataSet *cylinders);
    void ShowStates(bool unitedStates);
    int UnitedStatesIndex() const;
    QString UserKey(const char *key) const;

    TNembo9Data *m_data = nullptr;                // not owned
    TfrmEditCylinder *m_cylinderEditor = nullptr; // not owned
    bool m_passwordChanged = false;               // since the last SetDB
    bool m_loading = false;                       // the program fills controls: no writer runs
    bool m_bodyUnitsShown = false;                // a user row set the height and weight units

    // Controls only retranslateUi sets again.
    QGroupBox *grpUnits, *grpDefaultCylinder, *grpMyCylinders, *grpLogName, *grpPrinting, *grpInternet,
        *grpDan;
    QLabel *lblHours, *lblMinutes, *lblDanOrganisation;
};

// The settings dialog's user page: a second instance, "frabUser1", filling the dialog's client area, loaded
// from the data module with its cylinder list bound, and its language frame handed to the dialog for the
// main window to wire. Call before the dialog shows; the dialog owns the page.
TfrabUser *PlaceUserPage(TfrmSettings &dialog, TNembo9Data *dataModule, TfrmEditCylinder *cylinderEditor);
