// The log details page: its tabs and controls, the wiring of their events, and the operations that do
// not load or save (SetDB, the tab change, re-queries, the gear tab's layout).
#include "TfraLogDetails.h"
#include "FormCaptions.h"
#include "TfraLogDetailsParts.h"
#include "ValueChecks.h"

#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "platform/widgets/GuardedCall.h"
#include "shell/DBLookupCombo.h"
#include "shell/FrameTeardown.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>


namespace
{

// Returns the widget with its own type, so creating, naming and assigning a control fit in one
// expression.
template <class W> W *Named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The label is created without a parent; the layout it is later added to gives it one, and with
// that an owner.
TDBLabel *ValueLabel(const char *name)
{
    auto *label = Named(new TDBLabel, name);
    label->setMinimumWidth(90);
    label->setFrameShape(QFrame::StyledPanel);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setProperty("showsData", true); // a stored value or a figure, never a text to translate
    return label;
}

// A pick list: editable, so a text that is not in the list stays as the combo's text.
QComboBox *PickList(const char *name)
{
    auto *combo = Named(new QComboBox, name);
    combo->setEditable(true);
    // Without NoInsert, pressing Enter on a typed text would add it to the list as a new entry.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(150);
    return combo;
}

// A duration editor "hh:mm:ss"; blanks in it count as zeros when it is read.
QLineEdit *DurationEdit(const char *name)
{
    auto *edit = Named(new QLineEdit, name);
    // Eight characters are exactly "hh:mm:ss", as in 01:07:30. Only the length is limited here;
    // letters or a malformed time can still be typed, so whoever reads the text has to cope with
    // them.
    edit->setMaxLength(8);
    edit->setMaximumWidth(90);
    return edit;
}

} // namespace

// The order matters: the tab pages must exist before the Build methods fill them, every control
// must exist before the Wire methods connect to it, and retranslateUi comes last because it writes
// captions into controls of all tabs. Until then the pages and most controls have no text.
TfraLogDetails::TfraLogDetails(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("fraLogDetails"));
    Beep = [] { QApplication::beep(); };

    PageControlDiveInfo = Named(new TButtonPageControl(this), "PageControlDiveInfo");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControlDiveInfo);
    lblModelStatus = Named(new QLabel, "lblModelStatus");
    lblModelStatus->setWordWrap(true);
    lblModelStatus->setContentsMargins(8, 4, 8, 4);
    lblModelStatus->hide();
    layout->addWidget(lblModelStatus);

    TabDetails = PageControlDiveInfo->AddPage(QString(), QStringLiteral("TabDetails"));
    TabDCSettings = PageControlDiveInfo->AddPage(QString(), QStringLiteral("TabDCSettings"));
    TabAir = PageControlDiveInfo->AddPage(QString(), QStringLiteral("TabAir"));
    TabProfile = PageControlDiveInfo->AddPage(QString(), QStringLiteral("TabProfile"));
    TabNotes = PageControlDiveInfo->AddPage(QString(), QStringLiteral("TabNotes"));
    TabImages = PageControlDiveInfo->AddPage(QString(), QStringLiteral("TabImages"));
    TabSheet1 = PageControlDiveInfo->AddPage(QString(), QStringLiteral("TabSheet1"));

    BuildDetailsTab();
    BuildSettingsTab();
    BuildAirTab();
    BuildProfileTab();
    DBRE_Notes = Named(new QPlainTextEdit, "DBRE_Notes");
    auto *notes = new QVBoxLayout(TabNotes);
    notes->addWidget(DBRE_Notes);
    BuildGearTab();
    BuildAnnotationTab();
    WireHandlers();
    WireCylinderHandlers();
    WireGearHandlers();

    // The form was designed with "DC Settings" in front; the page opens on the dive's details.
    PageControlDiveInfo->SetActivePage(TabDetails);
    // No data module has been set yet, so this first run writes the captions and skips the parts
    // that show stored data.
    retranslateUi();
}

TfraLogDetails::~TfraLogDetails()
{
    ReleaseFrameHandlers(this);
    GuardedCall("TfraLogDetails::~TfraLogDetails :", [&] {
        // The data sets belong to the data module, which frees them; the page only forgets them.
        FLogSource = nullptr;
        // -1 is the mark of a slot that is not open; LogDataSet and CylinderDataSet return null
        // for it, so nothing can reach a data set through the page from here on.
        FLogSlot = FCylinderSlot = FSamplesSlot = -1;
        if (dxGearListIN != nullptr)
            for (QTreeWidget *list : {dxGearListIN, dxGearListALL})
                if (list->topLevelItemCount() > 0)
                    DestroyEveryChildData(list->topLevelItem(0));
    });
}

