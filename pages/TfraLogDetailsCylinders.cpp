// The log details page: the tabs of the dive's cylinders (at most three GasChanges rows), the figures of
// the cylinder on show, and "Re-calculate", which writes a SAC value (and on request a simulated tank
// pressure) into every sample of the dive.
#include "LogDetailsGasChanges.h"
#include "TfraLogDetails.h"
#include "TfraLogDetailsParts.h"

#include "ChartEvents.h"
#include "DiveCalculators.h"
#include "datastore/LogRequestEvents.h"
#include "datastore/Nembo9Log.h"
#include "datastore/TNembo9Data.h"
#include "datastore/ZyloDateTime.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/RegionalSettings.h"
#include "platform/UserDialogs.h"
#include "shell/DBLookupCombo.h"
#include "shell/GuardedCall.h"

#include "Common/SDK/DiveComputer/SwToolkit.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>

#include <memory>
#include <stdexcept>

namespace
{

// The gas model index for which PageControl1Change publishes a cylinder recalculation after it
// adds a row; under another model the new row is only saved and re-queried.
constexpr int kGasNitrox = 1;
// The bookmark type that btnCalculateClick asks for, so that only gas-change marks reach
// SacGasChanges.
constexpr int kGasChangeBookmark = 135;
// Both limits are inclusive. The lower one is also the mix given to a new cylinder and shown for a
// row that has none.
constexpr int kMinOxygen = 21;
constexpr int kMaxOxygen = 99;
using UnitFactors::FahrenheitAtZeroCelsius;
using UnitFactors::FahrenheitPerCelsius;
using UnitFactors::FeetPerMetre;
using UnitFactors::LitresPerCubicFoot;
using UnitFactors::PsiPerMillibar;
// The PressureUnit value that selects the metric labels in CalcSAC; every other value takes the
// imperial branch.
constexpr int kUnitBar = 2;
// The column codes of UpdateSamples.
constexpr std::int8_t kColumnSac = 2;
constexpr std::int8_t kColumnTankPressure = 3;

// Older files stored pressures 10000 times and sizes 100000 times too large (whole-number division, as
// those files were read).
long long UnscaledPressure(long long pressure)
{
    // The limit itself counts as unscaled: 1000000 stays, 2000000000 becomes 200000 and a normal
    // 200000 passes through.
    return pressure > 1000000 ? pressure / 10000 : pressure;
}

double UnscaledSize(double size)
{
    // The cast before the division drops the fraction of a scaled size, so 1250000 gives 12. A
    // size of 100000 or less keeps its fraction.
    return size > 100000 ? static_cast<double>(static_cast<long long>(size) / 100000) : size;
}

// A pressure in hPa as the editors hold it, in bar.
double EditorBar(double hpa)
{
    // One bar is 1000 hPa: 200000 gives 200, and the scaled form 2000000000 is first brought down
    // to 200000 and gives 200 too.
    return (hpa > 1000000 ? hpa * 0.0001 : hpa) * 0.001;
}

// Formats a value for a label: rounded to the given decimals, written by the platform's number
// formatter, then a blank and the unit text with the catalogue number in text.
QString Figure(int decimals, double value, int text)
{
    return platform::FloatToStr(static_cast<double>(RoundToDecimals(decimals, value))) + QLatin1Char(' ') +
           FixString(text);
}

// The button enabled and the cursor normal again on every way out of "Re-calculate".
class BusyGuard
{
public:
    // The button is only borrowed and must outlive the guard. Disabling it keeps a second click
    // from starting another run during the calculation.
    explicit BusyGuard(QPushButton *button) : m_button(button)
    {
        m_button->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyGuard()
    {
        // Override cursors form a stack in Qt, so each set needs exactly one restore; a missing
        // one would leave the wait cursor on for the whole application.
        QApplication::restoreOverrideCursor();
        m_button->setEnabled(true);
    }
    // A copy would restore the cursor and enable the button a second time, so copying is ruled
    // out.
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    QPushButton *m_button;
};

// The event carries only the log id, so the rows must be stored before it goes out. Both callers
// publish after their write and before they re-query the cylinder slot, so that changes a
// subscriber makes during the call are in the re-read rows.
void PublishCylinderInfos(int logId)
{
    RecalculateCylinderInfos payload{logId};
    RecalculateCylinderInfosPublisherLock();
    RecalculateCylinderInfosPublisher()->update(RecalculateCylinderInfosEvent(payload));
}

// The water capacity in litres of a cylinder whose cubic-feet size is the gas it holds at its working
// pressure; 0 for a working pressure below one bar, which leaves the SAC of its samples at 0.
double CubicFeetToLitres(double size, int workPressure)
{
    // Whole-number division: 207000 hPa gives 207 bar and anything from 0 to 999 gives 0, which
    // the next line must catch before it divides. A size of 80 cubic feet at 207 bar comes to
    // about 10.9 litres.
    const int bar = workPressure / 1000;
    return bar == 0 ? 0.0 : size * LitresPerCubicFoot / bar;
}

} // namespace

// Builds the timeline of gases for the SAC calculator: the first cylinder from time 0, then one
// entry for each bookmark whose oxygen mix matches a cylinder. With mixes 21 and 50 and a mark for
// 50 at time 1200 the result is 21 at 0 and 50 at 1200. The entries keep the order of the
// bookmarks; nothing is sorted here.
std::vector<SACCalcData::gasChange> SacGasChanges(const std::vector<LogRequests::cylinder> &cylinders,
                                                  const std::vector<LogRequests::bookmark> &bookmarks)
{
    // Every cubic-feet size becomes litres of water the same way, so that the SAC does not jump at a gas
    // change.
    auto litres = [](const LogRequests::cylinder &c) {
        return c.cylinderUnits ? CubicFeetToLitres(c.cylinderSize, c.workPressure) : c.cylinderSize;
    };
    std::vector<SACCalcData::gasChange> changes;
    // front() below needs at least one cylinder; without one the result is empty.
    if (cylinders.empty())
        return changes;
    const LogRequests::cylinder &first = cylinders.front();
    changes.push_back({first.oxygenMix, first.startPressure, first.endPressure, litres(first), 0});
    for (const LogRequests::bookmark &mark : bookmarks) {
        for (const LogRequests::cylinder &c : cylinders) {
            // Bookmarks and cylinders are joined by the mix alone. When two cylinders share a mix,
            // the first in the list supplies the pressures and size; a mark whose mix no cylinder
            // has adds no entry.
            if (c.oxygenMix == mark.oxygenMix) {
                changes.push_back({c.oxygenMix, c.startPressure, c.endPressure, litres(c), mark.sampleTime});
                break;
            }
        }
    }
    return changes;
}

void TfraLogDetails::WireCylinderHandlers()
{
    // QTabBar emits currentChanged for changes made by code as well, such as inserting or removing
    // tabs. The flag separates those from a user's click; without it, rebuilding the tabs could
    // land on the "Add" tab and insert a cylinder row.
    connect(PageControl1, &QTabBar::currentChanged, this, [this] {
        if (!m_buildingTabs)
            PageControl1Change(PageControl1);
    });
    connect(PageControl1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The handler sets the visibility of the delete command first, because the next line reads
        // it to decide whether there is a menu to open at all.
        popCylindersPopup(popCylinders);
        if (mnuDelete->isVisible())
            popCylinders->popup(PageControl1->mapToGlobal(at));
    });
    connect(mnuDelete, &QAction::triggered, this, [this] { mnuDeleteClick(mnuDelete); });
    // activated and, below, textEdited fire only for the user's input, so ShowCylinder can fill
    // both controls without starting their handlers.
    connect(dbcCylinder, &QComboBox::activated, this, [this] { dbcCylinderChange(dbcCylinder); });
    connect(edtOxygen, &QLineEdit::textEdited, this, [this] { edtOxygenChange(edtOxygen); });
    connect(btnCalculate, &QPushButton::clicked, this, [this] { btnCalculateClick(btnCalculate); });
}

