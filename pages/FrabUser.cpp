// The user page (see the header).
#include "FrabUser.h"

#include "Application.h"
#include "ButtonPageControl.h"
#include "ChangeLang.h"
#include "DataAwareEditors.h"
#include "DataAwareGrid.h"
#include "DataAwareModel.h"
#include "EditCylinder.h"
#include "GuardedCall.h"
#include "Settings.h"
#include "SettingsUnits.h"
#include "FormCaptions.h"
#include "TfraLogDetailsParts.h"
#include "ValueChecks.h"

#include "datastore/TADODataSet.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolders.h"
#include "platform/RegionalSettings.h"
#include "platform/TDateTime.h"
#include "platform/UserDialogs.h"
#include "platform/WebBrowser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>


namespace
{

// The parts a default log name is made of, by the index the INI keys DefaultLogName_N_ store (0: none).
const char *const kLogNameParts[] = {"",
                                     QT_TRANSLATE_NOOP("TfrabUser", "Dive number"),
                                     QT_TRANSLATE_NOOP("TfrabUser", "Dive date/time"),
                                     QT_TRANSLATE_NOOP("TfrabUser", "Dive time"),
                                     QT_TRANSLATE_NOOP("TfrabUser", "Max. depth"),
                                     QT_TRANSLATE_NOOP("TfrabUser", "Location"),
                                     QT_TRANSLATE_NOOP("TfrabUser", "Site"),
                                     QT_TRANSLATE_NOOP("TfrabUser", "DC Model"),
                                     QT_TRANSLATE_NOOP("TfrabUser", "Date"),
                                     QT_TRANSLATE_NOOP("TfrabUser", "Dive in Serie")};

const QString kSettings = QStringLiteral("Settings");
const QString kPrint = QStringLiteral("Print Settings");
const QString kProxy = QStringLiteral("Radorarirezi");
const QString kDan = QStringLiteral("DAN");

// Makes a new object for each use, so callers hold no common INI object and each reads or writes
// through its own.
TIniFile Ini()
{
    return TIniFile(platform::IniFilePath());
}

QString NumberText(const QVariant &value)
{
    return platform::FloatToStr(value.toDouble());
}

// Sets a flag for the time of a scope.
class FlagOn
{
public:
    // Remembers the former value instead of assuming false, so a nested use leaves the flag set
    // until the outermost scope ends. The destructor also runs when an exception leaves the scope.
    explicit FlagOn(bool &flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~FlagOn() { m_flag = m_was; }
    FlagOn(const FlagOn &) = delete;
    FlagOn &operator=(const FlagOn &) = delete;

private:
    bool &m_flag;
    bool m_was;
};

} // namespace

// Reads the page and address kept under a prefixed key, such as EuropeRegisterPage or
// AmericaRegisterPage. A missing key gives an empty text, which btnDANRegisterClick treats as
// nothing to open.
TDanOrganisation DanOrganisation(bool europe)
{
    const TIniFile ini = Ini();
    const QString prefix = europe ? QStringLiteral("Europe") : QStringLiteral("America");
    return {ini.ReadString(kDan, prefix + QStringLiteral("RegisterPage"), QString()),
            ini.ReadString(kDan, prefix + QStringLiteral("EmailAddress"), QString())};
}

// Builds the four tabs first and sets the captions last, since retranslateUi touches widgets from
// all of them. No user data is shown until SetDB is called.
TfrabUser::TfrabUser(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("frabUser"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl = new TButtonPageControl(this);
    layout->addWidget(PageControl);
    TabSheet1 = PageControl->AddPage(QString(), QStringLiteral("TabSheet1"));
    TabSheet2 = PageControl->AddPage(QString(), QStringLiteral("TabSheet2"));
    TabSheet3 = PageControl->AddPage(QString(), QStringLiteral("TabSheet3"));
    TabSheet4 = PageControl->AddPage(QString(), QStringLiteral("TabSheet4"));
    BuildSettingsTab();
    BuildPersonalTab();
    BuildDiveLogTab();
    BuildOptionsTab();
    // The custom names on the third tab are read when that tab is opened, not in SetDB, so they
    // are fresh at each visit.
    PageControl->OnChange = [this](QObject *) {
        if (PageControl->ActivePage() == TabSheet3)
            TabSheet3Show(TabSheet3);
    };
    PageControl->SetActivePage(TabSheet1);
    retranslateUi();
}

TfrabUser::~TfrabUser() = default;

// Qt sends LanguageChange after a translator is installed or removed; all visible texts are then
// set again in place.
void TfrabUser::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

// ----------------------------------------------------------------------------------------------- the form

void TfrabUser::BuildSettingsTab()
{
    auto *layout = new QGridLayout(TabSheet1);
    auto *account = new QFormLayout;
    dxUserName = new TDBEdit(TabSheet1);
    txtPassword = new TDBEdit(TabSheet1);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtConfirm = new TDBEdit(TabSheet1);
    txtConfirm->setEchoMode(QLineEdit::Password);
    AddRow(account, dxUserName);
    AddRow(account, txtPassword);
    AddRow(account, txtConfirm);
    fraChangeLang1 = new TfraChangeLang(TabSheet1);
    account->addRow(fraChangeLang1);
    layout->addLayout(account, 0, 0);

    auto *units = grpUnits = new QGroupBox(TabSheet1);
    auto *rows = new QVBoxLayout(units);
    rows->setSpacing(6);
    // The loop goes over the addresses of the members so that it can assign them. RenewUnitRows
    // walks the same five in the same order.
    for (TfraKelvSettingsUnits **row :
         {&altitudeSet, &pressureSet, &temperatureSet, &cylsizeSet, &weightSet}) {
        *row = new TfraKelvSettingsUnits(units);
        rows->addWidget(*row);
    }
    layout->addWidget(units, 1, 0);

    auto *cylinder = grpDefaultCylinder = new QGroupBox(TabSheet1);
    auto *form = new QFormLayout(cylinder);
    dxCylSize = new TDBEdit(cylinder);
    dxCylUnit = new QComboBox(cylinder);
    dxCylUnit->addItems({QString(), QString()}); // index = I_CUSTOM24: 0 litres, 1 cubic feet
    dxWorkPress = new TDBEdit(cylinder);
    lblPressUnit = new QLabel(cylinder);
    auto *pressure = new QHBoxLayout;
    pressure->addWidget(dxWorkPress, 1);
    pressure->addWidget(lblPressUnit);
    dxCylSize->CheckValues(TValueKind::Number);
    dxWorkPress->CheckValues(TValueKind::Pressure);
    AddRow(form, dxCylSize);
    AddRow(form, dxCylUnit);
    AddRow(form, pressure);
    layout->addWidget(cylinder, 0, 1);

    auto *mine = grpMyCylinders = new QGroupBox(TabSheet1);
    auto *list = new QVBoxLayout(mine);
    dbgCylinder = new TDBGrid(mine);
    SetCylinderColumns();
    dbgCylinder->SetKeyField(QStringLiteral("Id"));
    dbgCylinder->SetFooterVisible(false);
    // Typing in the grid is shut off in both the model and the view, so the data set enters its
    // edit state only through the button and menu handlers.
    dbgCylinder->Model()->SetEditable(false); // rows change through the cylinder editor
    dbgCylinder->View()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->addWidget(dbgCylinder, 1);
    auto *buttons = new QHBoxLayout;
    btnNewCyl = new QPushButton(mine);
    btnEditCyl = new QPushButton(mine);
    btnEditCyl->setEnabled(false);
    buttons->addWidget(btnNewCyl);
    buttons->addWidget(btnEditCyl);
    buttons->addStretch(1);
    list->addLayout(buttons);
    layout->addWidget(mine, 1, 1);
    mnuCylinders = new QMenu(this);
    Newcylinder1 = mnuCylinders->addAction(QString());
    Editcylinder1 = mnuCylinders->addAction(QString());
    Deletecylinder1 = mnuCylinders->addAction(QString());
    dbgCylinder->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view reports the position in the coordinates of its viewport, which lies below the
    // header, so the viewport has to do the mapping for the menu to open at the mouse.
    connect(dbgCylinder->View(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        mnuCylinders->popup(dbgCylinder->View()->viewport()->mapToGlobal(at));
    });
    layout->setRowStretch(2, 1);

    dxUserName->OnExit = [this](QObject *s) { dxUserNameExit(s); };
    dxUserName->OnKeyDown = [this](QObject *s, int &key, Qt::KeyboardModifiers) {
        dxUserNameKeyDown(s, key);
    };
    // Either password edit raises the same flag, and txtConfirmExit does nothing until it is
    // raised. Merely tabbing through the two edits therefore never stores a password.
    txtPassword->OnChange = txtConfirm->OnChange = [this](QObject *) { m_passwordChanged = true; };
    txtPassword->OnExit = [this](QObject *s) { txtPasswordExit(s); };
    txtConfirm->OnExit = [this](QObject *s) { txtConfirmExit(s); };
    // The activated signal comes only from the user's own choice, not from setCurrentIndex. SetDB
    // can thus fill the combo without writing the value back. Country, State and gender rely on
    // the same.
    connect(dxCylUnit, &QComboBox::activated, this, [this] { dxCylUnitChange(dxCylUnit); });
    dxCylSize->OnExit = dxWorkPress->OnExit = [this](QObject *s) { dxCylSizeExit(s); };
    connect(dbgCylinder->View(), &QAbstractItemView::clicked, this,
            [this] { dbgCylinderClick(dbgCylinder); });
    connect(dbgCylinder->View(), &QAbstractItemView::doubleClicked, this,
            [this] { dbgCylinderDblClick(dbgCylinder); });
    connect(btnNewCyl, &QPushButton::clicked, this, [this] { btnNewCylClick(btnNewCyl); });
    connect(btnEditCyl, &QPushButton::clicked, this, [this] { btnEditCylClick(btnEditCyl); });
    connect(Newcylinder1, &QAction::triggered, this, [this] { Newcylinder1Click(Newcylinder1); });
    connect(Editcylinder1, &QAction::triggered, this, [this] { Editcylinder1Click(Editcylinder1); });
    connect(Deletecylinder1, &QAction::triggered, this, [this] { Deletecylinder1Click(Deletecylinder1); });
}

void TfrabUser::BuildPersonalTab()
{
    auto *layout = new QHBoxLayout(TabSheet2);
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    // Takes the address of the member, so one call both creates the editor and puts it in its form
    // row.
    const auto edit = [this](TDBEdit **editor, QFormLayout *form) {
        *editor = new TDBEdit(TabSheet2);
        AddRow(form, *editor);
    };
    edit(&dxLastname, left);
    edit(&dxFirstname, left);
    edit(&dxAddress1, left);
    edit(&dxZipCode, left);
    edit(&dxCity, left);
    // Countries and states are the lists' proper names, which the exports write as they stand.
    Country = new QComboBox(TabSheet2);
    Country->setProperty("showsData", true);
    Country->addItems(FCountries);
    AddRow(left, Country);
    State = new QComboBox(TabSheet2);
    State->setProperty("showsData", true);
    State->addItems(FStates);
    AddRow(left, State);
    edit(&dxEmail, left);
    edit(&dxPhone, left);
    edit(&dxDiveLicense, right);
    edit(&dxDiveAgency, right);
    edit(&dxDANNumber, right);
    edit(&txtDANId, right);
    cmbGender = new QComboBox(TabSheet2);
    // The position is the stored value, so the order of the two entries must not change;
    // retranslateUi replaces just their texts.
    cmbGender->addItems({QString(), QString()}); // index = B_CUSTOM2: 0 female, 1 male
    AddRow(right, cmbGender);
    dteDateOfBirth = new QDateEdit(TabSheet2);
    dteDateOfBirth->setCalendarPopup(true);
    dteDateOfBirth->setMinimumDate(QDate(1899, 12, 30)); // day 0 of the stored dates
    dteDateOfBirth->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    AddRow(right, dteDateOfBirth);
    // Puts an edit and its unit label side by side. The row's field is then a layout, which
    // SetRowCaption finds by looking for the edit inside it.
    const auto measure = [this](TDBEdit **editor, QLabel **unit, QFormLayout *form) {
        *editor = new TDBEdit(TabSheet2);
        *unit = new QLabel(TabSheet2);
        auto *row = new QHBoxLayout;
        row->addWidget(*editor, 1);
        row->addWidget(*unit);
        AddRow(form, row);
    };
    measure(&txtHeight, &lblHUnits, right);
    measure(&txtWeight, &lblWUnits, right);
    txtHeight->CheckValues(TValueKind::Height);
    txtWeight->CheckValues(TValueKind::BodyWeight);
    layout->addLayout(left, 1);
    layout->addSpacing(12);
    layout->addLayout(right, 1);

    for (TDBEdit *e : {dxUserName, dxLastname, dxFirstname, dxAddress1, dxZipCode, dxCity, dxEmail, dxPhone,
                       dxDiveLicense, dxDiveAgency, dxDANNumber}) {
        e->OnExit = [this](QObject *s) { dxUserNameExit(s); };
        e->OnKeyDown = [this](QObject *s, int &key, Qt::KeyboardModifiers) { dxUserNameKeyDown(s, key); };
    }
    txtHeight->OnExit = txtWeight->OnExit = txtDANId->OnExit = [this](QObject *s) { txtWeightExit(s); };
    connect(Country, &QComboBox::activated, this, [this] { CountryChange(Country); });
    connect(State, &QComboBox::activated, this, [this] { StateChange(State); });
    connect(cmbGender, &QComboBox::activated, this, [this] { cmbGenderChange(cmbGender); });
    // Unlike activated, dateChanged also fires when the program sets the date. The two flags keep
    // loading from being taken for an entry by the user.
    connect(dteDateOfBirth, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading && FLoaded)
            SelectionChanged(dteDateOfBirth);
    });
}

