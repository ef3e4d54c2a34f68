// The simulator's cylinder frame.
#include "simulator/widgets/TfraCylinder.h"

#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "simulator/CylinderConfig.h"
#include "simulator/widgets/CylinderDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace sondrel
{

namespace
{

using UnitFactors::CubicFeetPerLitre;
using UnitFactors::LitresPerCubicFoot;
constexpr double kMetresPerBar = 10.0584;
using UnitFactors::FeetPerMetre;

// The height is fixed at 15, which matches the spacing of the figure lines in the frame's body (4,
// 19, 34 and so on).
QLabel *MakeLabel(QWidget *parent, int x, int y, int w)
{
    auto *label = new QLabel(parent);
    label->setGeometry(x, y, w, 15);
    return label;
}

// The frame places its labels by hand: each is made as wide as its text needs, so that no language cuts it.
void SetFittedText(QLabel *label, const QString &text, int width)
{
    label->setText(text);
    // The size hint depends on the text, so the text is set first. The given width is the minimum,
    // and a label that grew for a long text shrinks back to it when a shorter one follows.
    label->resize(std::max(width, label->sizeHint().width()), label->height());
}

// A link is a plain label that looks clickable. A QLabel has no clicked signal, so the frame
// installs itself as event filter and handles the mouse there.
QLabel *MakeLink(QWidget *parent, int x, int y)
{
    auto *link = MakeLabel(parent, x, y, 40);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    link->setCursor(Qt::PointingHandCursor);
    return link;
}

double RoundedToTenth(double value)
{
    // Halves round away from zero: 34.25 becomes 342.5, then 343, then 34.3.
    return std::round(value * 10.0) / 10.0;
}

} // namespace

// Builds a title bar with the check box and, below it, a body with the gauge, the figures and two
// links. The body starts hidden and the frame is only as high as the title; chkActiveClick opens
// and closes it.
TfraCylinder::TfraCylinder(QWidget *owner) : QFrame(owner)
{
    panTitle = new QFrame(this);
    panTitle->setGeometry(0, 0, Width, TitleHeight);
    panTitle->setAutoFillBackground(true);
    QPalette titlePalette = panTitle->palette();
    titlePalette.setColor(QPalette::Window, QColor(0x3a, 0x5f, 0x8f));
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    panTitle->setPalette(titlePalette);
    chkActive = new QCheckBox(panTitle);
    chkActive->setGeometry(4, 4, 18, 17);
    lblName = new QLabel(panTitle);
    lblName->setGeometry(24, 5, Width - 28, 15);

    panCylinder = new QFrame(this);
    panCylinder->setGeometry(0, TitleHeight, Width, BodyHeight);
    panCylinder->setVisible(false);
    prgSize = new QProgressBar(panCylinder);
    prgSize->setGeometry(6, 8, 32, 57);
    prgSize->setOrientation(Qt::Vertical);
    prgSize->setTextVisible(false);
    QPalette gauge = prgSize->palette();
    gauge.setColor(QPalette::Highlight, QColor(0x48, 0xb7, 0x2c)); // 2930504
    gauge.setColor(QPalette::Base, QColor(0xff, 0xcc, 0x1c));      // 1887487
    gauge.setColor(QPalette::Window, QColor(0xff, 0xcc, 0x1c));
    prgSize->setPalette(gauge);
    lblSize2 = MakeLabel(panCylinder, 46, 4, 150);
    lblPressure = MakeLabel(panCylinder, 46, 19, 150);
    lblO2pct = MakeLabel(panCylinder, 46, 34, 150);
    lblPO2 = MakeLabel(panCylinder, 46, 49, 150);
    lblMOD = MakeLabel(panCylinder, 46, 64, 150);
    lblVolumeGas = MakeLabel(panCylinder, 46, 79, 150);
    lblAvgDepth = MakeLabel(panCylinder, 6, 79, 36);
    lblEdit = MakeLink(panCylinder, 46, 99);
    lblSelect = MakeLink(panCylinder, 100, 99);

    setFixedWidth(Width);
    setFixedHeight(TitleHeight + 1);
    // clicked comes from the user's clicks and not from setChecked, so Reset can clear the box
    // without running the handler and its callback.
    connect(chkActive, &QCheckBox::clicked, this, [this] { chkActiveClick(); });
    for (QLabel *link : {lblEdit, lblSelect})
        link->installEventFilter(this);
    retranslateUi();
}

void TfraCylinder::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QFrame::changeEvent(event);
}

void TfraCylinder::retranslateUi()
{
    prgSize->setToolTip(tr("Cylinder"));
    SetFittedText(lblEdit, tr("Edit"), 40);
    lblEdit->setToolTip(tr("Edit cylinder settings"));
    // "Select" moves right when the translated "Edit" needs more room, so it has to be placed
    // after "Edit" is fitted. With a width of 40 the right edge is 85 and the position stays 100;
    // with a width of 70 it is 115 and "Select" goes to 125.
    lblSelect->move(std::max(100, lblEdit->geometry().right() + 10), lblSelect->y());
    SetFittedText(lblSelect, tr("Select"), 40);
    lblSelect->setToolTip(tr("Select pre-defined cylinder"));
    // Must precede ShowName, which builds the name line from the tooltip.
    setToolTip(Title());
    ShowName();
    // The body's figures are shown only while the cylinder is in use; showing it refreshes them.
    if (active)
        Refresh();
}