// Walks the data set from its first row, so the cursor moves; ShowCylinder locates the row again
// afterwards. Tab order is therefore row order. With two rows, index 2 runs into the end and
// returns the id of the second row. An empty set gives -1.
int TfraLogDetails::CylinderIdAt(int i) const
{
    TADODataSet *cylinders = CylinderDataSet();
    if (cylinders == nullptr || cylinders->IsEmpty())
        return -1;
    cylinders->First();
    int id = cylinders->FieldByName(QStringLiteral("GasChangeID"))->AsInteger();
    for (int row = 1; row <= i; ++row) {
        cylinders->Next();
        if (cylinders->Eof())
            break;
        id = cylinders->FieldByName(QStringLiteral("GasChangeID"))->AsInteger();
    }
    return id;
}

// Removes the "Add" tab too, so CreateCylinderTabs has to run before InsertCylinderTab can be used
// again.
void TfraLogDetails::ClearCylinderTabs()
{
    const logdetails::FlagSet building(m_buildingTabs);
    while (PageControl1->count() > 0)
        PageControl1->removeTab(0);
}

int TfraLogDetails::InsertCylinderTab()
{
    // The "Add" tab is last, so its index is where the new tab goes, pushing it one to the right.
    // With "Cylinder 1" and "Add" the count is 2 and the new tab lands at index 1 as "Cylinder 2".
    // The "Add" tab must already exist.
    const int index = PageControl1->count() - 1;
    PageControl1->insertTab(index, CylinderTabCaption(index));
    return index;
}