void TfrabUser::BuildDiveLogTab()
{
    auto *layout = new QVBoxLayout(TabSheet3);
    auto *names = grpLogName = new QGroupBox(TabSheet3);
    auto *grid = new QGridLayout(names);
    for (int i = 0; i < 3; ++i) {
        // Each combo gets one blank entry per part so that its index equals the number stored in
        // the INI file. Entry 0 stays blank as the choice of no part.
        cmbLogName[i] = new QComboBox(names);
        for (int part = 0; part < std::ssize(kLogNameParts); ++part)
            cmbLogName[i]->addItem(QString());
        grid->addWidget(new QLabel(QStringLiteral("#%1").arg(i + 1), names), 0, i);
        grid->addWidget(cmbLogName[i], 1, i);
        // currentIndexChanged is used here because changes made by SetDB and by the Default button
        // must also update the Set button.
        connect(cmbLogName[i], &QComboBox::currentIndexChanged, this,
                [this, i] { cmbLogName1Change(cmbLogName[i]); });
    }
    btnSetLogName = new QPushButton(names);
    btnSetLogName->setEnabled(false);
    btnDefaultLogName = new QPushButton(names);
    grid->addWidget(btnSetLogName, 1, 3);
    grid->addWidget(btnDefaultLogName, 1, 4);
    layout->addWidget(names);
    connect(btnSetLogName, &QPushButton::clicked, this, [this] { btnSetLogNameClick(btnSetLogName); });
    connect(btnDefaultLogName, &QPushButton::clicked, this,
            [this] { btnDefaultLogNameClick(btnDefaultLogName); });

    auto *form = new QFormLayout;
    editStartDiveNbr = new TDBEdit(TabSheet3);
    AddRow(form, editStartDiveNbr);
    dxDiveTimeH = new TDBEdit(TabSheet3);
    dxDiveTimeMin = new TDBEdit(TabSheet3);
    auto *time = new QHBoxLayout;
    time->addWidget(dxDiveTimeH);
    time->addWidget(lblHours = new QLabel(TabSheet3));
    time->addWidget(dxDiveTimeMin);
    time->addWidget(lblMinutes = new QLabel(TabSheet3));
    AddRow(form, time);
    for (int i = 0; i < 5; ++i) {
        // These labels are kept as members because TabSheet3Show uses their text as the default
        // for a custom name that was never stored.
        lblCust[i] = new QLabel(TabSheet3);
        editCust[i] = new TDBEdit(TabSheet3);
        form->addRow(lblCust[i], editCust[i]);
        editCust[i]->OnExit = [this](QObject *s) { editCust1Exit(s); };
    }
    layout->addLayout(form);
    layout->addStretch(1);
    editStartDiveNbr->OnExit = [this](QObject *s) { editStartDiveNbrExit(s); };
    dxDiveTimeH->OnExit = dxDiveTimeMin->OnExit = [this](QObject *s) { dxDiveTimeHExit(s); };
}