QString TfraCylinder::Title() const
{
    return FixString(12112) + QStringLiteral(" #") + QString::number(number);
}

void TfraCylinder::Bind(TSimulation *simulation, int frameNumber)
{
    plan = simulation;
    // The number has to be set before Reset, which picks the oxygen share by it. The simulation
    // pointer is kept and may be null; the methods here test it before use.
    number = frameNumber;
    Reset();
    setToolTip(Title());
    lblName->setText(Title());
}

void TfraCylinder::Reset()
{
    active = false;
    chkActive->setChecked(false);
    // Starting oxygen share by frame: 50 % for the second, 99 % for the third and 21 % for the
    // others.
    o2percent = number == 2 ? 50 : number == 3 ? 99 : 21;
    po2limit = 1.6;
    size = 12;
    pressure = 200;
    wpressure = 200;
    name.clear();
}

// Maximum depth at which the oxygen pressure stays within po2limit. The share is taken one point
// above the entry, which also avoids a division by zero at 0 %. With 21 % and 1.6: 1.6 * 10.0584 /
// 0.22 is 73.152, less 10.0584 for the surface pressure gives 63.0936, shown as 63.1 m or about
// 207 ft. Rounding comes after the conversion to feet.
double TfraCylinder::MOD() const
{
    double depth = po2limit * kMetresPerBar / ((o2percent + 1) * 0.01) - kMetresPerBar;
    if (plan && plan->DepthInFeet())
        depth *= FeetPerMetre;
    return RoundedToTenth(depth);
}

void TfraCylinder::Refresh()
{
    // The working pressure is a divisor in the next step, so zero is replaced by 200 bar.
    if (wpressure == 0)
        wpressure = 200;
    // A size in cubic feet is the gas held at working pressure, so it is scaled by the actual fill
    // and turned into litres. A size in litres is the vessel's own volume and is multiplied by the
    // pressure in bar: 12 litres at 200 bar hold 2400 litres.
    const double volume = sizeunit == 1 ? pressure / wpressure * size * LitresPerCubicFoot : size * pressure;
    gasvolume = static_cast<int>(volume);

    const bool psi = plan && plan->PressureInPsi();
    const bool feet = plan && plan->DepthInFeet();
    const QString sep = QStringLiteral(": ");
    const int width = 150;
    SetFittedText(lblPressure, FixString(12118) + sep +
                                   (psi ? QString::number(pressure * kPsiPerBar, 'f', 0) + tr(" psi")
                                        : QString::number(pressure, 'f', 1) + tr(" bar")),
                  width);
    SetFittedText(lblMOD, FixString(12110) + sep + QString::number(MOD(), 'f', feet ? 0 : 1) +
                              (feet ? tr(" ft") : tr(" m")),
                  width);
    SetFittedText(lblPO2, FixString(12109) + sep + QString::number(po2limit, 'f', 1), width);
    SetFittedText(lblO2pct, FixString(12108) + sep + QString::number(o2percent) + QStringLiteral("%"), width);
    SetFittedText(lblSize2,
                  FixString(12119) + sep + QString::number(size, 'f', 1) +
                      (sizeunit == 1 ? tr(" cu ft") : tr(" liters")),
                  width);
    // Only the pressure code of bar (2) shows litres; every other code shows cubic feet.
    const bool litres = plan && plan->GetPressureUnit() == 2;
    // gasvolume is always in litres and is converted for display alone: 2400 litres show as about
    // 84.8 cu ft. The format 'g' leaves out a needless ".0".
    SetFittedText(lblVolumeGas,
                  FixString(12120) + sep +
                      (litres ? QString::number(RoundedToTenth(gasvolume), 'g', 15) + tr(" liters")
                              : QString::number(RoundedToTenth(gasvolume * CubicFeetPerLitre), 'g', 15) +
                                    tr(" cu ft")),
                  width);
    // The maximum goes first, because a progress bar ignores a value outside its range. Both being
    // equal, the gauge shows a full cylinder.
    prgSize->setMaximum(gasvolume);
    prgSize->setValue(gasvolume);
    // The frame is as wide as its longest figure line, at least its design width.
    int widest = Width;
    // The figure labels are already fitted to their new texts here. The title and the body take
    // the same width as the frame, so neither ends short of it.
    for (const QLabel *label : {lblPressure, lblMOD, lblPO2, lblO2pct, lblSize2, lblVolumeGas})
        widest = std::max(widest, label->geometry().right() + 4);
    setFixedWidth(widest);
    panTitle->setFixedWidth(widest);
    panCylinder->setFixedWidth(widest);
}

