// The log details page: loading a dive into its controls (SetValues and its steps, ReLoad), with the
// log's first cylinder made from its row and the mean depth repaired from its samples.
#include "TfraLogDetails.h"
#include "TfraLogDetailsParts.h"

#include "DiveCalculators.h"
#include "datastore/Nembo9Log.h"
#include "datastore/TLog.h"
#include "datastore/TNembo9Data.h"
#include "datastore/ZyloDateTime.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/widgets/GuardedCall.h"

#include "Common/SDK/DiveComputer/SwToolkit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace
{

// Fills the page from one ITEMS row and its GasChanges rows. SetValues is the entry and runs the
// steps in a fixed order: queries, field handlers, editor binding, mode switches, pick lists, then
// figures, tabs and samples. The steps share the data sets behind FLogSlot and FCylinderSlot and
// members such as FLogId, FManualLog and FSampleInterval. FLoading marks a load in progress, and a
// second call during that time returns early. The data module's QuerySlot is a scratch slot that
// several steps overwrite, so each result must be consumed before the next query.
constexpr int kGasNitrox = 1;
constexpr int kGasFree = 3;
// The model codes whose display names decide which mix and oxygen fields a log shows.
constexpr int kModelNembo9 = 14;
constexpr int kModelNembo4 = 18;
constexpr int kModelNameText = 14000;
// Cylinders.Name holds at most this many characters.
constexpr int kCylinderNameLength = 20;

// Older files stored pressures 10000 times and sizes 100000 times too large.
int UnscaledPressure(int pressure)
{
    // Integer division drops any remainder, and the limit itself counts as a plain value: 2320000
    // becomes 232, while 232 and 1000000 come back unchanged.
    return pressure > 1000000 ? pressure / 10000 : pressure;
}

double UnscaledSize(double size)
{
    // Only sizes above the limit are scaled, so 1200000 becomes 12 and a stored 12 stays 12.
    return size > 100000 ? size * 0.00001 : size;
}

int Truncated(const TField *field)
{
    // The cast cuts toward zero instead of rounding: a stored 199.9 gives 199.
    return static_cast<int>(field->AsFloat());
}

} // namespace