void TfrabUser::BuildOptionsTab()
{
    auto *layout = new QVBoxLayout(TabSheet4);
    auto *print = grpPrinting = new QGroupBox(TabSheet4);
    auto *printForm = new QFormLayout(print);
    editReportTitle = new TDBEdit(print);
    chkPrintNotes = new QCheckBox(print);
    chkPrintInColor = new QCheckBox(print);
    AddRow(printForm, editReportTitle);
    printForm->addRow(chkPrintNotes);
    printForm->addRow(chkPrintInColor);
    layout->addWidget(print);
    auto *internet = grpInternet = new QGroupBox(TabSheet4);
    auto *netForm = new QFormLayout(internet);
    chkUseProxy = new QCheckBox(internet);
    txtProxyAddress = new TDBEdit(internet);
    txtProxyPort = new TDBEdit(internet);
    netForm->addRow(chkUseProxy);
    AddRow(netForm, txtProxyAddress);
    AddRow(netForm, txtProxyPort);
    layout->addWidget(internet);
    auto *dan = grpDan = new QGroupBox(TabSheet4);
    auto *danRow = new QHBoxLayout(dan);
    cmbDAN = new QComboBox(dan);
    cmbDAN->addItems({QString(), QString(), QString()}); // index = Organization: none, America, Europe
    // A plain combo box has no OnExit like the page's edits, so leaving it is caught through the
    // event filter.
    cmbDAN->installEventFilter(this);
    btnDANRegister = new QPushButton(dan);
    danRow->addWidget(lblDanOrganisation = new QLabel(dan));
    danRow->addWidget(cmbDAN, 1);
    danRow->addWidget(btnDANRegister);
    layout->addWidget(dan);
    layout->addStretch(1);

    editReportTitle->OnExit = [this](QObject *s) { editReportTitleExit(s); };
    connect(chkPrintNotes, &QCheckBox::clicked, this, [this] { editReportTitleExit(chkPrintNotes); });
    connect(chkPrintInColor, &QCheckBox::clicked, this, [this] { editReportTitleExit(chkPrintInColor); });
    connect(chkUseProxy, &QCheckBox::clicked, this, [this] { chkUseProxyExit(chkUseProxy); });
    txtProxyAddress->OnExit = txtProxyPort->OnExit = [this](QObject *s) { chkUseProxyExit(s); };
    connect(btnDANRegister, &QPushButton::clicked, this, [this] { btnDANRegisterClick(btnDANRegister); });
}

// ------------------------------------------------------------------------------------------ loading

QString TfrabUser::UserKey(const char *key) const
{
    // Makes an INI key per user: "STARTDIVE_" becomes "STARTDIVE_7" for user 7. Without a data
    // module the suffix is -1, so no real user's key is touched.
    return QLatin1String(key) + QString::number(m_data != nullptr ? m_data->CurrentUserId : -1);
}

// Moves the tree data set to the current user's record. Write, Post and the field reads work on
// whatever record is current, so they must follow a call that returned true; otherwise they would
// hit the item selected in the tree.
bool TfrabUser::LocateUser()
{
    return m_data != nullptr && m_data->TreeSlot >= 0 &&
           m_data->LocateDataSetRecord(m_data->TreeSlot, QStringLiteral("ITEMID"), m_data->CurrentUserId,
                                       false, false);
}

// Needs a data module, as Write does; callers check for it or reach this through LocateUser, which
// fails without one.
void TfrabUser::Post()
{
    m_data->PostItems();
}

// Runs a group of writes on the user's record. The held object is created before the record is
// sought and lives until the function returns, so it covers the move and all the posts made
// inside. If the record is not found, nothing is written.
void TfrabUser::WriteUserHeld(const std::function<void()> &writes)
{
    if (m_data == nullptr)
        return;
    const logdetails::UpdatesHeld held(m_data->GetDataSet(m_data->TreeSlot));
    if (LocateUser())
        writes();
}

// Puts a value in the current record's field without storing it; the caller ends the group with
// Post. The record must be the user's, see LocateUser.
void TfrabUser::Write(const char *column, const QVariant &value)
{
    m_data->EditDataSetField(m_data->TreeSlot, QLatin1String(column), value);
}

// The index is a position in the list that also fills the Country combo, so it can be compared
// with the combo's current index and stored in I_CUSTOM9.
int TfrabUser::UnitedStatesIndex() const
{
    return FCountries.CodeToIndex(QStringLiteral("US"));
}

// Refills the state list from scratch and leaves it without a selection, so a caller that wants to
// show a state must select it afterwards. For other countries the list is empty and disabled.
void TfrabUser::ShowStates(bool unitedStates)
{
    const QSignalBlocker quiet(State);
    State->clear();
    if (unitedStates)
        State->addItems(FStates);
    State->setCurrentIndex(-1);
    State->setEnabled(unitedStates);
}