// Three forms stand side by side in row 0, and row 1 takes the free-dive panel. The stretch on the
// empty row 2 and column 3 absorbs spare room, so the editors keep their size when the page grows.
// AddRow gets no caption; retranslateUi supplies it later, finding the row by its field.
void TfraLogDetails::BuildDetailsTab()
{
    auto *grid = new QGridLayout(TabDetails);

    auto *dive = new QFormLayout;
    dblblDiveNumber = ValueLabel("dblblDiveNumber");
    dxDiveNbrInSerie = ValueLabel("dxDiveNbrInSerie");
    // Date and time are two full date-time editors that differ only in what they display. Each
    // still carries the part it hides, so a reader must take just the date from the one and just
    // the time from the other.
    dteDiveDate = Named(new QDateTimeEdit, "dteDiveDate");
    dteDiveDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dteDiveDate->setCalendarPopup(true);
    dteDiveDate->setMinimumWidth(120);
    LimitToPlausibleYears(dteDiveDate);
    dteDiveTime = Named(new QDateTimeEdit, "dteDiveTime");
    dteDiveTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dxSurfaceTime = DurationEdit("dxSurfaceTime");
    dxDiveTime = DurationEdit("dxDiveTime");
    // Starts disabled, as do the two depths below. A disabled editor takes no typing, so the
    // handlers wired to these three cannot be set off by the user until the fields are enabled.
    dxDiveTime->setEnabled(false);
    txtMaxDepth = Named(new QLineEdit, "txtMaxDepth");
    txtAvgDepth = Named(new QLineEdit, "txtAvgDepth");
    for (QLineEdit *depth : {txtMaxDepth, txtAvgDepth}) {
        depth->setEnabled(false);
        depth->setMaximumWidth(90);
    }
    // The stored depths as the converter shows them; the mean-depth repair reads them.
    dblblMaxDepth = ValueLabel("dblblMaxDepth");
    dblblAvgDepth = ValueLabel("dblblAvgDepth");
    dblblMaxDepth->hide();
    dblblAvgDepth->hide();
    dxchkNoProfile = Named(new TDBCheckBox, "dxchkNoProfile");
    // The column holds 1 for a dive without a profile and 0 otherwise.
    dxchkNoProfile->ValueChecked = QStringLiteral("1");
    dxchkNoProfile->ValueUnchecked = QStringLiteral("0");
    // The element type is spelled out because the list mixes widget classes, and a plain braced
    // list cannot deduce a common base pointer from them.
    for (QWidget *field :
         std::initializer_list<QWidget *>{dblblDiveNumber, dxDiveNbrInSerie, dteDiveDate, dteDiveTime,
                                          dxSurfaceTime, dxDiveTime, txtMaxDepth, txtAvgDepth})
        AddRow(dive, field);
    dive->addRow(QString(), dxchkNoProfile);
    grid->addLayout(dive, 0, 0);

    auto *places = new QFormLayout;
    // The places are chosen from their lists only; a stored text that names no item is added to them.
    dxLocation = Named(new QComboBox, "dxLocation");
    dxSite = Named(new QComboBox, "dxSite");
    for (QComboBox *place : {dxLocation, dxSite}) {
        place->setMinimumWidth(150);
        place->setProperty("showsData", true); // the user's places
    }
    btnAddLocation = Named(new QPushButton(QStringLiteral("...")), "btnAddLocation");
    btnAddSite = Named(new QPushButton(QStringLiteral("...")), "btnAddSite");
    // Combo and button form one field of the form. The stretch lets the combo take the width while
    // the button stays at 28 pixels. retranslateUi names the row by the combo, not by this layout,
    // so the combo has to remain findable inside it.
    auto placeRow = [](QComboBox *combo, QPushButton *button) {
        button->setFixedWidth(28);
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        row->addWidget(combo, 1);
        row->addWidget(button);
        return row;
    };
    dxBoatName = PickList("dxBoatName");
    dxDiveMaster = PickList("dxDiveMaster");
    dxDiveBuddy = PickList("dxDiveBuddy");
    dxWeather = PickList("dxWeather");
    dxVisibility = PickList("dxVisibility");
    AddRow(places, placeRow(dxLocation, btnAddLocation));
    AddRow(places, placeRow(dxSite, btnAddSite));
    for (QComboBox *list : {dxBoatName, dxDiveMaster, dxDiveBuddy, dxWeather, dxVisibility})
        AddRow(places, list);
    grid->addLayout(places, 0, 1);

    auto *conditions = new QFormLayout;
    dxAirTemp = Named(new TDBEdit, "dxAirTemp");
    dxWaterTempMax = Named(new TDBEdit, "dxWaterTempMax");
    dxWaterTempEnd = Named(new TDBEdit, "dxWaterTempEnd");
    dxWeight = Named(new TDBEdit, "dxWeight");
    for (TDBEdit *edit : {dxAirTemp, dxWaterTempMax, dxWaterTempEnd, dxWeight})
        edit->setMaximumWidth(90);
    for (TDBEdit *edit : {dxAirTemp, dxWaterTempMax, dxWaterTempEnd})
        edit->CheckValues(TValueKind::Temperature);
    dxWeight->CheckValues(TValueKind::LeadWeight);
    for (TDBEdit *edit : {dxAirTemp, dxWaterTempMax, dxWaterTempEnd, dxWeight})
        AddRow(conditions, edit);
    static const char *const customNames[5][2] = {{"cmbCustom1", "lblCustom1"},
                                                  {"cmbCustom2", "lblCustom2"},
                                                  {"cmbCustom3", "lblCustom3"},
                                                  {"cmbCustom4", "lblCustom4"},
                                                  {"cmbCustom5", "lblCustom5"}};
    // The label is created here and not by AddRow because it is more than a caption: the event
    // filter turns a double-click on it into lblCustomDblClick with this index. The count of five
    // is repeated in retranslateUi and eventFilter, so the loops must change together.
    for (int i = 0; i < 5; ++i) {
        lblCustom[i] = Named(new QLabel, customNames[i][1]);
        lblCustom[i]->installEventFilter(this);
        cmbCustom[i] = PickList(customNames[i][0]);
        conditions->addRow(lblCustom[i], cmbCustom[i]);
    }
    grid->addLayout(conditions, 0, 2);

    panFreeDive = Named(new QGroupBox, "panFreeDive");
    auto *rates = new QFormLayout(panFreeDive);
    txtDescRate = Named(new QLabel, "txtDescRate");
    txtAscRate = Named(new QLabel, "txtAscRate");
    AddRow(rates, txtDescRate);
    AddRow(rates, txtAscRate);
    panFreeDive->hide();
    grid->addWidget(panFreeDive, 1, 0);
    // Both labels are hidden, yet placing them in the grid makes TabDetails their parent, which
    // then deletes them with the page.
    grid->addWidget(dblblMaxDepth, 1, 1);
    grid->addWidget(dblblAvgDepth, 1, 2);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(3, 1);
}