// Hands the plan a copy of the settings if the cylinder is in use. Size and pressures are cut to
// whole numbers on the way, so 11.5 goes in as 11; pressures are in bar whatever unit is shown.
void TfraCylinder::AddToPlan()
{
    if (!active || !plan)
        return;
    cylinder c;
    c.o2 = o2percent;
    c.po2 = po2limit;
    c.name = name;
    c.size = static_cast<int>(size);
    c.sizeunit = sizeunit;
    c.pressure = static_cast<int>(pressure);
    c.wpressure = static_cast<int>(wpressure);
    plan->AddCylinder(c);
}

void TfraCylinder::SetFromCylinder(const cylinder &c)
{
    size = c.size;
    o2percent = c.o2;
    po2limit = c.po2;
    pressure = c.pressure;
    name = c.name;
    ShowName();
}

// The tooltip holds the title without the cylinder's name, so the line can be rebuilt from it at
// any time without the name piling up.
void TfraCylinder::ShowName()
{
    lblName->setText(name.isEmpty() ? toolTip() : toolTip() + QStringLiteral(" : ") + name);
}

void TfraCylinder::chkActiveClick()
{
    if (chkActive->isChecked()) {
        active = true;
        panCylinder->setVisible(true);
        lblName->setEnabled(true);
        setFixedHeight(TitleHeight + BodyHeight + 10);
        Refresh();
    } else {
        active = false;
        panCylinder->setVisible(false);
        setFixedHeight(TitleHeight + 1);
    }
    // Called for both directions, since taking a cylinder out of use changes the choice as much as
    // adding one, and after the state is set, so that the callback sees the new value.
    if (OnAscentDetermined)
        OnAscentDetermined();
}

bool TfraCylinder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == lblEdit) {
            lblEditClick();
            // True ends the handling of the click here; other events, and other buttons, go on to
            // the base class.
            return true;
        }
        if (watched == lblSelect) {
            lblSelectClick();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TfraCylinder::lblEditClick()
{
    // The editor is shared by the cylinder frames and keeps the entries of its last use, so each
    // one is filled again before it is shown.
    TfrmEditCylinder &editor = frmEditCylinder();
    const bool psi = plan && plan->PressureInPsi();
    editor.setPalette(palette());
    // The pressure as the frame's label shows it, so in psi for a psi user.
    editor.txtPressure->setText(psi ? QString::number(pressure * kPsiPerBar, 'f', 0)
                                    : QString::number(pressure, 'f', 1));
    editor.txtSize->setText(QString::number(size));
    editor.txtO2pct->setText(QString::number(o2percent));
    editor.txtPO2max->setText(QString::number(po2limit, 'f', 1));
    editor.cmbUnits->setCurrentIndex(sizeunit);
    editor.txtWPressure->setText(QString::number(psi ? std::round(wpressure * kPsiPerBar) : wpressure));
    editor.SetPressureUnit(psi);
    // The limit has to be in the same unit as the entries, so for psi it is converted too and
    // rounded to a whole number.
    editor.pressureMax = psi ? std::round(MaxCylinderPressure * kPsiPerBar) : MaxCylinderPressure;
    if (editor.exec() != QDialog::Accepted)
        return;
    size = MakeDouble(editor.txtSize->text(), false);
    pressure = MakeDouble(editor.txtPressure->text(), false);
    wpressure = MakeDouble(editor.txtWPressure->text(), false);
    // The share is kept as a whole number, with the fraction cut off: 32.7 becomes 32.
    o2percent = static_cast<int>(MakeDouble(editor.txtO2pct->text(), false));
    po2limit = MakeDouble(editor.txtPO2max->text(), false);
    sizeunit = editor.sizeunit;
    // The frame holds pressures in bar, so entries made in psi are converted back before Refresh
    // computes the volume: 2901 psi becomes about 200 bar.
    if (psi) {
        pressure *= kBarPerPsi;
        wpressure *= kBarPerPsi;
    }
    Refresh();
    if (OnAscentDetermined)
        OnAscentDetermined();
    if (OnCylindersEdited)
        OnCylindersEdited();
}

void TfraCylinder::lblSelectClick()
{
    TfrmSetCylinder &picker = frmSetCylinder();
    picker.setPalette(palette());
    picker.Prepare(false);
    if (picker.exec() != QDialog::Accepted)
        return;
    // The two gas entries are taken over even when no cylinder is selected in the list; in that
    // case size, pressure and name stay as they were.
    o2percent = picker.GetO2();
    po2limit = picker.GetPO2();
    const QTreeWidgetItem *row = picker.lstCyl->currentItem();
    if (!row || !row->isSelected()) {
        Refresh();
        return;
    }
    active = true;
    // The picker's columns are name, size, unit and pressure. The pressure is taken as bar, the
    // unit the frame computes in.
    size = MakeDouble(row->text(1), false);
    pressure = MakeDouble(row->text(3), false);
    sizeunit = row->text(2) == QLatin1String("cu ft") ? 1 : 0;
    name = row->text(0);
    lblName->setText(toolTip() + QStringLiteral(" : ") + name);
    prgSize->setVisible(true);
    Refresh();
    if (OnAscentDetermined)
        OnAscentDetermined();
}

} // namespace sondrel