// Loads the page for the current user: binds the text edits to the tree record, reads the unbound
// values by hand, then the units and the INI settings. It may run again for another user; FLoaded
// keeps the unit rows from being filled twice.
void TfrabUser::SetDB(TNembo9Data *dataModule)
{
    GuardedCall("TfrabUser::SetDB -> ", [&] {
        // Set for the whole load, so that handlers triggered by filling the widgets do not store
        // half-loaded values.
        const FlagOn loading(m_loading);
        m_data = dataModule;
        if (m_data == nullptr)
            return;
        TDataSource *items = m_data->TreeSlot >= 0 ? m_data->GetDataSetSource(m_data->TreeSlot) : nullptr;
        // Editors in this table read and write their column by themselves. Values outside it are
        // copied into their widgets below and written back by the handlers.
        const std::pair<TDBEdit *, const char *> bound[] = {
            {dxUserName, "NAME"},          {dxLastname, "T_CUSTOM5"},  {dxFirstname, "T_CUSTOM4"},
            {dxAddress1, "T_CUSTOM10"},    {dxZipCode, "T_CUSTOM12"},  {dxCity, "T_CUSTOM11"},
            {dxEmail, "T_CUSTOM7"},        {dxPhone, "T_CUSTOM6"},     {dxDiveLicense, "T_CUSTOM8"},
            {dxDiveAgency, "T_CUSTOM13"},  {dxDANNumber, "T_CUSTOM9"}, {dxDiveTimeH, "I_CUSTOM11"},
            {dxDiveTimeMin, "I_CUSTOM12"},
        };
        for (const auto &[editor, column] : bound) {
            editor->SetDataField(QLatin1String(column));
            editor->SetDataSource(items);
        }
        if (m_data->CylinderSlot >= 0)
            dbgCylinder->SetDataSource(m_data->GetDataSetSource(m_data->CylinderSlot));

        // The passwords are never read back; the edits start empty.
        txtPassword->SetText(QString());
        txtConfirm->SetText(QString());
        // Lowered after both edits were emptied, so that a change reported by the emptying does
        // not count as a typed password.
        m_passwordChanged = false;

        if (LocateUser()) {
            const int tree = m_data->TreeSlot;
            const auto read = [&](const char *column) {
                return m_data->ReadField(tree, QLatin1String(column));
            };
            dxCylUnit->setCurrentIndex(read("I_CUSTOM24").toInt());
            dxCylSize->SetText(NumberText(read("D_CUSTOM7")));
            dxWorkPress->SetText(NumberText(read("D_CUSTOM8")));
            {
                // Only the day is shown; a time of day in the stored value is dropped. A stored
                // 2.0, for instance, is two days after day 0 and shows as 1900-01-01.
                const QSignalBlocker quiet(dteDateOfBirth);
                const QDateTime born = TDateTime(read("ENDTIME").toDouble()).ToQDateTime();
                dteDateOfBirth->setDate(born.date());
            }
            Country->setCurrentIndex(read("I_CUSTOM9").toInt());
            txtHeight->SetText(NumberText(read("I_CUSTOM1")));
            txtWeight->SetText(NumberText(read("I_CUSTOM2")));
            // From here on the unit labels may appear. Before a user's record is read,
            // ShowBodyUnits leaves them blank, even when retranslateUi calls it.
            m_bodyUnitsShown = true;
            ShowBodyUnits();
            txtDANId->SetText(m_data->ReadFieldAsString(tree, QStringLiteral("T_CUSTOM14")));
            const bool unitedStates = Country->currentIndex() == UnitedStatesIndex();
            // The list has to be filled before the stored state is selected, because ShowStates
            // empties it and removes the selection. For other countries the stored state is not
            // read.
            ShowStates(unitedStates);
            if (unitedStates)
                State->setCurrentIndex(read("I_CUSTOM8").toInt());
        }
        // Has to come before FLoaded is set below, since it adds the captions and choices of the
        // unit rows only while that flag is still false.
        InitSettingsStuff();

        const TIniFile ini = Ini();
        const char *nameKeys[] = {"DefaultLogName_1_", "DefaultLogName_2_", "DefaultLogName_3_"};
        // A key that was never written gives -1, no selection, which cmbLogName1Change treats like
        // the blank entry.
        for (int i = 0; i < 3; ++i)
            cmbLogName[i]->setCurrentIndex(ini.ReadInteger(kSettings, UserKey(nameKeys[i]), -1));
        editStartDiveNbr->SetText(QString::number(ini.ReadInteger(kSettings, UserKey("STARTDIVE_"), 1)));
        editReportTitle->SetText(ini.ReadString(kPrint, UserKey("ReportTitle_"), Application.Title));
        chkPrintNotes->setChecked(ini.ReadInteger(kPrint, UserKey("PrintNotes_"), 1) != 0);
        chkPrintInColor->setChecked(ini.ReadInteger(kPrint, UserKey("PrintInColor_"), 1) != 0);
        chkUseProxy->setChecked(ini.ReadBool(kProxy, QStringLiteral("UseProxy"), false));
        txtProxyAddress->SetText(ini.ReadString(kProxy, QStringLiteral("Proxy"), QString()));
        txtProxyPort->SetText(ini.ReadString(kProxy, QStringLiteral("ProxyPort"), QString()));
        // Without a stored page the American one is taken, so the Register button can work before
        // an organisation was ever chosen.
        FDanRegisterPage =
            ini.ReadString(kDan, QStringLiteral("RegisterPage"), DanOrganisation(false).registerPage);
        cmbDAN->setCurrentIndex(ini.ReadInteger(kDan, QStringLiteral("Organization"), 0));
        txtProxyAddress->setEnabled(chkUseProxy->isChecked());
        txtProxyPort->setEnabled(chkUseProxy->isChecked());

        setGenderValue();
        ShowPressureUnit();
        if (m_data->CylinderSlot >= 0)
            if (TADODataSet *cylinders = m_data->GetDataSet(m_data->CylinderSlot))
                if (TField *pressure = cylinders->FindField(QStringLiteral("Pressure"))) {
                    // The handlers convert between the stored pressure and the shown text. The
                    // grid shows their result, and dbgCylinderClick reads the same display text to
                    // fill the default cylinder.
                    pressure->OnGetText = m_data->GetHandler(&MQZDataConverter::PressureGetText);
                    pressure->OnSetText = m_data->SetHandler(&MQZDataConverter::PressureSetText);
                }
        // Set last: from now on the report, proxy and birth date handlers may store values, and a
        // language change rebuilds the unit rows.
        FLoaded = true;
    });
}

// Shows the data module's current units in the five rows. It runs at each load and again after
// RenewUnitRows, whose new rows have neither a selection nor a handler.
void TfrabUser::InitSettingsStuff()
{
    GuardedCall("TfrabUser::InitSettingsStuff:", [&] {
        if (!FLoaded)
            AddUnitRowTexts();
        // On a repeated load the rows already have their OnChange handler. The flag makes
        // SelectionChanged return at once, so selecting row by row does not store a mix of old and
        // new units.
        const FlagOn initializing(FInitializing);
        const std::pair<TfraKelvSettingsUnits *, int> current[] = {{altitudeSet, m_data->DepthUnit},
                                                                   {pressureSet, m_data->PressureUnit},
                                                                   {temperatureSet, m_data->TemperatureUnit},
                                                                   {cylsizeSet, m_data->CylSizeUnit},
                                                                   {weightSet, m_data->WeightUnit}};
        for (const auto &[row, code] : current) {
            if (row->Item(code) != nullptr)
                row->SelectItem(code);
            else
                row->ClearSelection(); // a stored code the row does not offer (hPa, inHg)
            row->OnChange = [this](TfraKelvSettingsUnits *sender) { SelectionChanged(sender); };
        }
    });
}