void TfraLogDetails::BuildSettingsTab()
{
    auto *grid = new QGridLayout(TabDCSettings);
    auto *device = new QFormLayout;
    dblblSerialNbr = ValueLabel("dblblSerialNbr");
    dxDCModel = ValueLabel("dxDCModel");
    dblblPersonalInfo = ValueLabel("dblblPersonalInfo");
    dblblAltMode = ValueLabel("dblblAltMode");
    dblblPMode = ValueLabel("dblblPMode");
    dblblSamplerate = ValueLabel("dblblSamplerate");
    dblblRGBM = ValueLabel("dblblRGBM");
    dblblHP = ValueLabel("dblblHP");
    for (TDBLabel *value : {dblblSerialNbr, dxDCModel, dblblPersonalInfo, dblblAltMode, dblblPMode,
                            dblblSamplerate, dblblRGBM, dblblHP})
        AddRow(device, value);
    grid->addLayout(device, 0, 0);

    auto *gas = new QFormLayout;
    dxGasModel = Named(new QComboBox, "dxGasModel");
    // The four blanks are placeholders: retranslateUi only replaces the text of existing items, so
    // their number and order must match its gasModels array, where 0 is air, 1 nitrox, 2 gauge and
    // 3 free.
    dxGasModel->addItems({QString(), QString(), QString(), QString()}); // index = the log's gas model
    dxGasModel->setEnabled(false);
    dblblMix1 = ValueLabel("dblblMix1");
    dblblMix2 = ValueLabel("dblblMix2");
    dblblMix3 = ValueLabel("dblblMix3");
    // The captions of mixes 2 and 3, oxygen and PO2 are members of their own, so code can reach
    // them directly; retranslateUi sets their text on the label and not through SetRowCaption.
    lblMix2 = Named(new QLabel, "lblMix2");
    lblMix3 = Named(new QLabel, "lblMix3");
    dblblOLF = ValueLabel("dblblOLF");
    lblOxygen = Named(new QLabel, "lblOxygen");
    dxOxygen = Named(new TDBSpinEdit, "dxOxygen");
    dxOxygen->SetLimits(21, 99);
    lblPO2 = Named(new QLabel, "lblPO2");
    dxPO2 = Named(new TDBSpinEdit, "dxPO2");
    // One decimal matches the step of 0.1; from 0.5 to 1.6 that makes twelve selectable values.
    dxPO2->SetDecimals(1);
    dxPO2->SetLimits(0.5, 1.6);
    dxPO2->SetIncrement(0.1);
    dblblSACRate = ValueLabel("dblblSACRate");
    dblblSACRate->hide();
    AddRow(gas, dxGasModel);
    AddRow(gas, dblblMix1);
    gas->addRow(lblMix2, dblblMix2);
    gas->addRow(lblMix3, dblblMix3);
    AddRow(gas, dblblOLF);
    gas->addRow(lblOxygen, dxOxygen);
    gas->addRow(lblPO2, dxPO2);
    grid->addLayout(gas, 0, 1);
    grid->addWidget(dblblSACRate, 1, 0);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(2, 1);
}