QString TfraLogDetails::CylinderTabCaption(int i)
{
    return tr("Cylinder %1").arg(i + 1);
}

// Expects an empty bar, as ClearCylinderTabs leaves it, and builds n cylinder tabs followed by the
// "Add" tab.
void TfraLogDetails::CreateCylinderTabs(int n)
{
    const logdetails::FlagSet building(m_buildingTabs);
    // This tab comes first because InsertCylinderTab places every cylinder in front of the last
    // tab.
    PageControl1->addTab(FixString(125));
    for (int i = 0; i < n; ++i)
        InsertCylinderTab();
    // The count includes the "Add" tab: two cylinders make 3 tabs and it stays visible, three make
    // 4 and it is hidden. A hidden tab still counts, and PageControl1Change relies on that.
    PageControl1->setTabVisible(PageControl1->count() - 1, PageControl1->count() <= MaxCylinders);
    // The bar was laid out without tabs; it keeps the height of its tabs from now on.
    PageControl1->setMinimumHeight(PageControl1->sizeHint().height());
}

// Selects tab i, moves the cylinder data set to its row and fills the controls from there. The
// cursor stays on that row, which CalcSAC, mnuDeleteClick, dbcCylinderChange and
// SetSimulatorCylinderData take as the cylinder on show.
void TfraLogDetails::ShowCylinder(int i)
{
    GuardedCall("TfraLogDetails::ShowCylinder: ", [&] {
        // While this flag is set edtOxygenChange returns at once, so filling the editors cannot
        // write a mix back.
        const logdetails::FlagSet showing(FShowingCylinder);
        {
            const logdetails::FlagSet building(m_buildingTabs);
            PageControl1->setCurrentIndex(i);
        }
        TADODataSet *cylinders = CylinderDataSet();
        if (cylinders == nullptr || cylinders->IsEmpty())
            return;
        const int id = CylinderIdAt(i);
        // CylinderIdAt may have run past the last row, so the cursor is placed by id before any
        // field is read.
        m_data->LocateDataSetRecord(FCylinderSlot, QStringLiteral("GasChangeID"), id, false, false);
        dxMinutes->setText(
            SecToTimeStr(cylinders->FieldByName(QStringLiteral("Divetime"))->AsFloat(), false, true));
        // A name that is not in the list, such as the "-" of a newly added cylinder, gives -1, and
        // the combo then shows no selection.
        const int found = dbcCylinder->findText(cylinders->FieldByName(QStringLiteral("Notes"))->AsString());
        dbcCylinder->setCurrentIndex(found);
        // Has to follow the locate, since it reads the current row. It does nothing while
        // SetValues is loading.
        CalcSAC();
        // The mix is taken from the log's own figure for this position, then from the cylinder
        // row, then as 21. The range check protects the three-element array.
        int oxygen = i >= 0 && i < MaxCylinders ? FMixOxygen[i] : 0;
        if (oxygen == 0)
            oxygen = static_cast<int>(
                MakeDouble(cylinders->FieldByName(QStringLiteral("Oxygenmix"))->AsString(), false));
        if (oxygen == 0)
            oxygen = kMinOxygen;
        edtOxygen->setText(QString::number(oxygen));
        // edtOxygenChange addresses its UPDATE by this id rather than by the cursor.
        s_shownCylinderId = id;
    });
}

