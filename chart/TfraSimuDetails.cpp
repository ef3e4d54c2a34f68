// The simulation details page (see the header).
#include "TfraSimuDetails.h"

#include "ButtonPageControl.h"
#include "DataAwareEditors.h"
#include "DataAwareGrid.h"
#include "GuardedCall.h"
#include "SettingsUnits.h"
#include "SimulationSac.h"

#include "datastore/TADODataSet.h"
#include "datastore/TNembo9Data.h"
#include "datastore/ZyloDateTime.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/RegionalSettings.h"
#include "platform/UserDialogs.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{

// Sets a flag for the time of a scope and clears it on every way out.
class FlagOn
{
public:
    // The flag ends as false and not at its earlier value, so two scopes on the same flag must not
    // be nested: the inner one would clear it for the outer.
    explicit FlagOn(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagOn() { m_flag = false; }
    // A copy would clear the flag at its own end, while the first object still counts on it.
    FlagOn(const FlagOn &) = delete;
    FlagOn &operator=(const FlagOn &) = delete;

private:
    // Held by reference, so the flag has to outlive the scope object.
    bool &m_flag;
};

// Holds back a data set's notifications for the time of a scope.
class ControlsOff
{
public:
    // A null data set is allowed and makes the object do nothing, so callers can pass the result
    // of GetDataSet unchecked.
    explicit ControlsOff(TADODataSet *dataSet) : m_dataSet(dataSet)
    {
        if (m_dataSet != nullptr)
            m_dataSet->DisableControls();
    }
    ~ControlsOff()
    {
        if (m_dataSet != nullptr)
            m_dataSet->EnableControls();
    }
    // A copy would call EnableControls a second time for one DisableControls.
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    TADODataSet *m_dataSet;
};

// The parameter is the simulation's ITEMID. The order by SAMPLETIME matters beyond the display:
// dbSimSampleRateChange numbers the rows in this order. The rounded D_CUSTOM2 keeps its name so
// that the grid column still finds it, and TRACKPOINTID is there as the grid's key.
const QString kSamplesQuery = QStringLiteral(
    "SELECT SAMPLETIME, POINTTIME, LOGID, TRACKPOINTID, ALTITUDE, D_CUSTOM3, D_CUSTOM1, TEMPERATURE, "
    "ROUND(D_CUSTOM2, 2) AS D_CUSTOM2, NOTE FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME");

// The surface interval as the mask shows it: hours, minutes and seconds.
QString SurfaceText(double seconds)
{
    // Fractions of a second are cut off, and zero or negative values give 0.
    const long long s = seconds > 0 ? static_cast<long long>(seconds) : 0;
    // 5025.7 seconds become "01:23.45". The hours stop at 99 because the mask has two places for
    // them, while minutes and seconds go on from the true value: 400000 seconds give "99:06.40".
    return QString::asprintf("%02lld:%02lld.%02lld", std::min(s / 3600, 99LL), s / 60 % 60, s % 60);
}

} // namespace

// Builds the tabs, then hooks up the handlers, then sets the texts; each step needs the fields
// made before it. No data is shown yet: SetDB binds the editors to the tree's data set, and ReLoad
// takes over its current row and loads the samples. From then on the handlers write changes into
// that row or its samples, and several of them tell the owner through OnSettingsChanged.
TfraSimuDetails::TfraSimuDetails(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("fraSimuDetails"));
    // A replaceable callback; dxSurfaceTimeChange checks it, so it may also be left empty.
    Beep = [] { QApplication::beep(); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new TButtonPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    // retranslateUi sets the page captions by place, 0 to 3, so these four calls must keep the
    // order of its list.
    TabSheet2 = PageControl1->AddPage(QString(), QStringLiteral("TabSheet2"));
    TabSheet4 = PageControl1->AddPage(QString(), QStringLiteral("TabSheet4"));
    TabSheet5 = PageControl1->AddPage(QString(), QStringLiteral("TabSheet5"));
    TabSheet6 = PageControl1->AddPage(QString(), QStringLiteral("TabSheet6"));
    BuildDetailsTab();
    BuildCylinderTab();
    BuildProfileTab();
    BuildNitroxTab();

    // One handler serves all five rows. It does not look at the sender but stores every row's
    // choice.
    for (TfraKelvSettingsUnits *row : {GasModelSet, altmodeSet, pmodeSet, RGBMSet, HPSet})
        row->OnChange = [this](TfraKelvSettingsUnits *sender) { SelectionChanged(sender); };
    const auto enter = [this](QObject *sender, int &key, Qt::KeyboardModifiers) {
        PostLogChangesOnEnter(sender, key);
    };
    for (TDBEditorEvents *e : std::initializer_list<TDBEditorEvents *>{
             dxCylSize, dxCylWorkPres, dxCylStartPres, dxCylEndPres, dxSACRate, dxWaterTempMax, dxOxygen,
             dxOxygen2, dxOxygen3, dxPO2_1, dxPO2_2, dxPO2_3, dxTime1, dxTime2, dxTime3, dxchkMix1})
        e->OnKeyDown = enter;
    // Leaving one of these fields copies the water temperature to the samples and brings the
    // mixtures up to date with their ticks.
    for (TDBEditorEvents *e :
         std::initializer_list<TDBEditorEvents *>{dxWaterTempMax, dxchkMix1, dxchkMix2, dxchkMix3})
        e->OnExit = [this](QObject *sender) { postLoghanges(sender); };
    // These go through SelectionChanged, which works out the depth limits again when nitrox is
    // chosen.
    for (TDBEditorEvents *e :
         std::initializer_list<TDBEditorEvents *>{dxOxygen, dxOxygen2, dxOxygen3, dxTime1, dxTime2, dxTime3})
        e->OnExit = [this](QObject *sender) { SelectionChanged(sender); };
    dxSurfaceTime->OnChange = [this](QObject *sender) { dxSurfaceTimeChange(sender); };
    dxSurfaceTime->OnExit = [this](QObject *sender) { dxSurfaceTimeExit(sender); };
    dbSimSampleRate->OnChange = [this](QObject *sender) { dbSimSampleRateChange(sender); };
    dxdbGrid->OnEdited = [this](QObject *sender, int node) { dxdbGridEdited(sender, node); };
    dxdbGrid->OnCustomDrawCell = [this](QObject *sender, const QModelIndex &cell, bool selected,
                                        bool focused) {
        dxdbGridCustomDrawCell(sender, cell, selected, focused);
    };
    dxdbGrid->OnNewRecord = [this](QObject *, TADODataSet &samples) {
        // A new sample belongs to the shown simulation; without its LOGID it would be lost to it.
        samples.FieldByName(QStringLiteral("LOGID"))->SetAsInteger(ItemID);
    };
    connect(btnCalculate, &QPushButton::clicked, this, [this] { btnCalculateClick(btnCalculate); });
    PageControl1->SetActivePage(TabSheet2);
    // The labels and headings were created without texts, so this has to follow the four Build
    // calls.
    retranslateUi();
}