void TfraLogDetails::BuildAirTab()
{
    // One tab per cylinder over the one panel of editors and figures, which shows the active tab's row.
    auto *air = new QVBoxLayout(TabAir);
    PageControl1 = Named(new QTabBar, "PageControl1");
    PageControl1->setDrawBase(false);
    PageControl1->setExpanding(false);
    // With this policy the tab bar opens no menu itself but only emits customContextMenuRequested,
    // so popCylinders appears only if a handler pops it up.
    PageControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    popCylinders = Named(new QMenu(this), "popCylinders");
    mnuDelete = popCylinders->addAction(QString());
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    panCylinder = Named(new QGroupBox, "panCylinder");
    air->addWidget(PageControl1);
    air->addWidget(panCylinder, 1);

    auto *grid = new QGridLayout(panCylinder);
    auto *cylinder = new QFormLayout;
    Label8 = Named(new QLabel, "Label8");
    dbcCylinder = Named(new TDBLookupCombo, "dbcCylinder");
    dbcCylinder->setMinimumWidth(150);
    dbcCylinder->setProperty("showsData", true); // the user's cylinders
    dxCylSize = Named(new TDBEdit, "dxCylSize");
    dxCylUnit = Named(new TDBComboBox, "dxCylUnit");
    dxCylUnit->SetStyle(TDBComboBox::DropDownList);
    // Two blank items reserve the indexes that retranslateUi fills in; the index is the unit's
    // number, so the order must not change.
    dxCylUnit->SetItems({QString(), QString()}); // the converter's texts of CylinderUnits 0 and 1
    dxCylWorkPres = Named(new TDBEdit, "dxCylWorkPres");
    dxCylStartPres = Named(new TDBEdit, "dxCylStartPres");
    dxCylEndPres = Named(new TDBEdit, "dxCylEndPres");
    dxAvgDepth = Named(new TDBEdit, "dxAvgDepth");
    dxMinutes = DurationEdit("dxMinutes");
    for (TDBEdit *edit : {dxCylSize, dxCylWorkPres, dxCylStartPres, dxCylEndPres, dxAvgDepth})
        edit->setMaximumWidth(110);
    dxCylSize->CheckValues(TValueKind::Number);
    for (TDBEdit *edit : {dxCylWorkPres, dxCylStartPres, dxCylEndPres})
        edit->CheckValues(TValueKind::Pressure);
    dxAvgDepth->CheckValues(TValueKind::Depth);
    cylinder->addRow(Label8, dbcCylinder);
    for (QWidget *field : std::initializer_list<QWidget *>{
             dxCylSize, dxCylUnit, dxCylWorkPres, dxCylStartPres, dxCylEndPres, dxAvgDepth, dxMinutes})
        AddRow(cylinder, field);
    lblOxygenPer = Named(new QLabel, "lblOxygenPer");
    edtOxygen = Named(new QLineEdit, "edtOxygen");
    edtOxygen->setMaximumWidth(60);
    // The validator keeps out letters and a fourth digit, but not values above 100. An empty text
    // counts as unfinished input and can stay in the editor, so reading code must expect it. The
    // editor owns the validator.
    edtOxygen->setValidator(new QIntValidator(0, 999, edtOxygen));
    cylinder->addRow(lblOxygenPer, edtOxygen);
    grid->addLayout(cylinder, 0, 0);

    auto *figures = new QFormLayout;
    // Each call appends one row, so the order of the calls below is the order on the page. The
    // wider minimum replaces the 90 pixels set by ValueLabel.
    auto figure = [&](const char *name) {
        QLabel *value = ValueLabel(name);
        value->setMinimumWidth(120);
        AddRow(figures, value);
        return value;
    };
    lblPressureValue = figure("lblPressureValue");
    lblRateValue = figure("lblRateValue");
    lblTotGasValue = figure("lblTotGasValue");
    lblGasUsedValue = figure("lblGasUsedValue");
    lblSACRateValue = figure("lblSACRateValue");
    grid->addLayout(figures, 0, 1, Qt::AlignTop);
    btnCalculate = Named(new QPushButton, "btnCalculate");
    figures->addRow(QString(), btnCalculate);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(2, 1);
}