// A linkId below 1 stands for no link, and the log then links to itself: SetValues(57, 0) leaves
// FLinkId at 57. Without a data module, or while another load runs, the call only resets
// FManualLog and locks two controls.
void TfraLogDetails::SetValues(int logId, int linkId)
{
    FManualLog = false;
    // Both controls stay locked until the row is known to be a manual log, so a load that stops
    // early leaves them closed.
    dxGasModel->setEnabled(false);
    dxDiveTime->setEnabled(false);
    if (FLoading || m_data == nullptr)
        return;
    FChanged = false;
    // The guard is cleared on every way out, the early stops and a failure included.
    const logdetails::FlagSet loading(FLoading);
    FLogId = logId;
    FLinkId = linkId >= 1 ? linkId : logId;

    GuardedCall("TfraLogDetails::SetValues: ", [&] {
        if (!LoadLogRow(logId))
            return;
        int cylinders = 0;
        if (!LoadCylinders(logId, cylinders))
            return;
        // CreateFirstCylinder refreshes the cylinder slot, but the local count stays 0. The tab
        // step further down therefore asks the data set for its record count again.
        if (cylinders == 0)
            CreateFirstCylinder(logId);
        // The handlers go on before the editors are bound, so that they are in place when the
        // editors show the row.
        AttachLogHandlers();
        AttachCylinderHandlers();
        BindEditors();

        TADODataSet *log = LogDataSet();
        TField *gasField = log->FieldByName(QStringLiteral("I_CUSTOM1"));
        // -1 keeps an unset model apart from a stored 0; ShowGasModel turns it into an empty
        // selection.
        const int gasModel = gasField->IsNull() ? -1 : gasField->AsInteger();
        ShowGasModel(gasModel);
        ShowModelFields();
        FManualLog = log->FieldByName(QStringLiteral("I_CUSTOM27"))->AsInteger() != 0;
        dxGasModel->setEnabled(FManualLog);
        dxDiveTime->setEnabled(FManualLog);
        SetupPickLists();

        DBRE_Notes->setPlainText(log->FieldByName(QStringLiteral("MEMO"))->AsString());
        // Filling the box raises its change signal, so the edited mark is cleared only after the
        // fill.
        m_notesEdited = false;
        // Qt cannot recognise a repeated connection to a lambda. Connecting at each load would
        // call DiveDateTimeExit several times for one edit, once for each load so far.
        if (!m_pickersBound) {
            m_pickersBound = true;
            connect(dteDiveDate, &QDateTimeEdit::editingFinished, this,
                    [this] { DiveDateTimeExit(dteDiveDate); });
            connect(dteDiveTime, &QDateTimeEdit::editingFinished, this,
                    [this] { DiveDateTimeExit(dteDiveTime); });
        }
        PrimeCylinderFigures();
        if (!log->IsEmpty()) {
            const QDateTime start = log->FieldByName(QStringLiteral("STARTTIME"))->AsDateTime().ToQDateTime();
            dteDiveDate->setDateTime(start);
            dteDiveTime->setDateTime(start);
            ShowDepths();
        }
        dxSurfaceTime->setText(
            SecToTimeStr(log->FieldByName(QStringLiteral("D_CUSTOM1"))->AsFloat(), false, true));
        dxDiveTime->setText(
            SecToTimeStr(log->FieldByName(QStringLiteral("DISTANCE"))->AsFloat(), false, true));
        // Called directly because the outcome depends on FManualLog as well as on the box, so it
        // must follow the binding and the reading of I_CUSTOM27. It can reopen the dive time
        // locked above: a log that is not manual but has no profile gets it editable.
        dxchkNoProfileChange(dxchkNoProfile);
        // Lifted before the scope ends, so the tab and sample steps below run with the page no
        // longer marked as loading.
        FLoading = false;

        // I_CUSTOM8, I_CUSTOM9 and I_CUSTOM10 land at the indices 0, 1 and 2. The first then seeds
        // the shared calculator, and edtOxygen accepts input only while it is 0.
        for (int i = 0; i < 3; ++i)
            FMixOxygen[i] =
                static_cast<int>(log->FieldByName(QStringLiteral("I_CUSTOM%1").arg(8 + i))->AsFloat());
        Varvik::SwToolkit::TSingleton<CylinderInfoCalculator>::instance()->SetStartMix(FMixOxygen[0]);
        edtOxygen->setEnabled(FMixOxygen[0] == 0);
        ClearCylinderTabs();
        CreateCylinderTabs(m_data->GetDataSetRecordCount(FCylinderSlot));
        ShowCylinder(0);

        ReLoad(logId);
        // ReLoad fetches samples only with the profile page open, so the slot may still be
        // negative or its data set empty here.
        if (FSamplesSlot >= 0 && !m_data->GetDataSet(FSamplesSlot)->IsEmpty()) {
            dxdbGrid->setVisible(!dxchkNoProfile->isChecked());
            dxdbGrid->selectRow(0);
        }
        RepairMeanDepth(logId);
        ShowSkippedSamples(logId);
        panFreeDive->setVisible(gasModel == kGasFree);
        // The samples are loaded whichever page is open, since ReLoad skips them away from the
        // profile page.
        if (gasModel == kGasFree) {
            LoadSamples(logId);
            ShowFreeDiveRates();
        }
    });
}

// Only a negative query result or a missing source stops the load. An id without a row passes, so
// later steps such as CreateFirstCylinder and RepairMeanDepth test for an empty data set
// themselves.
bool TfraLogDetails::LoadLogRow(int logId)
{
    FSQL = QStringLiteral("SELECT * FROM ITEMS WHERE USERID = ? AND TYPE = ? AND ITEMID = ?");
    if (QueryInSlot(FLogSlot, FSQL, {m_data->CurrentUserId, static_cast<int>(ikDiveLog), logId}) < 0)
        return false;
    FLogSource = m_data->GetDataSetSource(FLogSlot);
    return FLogSource != nullptr;
}

