// The dive series' queries on the shared slots, the value rules of the lines (gaps, scaled old values,
// negative SAC) and the bookmark pictures and events.
#include "TQZDive.h"

#include "BookmarkMarkers.h"
#include "SeriesGuard.h"
#include "datastore/TNembo9Data.h"

#include <cmath>

using chartseries::Guarded;
using chartseries::GuardedVoid;

namespace
{
// SampleLoaded, SetData and the rule loops all take points in row order, so the sort by SAMPLETIME
// makes each line run forward in time. D_CUSTOM3 feeds AirLine, TEMPERATURE feeds TemperatureLine
// and D_CUSTOM2 feeds SACLine.
const QString SamplesQuery = QStringLiteral(
    "SELECT SAMPLETIME, POINTTIME, LOGID, TRACKPOINTID, ALTITUDE, D_CUSTOM3, D_CUSTOM1, TEMPERATURE, "
    "D_CUSTOM2, NOTE FROM TRACKPOINTS WHERE LOGID = ? ORDER BY SAMPLETIME ASC");
const QString BookmarksQuery =
    QStringLiteral("SELECT * FROM Bookmarks WHERE LogId = ? AND TYPE <> 15 ORDER BY Sampletime ASC");

// Makes the slot with the query on first use, else re-points it; false when the slot cannot be made
// (the data store has reported it).
bool RunShared(TNembo9Data &db, int &slot, const QString &sql, int logId)
{
    // A slot of -1 means no data set has been made yet. The slot is a reference to the caller's
    // variable, so a later call for another log reuses the same data set with a new parameter.
    if (slot == -1) {
        const int made =
            db.CreateDataSet(sql, nullptr, {}, {}, clUseClient, ltPessimistic, 1000, ctKeyset, {logId});
        if (made == -1)
            return false;
        // Written only after success, so a failed creation leaves -1 and the next call tries
        // again.
        slot = made;
        db.OpenDataSet(slot);
    } else {
        db.RefreshDataSet2(slot, sql, {logId});
    }
    return true;
}

// A stored value strictly above the limit counts as old and is multiplied by the scale:
// 2,000,000,000 becomes 200,000, while 1,000,000 itself stays as it is.
constexpr double OldValueLimit = 1000000;
constexpr double OldValueScale = 0.0001;
} // namespace

// ------------------------------------------------------------------ TQZBaseLine

TQZBaseLine::TQZBaseLine(platform::SeriesChart *owner) : platform::LineSeries(owner)
{
    GuardedVoid(
        "TQZBaseLine::TQZBaseLine :", [this](const QString &t) { Log(t); },
        [this] {
            SetActive(true);
            SetShowInLegend(false);
        });
}

// Replaces the line's points with one point per record, in the data set's current order. Lines
// filled from the same data set therefore hold the same record at the same index, which the loops
// in TQZDive rely on. The walk moves the data set's cursor and does not put it back.
void TQZBaseLine::SetData(TADODataSet *dataSet, const QString &valueField, const QString &timeField)
{
    // Kept outside the guarded block so that the controls are given back even if the walk stops
    // halfway, and only if they were really switched off.
    bool controlsOff = false;
    GuardedVoid(
        "TQZBaseLine::SetData", [this](const QString &t) { Log(t); },
        [&] {
            dataSet->DisableControls();
            controlsOff = true;
            Clear();
            dataSet->First();
            TField *time = dataSet->FieldByName(timeField);
            TField *value = dataSet->FieldByName(valueField);
            const int count = dataSet->RecordCount();
            for (int i = 0; i < count; ++i) {
                AddXY(time->AsFloat(), value->AsFloat());
                dataSet->Next();
            }
        });
    if (controlsOff)
        dataSet->EnableControls();
    // A queued replot runs later from the event loop and merges with others already waiting. Three
    // SetData calls in a row thus cost one repaint, which shows the values after the caller has
    // corrected them.
    ParentChart()->replot(QCustomPlot::rpQueuedReplot);
}

void TQZBaseLine::Log(const QString &text)
{
    chartseries::ShowLog("TQZBaseLine::Log", text);
}