void TfraLogDetails::BuildGearTab()
{
    // The three panels are children of the tab without a layout between them. TabSheet1Resize
    // positions them by hand, which is why the event filter installed at the end of this method is
    // needed: without it they would stay where they were created.
    panGearUsed = Named(new QWidget(TabSheet1), "panGearUsed");
    panGearButtons = Named(new QWidget(TabSheet1), "panGearButtons");
    panGearButtons->resize(60, 180); // as wide as its buttons' captions need, from retranslateUi on
    panGearAll = Named(new QWidget(TabSheet1), "panGearAll");
    auto list = [](QWidget *panel, const char *name, int columns) {
        auto *tree = Named(new QTreeWidget(panel), name);
        tree->setRootIsDecorated(false);
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree->setColumnCount(columns);
        // These triggers only say how an edit starts. A tree item is not editable by default, so a
        // cell opens for editing only when its item carries the editable flag.
        tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tree);
        return tree;
    };
    dxGearListIN = list(panGearUsed, "dxGearListIN", GearINColumnCount);
    // Hidden columns remain part of each row: code can read and write them while the user sees
    // only the others. The column count passed above therefore includes them.
    for (int column : {colINId, colINIcon, colINTargetId})
        dxGearListIN->setColumnHidden(column, true);
    // While sorting is on, an added item goes straight to its sorted place, and one whose name
    // changes moves at once. A row index must therefore not be kept across such a change; hold the
    // item pointer instead.
    dxGearListIN->setSortingEnabled(true);
    dxGearListIN->sortByColumn(colINName, Qt::AscendingOrder);
    dxGearListALL = list(panGearAll, "dxGearListALL", GearALLColumnCount);
    for (int column : {colALLId, colALLIcon})
        dxGearListALL->setColumnHidden(column, true);
    dxGearListIN->setColumnWidth(colINName, 200);
    dxGearListALL->setColumnWidth(colALLName, 200);

    auto *buttons = new QVBoxLayout(panGearButtons);
    buttons->setContentsMargins(1, 20, 1, 2);
    btnTo = Named(new QPushButton(QStringLiteral("<--")), "btnTo");
    btnFrom = Named(new QPushButton(QStringLiteral("-->")), "btnFrom");
    btnNewKit = Named(new QPushButton, "btnNewKit");
    btnNew = Named(new QPushButton, "btnNew");
    for (QPushButton *button : {btnTo, btnFrom, btnNewKit, btnNew}) {
        button->setStyleSheet(QStringLiteral("padding: 2px 1px;"));
        buttons->addWidget(button);
    }
    // The panel between the lists is narrow: the two longer captions get a smaller font to fit whole.
    for (QPushButton *button : {btnNewKit, btnNew}) {
        // The size is taken from the button's present font, so it follows the user's settings: 9
        // points become 6.75.
        QFont small = button->font();
        small.setPointSizeF(small.pointSizeF() * 0.75);
        button->setFont(small);
    }
    buttons->addStretch(1);
    TabSheet1->installEventFilter(this);
}

void TfraLogDetails::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed, which lets the page change
    // language while it is open.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// Runs once from the constructor and again at every language change, so it may only replace texts:
// a row, tab or item added here would be doubled on the next run. Values whose text depends on the
// language are shown again from the data, provided a data module is set.
void TfraLogDetails::retranslateUi()
{
    const std::pair<QWidget *, QString> tabs[] = {
        {TabDetails, tr("Dive details")}, {TabDCSettings, tr("DC Settings")},
        {TabAir, tr("Air consumption")},  {TabProfile, tr("Profile")},
        {TabNotes, tr("Notes")},          {TabImages, tr("Annotations")},
        {TabSheet1, tr("Dive gear")}};
    // Each caption is tied to its page and not to a tab number, so the order of the AddPage calls
    // can change without mixing up the titles.
    for (const auto &[tab, caption] : tabs)
        PageControlDiveInfo->SetPageCaption(PageControlDiveInfo->PageIndex(tab), caption);

    // "Dive details"
    const std::pair<QWidget *, QString> rows[] = {{dblblDiveNumber, tr("Dive number")},
                                                  {dxDiveNbrInSerie, tr("Dive no. in series")},
                                                  {dteDiveDate, tr("Date")},
                                                  {dteDiveTime, tr("Time")},
                                                  {dxSurfaceTime, tr("Surface time")},
                                                  {dxDiveTime, tr("Dive time")},
                                                  {txtMaxDepth, tr("Max. depth")},
                                                  {txtAvgDepth, tr("Avg. depth")},
                                                  {dxLocation, tr("Location")},
                                                  {dxSite, tr("Site")},
                                                  {dxBoatName, tr("Boat name")},
                                                  {dxDiveMaster, tr("Dive master")},
                                                  {dxDiveBuddy, tr("Dive buddy")},
                                                  {dxWeather, tr("Weather")},
                                                  {dxVisibility, tr("Visibility")},
                                                  {dxAirTemp, tr("Air temp.")},
                                                  {dxWaterTempMax, tr("Water temp. max. depth")},
                                                  {dxWaterTempEnd, tr("Water temp. end")},
                                                  {dxWeight, tr("Weight")},
                                                  {txtDescRate, tr("Descent rate")},
                                                  {txtAscRate, tr("Ascent rate")},
                                                  // "DC Settings"
                                                  {dblblSerialNbr, tr("Serial no.")},
                                                  {dxDCModel, tr("DC Model")},
                                                  {dblblPersonalInfo, tr("Personal info")},
                                                  {dblblAltMode, tr("Altitude setting")},
                                                  {dblblPMode, tr("Personal setting")},
                                                  {dblblSamplerate, tr("Sample rate")},
                                                  {dblblRGBM, tr("RGBM")},
                                                  {dblblHP, tr("HP")},
                                                  {dxGasModel, tr("Gas model")},
                                                  {dblblMix1, tr("Mix 1")},
                                                  {dblblOLF, tr("OLF")},
                                                  // "Air consumption"
                                                  {dxCylSize, tr("Size")},
                                                  {dxCylUnit, tr("Units")},
                                                  {dxCylWorkPres, tr("Work pressure")},
                                                  {dxCylStartPres, tr("Start pressure")},
                                                  {dxCylEndPres, tr("End pressure")},
                                                  {dxAvgDepth, tr("Avg. depth")},
                                                  {dxMinutes, tr("Dive time")},
                                                  {lblPressureValue, tr("Pressure used")},
                                                  {lblRateValue, tr("Rate used")},
                                                  {lblTotGasValue, tr("Total gas in cylinder")},
                                                  {lblGasUsedValue, tr("Volume gas used")},
                                                  {lblSACRateValue, tr("SAC rate")}};
    // The field identifies the row because captions repeat: "Avg. depth" and "Dive time" each
    // stand on two different tabs.
    for (const auto &[field, caption] : rows)
        SetRowCaption(this, field, caption);
    dxchkNoProfile->setText(tr("No profile"));
    // The captions the user gave the custom fields stand over the default ones.
    for (int i = 0; i < 5; ++i) {
        lblCustom[i]->setText(tr("Custom %1").arg(i + 1));
        lblCustom[i]->setToolTip(tr("DoubleClick to change title"));
    }
    static_cast<QGroupBox *>(panFreeDive)->setTitle(tr("Free dive"));
    // Must stay below the loop that writes the default captions, so that whatever is shown from
    // the data is written last and not overwritten by "Custom 1" to "Custom 5".
    if (m_data != nullptr) {
        TabDetailsShow(TabDetails);
        ShowFreeDiveRates();
    }

    // "DC Settings"
    const QString gasModels[] = {tr("Air"), tr("Nitrox"), tr("Gauge"), tr("Free")};
    // Changing the texts in place keeps the selected index; clearing and refilling the combo would
    // lose the gas model on display.
    for (int i = 0; i < std::ssize(gasModels); ++i)
        dxGasModel->setItemText(i, gasModels[i]);
    lblMix2->setText(tr("Mix 2"));
    lblMix3->setText(tr("Mix 3"));
    lblOxygen->setText(tr("Oxygen %"));
    lblPO2->setText(tr("PO2 Max."));

    // "Air consumption": the cylinder tabs, the editors' captions and the figures with their units.
    mnuDelete->setText(tr("Delete"));
    Label8->setText(tr("Cylinder"));
    // The last tab is not a cylinder and gets its own text below. With three tabs, 0 and 1 receive
    // cylinder captions and tab 2 the fixed string; with one tab the loop does nothing.
    for (int i = 0; i + 1 < PageControl1->count(); ++i)
        PageControl1->setTabText(i, CylinderTabCaption(i));
    if (PageControl1->count() > 0)
        PageControl1->setTabText(PageControl1->count() - 1, FixString(125));
    dxCylUnit->setItemText(0, FixString(12328));
    dxCylUnit->setItemText(1, FixString(12329));
    lblOxygenPer->setText(tr("Oxygen %"));
    btnCalculate->setText(tr("&Re-calculate"));
    btnCalculate->setToolTip(tr("Re-calculate SAC Rate to graph"));
    // Shows the active cylinder again, now that the unit texts are replaced. The index is -1 for
    // an empty bar, and the last tab has no cylinder: with three tabs, index 2 fails the test
    // because 2 + 1 is not below 3.
    if (const int shown = PageControl1->currentIndex();
        m_data != nullptr && shown >= 0 && shown + 1 < PageControl1->count())
        ShowCylinder(shown);

    RetranslateProfileTab();
    RetranslateGearTab();
}