// Hands back the row count through count, with a negative value for a failed query. Zero rows is a
// success, which SetValues answers by creating a cylinder. The order by GasChangeID keeps the tabs
// in the same sequence at each load.
bool TfraLogDetails::LoadCylinders(int logId, int &count)
{
    FSQL = QStringLiteral("SELECT * FROM GasChanges WHERE USERID = ? AND LOGID = ? ORDER BY GasChangeID");
    count = QueryInSlot(FCylinderSlot, FSQL, {m_data->CurrentUserId, logId});
    return count >= 0 && CylinderDataSet() != nullptr;
}

// Builds a GasChanges row from the log's own columns, saves it, and adds a predefined cylinder if
// the description names a new one. An empty log creates nothing, and a failed save ends the method
// before the predefined list is touched.
void TfraLogDetails::CreateFirstCylinder(int logId)
{
    TADODataSet *log = LogDataSet();
    if (log->IsEmpty())
        return;
    auto field = [log](const char *name) { return log->FieldByName(QString::fromLatin1(name)); };
    QZCylinderInfo cylinder;
    cylinder.logId = logId;
    cylinder.oxygenMix = Truncated(field("I_CUSTOM8"));
    // A mix of 0 is replaced by 21, the oxygen percentage of air.
    if (cylinder.oxygenMix == 0)
        cylinder.oxygenMix = 21;
    cylinder.avgDepth = field("D_CUSTOM10")->AsFloat();
    cylinder.diveTime = Truncated(field("DISTANCE"));
    cylinder.startPressure = Truncated(field("D_CUSTOM13"));
    cylinder.endPressure = Truncated(field("D_CUSTOM14"));
    cylinder.workPressure = Truncated(field("D_CUSTOM12"));
    cylinder.cylinderSize = field("D_CUSTOM11")->AsFloat();
    cylinder.cylinderUnits = field("I_CUSTOM6")->AsInteger() != 0;
    cylinder.notes = field("T_CUSTOM7")->AsString();

    // Starts at -1 so that a save which never sets the result counts as failed; 0 is the one value
    // taken as success.
    int insertResult = -1;
    m_data->SaveGasChanges({cylinder}, insertResult);
    if (insertResult != 0)
        return;
    // The slot was read while the table had no row for this log; without the refresh the editors
    // and tabs would not see the new cylinder.
    m_data->RefreshDataSet1(FCylinderSlot);

    // The description joins the user's predefined cylinders once. An empty one would put an unnamed
    // cylinder into the list at the first showing of every downloaded dive, and a longer one does not fit
    // the name column.
    const QString name = cylinder.notes;
    // Trimming serves only the test for a blank name; the lookup and the insert use the text as it
    // stands. Twenty characters still pass, twenty-one do not.
    if (name.trimmed().isEmpty() || name.size() > kCylinderNameLength)
        return;
    FSQL = QStringLiteral("SELECT Id FROM Cylinders WHERE Owner = ? AND Name = ?");
    // A match for this user ends the method, so a second dive with the same description adds no
    // duplicate.
    if (m_data->RefreshDataSet2(m_data->QuerySlot, FSQL, {m_data->CurrentUserId, name}) > 0)
        return;
    // The records are collected first and written by InsertRecords. Clearing them keeps leftovers
    // of an earlier insert out of this one, and the fields that follow belong to the record just
    // added.
    m_data->ClearRecords();
    m_data->AddRecord();
    m_data->AddField(QStringLiteral("Name"), name);
    m_data->AddField(QStringLiteral("Owner"), m_data->CurrentUserId);
    m_data->AddField(QStringLiteral("Capacity"), cylinder.cylinderSize);
    m_data->AddField(QStringLiteral("Pressure"), cylinder.workPressure);
    // The flag is reversed here: cylinderUnits true is stored as Liters 0, false as Liters 1.
    m_data->AddField(QStringLiteral("Liters"), cylinder.cylinderUnits ? 0 : 1);
    m_data->InsertRecords(QStringLiteral("Cylinders"), QStringLiteral("Id"), true);
    // A negative slot means the predefined list is not open, so there is nothing to refresh.
    if (m_data->CylinderSlot >= 0)
        m_data->RefreshDataSet1(m_data->CylinderSlot);
}