// ------------------------------------------------------------------ TQZPicture

TQZPicture::TQZPicture(platform::SeriesChart *owner) : TZyloBasePicture(owner)
{
    GuardedVoid(
        "TQZPicture::TQZPicture :", [this](const QString &t) { Log(t); },
        [this] {
            SetActive(true);
            SetShowInLegend(false);
            // The handlers below use a point's index to look up the feeder's sample, so the points
            // have to stay in the order in which they were added.
            SetOrdered(false);
            OnDblClick = [this](int index, Qt::MouseButton, QPoint pos) {
                OnDblClickImage(index, pos.x(), pos.y());
            };
            // Takes the place of the handler set by the base constructor, which only moved the
            // record. ClickImage moves it too, but only when a handler is installed.
            OnClickPointer = [this](int index, Qt::MouseButton, QPoint pos) {
                OnClickImage(index, pos.x(), pos.y());
            };
            OnMouseEnter = [this](int index) { OnMouseEnterImage(index); };
            OnMouseLeave = [this] { OnMouseExitsImage(); };
            OnGetImage = [this](int index) {
                QPixmap picture;
                OnGetMarksImage(index, picture);
                return picture;
            };
            TZyloSeriesFeeder *feeder = Feeder();
            // ValueField carries the bookmark TYPE into each sample's Value, where OnGetMarksImage
            // reads it to choose the picture. ITEMID is what a click uses to find the record
            // again.
            feeder->IDField = QStringLiteral("ITEMID");
            feeder->XField = QStringLiteral("Sampletime");
            feeder->YField = QStringLiteral("ALTITUDE");
            feeder->ValueField = QStringLiteral("TYPE");
            feeder->LabelField = QStringLiteral("NAME");
            feeder->TimeField = QStringLiteral("Sampletime");
        });
}

// Runs the bookmark query and binds the feeder to its data set, but adds no points; that is left
// to Refresh. Returns 0, or -1 without a data module or slot, in which case LogID keeps its former
// value. A newly made slot number is handed back through bookmarkSlot, so the caller has to keep
// it for this dive.
int TQZPicture::CreateDataSet(int logId, int &bookmarkSlot)
{
    return Guarded<int>(
        "TQZPicture::CreateDataSet :", -1, [this](const QString &t) { Log(t); },
        [&]() -> int {
            if (!DataModule)
                return -1;
            if (!RunShared(*DataModule, bookmarkSlot, BookmarksQuery, logId))
                return -1;
            Feeder()->SetDataSet(DataModule->GetDataSet(bookmarkSlot));
            Feeder()->DataSource = DataModule->GetDataSetSource(bookmarkSlot);
            LogID = logId;
            return 0;
        });
}

void TQZPicture::Refresh()
{
    GuardedVoid(
        "TQZPicture::Refresh :", [this](const QString &t) { Log(t); }, [this] { Feeder()->LoadSamples(); });
}

// Shared path of single and double clicks; the two public methods differ only in the handler they
// pass.
void TQZPicture::ClickImage(const ImageClick &handler, int valueIndex, int x, int y)
{
    GuardedVoid(
        "TQZPicture::OnDblClickImage", [this](const QString &t) { Log(t); },
        [&] {
            if (!handler)
                return;
            // The data set is moved first, so the handler finds the clicked bookmark as the
            // current record.
            Feeder()->LocateIndex(valueIndex);
            const auto &samples = Feeder()->Samples();
            // The sample is copied because a handler that reloads the series empties the feeder's
            // list. An index outside the list still reaches the handler, with a default sample.
            const SeriesSample sample = valueIndex >= 0 && valueIndex < static_cast<int>(samples.size())
                                            ? *samples[valueIndex]
                                            : SeriesSample{};
            handler(this, LogID, sample, x, y);
        });
}

void TQZPicture::OnDblClickImage(int valueIndex, int x, int y)
{
    ClickImage(FOnDblClickImage, valueIndex, x, y);
}

void TQZPicture::OnClickImage(int valueIndex, int x, int y)
{
    ClickImage(FOnClickImage, valueIndex, x, y);
}