TfraSimuDetails::~TfraSimuDetails() = default;

void TfraSimuDetails::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

// Holds the translated texts in one place for both the first display and a language change. Texts
// are matched to widgets by place or by column name, so the lists here must follow the Build
// methods.
void TfraSimuDetails::retranslateUi()
{
    const QString pages[] = {tr("Simulation details"), tr("Cylinder"), tr("Profile"), tr("Nitrox")};
    for (int i = 0; i < 4; ++i)
        PageControl1->SetPageCaption(i, pages[i]);
    // Finds a form label through its row. A row is known by its field, or by its layout when the
    // field is null, as for the size row, which holds two widgets.
    const auto caption = [](QFormLayout *form, QWidget *field, QLayout *row, const QString &text) {
        QWidget *label = field ? form->labelForField(field) : form->labelForField(row);
        // The cast gives null when the row has no label, and the text is then dropped.
        if (auto *l = qobject_cast<QLabel *>(label))
            l->setText(text);
    };
    caption(m_detailsForm, dblblDiveNumber, nullptr, tr("Dive number"));
    caption(m_detailsForm, dblblMaxDepth2, nullptr, tr("Max depth"));
    caption(m_detailsForm, dblblDuration, nullptr, tr("Dive time"));
    caption(m_detailsForm, dxDCModel, nullptr, tr("DC Model"));
    caption(m_detailsForm, dbSimSampleRate, nullptr, tr("Sample rate"));
    GroupBoxAdjustments->setTitle(tr("Adjustments"));
    const std::pair<TfraKelvSettingsUnits *, int> rows[] = {
        {GasModelSet, 12230}, {altmodeSet, 12240}, {pmodeSet, 12250}, {RGBMSet, 12393}, {HPSet, 12392}};
    for (const auto &[row, number] : rows) {
        row->Nimi->setText(FixString(number));
        row->Nimi->adjustSize();
    }
    // Sets texts by item number. Numbers without an item are passed over, and the blanks around
    // each text give it some room.
    const auto items = [](TfraKelvSettingsUnits *row, const QStringList &texts) {
        for (int i = 0; i < texts.size(); ++i)
            if (QLabel *item = row->Item(i)) {
                item->setText(QLatin1Char(' ') + texts[i] + QLatin1Char(' '));
                item->adjustSize();
            }
    };
    items(GasModelSet, GasModelTexts());
    items(HPSet, HpTexts());
    // The units by place, the chosen one kept: the field's text follows the catalogue as well.
    const QStringList units = {FixString(12329), FixString(12328)}; // "cu ft", "liters"
    // Renaming by place leaves the selected index alone. The smaller of the two counts keeps the
    // loop inside both lists.
    for (int i = 0; i < std::min(dxCylUnit->count(), static_cast<int>(units.size())); ++i)
        dxCylUnit->setItemText(i, units[i]);
    // The combo box renews only its preferred width for new texts; its least width must follow too.
    dxCylUnit->setMinimumWidth(dxCylUnit->sizeHint().width());

    caption(m_cylinderForm, nullptr, m_sizeRow, tr("Size"));
    caption(m_cylinderForm, dxCylWorkPres, nullptr, tr("Work pressure"));
    caption(m_cylinderForm, dxCylStartPres, nullptr, tr("Start pressure"));
    caption(m_cylinderForm, dxCylEndPres, nullptr, tr("End pressure"));
    caption(m_cylinderForm, dxSACRate, nullptr, tr("SAC &Rate"));
    caption(m_cylinderForm, dxWaterTempMax, nullptr, tr("Water temp."));
    btnCalculate->setText(tr("&Re-calculate"));
    btnCalculate->setToolTip(tr("Re-calculate SAC Rate to graph"));

    const QString profile[] = {tr("Surface interval: "), tr("Max. depth:"), tr("Avg. depth:")};
    // Same order as BuildProfileTab puts these labels into its top row.
    for (std::size_t i = 0; i < m_profileCaptions.size(); ++i)
        m_profileCaptions[i]->setText(profile[i]);
    // The names must be those given to SetColumns in BuildProfileTab.
    const std::pair<const char *, QString> columns[] = {
        {"colTime", tr("Dive time")},        {"colDepth", tr("Depth")},     {"colTemp", tr("Temperature")},
        {"colAir", tr("Tank pressure")},     {"colSAC", tr("SAC rate")},    {"colBookmarks", tr("Warnings")},
        {"colAnnotations", tr("Annotations")}};
    for (const auto &[name, text] : columns)
        dxdbGrid->SetColumnCaption(QLatin1String(name), text);

    lblNitroxWarn->setText(tr("Select Nitrox mode first to activate these settings!"));
    const QString headings[] = {tr("Mixtures"), tr("Oxygen %"), tr("Max PO2"), tr("Dive time (min)"),
                                tr("Max. depth")};
    for (std::size_t i = 0; i < m_mixHeadings.size(); ++i)
        m_mixHeadings[i]->setText(headings[i]);
    TDBCheckBox *checks[] = {dxchkMix1, dxchkMix2, dxchkMix3};
    for (int k = 0; k < 3; ++k)
        checks[k]->setText(tr("Mix %1").arg(k + 1));
}

// The position of a text is what I_CUSTOM1 stores, and SelectionChanged takes position 1 for
// nitrox. Changing the order would change the meaning of rows already saved.
QStringList TfraSimuDetails::GasModelTexts()
{
    return {FixString(12324), FixString(12325), FixString(12326)};
}

// Position 0 stands for false and 1 for true in B_CUSTOM1, so the order is fixed here too.
QStringList TfraSimuDetails::HpTexts()
{
    return {FixString(12322).toLower(), FixString(12323).toLower()};
}