// Puts the converter's display and input handlers on one field. A column the data set lacks is
// skipped. A null set handler installs an empty event, which also removes an input handler left
// from before.
void TfraLogDetails::AttachHandler(TADODataSet *dataSet, const char *name,
                                   MQZDataConverter::GetTextHandler get, MQZDataConverter::SetTextHandler set)
{
    // The handlers belong to the data module's converter, which reads the unit choices at every call.
    if (TField *field = dataSet->FindField(QString::fromLatin1(name))) {
        field->OnGetText = m_data->GetHandler(get);
        field->OnSetText = set != nullptr ? m_data->SetHandler(set) : TField::SetTextEvent();
    }
}

void TfraLogDetails::AttachLogHandlers()
{
    // The handlers sit on the field objects of the current data set, so SetValues attaches them
    // again after each query.
    TADODataSet *log = LogDataSet();
    auto attach = [&](const char *name, MQZDataConverter::GetTextHandler get,
                      MQZDataConverter::SetTextHandler set) { AttachHandler(log, name, get, set); };
    for (const char *depth : {"D_CUSTOM9", "D_CUSTOM10"})
        attach(depth, &MQZDataConverter::DepthGetText, &MQZDataConverter::DepthSetText);
    for (const char *temperature : {"I_CUSTOM13", "I_CUSTOM14", "I_CUSTOM15"})
        attach(temperature, &MQZDataConverter::TemperatureGetText, &MQZDataConverter::TemperatureSetText);
    attach("D_CUSTOM5", &MQZDataConverter::WeightGetText, &MQZDataConverter::WeightSetText);
    // These fields get a display text but no input conversion, hence the null set handler.
    for (const char *coded : {"I_CUSTOM2", "I_CUSTOM3", "I_CUSTOM4", "I_CUSTOM7", "I_CUSTOM8", "I_CUSTOM9",
                              "I_CUSTOM10", "I_CUSTOM12", "B_CUSTOM1", "D_CUSTOM6"})
        attach(coded, &MQZDataConverter::LogFieldGetText, nullptr);
    attach("I_CUSTOM6", &MQZDataConverter::LogFieldGetText, &MQZDataConverter::LogFieldSetText);
    for (const char *pressure : {"D_CUSTOM12", "D_CUSTOM13", "D_CUSTOM14"})
        attach(pressure, &MQZDataConverter::PressureGetText, &MQZDataConverter::PressureSetText);
    attach("DISTANCE", &MQZDataConverter::DurationGetText, nullptr);
}

void TfraLogDetails::AttachCylinderHandlers()
{
    TADODataSet *cylinders = CylinderDataSet();
    auto attach = [&](const char *name, MQZDataConverter::GetTextHandler get,
                      MQZDataConverter::SetTextHandler set) { AttachHandler(cylinders, name, get, set); };
    // The size is converted for display only, while the pressures and the depth below convert in
    // both directions.
    attach("CylinderSize", &MQZDataConverter::CylinderSizeGetText, nullptr);
    for (const char *pressure : {"WorkPressure", "StartPressure", "EndPressure"})
        attach(pressure, &MQZDataConverter::PressureGetText, &MQZDataConverter::PressureSetText);
    attach("CylinderUnits", &MQZDataConverter::LogFieldGetText, &MQZDataConverter::LogFieldSetText);
    attach("AvgDepth", &MQZDataConverter::DepthGetText, &MQZDataConverter::DepthSetText);
}