// Reads the current cylinder row and the log row, hands them to a fresh simulator in metric and
// imperial units, and shows the results in the unit of the data module. It writes nothing to the
// database.
void TfraLogDetails::CalcSAC()
{
    // Stops the calculation while SetValues fills the page and also keeps it from re-entering
    // itself, because the flag is set again just below.
    if (FLoading)
        return;
    const logdetails::FlagSet loading(FLoading);
    GuardedCall("TfraLogDetails::CalcSAC: ", [&] {
        TADODataSet *cylinders = CylinderDataSet();
        TADODataSet *log = LogDataSet();
        if (cylinders == nullptr || cylinders->IsEmpty() || log == nullptr || log->IsEmpty())
            return;
        auto simulator = std::make_unique<TSimulator>();
        auto value = [cylinders](const char *name) {
            return cylinders->FieldByName(QString::fromLatin1(name))->AsFloat();
        };
        auto psi = [&](const char *name) {
            return static_cast<double>(UnscaledPressure(static_cast<long long>(value(name)))) *
                   PsiPerMillibar;
        };
        const double size = UnscaledSize(value("CylinderSize"));
        int interval = log->FieldByName(QStringLiteral("I_CUSTOM4"))->AsInteger();
        // A log without a sample interval is calculated with 10 here, whereas btnCalculateClick
        // falls back to 60.
        if (interval == 0)
            interval = 10;
        const int waterC = log->FieldByName(QStringLiteral("I_CUSTOM14"))->AsInteger();
        const double avgDepth = value("AvgDepth");
        const bool cubicFeet = cylinders->FieldByName(QStringLiteral("CylinderUnits"))->AsInteger() != 0;
        const double litres = cubicFeet ? size * LitresPerCubicFoot : size;
        const int diveTime = static_cast<int>(
            MakeDouble(cylinders->FieldByName(QStringLiteral("Divetime"))->AsString(), false));
        const double startBar = EditorBar(value("StartPressure"));
        const double endBar = EditorBar(value("EndPressure"));
        const double workBar = EditorBar(value("WorkPressure"));

        // The values are matched to the members of CylinderData by position, so a member added or
        // moved there must be followed here. A pressure of 200000 hPa goes in as about 2901 psi
        // and as 200 bar, a water temperature of 20 °C as 68 °F.
        FCylinderData = CylinderData{interval,
                                     psi("StartPressure"),
                                     psi("EndPressure"),
                                     size,
                                     cubicFeet ? 1 : 0,
                                     psi("WorkPressure"),
                                     waterC * FahrenheitPerCelsius + FahrenheitAtZeroCelsius,
                                     avgDepth * FeetPerMetre,
                                     diveTime,
                                     startBar,
                                     endBar,
                                     workBar};
        simulator->SetCylinderData(FCylinderData);
        // Works on the data set by the line above, so the two calls cannot change places.
        simulator->GetCylinderInfo(FCylinderInfo, m_data->PressureUnit);

        if (m_data->PressureUnit == kUnitBar) {
            // A cubic-feet cylinder takes its rate from CalcStandardVolume, converted to litres
            // and shown with two decimals; a litre cylinder goes through CalcSAC with the bar
            // figures and one decimal.
            if (cubicFeet)
                lblSACRateValue->setText(
                    Figure(2, simulator->CalcStandardVolume() * LitresPerCubicFoot, 12330));
            else
                lblSACRateValue->setText(
                    Figure(1,
                           simulator->CalcSAC(static_cast<int>(litres), diveTime, startBar, endBar, avgDepth,
                                              waterC, 0, true),
                           12330));
            lblPressureValue->setText(Figure(1, FCylinderInfo.PressureDrop, 12338));
            lblRateValue->setText(Figure(1, FCylinderInfo.PressureDropPerMinute, 13413));
            lblTotGasValue->setText(Figure(1, FCylinderInfo.StartGas, 12328));
            lblGasUsedValue->setText(Figure(1, FCylinderInfo.GasUsed, 12328));
        } else {
            lblSACRateValue->setText(Figure(2, simulator->CalcStandardVolume(), 12331));
            lblPressureValue->setText(Figure(1, FCylinderInfo.PressureDrop, 12339));
            lblRateValue->setText(Figure(1, FCylinderInfo.PressureDropPerMinute, 13414));
            lblTotGasValue->setText(Figure(1, FCylinderInfo.StartGas, 12329));
            lblGasUsedValue->setText(Figure(1, FCylinderInfo.GasUsed, 12329));
        }
    });
}