// Replaces the five rows by empty ones for a language change, because adding the choices again to
// the old rows would list them beside the former texts. AddUnitRowTexts and InitSettingsStuff must
// follow to give them texts, selection and handler.
void TfrabUser::RenewUnitRows()
{
    QLayout *rows = grpUnits->layout();
    for (TfraKelvSettingsUnits **row :
         {&altitudeSet, &pressureSet, &temperatureSet, &cylsizeSet, &weightSet}) {
        auto *fresh = new TfraKelvSettingsUnits(grpUnits);
        // replaceWidget hands back the old layout item, which then belongs to the caller and is
        // deleted here. The old widget is still a child of the group box and needs its own delete.
        delete rows->replaceWidget(*row, fresh);
        delete *row;
        *row = fresh;
    }
}

// Gives each row its caption and its choices. The number beside a text is the unit code that
// SelectionChanged later takes from the row, which is why pressure uses 2 and 3 instead of
// counting from 0.
void TfrabUser::AddUnitRowTexts()
{
    struct Row {
        TfraKelvSettingsUnits *row;
        int caption;
        std::vector<std::pair<int, int>> items; // unit code, text id
    };
    const Row rows[] = {{altitudeSet, 12111, {{0, 12332}, {1, 12333}}},
                        {pressureSet, 840, {{2, 12338}, {3, 12339}}},
                        {temperatureSet, 841, {{0, 12343}, {1, 12344}}},
                        {cylsizeSet, 12116, {{0, 12328}, {1, 12329}}},
                        {weightSet, 845, {{0, 12334}, {1, 12335}}}};
    for (const Row &r : rows) {
        r.row->Nimi->setText(FixString(r.caption));
        r.row->SetCaptionWidth(110);
        for (const auto &[code, text] : r.items)
            r.row->AddItem(FixString(text), code);
    }
}

// Uses the same text ids as the pressure row: 12338 for code 2, and 12339 for any other code.
void TfrabUser::ShowPressureUnit()
{
    if (m_data != nullptr)
        lblPressUnit->setText(FixString(m_data->PressureUnit == 2 ? 12338 : 12339));
}

// Height follows the depth unit and weight the weight unit: with DepthUnit 1 the label is "in",
// otherwise "cm". Only the labels are set; the numbers in the edits are not touched.
void TfrabUser::ShowBodyUnits()
{
    if (m_data == nullptr || !m_bodyUnitsShown)
        return;
    lblHUnits->setText(m_data->DepthUnit == 1 ? tr("in") : tr("cm"));
    lblWUnits->setText(FixString(m_data->WeightUnit == 1 ? 12335 : 12334));
}

// Called at building and at each language change, as the captions are part of the column
// definitions. The focused row is noted before the columns are set and restored afterwards, so the
// user keeps the place in the list.
void TfrabUser::SetCylinderColumns()
{
    const int row = dbgCylinder->FocusedRow();
    dbgCylinder->SetColumns({{QStringLiteral("colName"), QStringLiteral("Name"), tr("Name")},
                             {QStringLiteral("colSize"), QStringLiteral("Capacity"), tr("Size")},
                             {QStringLiteral("colUnits"), QStringLiteral("Liters"), tr("Units")},
                             {QStringLiteral("colPressure"), QStringLiteral("Pressure"), tr("Pressure")}});
    if (row >= 0)
        dbgCylinder->SetFocusedRow(row);
}

void TfrabUser::retranslateUi()
{
    PageControl->SetPageCaption(0, tr("Settings"));
    PageControl->SetPageCaption(1, tr("Personal"));
    PageControl->SetPageCaption(2, tr("Dive log"));
    PageControl->SetPageCaption(3, tr("Options"));

    SetRowCaption(this, dxUserName, tr("Name"));
    SetRowCaption(this, txtPassword, tr("Password"));
    SetRowCaption(this, txtConfirm, tr("Re-enter password"));
    grpUnits->setTitle(tr(" Settings "));
    // Before the first load the rows are still empty and InitSettingsStuff will fill them.
    // Afterwards it no longer adds texts, so AddUnitRowTexts is called here explicitly, between
    // making the rows and selecting the units.
    if (FLoaded) {
        RenewUnitRows();
        AddUnitRowTexts();
        InitSettingsStuff();
    }
    grpDefaultCylinder->setTitle(tr("Default Cylinder"));
    SetRowCaption(this, dxCylSize, tr("Size"));
    SetRowCaption(this, dxCylUnit, tr("Units"));
    SetRowCaption(this, dxWorkPress, tr("Work pressure"));
    // Changing the text of an existing entry keeps the selected index, which clearing and
    // refilling the combo would lose.
    dxCylUnit->setItemText(0, FixString(12328));
    dxCylUnit->setItemText(1, FixString(12329));
    ShowPressureUnit();
    grpMyCylinders->setTitle(tr("My cylinders"));
    SetCylinderColumns();
    btnNewCyl->setText(tr("New cylinder"));
    btnEditCyl->setText(tr("Edit cylinder"));
    Newcylinder1->setText(tr("New cylinder"));
    Editcylinder1->setText(tr("Edit cylinder"));
    Deletecylinder1->setText(tr("Delete cylinder"));

    SetRowCaption(this, dxLastname, tr("Lastname"));
    SetRowCaption(this, dxFirstname, tr("Firstname"));
    SetRowCaption(this, dxAddress1, tr("Address"));
    SetRowCaption(this, dxZipCode, tr("Zip"));
    SetRowCaption(this, dxCity, tr("City"));
    SetRowCaption(this, Country, tr("Country"));
    SetRowCaption(this, State, tr("State"));
    SetRowCaption(this, dxEmail, tr("Email Address"));
    SetRowCaption(this, dxPhone, tr("Phone number"));
    SetRowCaption(this, dxDiveLicense, tr("Diving Certification Number"));
    SetRowCaption(this, dxDiveAgency, tr("Diving Certification Agency"));
    SetRowCaption(this, dxDANNumber, tr("DAN Member Number"));
    SetRowCaption(this, txtDANId, tr("Diver ID assigned by ZEV"));
    SetRowCaption(this, cmbGender, tr("Gender"));
    cmbGender->setItemText(0, tr("Female"));
    cmbGender->setItemText(1, tr("Male"));
    SetRowCaption(this, dteDateOfBirth, tr("Date of birth"));
    SetRowCaption(this, txtHeight, tr("Height"));
    SetRowCaption(this, txtWeight, tr("Weight"));
    ShowBodyUnits();

    grpLogName->setTitle(tr(" Set dive log name"));
    // Starts at 1 because entry 0 stays blank. The context "TfrabUser" must match the one in
    // kLogNameParts, or the translations are not found.
    for (QComboBox *combo : cmbLogName)
        for (int part = 1; part < std::ssize(kLogNameParts); ++part)
            combo->setItemText(part, QCoreApplication::translate("TfrabUser", kLogNameParts[part]));
    btnSetLogName->setText(tr("Set"));
    btnDefaultLogName->setText(tr("Default"));
    SetRowCaption(this, editStartDiveNbr, tr("1st dive number"));
    SetRowCaption(this, dxDiveTimeH, tr("Start dive time"));
    lblHours->setText(tr("h"));
    lblMinutes->setText(tr("min"));
    for (int i = 0; i < 5; ++i)
        lblCust[i]->setText(tr("Custom %1").arg(i + 1));

    grpPrinting->setTitle(tr("Printing"));
    SetRowCaption(this, editReportTitle, tr("Report title"));
    chkPrintNotes->setText(tr("Print &Notes"));
    chkPrintInColor->setText(tr("Print In C&olor"));
    grpInternet->setTitle(tr("Internet"));
    chkUseProxy->setText(tr("Use a pro&xy server"));
    SetRowCaption(this, txtProxyAddress, tr("Address"));
    SetRowCaption(this, txtProxyPort, tr("Port"));
    grpDan->setTitle(tr("DAN"));
    cmbDAN->setItemText(1, tr("DAN America"));
    cmbDAN->setItemText(2, tr("DAN Europe"));
    lblDanOrganisation->setText(tr("DAN Organization"));
    btnDANRegister->setText(tr("Register"));
    btnDANRegister->setToolTip(tr("Register"));
}