void TfraLogDetails::WireHandlers()
{
    // Leaving an editor is its OnExit: the edits' editingFinished, the others through the event filter.
    connect(txtMaxDepth, &QLineEdit::editingFinished, this, [this] { txtMaxDepthExit(txtMaxDepth); });
    connect(txtAvgDepth, &QLineEdit::editingFinished, this, [this] { txtAvgDepthExit(txtAvgDepth); });
    connect(dxSurfaceTime, &QLineEdit::editingFinished, this, [this] { dxSurfaceTimeExit(dxSurfaceTime); });
    // textEdited reports typing only. A setText while a dive is loaded does not set it off, as
    // textChanged would.
    connect(dxDiveTime, &QLineEdit::textEdited, this, [this] { dxDiveTimeChange(dxDiveTime); });
    connect(dxMinutes, &QLineEdit::editingFinished, this, [this] { dxMinutesExit(dxMinutes); });
    // activated comes only from the user's choice, not from setCurrentIndex, so filling the combos
    // from the data does not run these handlers. It also fires when the entry already selected is
    // picked again.
    connect(dxGasModel, &QComboBox::activated, this, [this] { dxGasModelChange(dxGasModel); });
    connect(dxLocation, &QComboBox::activated, this, [this] { dxLocationChange(dxLocation); });
    connect(dxSite, &QComboBox::activated, this, [this] { dxSiteChange(dxSite); });
    connect(btnAddLocation, &QPushButton::clicked, this, [this] { btnAddLocationClick(btnAddLocation); });
    connect(btnAddSite, &QPushButton::clicked, this, [this] { btnAddSiteClick(btnAddSite); });
    // The filter catches the Show event, so TabDetailsShow runs each time this tab comes to the
    // front.
    TabDetails->installEventFilter(this);
    dxCylUnit->OnChange = [this](QObject *sender) { dxCylUnitChange(sender); };
    dxCylUnit->OnExit = [this](QObject *sender) { dxCylUnitExit(sender); };
    dxchkNoProfile->OnChange = [this](QObject *sender) { dxchkNoProfileChange(sender); };
    // The data-aware editors' changes are written back when they are left.
    for (TDBEditorEvents *editor : std::initializer_list<TDBEditorEvents *>{
             dxAirTemp, dxWaterTempMax, dxWaterTempEnd, dxWeight, dxOxygen, dxPO2, dxCylSize, dxCylWorkPres,
             dxCylStartPres, dxCylEndPres, dxAvgDepth})
        editor->OnExit = [this](QObject *sender) { DataHasChanged(sender); };
    // The pick lists store a chosen entry at once and a typed text on leaving.
    for (QComboBox *combo : {dxWeather, dxVisibility, dxDiveMaster, dxDiveBuddy, dxBoatName})
        connect(combo, &QComboBox::activated, this, [this, combo] { dxComboTextChange(combo); });
    // Here the custom lists get the exit path only: an entry picked from one of them reaches
    // dxComboTextChange when the focus leaves the combo, not at the moment it is picked.
    for (QComboBox *combo : cmbCustom)
        combo->installEventFilter(this);
    for (QComboBox *combo : {dxWeather, dxVisibility, dxDiveMaster, dxDiveBuddy, dxBoatName})
        combo->installEventFilter(this);
    // Putting a dive's notes into the editor also emits textChanged. Without the FLoading test,
    // merely loading a dive would mark its notes as edited.
    connect(DBRE_Notes, &QPlainTextEdit::textChanged, this, [this] {
        if (!FLoading)
            m_notesEdited = true;
    });
    DBRE_Notes->installEventFilter(this);
    PageControlDiveInfo->OnChange = [this](QObject *sender) { PageControlDiveInfoChange(sender); };
}