void TfraLogDetails::BindEditors()
{
    // Binding again to the same source and field only shows the new row.
    auto bind = [](auto *editor, TDataSource *source, const char *field) {
        // A generic lambda lets editors of different classes share these two calls; the source is
        // set before the field name that is looked up in it.
        editor->SetDataSource(source);
        editor->SetDataField(QString::fromLatin1(field));
    };
    TDataSource *log = FLogSource;
    bind(dblblDiveNumber, log, "I_CUSTOM11");
    bind(dxDiveNbrInSerie, log, "I_CUSTOM23");
    bind(dblblMaxDepth, log, "D_CUSTOM9");
    bind(dblblAvgDepth, log, "D_CUSTOM10");
    bind(dblblSerialNbr, log, "T_CUSTOM5");
    bind(dxDCModel, log, "T_CUSTOM1");
    bind(dblblPersonalInfo, log, "T_CUSTOM2");
    bind(dblblAltMode, log, "I_CUSTOM2");
    bind(dblblPMode, log, "I_CUSTOM3");
    bind(dblblSamplerate, log, "I_CUSTOM4");
    bind(dblblRGBM, log, "I_CUSTOM7");
    bind(dblblMix1, log, "I_CUSTOM8");
    bind(dblblMix2, log, "I_CUSTOM9");
    bind(dblblMix3, log, "I_CUSTOM10");
    bind(dblblOLF, log, "I_CUSTOM12");
    bind(dblblHP, log, "B_CUSTOM1");
    bind(dblblSACRate, log, "D_CUSTOM4");
    bind(dxAirTemp, log, "I_CUSTOM13");
    bind(dxWaterTempMax, log, "I_CUSTOM14");
    bind(dxWaterTempEnd, log, "I_CUSTOM15");
    bind(dxWeight, log, "D_CUSTOM5");
    bind(dxchkNoProfile, log, "I_CUSTOM26");
    // This editor shares I_CUSTOM8 with dblblMix1. For a model other than nitrox, ShowGasModel
    // hides that one but only disables this one.
    bind(dxOxygen, log, "I_CUSTOM8");
    bind(dxPO2, log, "D_CUSTOM6");

    TDataSource *cylinder = m_data->GetDataSetSource(FCylinderSlot);
    bind(dxCylSize, cylinder, "CylinderSize");
    bind(dxCylWorkPres, cylinder, "WorkPressure");
    bind(dxCylStartPres, cylinder, "StartPressure");
    bind(dxCylEndPres, cylinder, "EndPressure");
    bind(dxCylUnit, cylinder, "CylinderUnits");
    bind(dxAvgDepth, cylinder, "AvgDepth");
    TADODataSet *cylinders = CylinderDataSet();
    // The cylinder's time is not bound but written as text, so it has to be set again at each
    // load; without a cylinder the box is blanked.
    dxMinutes->setText(
        cylinders->IsEmpty()
            ? QString()
            : SecToTimeStr(cylinders->FieldByName(QStringLiteral("Divetime"))->AsFloat(), false, true));
}

// Switches the controls that depend on the gas model. Model 1 opens the mix and oxygen controls,
// model 3 closes the air tab and the calculate button, and another value such as 2 or -1 does
// neither.
void TfraLogDetails::ShowGasModel(int gasModel)
{
    // A value outside the list, such as -1 or one equal to the count, clears the selection;
    // s_shownGasModel below still keeps the raw value.
    dxGasModel->setCurrentIndex(gasModel >= 0 && gasModel < dxGasModel->count() ? gasModel : -1);
    s_shownGasModel = gasModel;
    const bool nitrox = gasModel == kGasNitrox;
    dxOxygen->setEnabled(nitrox);
    dxPO2->setEnabled(nitrox);
    dblblMix1->setVisible(nitrox);
    dblblMix2->setVisible(nitrox);
    dblblMix3->setVisible(nitrox);
    lblOxygenPer->setVisible(nitrox);
    edtOxygen->setVisible(nitrox);

    const bool free = gasModel == kGasFree;
    QAbstractButton *airTab = PageControlDiveInfo->PageButton(PageControlDiveInfo->PageIndex(TabAir));
    airTab->setEnabled(!free);
    btnCalculate->setEnabled(!free);
    QPalette colours = airTab->palette();
    // The tab button's text colour is set by hand from the page's palette, in both directions, so
    // that a free dive's grey does not stay on for the next dive.
    colours.setColor(QPalette::ButtonText,
                     palette().color(free ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText));
    airTab->setPalette(colours);
}