// Fills data from the cylinder row on show and the log row and passes it to the simulator. Unlike
// the page's CalcSAC, the average depth and dive time come from the log, and a missing interval
// stays 0 for the caller to handle. Both data sets must exist and hold a row; btnCalculateClick
// checks that first.
void TfraLogDetails::SetSimulatorCylinderData(TSimulator *simulator, CylinderData &data)
{
    TADODataSet *cylinders = CylinderDataSet();
    TADODataSet *log = LogDataSet();
    auto value = [cylinders](const char *name) {
        return cylinders->FieldByName(QString::fromLatin1(name))->AsFloat();
    };
    auto hpa = [&](const char *name) {
        const double v = value(name);
        return v > 1000000 ? v * 0.0001 : v;
    };
    double size = value("CylinderSize");
    // Multiplying keeps the fraction that UnscaledSize drops: 1250000 becomes 12.5 here.
    if (size > 100000)
        size *= 0.00001;
    data.SampleInterval = log->FieldByName(QStringLiteral("I_CUSTOM4"))->AsInteger();
    data.StartPsi = hpa("StartPressure") * PsiPerMillibar;
    data.EndPsi = hpa("EndPressure") * PsiPerMillibar;
    data.WorkPsi = hpa("WorkPressure") * PsiPerMillibar;
    data.StartBar = hpa("StartPressure") * 0.001;
    data.EndBar = hpa("EndPressure") * 0.001;
    data.WorkBar = hpa("WorkPressure") * 0.001;
    data.Size = size;
    data.SizeUnits = cylinders->FieldByName(QStringLiteral("CylinderUnits"))->AsInteger() != 0 ? 1 : 0;
    data.WaterTempF = log->FieldByName(QStringLiteral("I_CUSTOM14"))->AsInteger() * FahrenheitPerCelsius +
                      FahrenheitAtZeroCelsius;
    data.AvgDepthFt = log->FieldByName(QStringLiteral("D_CUSTOM10"))->AsFloat() * FeetPerMetre;
    data.DiveTimeSec = static_cast<int>(log->FieldByName(QStringLiteral("DISTANCE"))->AsFloat());
    simulator->SetCylinderData(data);
}