// Unlike a click, hovering leaves the current record alone, and an index without a sample is not
// reported.
void TQZPicture::OnMouseEnterImage(int valueIndex)
{
    GuardedVoid(
        "TQZPicture::OnMouseEnterImage :", [this](const QString &t) { Log(t); },
        [&] {
            const auto &samples = Feeder()->Samples();
            if (FOnMouseEnterImage && valueIndex >= 0 && valueIndex < static_cast<int>(samples.size()))
                FOnMouseEnterImage(this, valueIndex, *samples[valueIndex]);
        });
}

void TQZPicture::OnMouseExitsImage()
{
    GuardedVoid(
        "TQZPicture::OnMouseExitsImage :", [this](const QString &t) { Log(t); },
        [this] {
            if (FOnMouseExitImage)
                FOnMouseExitImage(this);
        });
}

int TQZPicture::ImageSlotOf(int bookmarkType)
{
    return bookmarks::SlotOfType(bookmarkType);
}

void TQZPicture::OnGetMarksImage(int valueIndex, QPixmap &picture)
{
    GuardedVoid(
        "TQZPicture::OnGetMarksImage :", [this](const QString &t) { Log(t); },
        [&] {
            const auto &samples = Feeder()->Samples();
            // TYPE arrives as a double and is cut to a whole number, so 3.0 gives type 3. An index
            // outside the samples gives type 0.
            const int type = valueIndex >= 0 && valueIndex < static_cast<int>(samples.size())
                                 ? static_cast<int>(std::trunc(samples[valueIndex]->Value))
                                 : 0;
            // Images has ten entries, so a slot must not exceed 9. Slot 0, an entry not yet filled
            // and a null pixmap all end in the empty picture below.
            const int slot = ImageSlotOf(type);
            const QPixmap *source = slot > 0 ? Images[slot] : nullptr;
            if (source && !source->isNull()) {
                SetPointerSize(source->size());
                picture = *source;
            } else {
                // Overwrites whatever the caller passed in, so no earlier picture is shown for
                // this point.
                picture = QPixmap();
            }
        });
}

void TQZPicture::Log(const QString &text)
{
    chartseries::ShowLog("TQZPicture::Log", text);
}

// ------------------------------------------------------------------ TQZDive

TQZDive::TQZDive(platform::SeriesChart *owner) : TZyloDive(owner)
{
    GuardedVoid(
        "TQZDive::TQZDive :", [this](const QString &t) { Log(t); },
        [&] {
            // The base constructor has already moved the depth area to the front of the chart's
            // list. These four join the same chart as series of their own, and the destructor
            // removes them with the dive.
            BookmarkSeries = new TQZPicture(owner);
            AirLine = new TQZBaseLine(owner);
            TemperatureLine = new TQZBaseLine(owner);
            SACLine = new TQZBaseLine(owner);
            TZyloSeriesFeeder *feeder = Feeder();
            feeder->IDField = QStringLiteral("TRACKPOINTID");
            feeder->XField = QStringLiteral("SAMPLETIME");
            feeder->YField = QStringLiteral("ALTITUDE");
            feeder->LabelField = QStringLiteral("NOTE");
            feeder->TimeField = QStringLiteral("SAMPLETIME");
            // The depth area needs no extra value per point; LoadSamples skips a field whose name
            // is empty.
            feeder->ValueField.clear();
        });
}

TQZDive::~TQZDive()
{
    GuardedVoid(
        "TQZDive::~TQZDive :", [this](const QString &t) { Log(t); },
        [this] {
            // While the chart itself goes it frees every series it lists, these included.
            if (ParentChart()->Destroying())
                return;
            // Reached when only this dive is removed from a chart that lives on, so its companion
            // series must go with it.
            delete BookmarkSeries;
            delete AirLine;
            delete TemperatureLine;
            delete SACLine;
        });
}

// Must come before CreateDataSet, which returns -1 without a module. The bookmark series tests its
// own pointer, so it gets the module as well.
void TQZDive::SetDB(TNembo9Data *dataModule)
{
    DataModule = dataModule;
    if (BookmarkSeries)
        BookmarkSeries->DataModule = dataModule;
}

