// The simulator's cylinder frame: one cylinder's gas, PO2 limit, size and pressures with the derived
// maximum operating depth and gas volume; when active it puts its cylinder into the plan's list. Pressures
// are held in bar; the labels follow the plan's unit settings (feet or metres, psi or bar).
#pragma once

#include "datastore/helpers/UnitFactors.h"
#include "simulator/TSimulation.h"

#include <QFrame>
#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;

namespace sondrel
{

// The pressures the frames and the display show a psi user, and the factor back to the bar they keep.
inline constexpr double kPsiPerBar = UnitFactors::PsiPerBarPanel;
inline constexpr double kBarPerPsi = UnitFactors::BarPerPsiPanel;

class TfraCylinder : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Width = 201;
    static constexpr int TitleHeight = 25;
    static constexpr int BodyHeight = 120;

    explicit TfraCylinder(QWidget *owner = nullptr);

    QFrame *panTitle;
    QCheckBox *chkActive;
    QLabel *lblName;
    QFrame *panCylinder;
    QProgressBar *prgSize;
    QLabel *lblSize2;
    QLabel *lblPressure;
    QLabel *lblO2pct;
    QLabel *lblPO2;
    QLabel *lblVolumeGas;
    QLabel *lblMOD;
    QLabel *lblAvgDepth; // always empty
    QLabel *lblEdit;
    QLabel *lblSelect;

    // The main window's Ascent button leaves its indeterminate state when the frame changes.
    std::function<void()> OnAscentDetermined;
    // After an edit: the main window empties the plan's cylinder list, lets frames 1 to 3 add theirs
    // again, simulates with a 30-second step, refreshes chart and grid and marks the plan modified.
    std::function<void()> OnCylindersEdited;

    void Bind(TSimulation *plan, int number);
    void Reset();
    void Refresh();
    void AddToPlan();
    void SetFromCylinder(const cylinder &c);
    void chkActiveClick();
    // The links: the editor and the picker, both the program-wide dialogs, shown modally.
    void lblEditClick();
    void lblSelectClick();

    // ----- state
    TSimulation *plan = nullptr;
    int number = -1;
    bool active = false;
    double size = 12;
    int o2percent = 21;
    double po2limit = 1.6;
    int sizeunit = 0; // 0 litres, 1 cubic feet
    double pressure = 200;
    double wpressure = 200;
    int gasvolume = 0;
    QString name;

    // The frame's title: "Cylinder #" and the number.
    QString Title() const;
    // Maximum operating depth of the frame's gas in the user's depth unit, to one decimal.
    double MOD() const;

    void retranslateUi();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowName();
};

} // namespace sondrel