// Handles the unit rows and the birth date alike. The sender is ignored: each call stores the date
// and takes over all five units.
void TfrabUser::SelectionChanged(QObject *)
{
    if (FInitializing || m_data == nullptr)
        return;
    GuardedCall("TfrabUser::SelectionChanged:", [&] {
        const QDateTime now = QDateTime::currentDateTime();
        QDateTime born(dteDateOfBirth->date(), QTime(0, 0));
        // A birth date in the future is replaced by today. The signals are blocked because setting
        // the date would otherwise call this method again from within itself.
        if (born > now) {
            const QSignalBlocker quiet(dteDateOfBirth);
            dteDateOfBirth->setDate(now.date());
            born = now;
        }
        if (LocateUser()) {
            Write("ENDTIME", static_cast<double>(TDateTime::FromQDateTime(born)));
            Post();
        }
        // Noted before the units are taken over, as the conversion below needs to know what the
        // pressure was switched from.
        const int oldPressure = m_data->PressureUnit;
        // A row without a selection keeps the current code. A stored unit the row does not offer
        // thus survives a change made in another row.
        const auto choice = [](TfraKelvSettingsUnits *row, std::uint8_t current) {
            return row->SelectedIndex >= 0 ? static_cast<std::uint8_t>(row->SelectedIndex) : current;
        };
        m_data->DepthUnit = choice(altitudeSet, m_data->DepthUnit);
        m_data->WeightUnit = choice(weightSet, m_data->WeightUnit);
        m_data->PressureUnit = choice(pressureSet, m_data->PressureUnit);
        m_data->TemperatureUnit = choice(temperatureSet, m_data->TemperatureUnit);
        m_data->CylSizeUnit = choice(cylsizeSet, m_data->CylSizeUnit);
        // The default work pressure is stored in the unit shown beside it and the downloads read it by the
        // pressure choice: a switch between bar and psi converts it, so the same pressure stays stored.
        const bool barToPsi = oldPressure == 2 && m_data->PressureUnit == 3;
        // A switch from or to any other pressure code sets neither flag, and the stored number
        // stays as it is.
        const bool psiToBar = oldPressure == 3 && m_data->PressureUnit == 2;
        if ((barToPsi || psiToBar) && LocateUser()) {
            // Works from the stored value, not from the text in the edit. At about 68.95 millibar
            // to a psi, 200 bar gives 200 * 1000 / 68.95 = 2900.7, rounded to 2901; back again,
            // 2901 * 68.95 / 1000 = 200.02 becomes 200.
            const double stored = m_data->ReadField(m_data->TreeSlot, QStringLiteral("D_CUSTOM8")).toDouble();
            const double converted = std::round(barToPsi ? stored * 1000 / UnitFactors::MillibarPerPsi
                                                         : stored * UnitFactors::MillibarPerPsi / 1000);
            Write("D_CUSTOM8", converted);
            Post();
            // The record, the data module's own copy and the edit all get the converted value. If
            // one were left out, the next exit from the cylinder edits or the next use of the
            // default would work with the old unit.
            m_data->FDefaultWorkPressure = static_cast<int>(converted);
            dxWorkPress->SetText(NumberText(converted));
        }
        // Comes after the new code was assigned, since the label is chosen by the data module's
        // pressure unit.
        ShowPressureUnit();
        m_data->UpdateIniFile();
    });
}

// Reads the flag from the user's record, true as index 1. If the record is not found, the combo
// keeps what it shows.
void TfrabUser::setGenderValue()
{
    GuardedCall("TfrabUser::setGenderValue:", [&] {
        if (LocateUser())
            cmbGender->setCurrentIndex(
                m_data->ReadField(m_data->TreeSlot, QStringLiteral("B_CUSTOM2")).toBool() ? 1 : 0);
    });
}

void TfrabUser::setGenderValueToDB()
{
    GuardedCall("TfrabUser::setGenderValueToDB:", [&] {
        // With nothing selected there is no value to store, and the flag in the record stays as it
        // was.
        if (cmbGender->currentIndex() < 0 || !LocateUser())
            return;
        Write("B_CUSTOM2", cmbGender->currentIndex() == 1);
        Post();
    });
}

// Writes to the general settings section under the key as given. Callers add the user id with
// UserKey where the value is per user; the CUSTOM1 to CUSTOM5 names have none and are shared by
// all users.
void TfrabUser::SetCustomName(const QString &key, const QString &value)
{
    Ini().WriteString(kSettings, key, value);
}

// ---------------------------------------------------------------------------------------- handlers

void TfrabUser::dxUserNameExit(QObject *)
{
    // Serves the edits bound to the tree record. The typed text already reaches the record through
    // the binding, so only the post is left to do.
    GuardedCall("TfrabUser::dxUsernameExit -> ", [&] {
        if (m_data != nullptr)
            m_data->PostUserItems();
    });
}

// Enter stores the record without waiting for the focus to leave. The key is passed on unchanged.
void TfrabUser::dxUserNameKeyDown(QObject *, int &key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        UpdateUserAndPwd();
}

void TfrabUser::UpdateUserAndPwd()
{
    GuardedCall("TfrabUser::UpdateUserAndPwd -> ", [&] {
        if (m_data != nullptr)
            m_data->PostUserItems();
    });
}

// Nothing is compared here, because the second password is usually still to be typed;
// txtConfirmExit does the whole check.
void TfrabUser::txtPasswordExit(QObject *) {}

