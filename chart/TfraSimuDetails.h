// The simulation details page: the settings, cylinder, profile samples and nitrox mixes of a simulation
// item (ITEMS TYPE 34), on four button-style tabs, with editors bound to the item's row of the data
// module's tree data set (the item selected in the logbook tree) and a grid over the page's own query of
// the simulation's TRACKPOINTS rows. It re-times the samples when the sample rate changes, keeps the
// maximum and average depth in step with the samples, writes the water temperature into every sample and
// recalculates tank pressure and SAC of every sample ("&Re-calculate").
//
// Stored forms a simulation keeps (other programs and older files rely on them): I_CUSTOM1, 2, 3 and 7 are
// the chosen indices of the gas model, altitude, personal and RGBM rows (a value such as 100 in I_CUSTOM7
// chooses nothing); B_CUSTOM1 true means HP "off"; D_CUSTOM1 is the surface interval in seconds.
//
// The owner (the main window) calls SetDB after each log-in and ReLoad whenever a simulation is selected,
// and wires OnSettingsChanged (the page changed the item or its samples: redraw the chart) and
// OnSamplesRecalculated (new pressures and SAC values: redraw those series).
#pragma once

#include <QFrame>
#include <QModelIndex>
#include <QString>

#include <array>
#include <functional>

class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class TButtonPageControl;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TDBLabel;
class TDBMaskEdit;
class TDBSpinEdit;
class TDataSource;
class TNembo9Data;
class TfraKelvSettingsUnits;

class TfraSimuDetails : public QFrame
{
    Q_OBJECT
public:
    explicit TfraSimuDetails(QWidget *owner = nullptr);
    ~TfraSimuDetails() override;

    void SetDB(TNembo9Data *dataModule);
    // Shows the item that is current in the data module's tree data set.
    void ReLoad();
    void LoadSamples(int itemId);
    void SelectionChanged(QObject *sender);
    void UpdateMixes();
    // The deepest depth at which the mix stays within the PO2, in the user's depth unit; empty for no
    // oxygen.
    QString MaxDepthText(int oxygenPercent, double maxPO2) const;
    void InitSettings();
    void ReCalcAllHeaderValues();

    // ----- handlers of the page's controls
    void PostLogChangesOnEnter(QObject *sender, int &key);
    void postLoghanges(QObject *sender);
    void dxSurfaceTimeChange(QObject *sender);
    void dxSurfaceTimeExit(QObject *sender);
    void dbSimSampleRateChange(QObject *sender);
    void dxdbGridEdited(QObject *sender, int node);
    void dxdbGridCustomDrawCell(QObject *sender, const QModelIndex &cell, bool selected, bool gridFocused);
    void btnCalculateClick(QObject *sender);

    // ----- controls
    TButtonPageControl *PageControl1;
    QWidget *TabSheet2; // "Simulation details"
    QWidget *TabSheet4; // "Cylinder"
    QWidget *TabSheet5; // "Profile"
    QWidget *TabSheet6; // "Nitrox"

    QGroupBox *GroupBox1;
    TDBLabel *dblblDiveNumber;
    TDBLabel *dblblMaxDepth2;
    TDBLabel *dblblDuration;
    TDBComboBox *dxDCModel;
    TDBComboBox *dbSimSampleRate;
    QGroupBox *GroupBoxAdjustments;
    TfraKelvSettingsUnits *GasModelSet;
    TfraKelvSettingsUnits *altmodeSet;
    TfraKelvSettingsUnits *pmodeSet;
    TfraKelvSettingsUnits *RGBMSet;
    TfraKelvSettingsUnits *HPSet;

    TDBEdit *dxCylSize;
    TDBEdit *dxCylWorkPres;
    TDBEdit *dxCylStartPres;
    TDBEdit *dxCylEndPres;
    TDBComboBox *dxCylUnit;
    TDBEdit *dxSACRate;
    TDBEdit *dxWaterTempMax;
    QPushButton *btnCalculate;

    TDBMaskEdit *dxSurfaceTime;
    TDBLabel *dblblMaxDepth;
    TDBLabel *dblblAvgDepth;
    TDBGrid *dxdbGrid;

    QScrollArea *ScrollBox2;
    QLabel *lblNitroxWarn;
    TDBCheckBox *dxchkMix1;
    TDBCheckBox *dxchkMix2;
    TDBCheckBox *dxchkMix3;
    TDBSpinEdit *dxOxygen;
    TDBSpinEdit *dxOxygen2;
    TDBSpinEdit *dxOxygen3;
    TDBSpinEdit *dxPO2_1;
    TDBSpinEdit *dxPO2_2;
    TDBSpinEdit *dxPO2_3;
    TDBEdit *dxTime1;
    TDBEdit *dxTime2;
    TDBEdit *dxTime3;
    QLineEdit *editMaxDepth1;
    QLineEdit *editMaxDepth2;
    QLineEdit *editMaxDepth3;

    // ----- state
    TNembo9Data *DataModule = nullptr; // not owned
    TDataSource *ItemSource = nullptr; // the tree data set's source; not owned
    int ItemID = 0;
    int SamplesSlot = -1; // the page's own slot of the data module; stays with the data module
    bool Loading = false;
    bool LoadingSamples = false;
    bool Reloading = false;

    std::function<void(QObject *page)> OnSettingsChanged;
    std::function<void(QObject *page)> OnSamplesRecalculated;
    // The warning sound of a surface interval typed out of range; tests listen here.
    std::function<void()> Beep;

    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;

private:
    // The catalogue's texts of the gas model and the HP choices, in the language in force.
    static QStringList GasModelTexts();
    static QStringList HpTexts();
    struct Mix {
        TDBCheckBox *check;
        TDBSpinEdit *oxygen;
        TDBSpinEdit *po2;
        TDBEdit *time;
        QLineEdit *maxDepth;
        const char *oxygenColumn;
        const char *po2Column;
        const char *timeColumn;
    };
    std::array<Mix, 3> Mixes() const;
    void BuildDetailsTab();
    void BuildCylinderTab();
    void BuildProfileTab();
    void BuildNitroxTab();
    void PostItemRow();
    bool OnItemRow() const; // the tree data set stands on the shown simulation
    void SetItemField(const char *column, const QVariant &value); // only when it differs

    QString m_shownSurfaceText; // what ReLoad put into dxSurfaceTime, blanks as "0"
    QFormLayout *m_detailsForm = nullptr;
    QFormLayout *m_cylinderForm = nullptr;
    QHBoxLayout *m_sizeRow = nullptr;
    std::array<QLabel *, 3> m_profileCaptions{}; // surface interval, max. depth, avg. depth
    std::array<QLabel *, 5> m_mixHeadings{};
    bool m_recalcQueued = false;
};