// Creates the figures, the two lists and the five adjustment rows. The form labels stay empty
// until retranslateUi fills them.
void TfraSimuDetails::BuildDetailsTab()
{
    auto *layout = new QVBoxLayout(TabSheet2);
    GroupBox1 = new QGroupBox(TabSheet2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *form = m_detailsForm = new QFormLayout(GroupBox1);
    dblblDiveNumber = new TDBLabel(GroupBox1);
    dblblMaxDepth2 = new TDBLabel(GroupBox1);
    dblblDuration = new TDBLabel(GroupBox1);
    dxDCModel = new TDBComboBox(GroupBox1);
    dxDCModel->SetSorted(true);
    dxDCModel->SetItems({QStringLiteral("BRONTEL"), QStringLiteral("BRONTEL2"), QStringLiteral("Nembo3"),
                         QStringLiteral("Nembo6"), QStringLiteral("Nembo9"), QStringLiteral("TAVI"),
                         QStringLiteral("FENNICK"), QStringLiteral("VERRIN"), QStringLiteral("VERRIN ALPHA"),
                         QStringLiteral("VERRIN NITROX"), QStringLiteral("SPARREL"), QStringLiteral("PELLIX"),
                         QStringLiteral("CORVANE"), QStringLiteral("CORVANE2"), QStringLiteral("TESSANE")});
    dxDCModel->setProperty("showsData", true); // the instruments' names
    // A list only: every choice re-times the samples, so a half-typed rate must never reach them.
    dbSimSampleRate = new TDBComboBox(GroupBox1);
    dbSimSampleRate->SetStyle(TDBComboBox::DropDownList);
    dbSimSampleRate->SetItems({QStringLiteral("2 sec"), QStringLiteral("4 sec"), QStringLiteral("10 sec"),
                               QStringLiteral("20 sec"), QStringLiteral("30 sec"), QStringLiteral("60 sec")});
    // The choices are the stored rate's texts: the field is written from the chosen text and the rate read
    // back from its number, so they stay as they are in every language.
    dbSimSampleRate->setProperty("showsData", true);
    for (QWidget *field : std::initializer_list<QWidget *>{dblblDiveNumber, dblblMaxDepth2, dblblDuration, dxDCModel,
                                                           dbSimSampleRate})
        form->addRow(new QLabel(GroupBox1), field);
    // The labels show the simulation's figures as the data module writes them.
    for (TDBLabel *figure : {dblblDiveNumber, dblblMaxDepth2, dblblDuration})
        figure->setProperty("showsData", true);
    layout->addWidget(GroupBox1);

    GroupBoxAdjustments = new QGroupBox(TabSheet2);
    GroupBoxAdjustments->setObjectName(QStringLiteral("GroupBoxAdjustments"));
    auto *rows = new QVBoxLayout(GroupBoxAdjustments);
    rows->setSpacing(6);
    // Each item gets its position as its value. That is why ReLoad can pass a stored number
    // straight to Item and SelectItem, and why SelectionChanged can store SelectedIndex.
    auto makeRow = [&](const char *name, const QStringList &items) {
        auto *row = new TfraKelvSettingsUnits(GroupBoxAdjustments);
        row->setObjectName(QLatin1String(name));
        row->SetCaptionWidth(100);
        for (int i = 0; i < items.size(); ++i)
            row->AddItem(items[i], i);
        rows->addWidget(row);
        return row;
    };
    GasModelSet = makeRow("GasModelSet", GasModelTexts());
    altmodeSet = makeRow("altmodeSet", {QStringLiteral("A0"), QStringLiteral("A1"), QStringLiteral("A2")});
    pmodeSet = makeRow("pmodeSet", {QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2")});
    // The modes' names are no words.
    for (TfraKelvSettingsUnits *modes : {altmodeSet, pmodeSet})
        for (int i = 0; i < 3; ++i)
            modes->Item(i)->setProperty("showsData", true);
    // What I_CUSTOM7 holds is the position, 0 or 1, and not the percentage.
    RGBMSet = makeRow("RGBMSet", {QStringLiteral("50%"), QStringLiteral("100%")});
    HPSet = makeRow("HPSet", HpTexts());
    layout->addWidget(GroupBoxAdjustments);
    layout->addStretch(1);
}

void TfraSimuDetails::BuildCylinderTab()
{
    auto *layout = new QVBoxLayout(TabSheet4);
    // Made without a parent; addLayout below gives it one.
    auto *form = m_cylinderForm = new QFormLayout;
    dxCylSize = new TDBEdit(TabSheet4);
    dxCylWorkPres = new TDBEdit(TabSheet4);
    dxCylStartPres = new TDBEdit(TabSheet4);
    dxCylEndPres = new TDBEdit(TabSheet4);
    dxCylUnit = new TDBComboBox(TabSheet4);
    dxCylUnit->SetStyle(TDBComboBox::DropDownList);
    dxCylUnit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // retranslateUi renames these two by place, so both lists must have the same order.
    dxCylUnit->SetItems({FixString(12329), FixString(12328)}); // "cu ft", "liters"
    dxSACRate = new TDBEdit(TabSheet4);
    dxWaterTempMax = new TDBEdit(TabSheet4);
    // Kept in a member because the row's label can be found only through this layout.
    auto *size = m_sizeRow = new QHBoxLayout;
    size->addWidget(dxCylSize, 1);
    size->addWidget(dxCylUnit);
    form->addRow(new QLabel(TabSheet4), size);
    for (QWidget *field : std::initializer_list<QWidget *>{dxCylWorkPres, dxCylStartPres, dxCylEndPres,
                                                           dxSACRate, dxWaterTempMax})
        form->addRow(new QLabel(TabSheet4), field);
    layout->addLayout(form);
    btnCalculate = new QPushButton(TabSheet4);
    btnCalculate->setObjectName(QStringLiteral("btnCalculate"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnCalculate);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void TfraSimuDetails::BuildProfileTab()
{
    auto *layout = new QVBoxLayout(TabSheet5);
    auto *top = new QHBoxLayout;
    dxSurfaceTime = new TDBMaskEdit(TabSheet5);
    // Puts the tens of minutes at position 3 and the tens of seconds at position 6, the two places
    // dxSurfaceTimeChange looks at. SurfaceText writes the same pattern.
    dxSurfaceTime->SetEditMask(QStringLiteral("99:99.99"));
    // Measured with a text two digits longer than the mask, so the field has room to spare in
    // whatever font is set.
    dxSurfaceTime->setFixedWidth(
        dxSurfaceTime->fontMetrics().horizontalAdvance(QStringLiteral("000:00.000")) + 12);
    dblblMaxDepth = new TDBLabel(TabSheet5);
    dblblAvgDepth = new TDBLabel(TabSheet5);
    for (TDBLabel *figure : {dblblMaxDepth, dblblAvgDepth})
        figure->setProperty("showsData", true);
    for (QLabel *&label : m_profileCaptions)
        label = new QLabel(TabSheet5);
    top->addWidget(m_profileCaptions[0]);
    top->addWidget(dxSurfaceTime);
    top->addSpacing(16);
    top->addWidget(m_profileCaptions[1]);
    top->addWidget(dblblMaxDepth);
    top->addSpacing(16);
    top->addWidget(m_profileCaptions[2]);
    top->addWidget(dblblAvgDepth);
    top->addStretch(1);
    layout->addLayout(top);
    dxdbGrid = new TDBGrid(TabSheet5);
    dxdbGrid->setObjectName(QStringLiteral("dxdbGrid"));
    // The first name is the handle used elsewhere: retranslateUi finds the captions by it,
    // LoadSamples the footer and ReCalcAllHeaderValues the depth cells. The second is the column
    // of the samples query; colBookmarks has none.
    dxdbGrid->SetColumns(
        {{QStringLiteral("colTime"), QStringLiteral("SAMPLETIME"), QString()},
         {QStringLiteral("colDepth"), QStringLiteral("ALTITUDE"), QString()},
         {QStringLiteral("colTemp"), QStringLiteral("TEMPERATURE"), QString()},
         {QStringLiteral("colAir"), QStringLiteral("D_CUSTOM3"), QString()},
         {QStringLiteral("colSAC"), QStringLiteral("D_CUSTOM2"), QString()},
         {QStringLiteral("colBookmarks"), QString(), QString(), false},
         {QStringLiteral("colAnnotations"), QStringLiteral("NOTE"), QString(), false}});
    dxdbGrid->SetKeyField(QStringLiteral("TRACKPOINTID"));
    layout->addWidget(dxdbGrid, 1);
}

// Lays out three like rows, one for each mixture, under a row of headings. The warning starts
// hidden, and SelectionChanged decides when it shows.
void TfraSimuDetails::BuildNitroxTab()
{
    auto *layout = new QVBoxLayout(TabSheet6);
    lblNitroxWarn = new QLabel(TabSheet6);
    lblNitroxWarn->setObjectName(QStringLiteral("lblNitroxWarn"));
    QPalette warn = lblNitroxWarn->palette();
    warn.setColor(QPalette::WindowText, Qt::red);
    lblNitroxWarn->setPalette(warn);
    lblNitroxWarn->hide();
    layout->addWidget(lblNitroxWarn);
    ScrollBox2 = new QScrollArea(TabSheet6);
    ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
    ScrollBox2->setWidgetResizable(true);
    // Has no parent here; setWidget below hands it over to the scroll area, which then owns it.
    auto *inner = new QWidget;
    auto *grid = new QGridLayout(inner);
    for (int c = 0; c < static_cast<int>(m_mixHeadings.size()); ++c) {
        auto *heading = m_mixHeadings[static_cast<std::size_t>(c)] = new QLabel(inner);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        grid->addWidget(heading, 0, c);
    }
    // Addresses of the member pointers, so that one loop can create the widgets and store them in
    // their separate members.
    TDBCheckBox **checks[] = {&dxchkMix1, &dxchkMix2, &dxchkMix3};
    TDBSpinEdit **oxygens[] = {&dxOxygen, &dxOxygen2, &dxOxygen3};
    TDBSpinEdit **po2s[] = {&dxPO2_1, &dxPO2_2, &dxPO2_3};
    TDBEdit **times[] = {&dxTime1, &dxTime2, &dxTime3};
    QLineEdit **depths[] = {&editMaxDepth1, &editMaxDepth2, &editMaxDepth3};
    // Mixture k goes into grid row k + 1, because row 0 holds the headings. Oxygen is limited to
    // 21 to 99, PO2 to 0.5 to 1.6 in steps of 0.1, and the depth is read-only because it is
    // computed.
    for (int k = 0; k < 3; ++k) {
        *checks[k] = new TDBCheckBox(inner);
        *oxygens[k] = new TDBSpinEdit(inner);
        (*oxygens[k])->SetLimits(21, 99);
        *po2s[k] = new TDBSpinEdit(inner);
        (*po2s[k])->SetDecimals(2);
        (*po2s[k])->SetLimits(0.5, 1.6);
        (*po2s[k])->SetIncrement(0.1);
        *times[k] = new TDBEdit(inner);
        *depths[k] = new QLineEdit(inner);
        (*depths[k])->setReadOnly(true);
        grid->addWidget(*checks[k], k + 1, 0);
        grid->addWidget(*oxygens[k], k + 1, 1);
        grid->addWidget(*po2s[k], k + 1, 2);
        grid->addWidget(*times[k], k + 1, 3);
        grid->addWidget(*depths[k], k + 1, 4);
    }
    // The empty row under the mixtures takes the spare height, so the three rows stay together at
    // the top.
    grid->setRowStretch(4, 1);
    ScrollBox2->setWidget(inner);
    layout->addWidget(ScrollBox2, 1);
}

// Ties the controls of each mixture to the columns behind them, so that loops can treat the three
// alike. The column names must agree with the bindings in SetDB, because UpdateMixes clears by
// name what the editors show.
std::array<TfraSimuDetails::Mix, 3> TfraSimuDetails::Mixes() const
{
    return {
        {{dxchkMix1, dxOxygen, dxPO2_1, dxTime1, editMaxDepth1, "I_CUSTOM8", "D_CUSTOM6", "T_CUSTOM12"},
         {dxchkMix2, dxOxygen2, dxPO2_2, dxTime2, editMaxDepth2, "I_CUSTOM9", "D_CUSTOM7", "T_CUSTOM13"},
         {dxchkMix3, dxOxygen3, dxPO2_3, dxTime3, editMaxDepth3, "I_CUSTOM10", "D_CUSTOM8", "T_CUSTOM14"}}};
}

// ----- binding and loading

void TfraSimuDetails::SetDB(TNembo9Data *dataModule)
{
    GuardedCall("TfraSimuDetails::SetDB -> ", [&] {
        // Binding may set off the editors' handlers. While this flag is up, SelectionChanged and
        // ReCalcAllHeaderValues return without writing.
        const FlagOn loading(Loading);
        DataModule = dataModule;
        // Without a data module or a tree slot the source is null, and the loops below hand that
        // null to every editor and label.
        ItemSource = dataModule != nullptr && dataModule->TreeSlot >= 0
                         ? dataModule->GetDataSetSource(dataModule->TreeSlot)
                         : nullptr;
        struct Binding {
            TDBEditorBinding *editor;
            const char *column;
        };
        const Binding editors[] = {
            {dxDCModel, "T_CUSTOM1"},      {dbSimSampleRate, "I_CUSTOM4"}, {dxCylSize, "D_CUSTOM11"},
            {dxCylWorkPres, "D_CUSTOM12"}, {dxCylStartPres, "D_CUSTOM13"}, {dxCylEndPres, "D_CUSTOM14"},
            {dxCylUnit, "I_CUSTOM6"},      {dxSACRate, "D_CUSTOM4"},       {dxWaterTempMax, "I_CUSTOM14"},
            {dxchkMix1, "B_CUSTOM3"},      {dxchkMix2, "B_CUSTOM4"},       {dxchkMix3, "B_CUSTOM5"},
            {dxOxygen, "I_CUSTOM8"},       {dxOxygen2, "I_CUSTOM9"},       {dxOxygen3, "I_CUSTOM10"},
            {dxPO2_1, "D_CUSTOM6"},        {dxPO2_2, "D_CUSTOM7"},         {dxPO2_3, "D_CUSTOM8"},
            {dxTime1, "T_CUSTOM12"},       {dxTime2, "T_CUSTOM13"},        {dxTime3, "T_CUSTOM14"},
        };
        for (const Binding &b : editors) {
            b.editor->SetDataField(QLatin1String(b.column));
            b.editor->SetDataSource(ItemSource);
        }
        // D_CUSTOM9 appears twice because the maximum depth is shown on both the details and the
        // profile tab.
        const std::pair<TDBLabel *, const char *> labels[] = {{dblblDiveNumber, "I_CUSTOM11"},
                                                              {dblblMaxDepth2, "D_CUSTOM9"},
                                                              {dblblDuration, "DISTANCE"},
                                                              {dblblMaxDepth, "D_CUSTOM9"},
                                                              {dblblAvgDepth, "D_CUSTOM10"}};
        for (const auto &[label, column] : labels) {
            label->SetDataField(QLatin1String(column));
            label->SetDataSource(ItemSource);
        }
        if (ItemSource != nullptr)
            if (TField *temperature = ItemSource->DataSet()->FindField(QStringLiteral("I_CUSTOM14"))) {
                // Puts the data module's converter between the stored temperature and its text,
                // for reading and for typing. The module cannot be null here, since the source was
                // taken from it.
                temperature->OnGetText = dataModule->GetHandler(&MQZDataConverter::TemperatureGetText);
                temperature->OnSetText = dataModule->SetHandler(&MQZDataConverter::TemperatureSetText);
            }
        InitSettings();
    });
}

// Shows the simulation at the tree's current row. A call that arrives while LoadSamples is running
// is dropped, so loading cannot set itself off again.
void TfraSimuDetails::ReLoad()
{
    if (LoadingSamples || DataModule == nullptr)
        return;
    GuardedCall("TfraSimuDetails::ReLoad -> ", [&] {
        // Setting the rows below may report a change. With this flag up, SelectionChanged does not
        // write the values just read back into the data.
        const FlagOn reloading(Reloading);
        const int tree = DataModule->TreeSlot;
        // From here on ItemID says which simulation the page shows. OnItemRow compares it with the
        // tree's row before other methods write.
        ItemID = DataModule->ReadField(tree, QStringLiteral("ITEMID")).toInt();
        // Kept as shown, so that dxSurfaceTimeExit can tell whether something was typed.
        m_shownSurfaceText = SurfaceText(DataModule->ReadField(tree, QStringLiteral("D_CUSTOM1")).toDouble());
        dxSurfaceTime->SetText(m_shownSurfaceText);
        // A stored value without an item chooses nothing; the row does not keep the previous simulation's
        // choice.
        const auto choose = [&](TfraKelvSettingsUnits *row, int value) {
            if (row->Item(value) != nullptr)
                row->SelectItem(value);
            else
                row->ClearSelection();
        };
        choose(GasModelSet, DataModule->ReadField(tree, QStringLiteral("I_CUSTOM1")).toInt());
        choose(altmodeSet, DataModule->ReadField(tree, QStringLiteral("I_CUSTOM2")).toInt());
        choose(pmodeSet, DataModule->ReadField(tree, QStringLiteral("I_CUSTOM3")).toInt());
        choose(RGBMSet, DataModule->ReadField(tree, QStringLiteral("I_CUSTOM7")).toInt());
        // The flag is turned into an item number, the reverse of what SelectionChanged does when
        // it stores the row.
        choose(HPSet, DataModule->ReadField(tree, QStringLiteral("B_CUSTOM1")).toBool() ? 1 : 0);
        LoadSamples(ItemID);
        UpdateMixes();
    });
}

// The first call creates the data set, opens it and attaches the grid; later calls run the query
// again in the same slot, so the grid's source and footer remain. If creation fails, SamplesSlot
// is still -1 and the next call tries again.
void TfraSimuDetails::LoadSamples(int itemId)
{
    if (DataModule == nullptr)
        return;
    // The two flags guard different methods: this one keeps ReLoad out, the next one stops
    // SelectionChanged and ReCalcAllHeaderValues.
    const FlagOn loadingSamples(LoadingSamples);
    const FlagOn loading(Loading);
    GuardedCall("TfraSimuDetails::LoadSamples -> ", [&] {
        if (SamplesSlot == -1) {
            SamplesSlot = DataModule->CreateDataSet(kSamplesQuery, nullptr, QString(), QString(), clUseClient,
                                                    ltPessimistic, 1000, ctKeyset, {itemId});
            if (SamplesSlot == -1)
                return; // the data module has reported it
            DataModule->OpenDataSet(SamplesSlot);
            dxdbGrid->SetFooter(QStringLiteral("colDepth"), TDBGridSummary::Max,
                                [this](double metres) { return DataModule->DepthToStr(metres); });
            dxdbGrid->SetDataSource(DataModule->GetDataSetSource(SamplesSlot));
        } else {
            DataModule->RefreshDataSet2(SamplesSlot, kSamplesQuery, {itemId});
        }
        TADODataSet *samples = DataModule->GetDataSet(SamplesSlot);
        if (samples == nullptr)
            return;
        using C = MQZDataConverter;
        // Depth, temperature and time go through the data module's converter in both directions,
        // so the grid shows and accepts the converted texts.
        const struct {
            const char *field;
            C::GetTextHandler get;
            C::SetTextHandler set;
        } handlers[] = {{"ALTITUDE", &C::DepthGetText, &C::DepthSetText},
                        {"TEMPERATURE", &C::TemperatureGetText, &C::TemperatureSetText},
                        {"SAMPLETIME", &C::DurationGetText, &C::DurationSetText}};
        // Runs after a refresh as well as after creation, as both branches above end here. A
        // column that is not found is passed over.
        for (const auto &h : handlers)
            if (TField *field = samples->FindField(QLatin1String(h.field))) {
                field->OnGetText = DataModule->GetHandler(h.get);
                field->OnSetText = DataModule->SetHandler(h.set);
            }
        const int count = DataModule->GetDataSetRecordCount(SamplesSlot);
        // A simulation without samples shows no grid at all.
        dxdbGrid->setVisible(count > 0);
        DataModule->FirstDataSetRecord(SamplesSlot);
    });
}

// ----- the item row

bool TfraSimuDetails::OnItemRow() const
{
    // The tree can move on while the page still shows the earlier simulation. Methods that write
    // to the current row ask here first, so that they do not change another item. The order of the
    // tests matters: nothing is read without a module and a valid slot.
    return DataModule != nullptr && DataModule->TreeSlot >= 0 &&
           DataModule->ReadField(DataModule->TreeSlot, QStringLiteral("ITEMID")).toInt() == ItemID;
}

// Puts a value into the tree's current row without posting it. The caller must have a data module
// and must know that the row is the right one, usually from OnItemRow. An unknown column is
// ignored.
void TfraSimuDetails::SetItemField(const char *column, const QVariant &value)
{
    TADODataSet *items = DataModule->GetDataSet(DataModule->TreeSlot);
    TField *field = items != nullptr ? items->FindField(QLatin1String(column)) : nullptr;
    if (field == nullptr)
        return;
    // A value the row holds already is not written again: the row stays as it is, not in edit state.
    const bool same = value.typeId() == QMetaType::QString ? field->AsString() == value.toString()
                                                           : field->AsFloat() == value.toDouble();
    // Text was compared as text and everything else as a number, so an integer 0 and a stored 0.0
    // count as the same.
    if (!same)
        DataModule->EditDataSetField(DataModule->TreeSlot, QLatin1String(column), value);
}

// Posts only when an edit or insert is open, so callers need not know whether anything was
// changed.
void TfraSimuDetails::PostItemRow()
{
    TADODataSet *items = DataModule->GetDataSet(DataModule->TreeSlot);
    if (items != nullptr && (items->State() == dsEdit || items->State() == dsInsert))
        items->Post();
}

void TfraSimuDetails::SelectionChanged(QObject *)
{
    // Changes made by the page itself while it loads are not the user's and must not be stored.
    if (Loading || Reloading || DataModule == nullptr)
        return;
    GuardedCall("TfraSimuDetails::SelectionChanged:", [&] {
        const int tree = DataModule->TreeSlot;
        // Moves the tree to the shown simulation instead of only checking it. If the row is not
        // found nothing is written, but the owner is still told below.
        if (DataModule->LocateDataSetRecord(tree, QStringLiteral("ITEMID"), ItemID, false, false)) {
            // A row with nothing chosen leaves its stored value as it is (see ReLoad).
            const std::pair<TfraKelvSettingsUnits *, const char *> indexRows[] = {{GasModelSet, "I_CUSTOM1"},
                                                                                  {altmodeSet, "I_CUSTOM2"},
                                                                                  {pmodeSet, "I_CUSTOM3"},
                                                                                  {RGBMSet, "I_CUSTOM7"}};
            for (const auto &[row, column] : indexRows)
                if (row->SelectedIndex != -1)
                    DataModule->EditDataSetField(tree, QLatin1String(column), row->SelectedIndex);
            // The row has two items, so index 1 stores true and index 0 false.
            if (HPSet->SelectedIndex != -1)
                DataModule->EditDataSetField(tree, QStringLiteral("B_CUSTOM1"), HPSet->SelectedIndex != 0);
            PostItemRow();
            // Position 1 in GasModelTexts is nitrox. With nothing chosen the index is -1, which
            // locks the mixtures and shows the warning just as another gas does.
            const bool nitrox = GasModelSet->SelectedIndex == 1;
            ScrollBox2->setEnabled(nitrox);
            lblNitroxWarn->setVisible(!nitrox);
            if (nitrox)
                UpdateMixes();
        }
        if (OnSettingsChanged)
            OnSettingsChanged(this);
    });
}

// Brings each mixture in line with its tick: a ticked one gets its depth limit, an unticked one
// loses its values and is locked.
void TfraSimuDetails::UpdateMixes()
{
    if (DataModule == nullptr)
        return;
    for (const Mix &mix : Mixes()) {
        const bool ticked = mix.check->isChecked();
        if (ticked) {
            // Taken from the editors and not from the stored row, so the limit follows what is on
            // the screen.
            mix.maxDepth->setText(MaxDepthText(static_cast<int>(mix.oxygen->Value()), mix.po2->Value()));
        } else {
            // Without this check the gas values of another item could be wiped after the tree has
            // moved on.
            if (OnItemRow()) {
                // The editors are bound to these same columns, so clearing the row also clears
                // what they show. Values that are already empty leave the row untouched, because
                // SetItemField compares first.
                SetItemField(mix.oxygenColumn, 0);
                SetItemField(mix.po2Column, 0.0);
                SetItemField(mix.timeColumn, QString());
            }
            mix.maxDepth->clear();
        }
        mix.oxygen->setEnabled(ticked);
        mix.po2->setEnabled(ticked);
        mix.time->setEnabled(ticked);
    }
}

QString TfraSimuDetails::MaxDepthText(int oxygenPercent, double maxPO2) const
{
    // No oxygen gives no limit, and the empty text shows that.
    if (oxygenPercent <= 0 || DataModule == nullptr)
        return QString();
    // The oxygen fraction enters with one percent more, so the depth stays on the safe side.
    const double metres = maxPO2 * 10.0584 / ((oxygenPercent + 1) * 0.01) - 10.0584;
    // For 32 % and a PO2 of 1.4 the sum is 1.4 * 10.0584 / 0.33 - 10.0584, about 32.6 m; with 0.32
    // it would be about 33.9 m. DepthToStr turns the metres into the text to show.
    return DataModule->DepthToStr(metres);
}

// Runs at the end of SetDB and replaces the caption width of 100 that the rows got when they were
// built.
void TfraSimuDetails::InitSettings()
{
    GuardedCall("TfraSimuDetails::InitSettings -> ", [&] {
        for (TfraKelvSettingsUnits *row : {GasModelSet, altmodeSet, pmodeSet, RGBMSet, HPSet})
            row->SetCaptionWidth(300);
    });
}

// ----- handlers

void TfraSimuDetails::PostLogChangesOnEnter(QObject *, int &key)
{
    // Both Enter keys count, the main one and the one on the number pad. The key is only read and
    // not changed, although it is passed by reference.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || DataModule == nullptr)
        return;
    GuardedCall("TfraSimuDetails::PostLogChangesOnEnter -> ", [&] {
        if (!OnItemRow())
            return;
        for (const Mix &mix : Mixes()) {
            // The mixture times are kept as text, so anything can be typed there. Before posting,
            // each is read as a number and written back in the regional form.
            const QString number = platform::FloatToStr(MakeDouble(mix.time->Text(), false));
            // A time that already has this form is left alone, so the row is not edited for
            // nothing.
            if (mix.time->Text() != number) {
                mix.time->SetText(number);
                SetItemField(mix.timeColumn, number);
            }
        }
        // Posts whatever is pending in the row, including edits made in the other bound fields.
        PostItemRow();
    });
}

// Gives all samples of the simulation the one water temperature of the item row, then posts the
// row and updates the mixtures. Without a samples slot there is nothing to do it for.
void TfraSimuDetails::postLoghanges(QObject *)
{
    if (DataModule == nullptr || SamplesSlot == -1)
        return;
    GuardedCall("TfraSimuDetails::postLoghanges -> ", [&] {
        const int temperature =
            DataModule->ReadField(DataModule->TreeSlot, QStringLiteral("I_CUSTOM14")).toInt();
        // This statement goes past the open samples data set, which would go on showing the old
        // temperatures; the LoadSamples call after it fetches the new ones.
        DataModule->ExecQuery(QStringLiteral("UPDATE TRACKPOINTS SET TEMPERATURE = ? WHERE LOGID = ?"),
                              {temperature, ItemID});
        LoadSamples(ItemID);
        PostItemRow();
        UpdateMixes();
    });
}

// Only warns and changes no text. For "01:75.30" it beeps because of the 7 at position 3 and
// selects that digit, so the next key typed replaces it.
void TfraSimuDetails::dxSurfaceTimeChange(QObject *)
{
    GuardedCall("TfraSimuDetails::dxSurfaceTimeChange :", [&] {
        const QString text = dxSurfaceTime->Text();
        // Tens of minutes, then tens of seconds: more than 5 is no time.
        for (int place : {3, 6})
            if (place < text.size() && text[place].isDigit() && text[place].digitValue() > 5) {
                if (Beep)
                    Beep();
                // When both places are wrong there are two beeps, and the selection ends on the
                // later one.
                dxSurfaceTime->setSelection(place, 1);
            }
    });
}

void TfraSimuDetails::dxSurfaceTimeExit(QObject *)
{
    if (DataModule == nullptr)
        return;
    GuardedCall("TfraSimuDetails::dxSurfaceTimeExit :", [&] {
        QString text = dxSurfaceTime->Text();
        // Places left blank in the mask count as zeros.
        text.replace(QLatin1Char(' '), QLatin1Char('0'));
        // Leaving the field without typing keeps the stored value, also one the mask cannot show exactly
        // (fractions of a second, 100 hours or more).
        if (text == QString(m_shownSurfaceText).replace(QLatin1Char(' '), QLatin1Char('0')))
            return;
        const double seconds = TimeToSec(StrFiToTime(text));
        const int tree = DataModule->TreeSlot;
        // A different text can still mean the stored time, and then the row is not edited.
        if (seconds == DataModule->ReadField(tree, QStringLiteral("D_CUSTOM1")).toDouble())
            return;
        {
            // The refresh and the search below move the data set about, and the controls bound to
            // it should not follow each step. The block ends the silence before the shown text is
            // updated.
            const ControlsOff quiet(DataModule->GetDataSet(tree));
            DataModule->EditDataSetField(tree, QStringLiteral("D_CUSTOM1"), seconds);
            DataModule->RefreshDataSet1(tree);
            // Puts the tree back on the shown simulation after the refresh, which need not leave
            // it there.
            DataModule->LocateDataSetRecord(tree, QStringLiteral("ITEMID"), ItemID, false, false);
        }
        // The new text becomes the one to compare with, so leaving the field again without typing
        // does nothing.
        m_shownSurfaceText = text;
    });
}

// Stores the new rate in the item row and then spaces all samples of the profile by it, keeping
// their order.
void TfraSimuDetails::dbSimSampleRateChange(QObject *)
{
    if (DataModule == nullptr)
        return;
    GuardedCall("TfraSimuDetails::dbSimSampleRateChange -> ", [&] {
        // The number at the front of the chosen text counts, so "10 sec" gives 10.
        const int rate = static_cast<int>(MakeDouble(dbSimSampleRate->Text(), false));
        // No rate, no re-timing: every sample would fall on 0 s.
        if (rate <= 0 || !OnItemRow())
            return;
        const int tree = DataModule->TreeSlot;
        {
            // The inner block lets the tree's controls hear of the change before the work on the
            // samples begins.
            const ControlsOff quiet(DataModule->GetDataSet(tree));
            DataModule->EditDataSetField(tree, QStringLiteral("I_CUSTOM4"), rate);
            PostItemRow();
        }
        if (SamplesSlot != -1) {
            TADODataSet *samples = DataModule->GetDataSet(SamplesSlot);
            const ControlsOff quiet(samples);
            // One transaction: one disk sync for the whole profile instead of one per sample.
            const bool inTransaction = DataModule->BeginTransaction();
            // An error in the loop must not leave the transaction open, so it is closed in the
            // handler and the error passed on.
            try {
                // The count is taken once before the loop, because the rows are rewritten while it
                // runs.
                const int count = DataModule->GetDataSetRecordCount(SamplesSlot);
                DataModule->FirstDataSetRecord(SamplesSlot);
                for (int k = 1; k <= count; ++k) {
                    // The first sample falls on one interval and not on 0: with a rate of 10,
                    // three samples get 10, 20 and 30 seconds.
                    DataModule->EditDataSetField(SamplesSlot, QStringLiteral("SAMPLETIME"), k * rate);
                    // The same time as a fraction of a day, which has 86400 seconds: 10 seconds
                    // are about 0.000116.
                    DataModule->EditDataSetField(SamplesSlot, QStringLiteral("POINTTIME"),
                                                 k * rate / 86400.0);
                    DataModule->NextDataSetRecord(SamplesSlot); // posts the row
                }
                // After the last sample there is no further row to move to, so an edit that is
                // still open is posted here.
                if (samples != nullptr && samples->State() == dsEdit)
                    samples->Post();
            } catch (...) {
                if (inTransaction)
                    DataModule->CommitTransaction(); // what was written stays written
                throw;
            }
            // Only a transaction that was begun here is ended here.
            if (inTransaction)
                DataModule->CommitTransaction();
        }
        if (OnSettingsChanged)
            OnSettingsChanged(this);
    });
}

// Stores the edited sample, lets the owner react, and then puts the grid back where the user was
// working.
void TfraSimuDetails::dxdbGridEdited(QObject *, int node)
{
    GuardedCall("TfraSimuDetails::dxdbGridEdited -> ", [&] {
        // Posted first, so that the owner's callback finds the new value in the data and not in an
        // open edit.
        TADODataSet *samples = dxdbGrid->DataSet();
        if (samples != nullptr && samples->State() == dsEdit)
            samples->Post();
        // Read before the callback, which may scroll the grid.
        const int top = dxdbGrid->TopRow();
        if (OnSettingsChanged) {
            OnSettingsChanged(this);
            // The owner's refresh may have moved the grid; it keeps its place.
            dxdbGrid->GoFirst();
            dxdbGrid->SetFocusedRow(node);
            dxdbGrid->SetTopRow(top);
        }
        // Maximum and average depend on the depths alone, so an edit in another column needs no
        // new calculation.
        TField *focused = dxdbGrid->FocusedField();
        if (focused != nullptr &&
            focused->FieldName().compare(dxdbGrid->ColumnFieldName(QStringLiteral("colDepth")),
                                         Qt::CaseInsensitive) == 0)
            ReCalcAllHeaderValues();
    });
}

void TfraSimuDetails::dxdbGridCustomDrawCell(QObject *, const QModelIndex &, bool selected, bool gridFocused)
{
    // A selected cell drawn while the grid has no focus is taken as the sign to bring the figures
    // up to date. The queued flag lets the other cells of the same paint pass without asking
    // again.
    if (SamplesSlot == -1 || !selected || gridFocused || m_recalcQueued)
        return;
    // Changing the item row from inside a paint would start another paint: the work runs right after it,
    // once however many cells this paint draws.
    m_recalcQueued = true;
    // With this object as its context the timer does not fire once the page has been destroyed.
    // The flag is cleared before the work, so a repaint caused by it can ask once more; that comes
    // to rest because SetItemField writes nothing when the values are equal.
    QTimer::singleShot(0, this, [this] {
        m_recalcQueued = false;
        ReCalcAllHeaderValues();
    });
}

// Works out the maximum and average depth from the grid's rows and puts them into the item row. It
// uses what the grid shows, so the numbers are first in the user's unit.
void TfraSimuDetails::ReCalcAllHeaderValues()
{
    // An empty grid must stop here, as the average divides by the number of rows.
    if (Loading || DataModule == nullptr || dxdbGrid->RowCount() == 0)
        return;
    GuardedCall("TfraSimuDetails::ReCalcAllHeaderValues :", [&] {
        // The queued run may come after the tree moved on: only the shown simulation's row is written.
        if (!OnItemRow())
            return;
        const int rows = dxdbGrid->RowCount();
        double maximum = 0;
        double sum = 0;
        for (int r = 0; r < rows; ++r) {
            // The cells are written with a point whatever the regional separator.
            const double depth = MakeDouble(dxdbGrid->CellText(r, QStringLiteral("colDepth")), true);
            // The first row sets the starting value, so the maximum is a depth from the grid even
            // if all of them are below zero.
            maximum = r == 0 ? depth : std::max(maximum, depth);
            sum += depth;
        }
        double average = sum / rows;
        // Unit 1 is feet. The row holds metres, so a maximum shown as 30 ft is stored as 9.144.
        if (DataModule->DepthUnit == 1) {
            maximum *= UnitFactors::MetresPerFoot;
            average *= UnitFactors::MetresPerFoot;
        }
        // No post follows here; the row is saved by one of the methods that call PostItemRow.
        SetItemField("D_CUSTOM9", maximum);
        SetItemField("D_CUSTOM10", average);
    });
}

// Gathers the cylinder and dive figures, has the SAC values written to the samples and loads these
// again. It has its own try block, so the button and the cursor come back on either way out.
void TfraSimuDetails::btnCalculateClick(QObject *)
{
    if (DataModule == nullptr)
        return;
    // Override cursors are stacked, so this call needs exactly one restore at the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    btnCalculate->setEnabled(false);
    try {
        const int tree = DataModule->TreeSlot;
        // Reads the stored row and not the editors, so the calculation uses the values as the data
        // set has them.
        const auto number = [&](const char *column) {
            return DataModule->ReadField(tree, QLatin1String(column)).toDouble();
        };
        SimulationSacInput input;
        input.startPressure = number("D_CUSTOM13");
        input.workPressure = number("D_CUSTOM12");
        input.endPressure = number("D_CUSTOM14");
        // The cast cuts off decimals: a size of 11.1 goes in as 11.
        input.cylinderSize = static_cast<int>(number("D_CUSTOM11"));
        input.cylinderUnits = static_cast<int>(number("I_CUSTOM6"));
        // The interval is the one figure taken from the field's text, read the same way as in
        // dbSimSampleRateChange.
        input.sampleInterval = static_cast<int>(MakeDouble(dbSimSampleRate->Text(), false));
        input.waterTemperature = static_cast<int>(number("I_CUSTOM14"));
        // This is the average that ReCalcAllHeaderValues keeps up to date from the depth column.
        input.averageDepth = number("D_CUSTOM10");
        WriteSimulationSac(*DataModule, DataModule->QuerySlot, ItemID, input);
        // The grid shows what is stored now.
        if (SamplesSlot != -1)
            LoadSamples(ItemID);
        // A callback of its own, apart from OnSettingsChanged, because here the samples have
        // changed and not the settings.
        if (OnSamplesRecalculated)
            OnSamplesRecalculated(this);
    } catch (...) {
        // Every exception ends here and is reported, so the two lines after the block are reached
        // in that case too.
        ReportCurrentException(FixString(16006));
    }
    btnCalculate->setEnabled(true);
    QApplication::restoreOverrideCursor();
}