// Switches the depth area and the bookmarks only; the pressure, temperature and SAC lines keep
// their own state.
void TQZDive::FSetActive(bool value)
{
    GuardedVoid(
        "TQZDive::FSetActive", [](const QString &t) { platform::ShowMessage(t); },
        [&] {
            SetActive(value);
            BookmarkSeries->SetActive(value);
        });
}

// The comparison is exact and case-sensitive. An empty or unknown name counts as an older model.
bool TQZDive::IsNewModel(const QString &model)
{
    return model == QLatin1String("Nembo9") || model == QLatin1String("Nembo6") ||
           model == QLatin1String("Brontel2") || model == QLatin1String("Corvane2");
}

// Queries the log, copies and corrects the three lines, then prepares the bookmarks. The depth
// area and the bookmark pictures get their points only in Refresh, which has to run before another
// dive's CreateDataSet points the shared slot at a different log.
int TQZDive::CreateDataSet(int logId, int &bookmarkSlot)
{
    return Guarded<int>(
        "TQZDive::CreateDataSet :", -1, [this](const QString &t) { Log(t); },
        [&]() -> int {
            if (!DataModule)
                return -1;
            TNembo9Data &db = *DataModule;
            if (!RunShared(db, db.ChartSamplesSlot, SamplesQuery, logId))
                return -1;
            const int slot = db.ChartSamplesSlot;
            TADODataSet *ds = db.GetDataSet(slot);
            // Affects the field's display text only; SACLine reads the number itself.
            ds->FieldByName(QStringLiteral("D_CUSTOM2"))->OnGetText =
                db.GetHandler(&MQZDataConverter::TwoDecimalsGetText);
            Feeder()->SetDataSet(ds);
            Feeder()->DataSource = db.GetDataSetSource(slot);
            LogID = logId;

            AirLine->SetData(ds, QStringLiteral("D_CUSTOM3"), QStringLiteral("SAMPLETIME"));
            TemperatureLine->SetData(ds, QStringLiteral("TEMPERATURE"), QStringLiteral("SAMPLETIME"));
            SACLine->SetData(ds, QStringLiteral("D_CUSTOM2"), QStringLiteral("SAMPLETIME"));

            // The rule follows the log selected in the tree, also for the other dives of a comparison.
            const QString model = db.TreeSlot >= 0 && db.GetDataSet(db.TreeSlot) &&
                                          db.GetDataSet(db.TreeSlot)->FindField(QStringLiteral("T_CUSTOM1"))
                                      ? db.ReadField(db.TreeSlot, QStringLiteral("T_CUSTOM1")).toString()
                                      : QString();
            // With no tree slot, no data set there or no T_CUSTOM1 field, the model is empty and
            // zero temperatures become gaps.
            const bool newModel = IsNewModel(model);
            bool temperatureGap = false;
            // The smallest count keeps every index valid if one of the lines was filled only
            // partly.
            const int count = std::min({AirLine->Count(), TemperatureLine->Count(), SACLine->Count()});
            for (int i = 0; i < count; ++i) {
                if (TemperatureLine->YValue(i) == 0 && !newModel) {
                    TemperatureLine->SetNoLine(i, true);
                    temperatureGap = true;
                }
                // Gaps are marked before the values are corrected. A stored 0 becomes a gap, while
                // a negative SAC, set to 0 further down, remains a drawn point at 0.
                if (AirLine->YValue(i) == 0)
                    AirLine->SetNoLine(i, true);
                if (SACLine->YValue(i) == 0)
                    SACLine->SetNoLine(i, true);
                if (AirLine->YValue(i) > OldValueLimit)
                    AirLine->SetYValue(i, AirLine->YValue(i) * OldValueScale);
                // Written as a negated test so that it also catches NaN, which fails every
                // comparison.
                if (!(SACLine->YValue(i) >= 0))
                    SACLine->SetYValue(i, 0);
                if (SACLine->YValue(i) > OldValueLimit)
                    SACLine->SetYValue(i, SACLine->YValue(i) * OldValueScale);
            }
            // A dive without any temperature reading (a combined log, a device that records none) has
            // no temperature line at all, rather than a flat line at 0 degrees.
            bool anyTemperature = false;
            // Checked for new models too: if every reading is 0, the line is dropped. One reading
            // other than 0 is enough to keep it.
            for (int i = 0; i < TemperatureLine->Count() && !anyTemperature; ++i)
                anyTemperature = TemperatureLine->YValue(i) != 0;
            // Readings of 0, 18, 0 leave a single value between two gaps, with no neighbour to
            // join it to. Drawing the points keeps such a reading visible.
            if (!anyTemperature)
                TemperatureLine->Clear();
            else if (temperatureGap)
                TemperatureLine->SetPointerVisible(true, 2);

            // The bookmark query does not affect the result: the dive returns 0 even when its
            // bookmarks could not be prepared.
            BookmarkSeries->CreateDataSet(logId, bookmarkSlot);
            return 0;
        });
}