// Handles both a change to another cylinder and a click on "Add", which first creates the tab and
// its row. Either way it ends in ShowCylinder with the index of a cylinder tab.
void TfraLogDetails::PageControl1Change(QObject *)
{
    GuardedCall("TfraLogDetails::PageControl1Change: ", [&] {
        if (m_data == nullptr || CylinderDataSet() == nullptr)
            return;
        int active = PageControl1->currentIndex();
        const int tabs = PageControl1->count();
        // With three cylinders the bar holds 4 tabs, the hidden "Add" included, so the second test
        // fails and no fourth row can be made.
        if (active == tabs - 1 && tabs <= MaxCylinders) {
            {
                const logdetails::FlagSet building(m_buildingTabs);
                // Two cylinders and "Add" make 3 tabs, so this click creates the last one allowed.
                // The tab is hidden before the insert, while tabs - 1 is still its index. Hiding
                // the current tab makes Qt select another, which is one reason for the building
                // flag.
                if (tabs == MaxCylinders)
                    PageControl1->setTabVisible(tabs - 1, false);
                // At most 3 tabs exist at this point, so the new index is at most 2 and fits
                // FMixOxygen.
                active = InsertCylinderTab();
                PageControl1->setCurrentIndex(active);
            }
            QZCylinderInfo cylinder;
            cylinder.logId = FLogId;
            cylinder.oxygenMix = FMixOxygen[active] != 0 ? FMixOxygen[active] : kMinOxygen;
            cylinder.notes = QStringLiteral("-");
            // Only 0 counts as success. Starting at -1 means that a call that leaves the value
            // untouched is not taken for a stored row.
            int insertResult = -1;
            m_data->SaveGasChanges({cylinder}, insertResult);
            if (insertResult == 0) {
                if (s_shownGasModel == kGasNitrox)
                    PublishCylinderInfos(FLogId);
                // ShowCylinder finds rows by position in the data set, so the new row has to be
                // read in before it is shown.
                m_data->RefreshDataSet1(FCylinderSlot);
            }
        }
        // The mix can be typed only where the log has none of its own for this position, since
        // ShowCylinder would show the log's figure over an edited one.
        edtOxygen->setEnabled(active >= 0 && active < MaxCylinders && FMixOxygen[active] == 0);
        ShowCylinder(active);
    });
}

void TfraLogDetails::popCylindersPopup(QObject *)
{
    mnuDelete->setVisible(PageControl1->currentIndex() > 0);
}

// Deletes the row of the cylinder on show, rebuilds all the tabs and selects the neighbour to the
// left.
void TfraLogDetails::mnuDeleteClick(QObject *)
{
    GuardedCall("TfraLogDetails::mnuDeleteClick: ", [&] {
        TADODataSet *cylinders = CylinderDataSet();
        const int k = PageControl1->currentIndex();
        // The first cylinder is the one the log was made with; it always stays.
        if (cylinders == nullptr || cylinders->IsEmpty() || k <= 0)
            return;
        if (platform::Dialogs().AskQuestion(FixString(16008), platform::DialogButtons::YesNo,
                                            platform::MessageIcon::Warning,
                                            QString()) != platform::DialogAnswer::Yes)
            return;
        // Relies on ShowCylinder having left the cursor on the row of the selected tab.
        const int id = cylinders->FieldByName(QStringLiteral("GasChangeID"))->AsInteger();
        m_data->ExecQuery(QStringLiteral("DELETE FROM GasChanges WHERE GasChangeID = ? AND UserId = ?"),
                          {id, m_data->CurrentUserId});
        // The re-query returns the number of rows left, which becomes the number of tabs.
        const int n = m_data->RefreshDataSet1(FCylinderSlot);
        // A full rebuild renumbers the captions and brings back the "Add" tab: after deleting
        // "Cylinder 2" of three, the former third tab is "Cylinder 2".
        ClearCylinderTabs();
        CreateCylinderTabs(n);
        // k is at least 1 here, so the index is never negative.
        ShowCylinder(k - 1);
    });
}

