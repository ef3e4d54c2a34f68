// The profile chart frame on the main window's profile page: one or more dive logs drawn over the dive
// time with depth, temperature, tank pressure and SAC in stacked bands, the compare list of the drawn
// logs, and the instrument display and tissue chart beside the chart.
//
// What the main window calls (each operation reports its own failures; those marked "raises" show their
// message and then raise the exception again, so the caller's handler must catch it):
//   SetDB(data module)                after log-in
//   ItemType, Gauge, NitroxGasMode    set before drawing
//   DrawLogs(ids, names)              one id for a dive, several for a comparison; SelectLog(id) focuses
//                                     one of them; ResetAll / SetEmptyChart (raises) when nothing shows
//   RefreshDrawnLogs, RefreshSeries_SAC, RefreshDataSets, LoadSelectedLogInfo   after data changed
//   ShowPrevLog, ShowNextLog          step the logbook's current item
//   OnLogFocused, OnHoldRefresh, OnDataChanged   its callbacks
// Every drawn dive's five series stay together in one DrawnDive, found by the log's item id.
#pragma once

#include "ChartEvents.h"
#include "Simulator.h"
#include "TQZDive.h"
#include "TfraDiveComputer.h"
#include "TfraTissue.h"
#include "datastore/Nembo9Log.h"
#include "platform/CheckTreeList.h"
#include "platform/ProfileChart.h"

#include <QFrame>
#include <QPixmap>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QSpinBox;
class QTimer;
class QToolButton;
class QAction;
class TNembo9Data;
class TSimulator;
class TVarvikSplitter;

class TfraDiveChart : public QFrame
{
    Q_OBJECT
public:
    explicit TfraDiveChart(QWidget *owner = nullptr);
    ~TfraDiveChart() override;

    using Handler = std::function<void(QObject *sender)>;

    // The custom axes of the chart, by index.
    enum AxisIndex { TemperatureAxis = 0, PressureAxis = 1, SacAxis = 2, DepthAxis = 3 };

    // One drawn log: its depth area (which owns the other four) and the log's item id.
    struct DrawnDive {
        int LogId = 0;
        TQZDive *Dive = nullptr;
        TQZBaseLine *Air() const { return Dive->AirLine; }
        TQZBaseLine *Temperature() const { return Dive->TemperatureLine; }
        TQZBaseLine *SAC() const { return Dive->SACLine; }
        TQZPicture *Bookmarks() const { return Dive->BookmarkSeries; }
    };

    // --- operations for the main window
    void SetDB(TNembo9Data *dataModule);
    void ResetAll();
    void DrawLogs(const QStringList &ids, const QStringList &names);
    void RefreshDrawnLogs();
    void SelectLog(int itemId);
    void ShowTemp();
    void ShowAir();
    void ShowDepth();
    void ShowDC();
    void ShowBookmarks();
    void LoadSelectedLogInfo();
    void SetEmptyChart();
    void SetEmptyTissueChart();
    void SetEmptyComputerDisplay();
    void RefreshSeries_SAC();
    void RefreshDataSets();
    void ShowPrevLog();
    void ShowNextLog();
    void SpeedButton1Click(QObject *sender = nullptr);

    // The colour of the i-th drawn log.
    static QColor IndexColorPicker(int index);
    // The drawn dive of an item id, null when that log is not drawn.
    const DrawnDive *FindDrawnDive(int logId) const;
    const std::vector<DrawnDive> &DrawnDives() const { return m_drawnDives; }