// Handles the events for which the watched widgets have no suitable signal. The handlers run
// before the widget itself sees the event, and the base call at the end lets it through, so the
// grid still acts on a key and a combo still loses its focus. The test for imgAnnotation has to
// come before the general double-click branch, which would otherwise swallow it.
bool TfraLogDetails::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == TabSheet1) {
        TabSheet1Resize(TabSheet1);
    } else if (event->type() == QEvent::Show && watched == TabDetails) {
        TabDetailsShow(TabDetails);
    } else if (event->type() == QEvent::Show && watched == TabProfile) {
        TabProfileEnter(TabProfile);
    } else if (event->type() == QEvent::KeyPress && watched == dxdbGrid) {
        dxdbGridKeyDown(static_cast<QKeyEvent *>(event)->key());
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == imgAnnotation) {
        imgAnnotationDblClick(imgAnnotation);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 5; ++i)
            if (watched == lblCustom[i])
                lblCustomDblClick(i);
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == DBRE_Notes) {
            DBRE_NotesExit(DBRE_Notes);
        } else if (auto *combo = qobject_cast<QComboBox *>(watched)) {
            // Leaving a pick list for its own drop-down is no exit.
            if (!combo->view()->isVisible())
                dxComboTextChange(combo);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Only stores the module and runs no query; data sets are opened when a slot is first needed. With
// null, the data set getters return null and RefreshQueries does nothing.
void TfraLogDetails::SetDB(TNembo9Data *data)
{
    m_data = data;
}

// An event without a handler is skipped, so callers need not test it first; the page passes itself
// as the sender.
void TfraLogDetails::Fire(const TNotifyEvent &event)
{
    if (event)
        event(this);
}

// Looks the data set up by its slot on every call and keeps no pointer. The result is null before
// a module is set or while the slot is unopened, so callers have to test it.
TADODataSet *TfraLogDetails::LogDataSet() const
{
    return m_data != nullptr && FLogSlot >= 0 ? m_data->GetDataSet(FLogSlot) : nullptr;
}

TADODataSet *TfraLogDetails::CylinderDataSet() const
{
    return m_data != nullptr && FCylinderSlot >= 0 ? m_data->GetDataSet(FCylinderSlot) : nullptr;
}

// Opens a data set on first use and reuses it afterwards. With slot at -1, a CreateDataSet that
// returns 7 stores 7 in the caller's variable; the next call goes straight to RefreshDataSet2 with
// the new text and parameters. After a failed creation the slot is still negative, so the next
// call tries again. m_data must be set, since it is used unchecked.
int TfraLogDetails::QueryInSlot(int &slot, const QString &sql, const QVariantList &params)
{
    if (slot < 0) {
        slot =
            m_data->CreateDataSet(sql, nullptr, {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, params);
        if (slot < 0)
            return -1;
        return m_data->RefreshDataSet1(slot);
    }
    return m_data->RefreshDataSet2(slot, sql, params);
}

// Runs the queries again with the text they already have, so the page keeps its current dive.
// Slots that were never opened are skipped; the cylinder slot is not in this list.
void TfraLogDetails::RefreshQueries()
{
    if (m_data == nullptr)
        return;
    for (int slot : {FLogSlot, FSamplesSlot, FLocationLookupSlot, FAnnotationSlot, FUsedGearSlot})
        if (slot >= 0)
            m_data->RefreshDataSet1(slot);
}

void TfraLogDetails::PageControlDiveInfoChange(QObject *)
{
    GuardedCall("TfraLogDetails::PageControlDiveInfoChange: ", [&] {
        if (m_data == nullptr)
            return;
        // The gear list is loaded each time its tab is chosen, whereas the samples further down
        // are loaded only when needed. The other tabs require nothing here.
        if (PageControlDiveInfo->ActivePage() != TabProfile) {
            if (PageControlDiveInfo->ActivePage() == TabSheet1)
                LoadGearList(FLogId);
            return;
        }
        // The log of the tree's current item: a shortcut stands for its target.
        int logId = FLogId;
        // FLogId stands in when the tree has no data set or no row. For a shortcut with ITEMID 40
        // and I_CUSTOM24 12, the log is 12.
        if (TADODataSet *tree = m_data->GetDataSet(m_data->TreeSlot); tree != nullptr && !tree->IsEmpty())
            logId = tree->FieldByName(QStringLiteral("TYPE"))->AsInteger() == ikShortcut
                        ? tree->FieldByName(QStringLiteral("I_CUSTOM24"))->AsInteger()
                        : tree->FieldByName(QStringLiteral("ITEMID"))->AsInteger();
        TADODataSet *samples = FSamplesSlot >= 0 ? m_data->GetDataSet(FSamplesSlot) : nullptr;
        // Samples that are already in the grid for this log are kept, which spares a query on each
        // visit to the tab. A dive without samples fails the last test and is queried again every
        // time.
        if (logId != s_gridLogId || samples == nullptr || samples->IsEmpty())
            LoadSamples(FLogId);
    });
}

void TfraLogDetails::dblblDiveNumberDblClick(QObject *) {}

// For a page 800 wide and a button panel of 60, each list gets (800 - 60) / 2 - 5 = 365: the
// buttons start at 365, the right list at 425, and 10 pixels remain free at the edge.
void TfraLogDetails::TabSheet1Resize(QObject *)
{
    // The two lists share the width beside the button panel; integer division as the layout was drawn.
    const int w = (width() - panGearButtons->width()) / 2 - 5;
    // The left panel's own y serves as the top of both lists, so their vertical position is
    // preserved and only the height follows the tab.
    const int top = panGearUsed->y();
    const int height = TabSheet1->height() - top;
    panGearUsed->setGeometry(0, top, w, height);
    panGearButtons->move(w, panGearButtons->y());
    // Has to come after the move above, because it reads the button panel's new x.
    panGearAll->setGeometry(panGearButtons->x() + panGearButtons->width(), top, w, height);
}
