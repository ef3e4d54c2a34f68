// The main window's documents: reading a simulation file into the plan and the cylinder frames, taking a
// dive of an export archive as a plan, and printing the profile grid.
#include "simulator/app/TfrmSimulator.h"

#include "datastore/XmlText.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/ClassLibraryErrors.h"
#include "platform/RegionalSettings.h"
#include "platform/SeriesChart.h"
#include "platform/TDateTime.h"
#include "platform/UserDialogs.h"
#include "platform/ZipArchive.h"
#include "simulator/CylinderConfig.h"
#include "simulator/SimulationFile.h"
#include "simulator/app/TfrmGridReport.h"
#include "simulator/widgets/SimulatorDialogs.h"
#include "simulator/widgets/TfraCylinder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>
#include <exception>
#include <limits>
#include <pugixml.hpp>

namespace sondrel
{

namespace
{

// The hourglass while a dive is read and run; the default cursor comes back however the import ends.
class HourGlass
{
public:
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
    HourGlass(const HourGlass &) = delete;
    HourGlass &operator=(const HourGlass &) = delete;
};

// The whole attributes of the file with the range each must lie in; a value outside it is a conversion
// error like a time that is no number.
struct WholeField {
    const char *name;
    int min;
    int max;
    const char *what;
};
constexpr WholeField kDiveTime{"divetime", 0, TSimulation::MaxDiveTime, "dive time"};
constexpr WholeField kBottomTime{"bottomtime", 0, TSimulation::MaxDiveTime, "bottom time"};
constexpr WholeField kDeepStop{"deepstop", 0, 2, "deep stop"};
constexpr WholeField kRGBM{"rgbm", 0, 1, "RGBM setting"};
constexpr WholeField kPMode{"pmode", 0, 2, "personal mode"};
constexpr WholeField kAMode{"amode", 0, 2, "altitude mode"};
constexpr WholeField kSelPoint{"selpoint", -1, std::numeric_limits<int>::max(), "selected point"};
constexpr WholeField kSize{"size", 0, MaxCylinderSize, "cylinder size"};
constexpr WholeField kSizeUnit{"sizeunit", 0, 1, "size unit"};
constexpr WholeField kO2{"o2", 0, 100, "O2 %"};
constexpr WholeField kPressure{"pressure", 0, MaxFilePressure, "pressure"};
constexpr WholeField kWPressure{"wpressure", 0, MaxFilePressure, "work pressure"};

int Whole(const SimulationFileElement &element, const WholeField &field)
{
    return WholeInRange(element.Attribute(QLatin1String(field.name)), field.min, field.max,
                        QLatin1String(field.what));
}

// The text of the node's first child element of that name; empty when there is none.
QString ChildText(const pugi::xml_node &node, const char *name)
{
    return QString::fromUtf8(node.child(name).child_value());
}

double ChildNumber(const pugi::xml_node &node, const char *name, double defaultValue)
{
    const QString text = ChildText(node, name);
    return text.isEmpty() ? defaultValue : MakeDouble(text, false);
}

// The chooser's name of a dive of the archive as the logbook's tree names it: its start as a date and a
// time in the regional form, then its site; "Dive #<number>" when the entry holds no dive with a start.
QString DiveEntryName(const QByteArray &message, int number)
{
    const QString fallback = QCoreApplication::translate("TfrmSimulator", "Dive #%1").arg(number);
    const std::optional<QByteArray> utf8 = XmlText::ToUtf8(message);
    pugi::xml_document doc;
    if (!utf8 || !doc.load_buffer(utf8->constData(), static_cast<size_t>(utf8->size()), pugi::parse_default,
                                  pugi::encoding_utf8))
        return fallback;
    const pugi::xml_node msg = doc.document_element().child("MSG");
    const QDate date = QDate::fromString(ChildText(msg, "DATE").trimmed(), QStringLiteral("dd.MM.yyyy"));
    const QTime time = QTime::fromString(ChildText(msg, "TIME").trimmed(), QStringLiteral("hh:mm:ss"));
    // 30.12.1899 is the date type's zero: a dive that never had a start.
    if (!date.isValid() || date == QDate(1899, 12, 30))
        return fallback;
    const QString site = ChildText(msg, "SITE").trimmed();
    const QString start = platform::DateTimeToStr(
        TDateTime::FromQDateTime(QDateTime(date, time.isValid() ? time : QTime(0, 0))));
    return site.isEmpty() ? start : start + QLatin1Char(' ') + site;
}

} // namespace

void TfrmSimulator::InstallDocumentHooks()
{
    Document.LoadSimulation = [this](TSimulation &, const QString &file) { return LoadSimulation(file); };
    Document.SaveToFile = [this](const TSimulation &, const QString &file) {
        QString reason;
        if (m_plan->SaveToFile(file, &reason))
            return true;
        m_saveError = reason;
        return false;
    };
    Document.ImportFromArchive = [this](TSimulation &, const QString &file, QString &title) {
        const int answer = ImportFromArchive(file);
        title = m_extraCaption;
        return answer;
    };
    Document.PrintReport = [this](const QString &documentName) {
        TfrmGridReport report(this);
        report.PrintGrid(dxProfile, documentName);
    };
}

void TfrmSimulator::ShowPlanSettings()
{
    TfrmDiveProperties &properties = *m_diveProperties;
    properties.txtSACRate->setText(QString::number(m_plan->GetSacRate()));
    properties.cmbPMode->setCurrentIndex(m_plan->GetPMode());
    properties.cmbAMode->setCurrentIndex(m_plan->GetAMode());
    properties.cmbRGBM->setCurrentIndex(m_plan->GetRGBM());
    properties.cmbDeepStops->setCurrentIndex(m_plan->GetDeepStop());
    RefreshDivePanel();
}

void TfrmSimulator::ShowLoadedPlan()
{
    m_plan->Simulate(TSimulation::Step);
    m_plan->CheckAscentRate();
    FillProfileGrid();
    if (SelectedPointIndex > 0)
        SelectPoint(SelectedPointIndex);
    UpDown2->setValue(static_cast<int>(m_plan->GetMaxDepth()) + 5);
    UpDown2Change();
    UpDown1->setValue(m_plan->GetDiveTime() / 60 + 5);
    UpDown1Change();
    SimuAscent->setEnabled(true);
    tbSimuAscent->setEnabled(true);
}

bool TfrmSimulator::LoadSimulation(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    m_plan->Clear();
    QString problem;
    const std::optional<std::vector<SimulationFileElement>> elements = ReadSimulationFile(bytes, &problem);
    if (!elements) {
        // Nothing of a file that cannot be read whole goes into the plan: the caller opens an empty one.
        m_loadError = problem;
        return false;
    }
    try {
        const auto each = [&](const char *tag,
                              const std::function<void(const SimulationFileElement &)> &read) {
            for (const SimulationFileElement &e : *elements)
                if (e.tag == QLatin1String(tag))
                    read(e);
        };
        bool headRead = false;
        each("H", [&](const SimulationFileElement &h) {
            if (headRead)
                return;
            headRead = true;
            m_plan->SetMaxDepth(MakeDouble(h.Attribute(QStringLiteral("maxdepth")), false));
            m_plan->SetDiveTime(Whole(h, kDiveTime));
            m_plan->SetBottomTime(Whole(h, kBottomTime));
            m_plan->SetSacRate(MakeDouble(h.Attribute(QStringLiteral("sacrate")), false));
            m_plan->SetDeepStop(Whole(h, kDeepStop));
            m_plan->SetRGBM(Whole(h, kRGBM));
            m_plan->SetPMode(Whole(h, kPMode));
            m_plan->SetAMode(Whole(h, kAMode));
            m_plan->SetSelPoint(Whole(h, kSelPoint));
            SelectedPointIndex = m_plan->GetSelPoint();
        });
        // The points come in before the file's cylinders: their runs are those of a plan without
        // cylinders, and the run at the end of the load replaces them.
        each("S", [&](const SimulationFileElement &s) {
            const bool listed = TextToBoolean(s.Attribute(QStringLiteral("h")));
            const double depth = MakeDouble(s.Attribute(QStringLiteral("d")), false);
            const int time = PlanTime(s.Attribute(QStringLiteral("t")));
            m_plan->AddPlanPoint(time, depth, listed, QString());
        });
        for (int i = 1; i < 3; ++i) {
            fraCylinders[i]->Reset();
            fraCylinders[i]->chkActiveClick();
        }
        int number = 0;
        each("C", [&](const SimulationFileElement &c) {
            cylinder record;
            record.size = Whole(c, kSize);
            record.sizeunit = Whole(c, kSizeUnit);
            record.o2 = Whole(c, kO2);
            record.name = c.Attribute(QStringLiteral("name"));
            record.po2 = MakeDouble(c.Attribute(QStringLiteral("po2")), false);
            record.pressure = Whole(c, kPressure);
            record.wpressure = Whole(c, kWPressure);
            m_plan->AddCylinder(record);
            if (number >= 3)
                return;
            TfraCylinder &frame = *fraCylinders[number];
            frame.size = record.size;
            frame.sizeunit = record.sizeunit;
            frame.o2percent = record.o2;
            frame.name = record.name;
            frame.po2limit = record.po2;
            frame.pressure = record.pressure;
            frame.wpressure = record.wpressure;
            frame.SetFromCylinder(record);
            if (number > 0) {
                frame.chkActive->setChecked(true);
                frame.chkActiveClick();
            }
            frame.Refresh();
            ++number;
        });
        RebuildCylinderList();
        each("G", [&](const SimulationFileElement &g) {
            const double po2 = MakeDouble(g.Attribute(QStringLiteral("po2")), false);
            const int o2 = Whole(g, kO2);
            const int time = PlanTime(g.Attribute(QStringLiteral("t")));
            m_plan->AddGasChange(time, o2, po2);
        });
    } catch (const Exception &error) {
        // What was read stays; the rest of the load does not run. The document becomes read-only so that
        // Save cannot put the part that was read over the whole file.
        platform::ShowMessage(error.Message());
        m_plan->SetReadOnly(true);
        return true;
    }
    ShowPlanSettings();
    ShowLoadedPlan();
    return true;
}

int TfrmSimulator::Import_DiveLogAsXML(const QByteArray &message)
{
    try {
        m_plan->ClearPlan();
        m_plan->gaschanges.clear();
        m_plan->alarms.clear();

        const std::optional<QByteArray> utf8 = XmlText::ToUtf8(message);
        pugi::xml_document doc;
        pugi::xml_node msg;
        if (utf8 && doc.load_buffer(utf8->constData(), static_cast<size_t>(utf8->size()), pugi::parse_default,
                                    pugi::encoding_utf8))
            msg = doc.document_element().child("MSG");
        if (!msg)
            return 0;

        m_plan->SetMaxDepth(ChildNumber(msg, "MAXDEPTH", 0));
        m_plan->SetAMode(static_cast<int>(ChildNumber(msg, "ALTMODE", 0)));
        m_plan->SetPMode(static_cast<int>(ChildNumber(msg, "PMODE", 0)));
        int sac = static_cast<int>(ChildNumber(msg, "SACRATE", 25));
        if (sac < 1)
            sac = 25;
        m_plan->SetSacRate(sac);
        // 100 selects "100%", 50 "50%"; any other percentage is taken as the full factor.
        m_plan->SetRGBM(static_cast<int>(ChildNumber(msg, "RGBMPCT", 100)) == 50 ? 1 : 0);
        m_extraCaption = ChildText(msg, "LOGTITLE");

        int previousTime = 0;
        double previousDepth = -1;
        bool anySample = false;
        for (pugi::xml_node sample = msg.child("SAMPLE"); sample; sample = sample.next_sibling("SAMPLE")) {
            anySample = true;
            const double depth = ChildNumber(sample, "DEPTH", 0);
            const int time = static_cast<int>(ChildNumber(sample, "SAMPLETIME", 0));
            const int bookmark = static_cast<int>(ChildNumber(sample, "BOOKMARKTYPE", -1));
            if (bookmark == -1 && std::llround(depth * 10) != std::llround(previousDepth * 10) &&
                previousDepth > 0) {
                m_plan->AddPlanPoint(previousTime, previousDepth, true, QString());
                m_plan->AddPlanPoint(time, depth, true, QString());
            }
            previousTime = time;
            previousDepth = depth;
        }
        // Without any sample there is no last time to surface after: the plan stays empty.
        if (anySample)
            m_plan->AddPlanPoint(previousTime + 10, 0, true, QString());
        m_plan->CalcRates();
        return 0;
    } catch (const Exception &error) {
        platform::ShowMessage(QStringLiteral("Import_DiveLogAsXML :") + error.Message());
    } catch (const std::exception &error) {
        platform::ShowMessage(QStringLiteral("Import_DiveLogAsXML :") + QString::fromUtf8(error.what()));
    }
    return -1;
}

int TfrmSimulator::ImportFromArchive(const QString &archive)
{
    platform::ZipReader zip;
    const bool opened = zip.Open(archive);
    TfrmSelectDive &chooser = frmSelectDive();
    chooser.lstDives->clear();
    if (opened) {
        HourGlass hourGlass;
        for (int i = 0; i < zip.EntryCount(); ++i) {
            QByteArray message;
            if (!zip.ReadEntry(i, MaxArchiveEntryBytes, message))
                message.clear();
            new QTreeWidgetItem(chooser.lstDives, {DiveEntryName(message, i + 1)});
        }
    }
    if (chooser.exec() != QDialog::Accepted)
        return ImportCancelled;
    const QList<QTreeWidgetItem *> chosen = chooser.lstDives->selectedItems();
    if (chosen.isEmpty())
        return ImportCancelled;
    const int index = chooser.lstDives->indexOfTopLevelItem(chosen.first());

    int answer = ImportDone;
    {
        HourGlass hourGlass;
        repaint();
        // The entry is read into memory and parsed from there: nothing is written under the name it
        // carries, which could point outside the archive's folder or at a file of the user's.
        QByteArray message;
        if (!zip.ReadEntry(index, MaxArchiveEntryBytes, message))
            answer = ImportFailed;
        // A dive without points is no plan: it fails like a damaged entry.
        if (Import_DiveLogAsXML(message) != 0 || m_plan->plan.empty())
            answer = ImportFailed;
        ShowPlanSettings();
        if (answer == ImportDone)
            ShowLoadedPlan();
    }
    zip.Close();
    return answer;
}

} // namespace sondrel