// Stores a new password once both edits agree. If they differ, the user is told and sent back to
// the second edit, and the flag stays raised so that the next exit compares again.
void TfrabUser::txtConfirmExit(QObject *)
{
    if (!m_passwordChanged || m_data == nullptr)
        return;
    GuardedCall("TfrabUser::txtConfirmExit:", [&] {
        if (txtPassword->Text() != txtConfirm->Text()) {
            platform::ShowMessage(FixString(332));
            txtConfirm->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The flag also stays raised when the record is not found or the password is not accepted,
        // so leaving the edit again repeats the attempt.
        if (!LocateUser() || !m_data->SetLoginPassword(txtPassword->Text()))
            return;
        platform::ShowMessage(FixString(212));
        m_passwordChanged = false;
    });
}

void TfrabUser::fraChangeLang1cmbLangChange(QObject *)
{
    // The language frame handles its combo's change itself; forwarding it would switch twice.
}

// Stores the unit by its index and keeps the data module's copy equal to it. dbgCylinderClick
// calls this directly, since setting the combo from code does not trigger it.
void TfrabUser::dxCylUnitChange(QObject *)
{
    GuardedCall("TfrabUser::dxCylUnitChange:", [&] {
        if (m_data == nullptr || !LocateUser())
            return;
        Write("I_CUSTOM24", dxCylUnit->currentIndex());
        Post();
        m_data->FDefaultCylinderUnits = dxCylUnit->currentIndex();
    });
}

// Leaving either edit stores both numbers. The record keeps the fractions while the data module's
// copies are cut to whole numbers: a size of 11.1 is stored as 11.1 but kept as 11 in
// FDefaultCylinderSize.
void TfrabUser::dxCylSizeExit(QObject *)
{
    GuardedCall("TfrabUser::dxCylSizeExit:", [&] {
        if (m_data == nullptr || !LocateUser())
            return;
        const double size = MakeDouble(dxCylSize->Text(), false);
        const double pressure = MakeDouble(dxWorkPress->Text(), false);
        Write("D_CUSTOM7", size);
        Write("D_CUSTOM8", pressure);
        Post();
        m_data->FDefaultCylinderSize = static_cast<int>(size);
        m_data->FDefaultWorkPressure = static_cast<int>(pressure);
    });
}

// Makes the clicked cylinder the user's default. Its values go into the default cylinder widgets,
// and the handlers of those widgets then store them. It is also called after a cylinder was edited
// or deleted.
void TfrabUser::dbgCylinderClick(QObject *)
{
    if (m_data == nullptr || dbgCylinder->FocusedRow() < 0)
        return;
    btnEditCyl->setEnabled(true);
    TADODataSet *cylinders = dbgCylinder->DataSet();
    if (cylinders == nullptr || cylinders->RecNo() <= 0)
        return;
    TField *capacity = cylinders->FindField(QStringLiteral("Capacity"));
    TField *liters = cylinders->FindField(QStringLiteral("Liters"));
    TField *pressure = cylinders->FindField(QStringLiteral("Pressure"));
    // A cylinder with any of the three values missing leaves the default as it is, rather than
    // storing zeros for what is not known.
    if (capacity == nullptr || liters == nullptr || pressure == nullptr || capacity->IsNull() ||
        liters->IsNull() || pressure->IsNull())
        return;
    dxCylSize->SetText(capacity->AsString());
    // The column is a yes/no flag for litres while the combo counts 0 for litres and 1 for cubic
    // feet, so the value is turned round.
    dxCylUnit->setCurrentIndex(liters->AsInteger() != 0 ? 0 : 1);
    // Takes the display text, which the pressure handlers have put in the unit in use, because the
    // default pressure is stored in that unit.
    dxWorkPress->SetText(NumberText(MakeDouble(pressure->DisplayText(), false)));
    // All three widgets must be filled before these two calls, as they read the values back from
    // the widgets.
    dxCylUnitChange(this);
    dxCylSizeExit(this);
}

void TfrabUser::dbgCylinderDblClick(QObject *sender)
{
    btnNewCylClick(sender);
}

void TfrabUser::btnNewCylClick(QObject *)
{
    TADODataSet *cylinders = dbgCylinder->DataSet();
    if (m_data == nullptr || cylinders == nullptr || m_cylinderEditor == nullptr)
        return;
    // Append opens a new row that exists only in the data set until EditCylinderRow posts or
    // cancels it. The owner and the litre flag are set first, so the editor starts with them.
    cylinders->Append();
    cylinders->FieldByName(QStringLiteral("Owner"))->SetAsInteger(m_data->CurrentUserId);
    cylinders->FieldByName(QStringLiteral("Liters"))->SetAsInteger(1);
    EditCylinderRow(cylinders);
}

void TfrabUser::btnEditCylClick(QObject *)
{
    TADODataSet *cylinders = dbgCylinder->DataSet();
    if (m_data == nullptr || cylinders == nullptr || m_cylinderEditor == nullptr || cylinders->IsEmpty())
        return;
    // Puts the current row in its edit state; an empty data set was turned away above, as it has
    // no row to edit.
    cylinders->Edit();
    EditCylinderRow(cylinders);
}

// Expects the data set to be in its insert or edit state and always ends that state. Accepting
// posts the row and makes it the default cylinder; closing the editor in any other way drops a new
// row or restores an edited one.
void TfrabUser::EditCylinderRow(TADODataSet *cylinders)
{
    if (m_cylinderEditor->exec() == QDialog::Accepted) {
        cylinders->Post();
        dbgCylinderClick(this);
    } else {
        cylinders->Cancel();
    }
}

void TfrabUser::Deletecylinder1Click(QObject *)
{
    TADODataSet *cylinders = dbgCylinder->DataSet();
    if (cylinders == nullptr || !cylinders->Active() || cylinders->IsEmpty())
        return;
    try {
        cylinders->Delete();
    } catch (...) {
        // A failed delete reads the rows again, so that the grid shows what the database still
        // holds.
        m_data->RefreshDataSet1(m_data->CylinderSlot);
        btnEditCyl->setEnabled(false);
    }
    dbgCylinderClick(this);
}

// Stores the country by its position and offers the states only for the United States. For any
// other country the stored state is set to -1, so an old choice does not remain in the record.
void TfrabUser::CountryChange(QObject *)
{
    GuardedCall("CountryChange:", [&] {
        WriteUserHeld([&] {
            Write("I_CUSTOM9", Country->currentIndex());
            Post();
            const bool unitedStates = Country->currentIndex() == UnitedStatesIndex();
            ShowStates(unitedStates);
            if (!unitedStates) {
                Write("I_CUSTOM8", -1);
                Post();
            }
        });
    });
}

// Stores the state and makes sure the country agrees with it. Setting the Country combo from code
// does not run CountryChange, which would empty the state list and lose the selection just made;
// the country is therefore written here.
void TfrabUser::StateChange(QObject *)
{
    WriteUserHeld([&] {
        Write("I_CUSTOM8", State->currentIndex());
        Post();
        Country->setCurrentIndex(UnitedStatesIndex());
        Write("I_CUSTOM9", UnitedStatesIndex());
        Post();
    });
}

void TfrabUser::cmbGenderChange(QObject *)
{
    setGenderValueToDB();
}

// Height, weight and the diver id share this handler, and leaving any of them stores all three in
// a single post. None of them is bound to the record, so the values are taken from the edits.
void TfrabUser::txtWeightExit(QObject *)
{
    if (m_data == nullptr || !LocateUser())
        return;
    Write("I_CUSTOM1", MakeDouble(txtHeight->Text(), false));
    Write("I_CUSTOM2", MakeDouble(txtWeight->Text(), false));
    Write("T_CUSTOM14", txtDANId->Text());
    Post();
}

// Copies the chosen organisation's page and address to the keys without a prefix, from which SetDB
// reads the page next time. Index 2 takes the European entries, 0 and 1 the American ones.
void TfrabUser::cmbDANExit(QObject *)
{
    const int index = cmbDAN->currentIndex();
    const TDanOrganisation chosen = DanOrganisation(index == 2);
    FDanRegisterPage = chosen.registerPage;
    FDanEmailAddress = chosen.emailAddress;
    TIniFile ini = Ini();
    ini.WriteInteger(kDan, QStringLiteral("Organization"), index);
    ini.WriteString(kDan, QStringLiteral("RegisterPage"), FDanRegisterPage);
    ini.WriteString(kDan, QStringLiteral("EmailAddress"), FDanEmailAddress);
}

void TfrabUser::btnDANRegisterClick(QObject *)
{
    if (!FDanRegisterPage.isEmpty())
        platform::OpenBrowser(FDanRegisterPage);
}

// A name that was never stored shows the label's own text, such as "Custom 1", in the language in
// force.
void TfrabUser::TabSheet3Show(QObject *)
{
    const TIniFile ini = Ini();
    for (int i = 0; i < 5; ++i)
        editCust[i]->SetText(
            ini.ReadString(kSettings, QStringLiteral("CUSTOM%1").arg(i + 1), lblCust[i]->text()));
}

void TfrabUser::cmbLogName1Change(QObject *)
{
    // Both -1 and 0 mean no part. The indexes -1, 0, 0 keep the button disabled, while 0, 2, 0
    // enable it.
    btnSetLogName->setEnabled(std::any_of(cmbLogName.begin(), cmbLogName.end(),
                                          [](const QComboBox *c) { return c->currentIndex() > 0; }));
}

// The choice is stored before the question, so it is kept whatever the answer. Only Yes applies
// the names and then reads the tree again to show them.
void TfrabUser::btnSetLogNameClick(QObject *)
{
    if (m_data == nullptr)
        return;
    TIniFile ini = Ini();
    const char *nameKeys[] = {"DefaultLogName_1_", "DefaultLogName_2_", "DefaultLogName_3_"};
    for (int i = 0; i < 3; ++i)
        ini.WriteInteger(kSettings, UserKey(nameKeys[i]), cmbLogName[i]->currentIndex());
    if (platform::Dialogs().AskQuestion(FixString(13420), platform::DialogButtons::YesNo,
                                        platform::MessageIcon::Warning,
                                        QString()) == platform::DialogAnswer::Yes) {
        m_data->ApplyDefaultLogNames(0, false);
        m_data->RefreshDataSet1(m_data->TreeSlot);
    }
}

// Selects dive number, date/time and location. Nothing is stored yet; the changed indexes enable
// the Set button, which does that.
void TfrabUser::btnDefaultLogNameClick(QObject *)
{
    cmbLogName[0]->setCurrentIndex(1);
    cmbLogName[1]->setCurrentIndex(2);
    cmbLogName[2]->setCurrentIndex(5);
}

// The order matters: the number is stored, the dives are renumbered, and the names follow because
// they can contain the dive number. The tree is read again last, to show both.
void TfrabUser::editStartDiveNbrExit(QObject *)
{
    if (m_data == nullptr)
        return;
    try {
        SetCustomName(UserKey("STARTDIVE_"), editStartDiveNbr->Text());
        m_data->ReOrderDiveNumbers();
        m_data->ApplyDefaultLogNames(0, false);
        m_data->RefreshDataSet1(m_data->TreeSlot);
    } catch (...) {
        // Renumbering is retried at the next exit; nothing to tell the user here.
    }
}

// Combines both edits into seconds for the data module: 1 h and 30 min give 1 * 3600 + 30 * 60 =
// 5400. The edits store their own columns through their binding.
void TfrabUser::dxDiveTimeHExit(QObject *)
{
    if (m_data != nullptr)
        m_data->PreviousDiveTime = static_cast<int>(MakeDouble(dxDiveTimeH->Text(), false) * 3600 +
                                                    MakeDouble(dxDiveTimeMin->Text(), false) * 60);
}

// Finds the edit that was left by comparing it with the sender. An emptied edit writes nothing, so
// the earlier name stays stored and is back when the tab is next opened.
void TfrabUser::editCust1Exit(QObject *sender)
{
    for (int i = 0; i < 5; ++i)
        if (sender == editCust[i] && !editCust[i]->Text().isEmpty())
            SetCustomName(QStringLiteral("CUSTOM%1").arg(i + 1), editCust[i]->Text());
}

// The title and the two check boxes share this handler, which writes all three values under the
// user's keys. It does nothing while the page is loading or when the title is empty.
void TfrabUser::editReportTitleExit(QObject *)
{
    if (!FLoaded || m_loading || editReportTitle->Text().isEmpty())
        return;
    TIniFile ini = Ini();
    ini.WriteString(kPrint, UserKey("ReportTitle_"), editReportTitle->Text());
    ini.WriteInteger(kPrint, UserKey("PrintNotes_"), chkPrintNotes->isChecked() ? 1 : 0);
    ini.WriteInteger(kPrint, UserKey("PrintInColor_"), chkPrintInColor->isChecked() ? 1 : 0);
}

// The proxy keys carry no user id, so they hold for every user. Address and port are written even
// when the proxy is switched off, so they are still there when it is switched on again.
void TfrabUser::chkUseProxyExit(QObject *)
{
    if (!FLoaded || m_loading)
        return;
    TIniFile ini = Ini();
    const bool use = chkUseProxy->isChecked();
    ini.WriteBool(kProxy, QStringLiteral("UseProxy"), use);
    txtProxyAddress->setEnabled(use);
    txtProxyPort->setEnabled(use);
    ini.WriteString(kProxy, QStringLiteral("Proxy"), txtProxyAddress->Text());
    ini.WriteString(kProxy, QStringLiteral("ProxyPort"), txtProxyPort->Text());
}

bool TfrabUser::eventFilter(QObject *watched, QEvent *event)
{
    // Opening the combo's own list also takes the focus away, with the popup reason. That is not
    // leaving the field, so nothing is stored then.
    if (watched == cmbDAN && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        cmbDANExit(cmbDAN);
    return QFrame::eventFilter(watched, event);
}

// Creates the page as a child of the dialog's panel, which will delete it, so the caller must not.
// The language frame is handed to the dialog once the page has loaded.
TfrabUser *PlaceUserPage(TfrmSettings &dialog, TNembo9Data *dataModule, TfrmEditCylinder *cylinderEditor)
{
    auto *page = new TfrabUser(dialog.panUserPage);
    page->setObjectName(QStringLiteral("frabUser1"));
    if (QLayout *layout = dialog.panUserPage->layout())
        layout->addWidget(page);
    page->SetCylinderEditor(cylinderEditor);
    page->SetDB(dataModule);
    dialog.SetLanguageFrame(page->fraChangeLang1);
    return page;
}