// Copies size, working pressure and unit of the picked list entry into the cylinder row on show,
// then recalculates. Start and end pressure are left as they are.
void TfraLogDetails::dbcCylinderChange(QObject *)
{
    GuardedCall("TfraLogDetails::dbcCylinderChange: ", [&] {
        if (QCoreApplication::closingDown() || dbcCylinder->ListSource() == nullptr)
            return;
        TADODataSet *list = dbcCylinder->ListSource()->DataSet();
        TADODataSet *cylinders = CylinderDataSet();
        if (list == nullptr || cylinders == nullptr || cylinders->IsEmpty())
            return;
        const QString name = dbcCylinder->currentText();
        if (!list->Locate(QStringLiteral("Name"), name, 0))
            return;
        {
            // The inner block ends the hold before CalcSAC reads the row.
            const logdetails::UpdatesHeld held(cylinders);
            logdetails::WriteField(cylinders, "CylinderSize",
                                   list->FieldByName(QStringLiteral("Capacity"))->AsFloat());
            logdetails::WriteField(cylinders, "WorkPressure",
                                   list->FieldByName(QStringLiteral("Pressure"))->AsInteger());
            // The two flags run opposite ways: Liters 0 is stored as CylinderUnits 1, which the
            // calculations read as cubic feet.
            logdetails::WriteField(cylinders, "CylinderUnits",
                                   list->FieldByName(QStringLiteral("Liters"))->AsInteger() == 0 ? 1 : 0);
            // ShowCylinder finds the combo entry again by this name.
            logdetails::WriteField(cylinders, "Notes", name);
            cylinders->Post();
        }
        CalcSAC();
    });
}

// Runs at every keystroke and stores the mix as soon as it is valid, then shows the cylinder again
// from the stored row.
void TfraLogDetails::edtOxygenChange(QObject *)
{
    GuardedCall("TfraLogDetails::edtOxygenChange: ", [&] {
        if (FShowingCylinder || m_data == nullptr || CylinderDataSet() == nullptr)
            return;
        const QString text = edtOxygen->text();
        // Typing 32 passes through 3, which is below 21 and is not stored. The cast cuts a
        // fraction, so 32.5 is stored as 32.
        const int n = static_cast<int>(MakeDouble(text, false));
        // A value on its way to a valid one (a first digit) is not stored, nor is one out of range.
        if (text.trimmed().isEmpty() || n < kMinOxygen || n > kMaxOxygen)
            return;
        const int changed = m_data->ExecQuery(
            QStringLiteral(
                "UPDATE GasChanges SET Oxygenmix = ? WHERE UserId = ? AND LogID = ? AND GasChangeID = ?"),
            {n, m_data->CurrentUserId, FLogId, s_shownCylinderId});
        if (changed > 0) {
            PublishCylinderInfos(FLogId);
            m_data->RefreshDataSet1(FCylinderSlot);
        }
        // The re-query may have moved the cursor, so the row is located again and the figures are
        // refreshed.
        ShowCylinder(PageControl1->currentIndex());
    });
}

