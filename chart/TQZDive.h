// The series of one drawn dive in the profile chart: the depth area (TQZDive), its pressure, temperature
// and SAC lines (TQZBaseLine) and its bookmark pictures (TQZPicture). The samples come from the data
// module's one ChartSamplesSlot, shared by every drawn dive: the lines copy their values at once, so a
// later dive's query leaves an earlier dive's lines as they were.
//
// Calling order of the chart frame per log: constructor, SetDB, axes and titles, CreateDataSet(log id,
// its bookmark slot), Refresh; then it puts its pictures into BookmarkSeries->Images and its handlers into
// the four event members.
#pragma once

#include "TZyloBaseSeries.h"
#include "datastore/helpers/UnitFactors.h"

#include <array>
#include <functional>

class TNembo9Data;

// Conversions of the line values into the psi unit's display, shared with the chart frame's first
// drawing: the pressure line holds 1000 times the display unit (the axis divides by 1000).
namespace divelines
{
constexpr double PsiPerHPa = UnitFactors::PsiPerMillibarShort;
constexpr double PressureLineToPsi = 1000 * PsiPerHPa;
constexpr double LitresToCubicFeet = UnitFactors::CubicFeetPerLitreShort;
constexpr int PsiUnit = 3;
} // namespace divelines

class TQZBaseLine : public platform::LineSeries
{
public:
    explicit TQZBaseLine(platform::SeriesChart *owner);
    const char *ClassName() const override { return "TQZBaseLine"; }
    void SetData(TADODataSet *dataSet, const QString &valueField, const QString &timeField);
    void Log(const QString &text);
};

class TQZPicture : public TZyloBasePicture
{
public:
    using ImageClick = std::function<void(TQZPicture *sender, int logId, SeriesSample sample, int x, int y)>;
    using ImageEnter = std::function<void(TQZPicture *sender, int valueIndex, SeriesSample sample)>;
    using ImageExit = std::function<void(TQZPicture *sender)>;

    explicit TQZPicture(platform::SeriesChart *owner);
    const char *ClassName() const override { return "TQZPicture"; }

    ImageClick FOnDblClickImage;
    ImageClick FOnClickImage;
    ImageEnter FOnMouseEnterImage;
    ImageExit FOnMouseExitImage;

    TNembo9Data *DataModule = nullptr; // not owned
    int LogID = 0;
    // Slots 1..9 by bookmark type (index 0 unused); the pictures belong to the chart frame.
    std::array<const QPixmap *, 10> Images{};

    int CreateDataSet(int logId, int &bookmarkSlot);
    void Refresh();

    void OnDblClickImage(int valueIndex, int x, int y);
    void OnClickImage(int valueIndex, int x, int y);
    void OnMouseEnterImage(int valueIndex);
    void OnMouseExitsImage();
    void OnGetMarksImage(int valueIndex, QPixmap &picture);
    // The Images slot of a bookmark type, 0 for a type without a picture.
    static int ImageSlotOf(int bookmarkType);
    void Log(const QString &text);

private:
    void ClickImage(const ImageClick &handler, int valueIndex, int x, int y);
};

class TQZDive : public TZyloDive
{
public:
    explicit TQZDive(platform::SeriesChart *owner);
    const char *ClassName() const override { return "TQZDive"; }
    ~TQZDive() override;

    TNembo9Data *DataModule = nullptr; // not owned
    TQZBaseLine *AirLine = nullptr;
    TQZBaseLine *TemperatureLine = nullptr;
    TQZBaseLine *SACLine = nullptr;
    TQZPicture *BookmarkSeries = nullptr;
    int LogID = 0;

    void SetDB(TNembo9Data *dataModule);
    void FSetActive(bool value);
    int CreateDataSet(int logId, int &bookmarkSlot);
    int Refresh();
    void RefreshSeries_SAC();
    void Log(const QString &text);

    // Device models whose logs store a real 0 °C; older ones write 0 for "no reading".
    static bool IsNewModel(const QString &model);
};