    // --- published handlers
    void btnShowTempClick(QObject *sender = nullptr);
    void btnShowAirClick(QObject *sender = nullptr);
    void btnShowBookmarksClick(QObject *sender = nullptr);
    void btnShowDepthClick(QObject *sender = nullptr);
    void btnShowDCClick(QObject *sender = nullptr);
    void btnShowTissueClick(QObject *sender = nullptr);
    void PanTopClick(QObject *sender = nullptr);
    void grdDrawnItemsCustomDrawCell(QPainter &painter, const QRect &cell, int row, int column);
    void grdDrawnItemsChangeNode();
    void colCheckBoxToggleClick(const QString &text, bool checked);
    void DepthScaleCheckBoxClick(QObject *sender = nullptr);
    void DepthSpinEditChange(QObject *sender = nullptr);
    void ChartDiveLogGetAxisLabel(int axis, double value, QString &text);
    void OnRecalculateCylinderInfos(const RecalculateCylinderInfosEvent &event);

    // --- navigation, tools and labels
    double NextStep();
    void ResetStep(double value);
    void btnZoomInClick(QObject *sender = nullptr);
    void btnZoomOutClick(QObject *sender = nullptr);
    void btnResetClick(QObject *sender = nullptr);
    void btnScrollLeftClick(QObject *sender = nullptr);
    void btnScrollRightClick(QObject *sender = nullptr);
    void btnZoomInMouseUp();
    void btnZoomOutMouseUp();
    void btnScrollLeftMouseUp();
    void btnScrollRightMouseUp();
    void KeepChartToolinView();
    void ChartDiveLogAfterDraw();
    QString TimeAxisLabelText(double value) const;
    // The label distance and minor ticks of the time axis for the visible span.
    static int TimeAxisIncrement(double visibleSeconds);
    static int TimeAxisMinorTicks(int increment);
    void ChartDiveLogGetNextAxisLabel() {}
    void ChartDiveLogBeforeDrawSeries();
    void ChartDiveLogMouseMove(QPoint pos);
    void ChartDiveLogMouseDown(Qt::MouseButton button, QPoint pos);
    void ChartDiveLogMouseUp(Qt::MouseButton button, QPoint pos);
    void ChartDiveLogMouseWheel(bool &handled);
    void ChartDiveLogClick();
    void ChartDiveLogClickSeries(platform::ChartSeries *series, int index, Qt::MouseButton button);
    void ChartDiveLogClickBackground(Qt::MouseButton button);
    void ChartDiveLogDblClick();
    QString ChartTool3GetText(int index) const;
    void ChartTool4GetText(QString &text) const;
    void MouseIn(TQZPicture *sender, int valueIndex, const SeriesSample &sample);
    void MouseOut(TQZPicture *sender);
    void On2Click(platform::ChartSeries *series, int index);
    void OnImgClicked(TQZPicture *sender, int logId, const SeriesSample &sample, Qt::MouseButton button);
    void OnImgDblClicked(TQZPicture *sender, int logId, const SeriesSample &sample);
    void PopupMenuChartPopup();
    void DeleteBookmarkClick();
    // "Add gas change": the dialog for the hovered point of the shown log; on OK the cylinder figures are
    // recomputed and the main window asked to refresh.
    void mnuAddgaschangeClick();
    void SetSelectedTime(double time);
    double GetSelectedTime() const { return SelectedTime; }
    void SetOnTimeSelected(const Handler &handler) { OnTimeSelected = handler; }
    Handler GetOnTimeSelected() const { return OnTimeSelected; }
    void SetOnChartNotify(const Handler &handler) { OnChartNotify = handler; }

    // --- cursor simulation and replay
    void FindFocusedLogSeries();
    void On1Click(platform::ChartSeries *series, int index);
    void CalcSimu();
    void ChartPlayerHandler(QObject *sender);
    void ChartDiveLogKeyDown(int key);
    void DepthSpinEditKeyDown(int key);
    static QString LabelDesFormat(double value);

    // --- editing a simulation's profile (simulations only; dive logs are never edited here)
    // A click: button 0 left (append beyond the end), 1 right (delete the hit sample). The profile edited
    // is the depth series whichever of its series was clicked.
    void DiveLogClickEdit(platform::ChartSeries *series, int button);
    // The cursor moved (while dragging: the hit point follows the mouse's depth).
    void ChartTool1Change();
    // The point nearest to the mouse changed.
    void ChartTool2Change(int index);