// Compares the stored model name with the display texts numbered 14018 and 14014, the sums of the
// base and the model codes. Both outcomes are set explicitly, because the widgets keep their state
// from the dive shown before.
void TfraLogDetails::ShowModelFields()
{
    const QString model = LogDataSet()->FieldByName(QStringLiteral("T_CUSTOM1"))->AsString();
    const bool nembo4 = model == FixString(kModelNameText + kModelNembo4);
    lblMix2->setVisible(!nembo4);
    lblMix3->setVisible(!nembo4);
    const bool nembo9 = model == FixString(kModelNameText + kModelNembo9);
    for (QWidget *widget : {static_cast<QWidget *>(lblOxygen), static_cast<QWidget *>(dxOxygen),
                            static_cast<QWidget *>(lblPO2), static_cast<QWidget *>(dxPO2)})
        widget->setVisible(!nembo9);
    btnCalculate->setVisible(true);
}

void TfraLogDetails::SetupPickLists()
{
    SetupLocationList(true);
    SetupCombo(dxWeather, QStringLiteral("T_CUSTOM11"), 39);
    SetupCombo(dxVisibility, QStringLiteral("T_CUSTOM10"), 206);
    SetupCombo(dxDiveBuddy, QStringLiteral("T_CUSTOM8"), 208);
    SetupCombo(dxDiveMaster, QStringLiteral("T_CUSTOM9"), 207);
    SetupCombo(dxBoatName, QStringLiteral("T_CUSTOM6"), 1);
    // The five custom combos pair column and list type by index: i = 0 uses T_CUSTOM12 with list
    // 201, and i = 4 uses T_CUSTOM16 with list 205.
    for (int i = 0; i < 5; ++i)
        SetupCombo(cmbCustom[i], QStringLiteral("T_CUSTOM%1").arg(12 + i), 201 + i);
}

void TfraLogDetails::PrimeCylinderFigures()
{
    TADODataSet *cylinders = CylinderDataSet();
    if (!cylinders->IsEmpty()) {
        auto whole = [cylinders](const char *name) {
            // Pressures are brought to their plain scale while being read, so the members hold the
            // same unit whichever scale the row uses.
            return UnscaledPressure(cylinders->FieldByName(QString::fromLatin1(name))->AsInteger());
        };
        FStartPressure = whole("StartPressure");
        FWorkPressure = whole("WorkPressure");
        FEndPressure = whole("EndPressure");
        FCylinderSize = UnscaledSize(cylinders->FieldByName(QStringLiteral("CylinderSize"))->AsFloat());
    }
    TADODataSet *log = LogDataSet();
    // ShowSkippedSamples takes its interval from this member, so this step has to run before it.
    FSampleInterval = log->IsEmpty() ? 0 : log->FieldByName(QStringLiteral("I_CUSTOM4"))->AsInteger();
}

void TfraLogDetails::ShowDepths()
{
    TADODataSet *log = LogDataSet();
    txtAvgDepth->setText(m_data->DepthToStr(log->FieldByName(QStringLiteral("D_CUSTOM10"))->AsFloat()));
    txtMaxDepth->setText(m_data->DepthToStr(log->FieldByName(QStringLiteral("D_CUSTOM9"))->AsFloat()));
    // Read back from the edits, so the remembered texts match exactly what the edits hold.
    m_shownAvgDepth = txtAvgDepth->text();
    m_shownMaxDepth = txtMaxDepth->text();
    // These two labels take the field's display text instead of DepthToStr; setting them here also
    // brings them up to date after RepairMeanDepth.
    dblblMaxDepth->setText(log->FieldByName(QStringLiteral("D_CUSTOM9"))->DisplayText());
    dblblAvgDepth->setText(log->FieldByName(QStringLiteral("D_CUSTOM10"))->DisplayText());
}