// Returns the number of depth samples loaded, or -1 on failure; the bookmarks are not counted.
int TQZDive::Refresh()
{
    return Guarded<int>(
        "TQZDive::Refresh :", -1, [this](const QString &t) { Log(t); },
        [this] {
            BookmarkSeries->Refresh();
            // The filter has to be set before LoadSamples to limit the depth area to sample times
            // up to 60000. The bookmarks have their own data set and are not filtered by it.
            Feeder()->SamplesUntil(60000);
            return Feeder()->LoadSamples();
        });
}

// Reloads the SAC and pressure lines from the shared slot, which holds the log queried last; LogID
// is not consulted. Temperature, depth and bookmarks stay as they are.
void TQZDive::RefreshSeries_SAC()
{
    GuardedVoid(
        "TQZDive::RefreshSeries_SAC :", [this](const QString &t) { Log(t); },
        [this] {
            if (!DataModule || DataModule->ChartSamplesSlot == -1)
                return;
            TNembo9Data &db = *DataModule;
            db.RefreshDataSet1(db.ChartSamplesSlot);
            TADODataSet *ds = db.GetDataSet(db.ChartSamplesSlot);
            // SetData throws the old points away, so gaps, scaling and unit conversion all have to
            // be applied again below.
            SACLine->SetData(ds, QStringLiteral("D_CUSTOM2"), QStringLiteral("SAMPLETIME"));
            AirLine->SetData(ds, QStringLiteral("D_CUSTOM3"), QStringLiteral("SAMPLETIME"));
            const bool psi = db.PressureUnit == divelines::PsiUnit;
            const int count = std::min(AirLine->Count(), SACLine->Count());
            for (int i = 0; i < count; ++i) {
                if (AirLine->YValue(i) == 0)
                    AirLine->SetNoLine(i, true);
                if (SACLine->YValue(i) == 0)
                    SACLine->SetNoLine(i, true);
                if (psi)
                    SACLine->SetYValue(i, SACLine->YValue(i) * divelines::LitresToCubicFeet);
                // The limit must be tested before the psi conversion. A normal 200,000 becomes
                // about 2,900,000 in psi times 1000, which is over the limit and would be scaled
                // down as an old value.
                if (AirLine->YValue(i) > OldValueLimit)
                    AirLine->SetYValue(i, AirLine->YValue(i) * OldValueScale);
                // The pressure axis reads the line in the display unit as the first drawing left it; the
                // reloaded line holds the stored millibar, so it is converted the same way.
                if (psi)
                    AirLine->SetYValue(i, AirLine->YValue(i) * divelines::PressureLineToPsi);
                if (!(SACLine->YValue(i) >= 0))
                    SACLine->SetYValue(i, 0);
                if (SACLine->YValue(i) > OldValueLimit)
                    SACLine->SetYValue(i, SACLine->YValue(i) * OldValueScale);
            }
        });
}

void TQZDive::Log(const QString &text)
{
    chartseries::ShowLog("TQZDive::Log", text);
}