    // --- drawing aids
    void SetChart();
    void SeriesFirstPoint(double time);
    void AppendLastPoints();
    void AutoDepthScale();
    // The largest last time and the smallest first time over the drawn depth series (0 and 99999 without).
    double LastSampleTime() const;
    double FirstSampleTime() const;
    // Whether any drawn dive shows points on the temperature, pressure or SAC axis.
    bool AxisHasValues(int axis) const;
    // The temperature axis' title in the user's unit, and the display's unit captions from it.
    QString TemperatureAxisTitle() const;
    void SetDisplayCaptions();
    // The four value axes' titles for what the chart shows (nothing yet, the empty chart, drawn dives),
    // then the display's captions.
    void ShowAxisTitles();
    void retranslateUi();

    // --- parts
    QFrame *PanTop;
    QLabel *lblDiveLog;
    QToolButton *btnShowDepth;
    QToolButton *btnShowTemp;
    QToolButton *btnShowAir;
    QToolButton *btnShowBookmarks;
    QToolButton *btnShowDC;
    QGroupBox *GroupBoxDepthScale;
    QCheckBox *DepthScaleCheckBox;
    QSpinBox *DepthSpinEdit;
    QGroupBox *grpZoom;
    QToolButton *btnZoomOut;
    QToolButton *btnReset;
    QToolButton *btnZoomIn;
    QToolButton *btnScrollLeft;
    QToolButton *btnScrollRight;
    QGroupBox *GroupBox1;
    QToolButton *btnToBeginning;
    QToolButton *btnStop;
    QToolButton *btnPlay;
    QToolButton *btnPause;
    QToolButton *btnToEnd;
    QComboBox *cmbPlayerSpeed;

    platform::ProfileChart *ChartDiveLog;
    platform::CursorTool *ChartTool1;
    platform::NearestTool *ChartTool2;
    platform::MarksTipTool *ChartTool3;
    platform::MarksTipTool *ChartTool4;
    platform::AnnotationTool *ChartTool5;
    platform::ColorLineTool *toolSelect;
    // The bookmark pictures imgMark1 .. imgMark8 (index 0 .. 7).
    std::array<QPixmap, 8> imgMark;
    QMenu *PopupMenuChart;
    QAction *mnuAddgaschange;
    QAction *DeleteBookmark;

    TVarvikSplitter *Splitter2;
    QFrame *panDCDisplay;
    TfraDiveComputer *fraDiveComputer1;
    TfraTissue *fraTissue1;
    platform::CheckTreeList *grdDrawnItems;
    enum DrawnItemsColumn { colActivityID = 0, colCheckBox = 1, colColoredBox = 2, colActivityName = 3 };

    // --- fields
    TNembo9Data *DataModule = nullptr; // not owned
    std::unique_ptr<TSimulator> Simulator;
    QTimer *PlayerTimer = nullptr; // owned by the frame
    bool Playing = false;
    int PlayerTimeBase = 1000;
    int PlayerIndex = 0;
    QStringList DrawnLogIds;
    int DrawnCount = 0;
    int CurrentLogId = 0;
    int FocusedLogId = 0;
    Nembo9Log Header;
    int ItemType = 33;
    bool Gauge = false;
    bool FreeDive = false;
    bool NitroxGasMode = false;
    int GasModeCopy = -1;
    int PressureSeriesPos = 0;
    int TemperatureSeriesPos = 0;
    int SacSeriesPos = 0;
    int DepthSeriesPos = 0;
    int BookmarkSlot = -1;
    int HeaderSlot = -1;
    int SampleInterval = 0;
    int LastTime = 0;
    int ZoomLimit = 0;
    bool ClickMovesCursor = true;
    // The edit flags of simulation profiles, cleared by every drawing: EditDrag while the left button is
    // down, EditPending (the near-point flag) while the press or click hit an existing sample.
    bool EditDrag = false;
    bool EditPending = false;
    // The depth series' point nearest to the mouse at the press: index, whole-second time and depth in the
    // display unit.
    int PressedIndex = -1;
    int PressedTime = 0;
    double PressedDepth = 0;