// Acts only on an impossible pair, a mean deeper than the maximum. A maximum of 18 with a mean of
// 24.5 is recomputed, while equal values are left alone. With samples at 0.5, 10 and 14, the first
// falls below the 1.2 limit and the new mean is 12.
void TfraLogDetails::RepairMeanDepth(int logId)
{
    TADODataSet *log = LogDataSet();
    if (log->IsEmpty())
        return;
    TField *maxDepth = log->FieldByName(QStringLiteral("D_CUSTOM9"));
    TField *meanDepth = log->FieldByName(QStringLiteral("D_CUSTOM10"));
    if (!(maxDepth->AsFloat() < meanDepth->AsFloat()))
        return;
    // The mean of the samples below the surface zone; the shared query slot is read at once.
    FSQL = QStringLiteral(
        "SELECT AVG(ALTITUDE) AS AVGDEPTH FROM TRACKPOINTS WHERE LOGID = ? AND ALTITUDE >= 1.2");
    if (m_data->RefreshDataSet2(m_data->QuerySlot, FSQL, {logId}) <= 0)
        return;
    const double mean = m_data->ReadField(m_data->QuerySlot, QStringLiteral("AVGDEPTH")).toDouble();
    log->Edit();
    meanDepth->SetAsFloat(mean);
    log->Post();
    // The editors show the repaired mean, so that a later save does not write the old one back.
    ShowDepths();
}

void TfraLogDetails::ShowSkippedSamples(int logId)
{
    // Hidden first, so that a message from the dive shown before does not remain when a later
    // check returns early.
    lblModelStatus->hide();
    TADODataSet *log = LogDataSet();
    if (log->IsEmpty())
        return;
    // The depths as the chart hands them to the model, each with the dive's sample interval; the shared
    // query slot is read at once.
    FSQL = QStringLiteral("SELECT ALTITUDE FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME");
    if (m_data->RefreshDataSet2(m_data->QuerySlot, FSQL, {logId}) <= 0)
        return;
    std::vector<double> depthsFt;
    TADODataSet *samples = m_data->GetDataSet(m_data->QuerySlot);
    // Stored depths are in metres and the model text needs feet, so 10 becomes about 32.8. The
    // loop walks the shared slot, so no other query may use that slot until it ends.
    for (samples->First(); !samples->Eof(); samples->Next())
        depthsFt.push_back(samples->FieldByName(QStringLiteral("ALTITUDE"))->AsFloat() *
                           UnitFactors::FeetPerMetre);
    const QString text = QString::fromStdString(SkippedSamplesText(depthsFt, FSampleInterval));
    // An empty text means there is nothing to report, and the label stays hidden.
    if (text.isEmpty())
        return;
    lblModelStatus->setText(text);
    lblModelStatus->show();
    TLog(QStringLiteral("Dive log %1: %2").arg(logId).arg(text));
}

// Refreshes what hangs on the log besides its own row. Samples and gear are fetched only while
// their page is the active one, which spares the queries otherwise; the annotations and the SAC
// figure are renewed on both paths.
void TfraLogDetails::ReLoad(int logId)
{
    GuardedCall("TfraLogDetails::ReLoad: ", [&] {
        // A call arriving while samples are still being read does nothing, so it cannot start a
        // second read inside the first.
        if (FLoadingSamples)
            return;
        if (PageControlDiveInfo->ActivePage() == TabProfile)
            LoadSamples(logId);
        if (PageControlDiveInfo->ActivePage() == TabSheet1)
            LoadGearList(logId);
        LoadAnnotationList(logId);
        CalcSAC();
    });
}

// Runs from SetValues as well as on a change of the box. A manual log keeps its fields editable
// even with a profile; otherwise the box alone decides. The grid depends on the box only.
void TfraLogDetails::dxchkNoProfileChange(QObject *)
{
    // Without a profile the diver gives the dive time and the depths by hand.
    const bool noProfile = dxchkNoProfile->isChecked();
    const bool editable = noProfile || FManualLog;
    dxDiveTime->setEnabled(editable);
    txtMaxDepth->setEnabled(editable);
    txtAvgDepth->setEnabled(editable);
    dxdbGrid->setVisible(!noProfile);
}