// Collects samples, gas-change bookmarks and cylinders through request events, gives them to the
// shared calculator, and writes back the tank pressures if simulated and then the SAC. An
// exception on the way ends in GuardedCall, after the busy guard has restored button and cursor.
void TfraLogDetails::btnCalculateClick(QObject *)
{
    GuardedCall("TfraLogDetails::btnCalculateClick: ", [&] {
        TADODataSet *log = LogDataSet();
        if (m_data == nullptr || log == nullptr || log->IsEmpty() || CylinderDataSet() == nullptr ||
            CylinderDataSet()->IsEmpty())
            return;
        // Tank pressures are simulated only on request, and only for a dive without transmitter data or
        // with the two models whose transmitter data are not kept.
        const QString model = log->FieldByName(QStringLiteral("T_CUSTOM1"))->AsString();
        const bool ask = log->FieldByName(QStringLiteral("B_CUSTOM1"))->AsInteger() == 0 ||
                         model == QLatin1String("Brontel") || model == QLatin1String("Tessane");
        // The question is asked only when ask is true; a dive with transmitter data from another
        // model goes straight on with its recorded pressures.
        const bool simulate =
            ask && platform::Dialogs().AskQuestion(FixString(13421), platform::DialogButtons::YesNo,
                                                   platform::MessageIcon::Warning,
                                                   QString()) == platform::DialogAnswer::Yes;

        // Created after the question, so the dialog opens with the normal cursor.
        const BusyGuard busy(btnCalculate);
        auto simulator = std::make_unique<TSimulator>();

        std::vector<LogRequests::bookmark> bookmarks;
        LogRequests::GetBookmarkList bookmarkRequest{&bookmarks, FLogId, kGasChangeBookmark};
        // The request holds a pointer to the local vector, and the subscriber must fill it before
        // update returns, because the result is used directly. The sample and cylinder requests
        // work the same way.
        GetBookmarkListPublisher()->update(GetBookmarkListEvent(bookmarkRequest));

        SACCalcData data;
        std::vector<std::int32_t> times;
        LogRequests::GetSamples samples{&data.depth, &data.temperature, &data.sac, &data.pressure, &times,
                                        FLogId};
        GetSamplesPublisher()->update(GetSamplesEvent(samples));
        data.time.assign(times.begin(), times.end());
        // A profile without samples has nothing to recompute and stays as it is.
        if (data.depth.empty())
            return;

        std::vector<LogRequests::cylinder> cylinders;
        LogRequests::CylinderList cylinderRequest{&cylinders, FLogId};
        CylinderListPublisher()->update(GetCylinderListEvent(cylinderRequest));

        data.gasChanges = SacGasChanges(cylinders, bookmarks);

        // One calculator serves the whole process, so SetData has to replace the previous dive's
        // data before either calculation runs.
        SACCalculator *calculator = Varvik::SwToolkit::TSingleton<SACCalculator>::instance();
        calculator->SetData(data);
        std::vector<double> pressures;
        if (simulate) {
            if (!calculator->CalculatePressures(pressures))
                throw std::runtime_error("the tank pressures of the samples cannot be simulated");
            // The pressures are written ahead of the SAC in an update of their own, so they stay
            // stored if the SAC calculation then fails.
            LogRequests::UpdateSamples update{pressures, FLogId, kColumnTankPressure};
            UpdateSamplesPublisher()->update(UpdateSamplesEvent(update));
        } else {
            pressures = data.pressure;
        }

        CylinderData cylinderData{};
        SetSimulatorCylinderData(simulator.get(), cylinderData);
        // The simulator takes a missing interval as one sample a minute; the calculator walks the samples
        // with the same interval.
        const int interval = cylinderData.SampleInterval > 0 ? cylinderData.SampleInterval : 60;
        std::vector<double> sac;
        // Without pressures the calculation is skipped and the update goes out with an empty SAC
        // list, not as an error.
        if (!pressures.empty() && !calculator->CalculateSAC(pressures, simulator.get(), interval, sac))
            throw std::runtime_error("the SAC of the samples cannot be calculated");
        LogRequests::UpdateSamples update{sac, FLogId, kColumnSac};
        UpdateSamplesPublisher()->update(UpdateSamplesEvent(update));
        // Reached only when no step has thrown, so listeners read figures that have already been
        // sent for storing.
        Fire(OnSACRecalculated);
    });
}