    // Navigation.
    double StepCounter = 0;
    int MouseTime = 0;
    int MouseDepth = 0;
    int MouseButton = 0; // 0 left, 1 right
    double SelectedTime = 0;
    double RememberedTime = 0;
    double RememberedDepth = 0;
    // Shared by the chart's handlers while a popup menu is in use, one set per process.
    static inline bool AllowDelete = false;
    static inline bool AllowGasChange = true;
    static inline double HoveredDepth = 0;
    static inline int HoveredTime = 0;
    static inline bool PopupFlag = false;
    // Replay.
    int CursorIndex = 0;
    int ModelType = 0;
    bool SimulationReady = false;
    double SimulatedPressure = 0;
    CylinderData CylinderRecord;
    SimulatorSample Sample;

    Handler OnLogFocused;
    Handler OnHoldRefresh;
    Handler OnDataChanged;
    Handler OnTimeSelected;
    Handler OnChartNotify;

    // The display panel's width beside the chart.
    int DCDisplayWidth() const { return m_dcWidth; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildTop();
    void BuildChart();
    void BuildSide();
    void LayOut();
    // Player buttons at the end of playing.
    void PlayerStopped();
    int PlayerStep() const;
    int PlayerSpeed() const;
    // Moves a scrolled view back to its start.
    void ScrollToStart();
    // The cursor to a point of the depth series.
    void MoveCursorTo(int index);
    // The re-ordering pass of the series list: bookmark series one place towards the end, the others one
    // place towards the front.
    void ReorderSeries();
    // Sets the axis bands for the three buttons' states; `turning` is the kind an operation turns on
    // (0 depth, 1 temperature, 2 pressure, -1 none).
    void PlaceAxes(int turning);
    // The unit conversion of the first drawing, series by series of each drawn dive.
    void ConvertUnits();
    void SetTemperatureAxis();
    // The depth series of the focused log (the one at DepthSeriesPos), null without.
    platform::ChartSeries *DepthSeries() const;
    platform::ChartSeries *SeriesAtPos(int pos) const;
    bool AnySeriesActive() const;
    // Editing aids: the drawn dive being edited; the hit test of a click at the cursor against the point
    // nearest to the mouse; the sample row of a depth point (the data set stands on it, false when the
    // point has no row); the depth of a point written to its row when it differs from the stored one.
    const DrawnDive *EditedDive() const;
    bool HitsNearestPoint(const platform::ChartSeries *depth, int button, int interval) const;
    bool LocateSampleRow(const platform::ChartSeries *depth, int index);
    bool WriteDepthToRow(const platform::ChartSeries *depth, int index);
    int EditInterval() const;

    class RecalculateProxy
        : public Varvik::SwToolkit::TMemberObserverProxy<TfraDiveChart, const RecalculateCylinderInfosEvent &>
    {
    public:
        using TMemberObserverProxy::TMemberObserverProxy;
        ~RecalculateProxy() = default;
    };

    std::vector<DrawnDive> m_drawnDives;
    RecalculateProxy m_proxy;
    // While DrawLogs fills the compare list, its focus changes are no user's.
    bool m_filling = false;
    // The button of the press under way, which the series' click handlers do not receive.
    Qt::MouseButton m_lastButton = Qt::LeftButton;
    // The time of the point nearest to the mouse as last seen by ChartTool2Change.
    double m_nearestTime = 0;
    // The mouse's depth when the cursor last moved a dragged sample (or at the press): the cursor moved by
    // code, without a new depth, drags nothing.
    double m_dragCursorDepth = 0;
    int m_dcWidth = 197;
    enum class AxisTitles { Initial, Empty, Dive };
    AxisTitles m_axisTitles = AxisTitles::Initial;
};
