// The per-dive report's cylinder block and tissue charts: the cylinder figures from the dive's columns
// (or its first gas-change row), and the decompression model run over the dive's samples from the
// compartment loads stored with it.
#include "TfrmPrintDives2.h"

#include "Simulator.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/FixString.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/RegionalSettings.h"
#include "platform/UserDialogs.h"

#include <QFontMetrics>
#include <cfenv>
#include <cmath>

namespace
{
using UnitFactors::FahrenheitAtZeroCelsius;
using UnitFactors::FahrenheitPerCelsius;
using UnitFactors::FeetPerMetre;
using UnitFactors::PsiPerMillibar;

// A stored pressure that older versions wrote 10 000 times too large.
qint64 RepairedPressure(qint64 mbar)
{
    // The limit of 1000000 mbar is 1000 bar, more than a dive cylinder holds, so a larger value
    // must be one of the oversized ones: 2000000000 becomes 200000 mbar, or 200 bar. Exactly
    // 1000000 is kept as it is.
    return mbar > 1000000 ? mbar / 10000 : mbar;
}

// One decimal at most, the regional separator, no trailing zeros.
QString OneDecimal(double value)
{
    return platform::FloatToStr(static_cast<double>(RoundToDecimals(1, value)));
}

QString WithUnit(const QString &number, int unitText)
{
    return number + QLatin1Char(' ') + FixString(unitText);
}

// Half to even at six decimals, as the stored loads are read.
double SixDecimalsHalfEven(double value)
{
    // nearbyint follows the thread's current rounding mode, so the mode is set for this one call
    // and put back afterwards; otherwise later floating-point work would inherit it. A scaled
    // value of 12.5 becomes 12 and 13.5 becomes 14.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value * 1e6) / 1e6;
    std::fesetround(mode);
    return rounded;
}
} // namespace

QCPItemText *TfrmPrintDives2::TissueMark(platform::BarSeries &bars, int compartment)
{
    // A bar above the fixed axis is drawn to the axis' end; its value stands over that end, in the room
    // the chart keeps above the axis. The values over the axis' end take two rows by turns, so that the
    // neighbours' numbers never run into each other.
    const double value = bars.YValue(compartment);
    const QFont font = platform::TBandReport::ReportFont(9);
    // The plot owns the item from construction on. The pointer returned here is only a reference
    // to it, and it goes stale once the plot removes the item.
    auto *mark = new QCPItemText(bars.ParentChart());
    // A mark over a full-height bar lies outside the axis rect and would be cut off with clipping
    // on.
    mark->setClipToAxisRect(false);
    mark->position->setCoords(compartment, std::min(value, TissueAxisEnd));
    mark->setPositionAlignment(Qt::AlignBottom | Qt::AlignHCenter);
    // The limit is 200 - 15 = 185, because a number standing on a bar that high already reaches
    // past the axis' end. With compartments 3 and 4 both at 190, the mark of 3 is lifted by one
    // text height through its bottom padding and the mark of 4 stays down.
    if (value >= TissueAxisEnd - TissueTopBand && compartment % 2 == 1)
        mark->setPadding(QMargins(0, 0, 0, QFontMetrics(font).height()));
    mark->setText(QString::number(value));
    mark->setFont(font);
    mark->setVisible(bars.Active());
    return mark;
}

// Works on the row the dives set stands on, in a fixed order: cylinder figures, their texts, the
// model's setup, the start chart, the run over the samples, the end chart and last the marks. One
// simulator serves the cylinder figures and the tissue run, so values set early are still there
// later.
void TfrmPrintDives2::SetSurfaceAirConsumptionEnd(TADODataSet *dives, TADODataSet *samples)
{
    try {
        const auto field = [dives](const char *name) { return dives->FieldByName(QLatin1String(name)); };
        const int id = field("ITEMID")->AsInteger();
        TSimulator sim;
        Nembo9Log header;
        m_data->LoadLogHeader(id, header, m_headerSlot);

        // The cylinder with its repairs, replaced for the block by the first gas-change row.
        qint64 start = RepairedPressure(field("D_CUSTOM13")->AsLargeInt());
        qint64 end = RepairedPressure(field("D_CUSTOM14")->AsLargeInt());
        qint64 work = RepairedPressure(field("D_CUSTOM12")->AsLargeInt());
        double size = field("D_CUSTOM11")->AsFloat();
        // An oversized size is scaled down with its fraction kept: 1250000 becomes 12.5. The
        // gas-change row below rounds down instead and gives 12 for the same number.
        if (size > 100000)
            size *= 0.00001;
        qint64 units = field("I_CUSTOM6")->AsLargeInt();
        if (units > 100000)
            units /= 100000;
        // DISTANCE is used as the dive time in seconds, here and for the model's duration.
        double diveTime = field("DISTANCE")->AsFloat();
        double averageDepth = field("D_CUSTOM10")->AsFloat();
        m_data->SetDataSetSQL(
            3, QStringLiteral("SELECT * FROM GasChanges WHERE LogID = ? ORDER BY GasChangeID"), {id});
        // Without a gas-change row the values read from the dive's own columns stay in force. With
        // one, all seven are replaced together, so the block never mixes the two sources.
        if (m_data->LogQuerySlot >= 0 && m_data->GetDataSetRecordCount(m_data->LogQuerySlot) > 0) {
            TADODataSet *gas = m_data->GetDataSet(m_data->LogQuerySlot);
            gas->First();
            const auto value = [gas](const char *name) { return gas->FieldByName(QLatin1String(name)); };
            size = value("CylinderSize")->AsFloat();
            if (size > 100000)
                size = std::floor(size / 100000);
            start = RepairedPressure(value("StartPressure")->AsLargeInt());
            end = RepairedPressure(value("EndPressure")->AsLargeInt());
            work = RepairedPressure(value("WorkPressure")->AsLargeInt());
            units = value("CylinderUnits")->AsLargeInt();
            diveTime = value("Divetime")->AsFloat();
            averageDepth = value("AvgDepth")->AsFloat();
        }

        // Pressures, size and average depth.
        const bool bar = m_data->PressureUnit != 3;
        // Both units are cut, not rounded: 199900 mbar shows as 199 bar, and 200000 mbar, about
        // 2900.8 psi, as 2900.
        const auto pressureText = [bar](qint64 mbar) {
            return bar ? WithUnit(QString::number(mbar / 1000), 12338)
                       : WithUnit(QString::number(static_cast<qint64>(mbar * PsiPerMillibar)), 12339);
        };
        SetTexts(QStringLiteral("lblStartPressure"), pressureText(start));
        SetTexts(QStringLiteral("lblEndPressure"), pressureText(end));
        SetTexts(QStringLiteral("lblWorkPressure"), pressureText(work));
        const bool cubicFeet = units != 0;
        SetTexts(QStringLiteral("lblCylinderSize"), WithUnit(OneDecimal(size), cubicFeet ? 12329 : 12328));
        SetTexts(QStringLiteral("lblAverageDepth"),
                 m_data->DepthUnit == 1 ? WithUnit(platform::FloatToStr(static_cast<double>(
                                                       RoundToDecimals(0, averageDepth * FeetPerMetre))),
                                                   12333)
                                        : WithUnit(OneDecimal(averageDepth), 12332));

        // The cylinder record and its summary.
        const int modelType = TSimulator::ModelTypeFromName(field("T_CUSTOM1")->AsString().toStdString());
        // The column is in Celsius and the cylinder record takes Fahrenheit: 20 becomes 68.
        const double waterTemperature = field("I_CUSTOM14")->AsFloat();
        CylinderData cylinder;
        cylinder.SampleInterval = field("I_CUSTOM4")->AsInteger();
        cylinder.StartPsi = start * PsiPerMillibar;
        cylinder.EndPsi = end * PsiPerMillibar;
        cylinder.Size = size > 100000 ? size * 0.00001 : size;
        cylinder.SizeUnits = cubicFeet ? 1 : 0;
        cylinder.WorkPsi = work * PsiPerMillibar;
        cylinder.WaterTempF = waterTemperature * FahrenheitPerCelsius + FahrenheitAtZeroCelsius;
        cylinder.AvgDepthFt = averageDepth * FeetPerMetre;
        cylinder.DiveTimeSec = static_cast<int>(diveTime);
        // The division is done in integers before the cast, so the bar fields hold whole bars that
        // agree with the printed ones, while the psi fields above keep the full value.
        cylinder.StartBar = static_cast<double>(start / 1000);
        cylinder.EndBar = static_cast<double>(end / 1000);
        cylinder.WorkBar = static_cast<double>(work / 1000);
        sim.SetCylinderData(cylinder);
        CylinderSummary summary;
        sim.GetCylinderInfo(summary, bar ? 2 : 3);

        // SAC and gas use.
        double sac = 0;
        // The metric case passes whole numbers, so a size of 11.1 goes in as 11. A cubic-foot
        // cylinder shown in bar has its volume converted to litres to suit the unit text; the psi
        // display takes the volume unconverted.
        if (bar && !cubicFeet)
            sac = sim.CalcSAC(static_cast<int>(size), static_cast<int>(diveTime),
                              static_cast<double>(start / 1000), static_cast<double>(end / 1000),
                              averageDepth, static_cast<int>(waterTemperature), 0, true);
        else if (bar)
            sac = sim.CalcStandardVolume() * UnitFactors::LitresPerCubicFoot;
        else
            sac = sim.CalcStandardVolume();
        SetTexts(QStringLiteral("lblSACRate"), WithUnit(OneDecimal(sac), bar ? 12330 : 12331));
        SetTexts(QStringLiteral("lblPressureUsed"),
                 WithUnit(OneDecimal(summary.PressureDrop), bar ? 12338 : 12339));
        SetTexts(QStringLiteral("lblRateUsed"),
                 WithUnit(OneDecimal(summary.PressureDropPerMinute), bar ? 13413 : 13414));
        SetTexts(QStringLiteral("lblVolumeUsed"), WithUnit(OneDecimal(summary.GasUsed), bar ? 12328 : 12329));

        // The model from the dive's own columns.
        sim.SimInit(modelType);
        sim.CNS = 0;
        sim.OTU = 0;
        sim.AltitudeMode = field("I_CUSTOM2")->AsInteger();
        sim.PersonalMode = field("I_CUSTOM3")->AsInteger();
        const bool nitrox = field("I_CUSTOM1")->AsInteger() == 1;
        const int firstOxygen = static_cast<int>(field("I_CUSTOM8")->AsFloat());
        sim.O2Percent = nitrox ? firstOxygen : 0;
        sim.PO2Limit = nitrox ? field("D_CUSTOM6")->AsFloat() : 0;
        // The model reads the dive's own columns, even when a gas-change row has supplied the
        // printed block. The size test here is made on psi after conversion, not on millibar.
        const auto modelPressure = [&](const char *name) {
            double psi = std::floor(field(name)->AsFloat() * PsiPerMillibar);
            if (psi > 1000000)
                psi = std::floor(psi * 0.0001);
            return static_cast<int>(psi);
        };
        sim.StartPressure = modelPressure("D_CUSTOM13");
        sim.EndPressure = modelPressure("D_CUSTOM14");
        sim.WorkPressure = modelPressure("D_CUSTOM12");
        sim.MeanDepth = field("D_CUSTOM10")->AsFloat() * FeetPerMetre;
        sim.DiveDuration = field("DISTANCE")->AsInteger();
        sim.AirTime = 0;
        sim.SACRate = sim.CalcStandardVolume();

        // The start of the dive: a new series, or the surface interval after the previous dive.
        SimulatorSample sample;
        sample.ModelType = modelType;
        sim.InitTissues(sample);
        // From 2 upwards the surface interval is run as one long sample at depth 0. The factor is
        // stored in hundredths, so 90 becomes 0.9.
        if (field("I_CUSTOM23")->AsInteger() >= 2) {
            sim.PrevMaxDepth = field("I_CUSTOM17")->AsFloat();
            sim.RGBMFactor = field("I_CUSTOM7")->AsFloat() / 100;
            sample.Depth = 0;
            sample.Interval = field("D_CUSTOM1")->AsInteger();
            sim.ProcessSample(sample);
            sim.SurfaceTime = 0;
            // Set after the interval step, so that the dive begins with the header's stored values
            // and not with what that step worked out.
            sim.CNS = header.cnsPercent;
            sim.OTU = header.otuPercent;
        }

        // The start chart from the stored loads.
        serStartTissue->Clear();
        // Compartment 0 is read from D_CUSTOM15, compartment 3 from D_CUSTOM18. These loads
        // replace those left by the setup above, and the chart must be filled before the samples
        // run, since the end chart reads the same Load array.
        for (int c = 0; c < TSimulator::Compartments; ++c) {
            double load =
                SixDecimalsHalfEven(dives->FieldByName(QStringLiteral("D_CUSTOM%1").arg(15 + c))->AsFloat());
            // An oversized load is scaled back by sixteen places: 8000000000000000 becomes 0.8.
            if (load > 10000)
                load *= 1e-16;
            sim.Load[c] = load;
            const int percent = sim.TissuePercent(static_cast<short>(c), load);
            sim.LoadPercent[c] = percent;
            serStartTissue->AddXY(c, percent);
        }

        // The samples, after one step at the surface.
        sample.Interval = field("I_CUSTOM4")->AsInteger();
        if (nitrox || firstOxygen > 0) {
            sim.O2Percent = firstOxygen;
            sim.PO2Limit = field("D_CUSTOM6")->AsFloat();
        } else {
            sim.O2Percent = 0;
            sim.PO2Limit = 0;
        }
        sample.Depth = 0;
        sim.ProcessSample(sample);
        // With no open sample set the loop is skipped, and the end chart shows the loads after the
        // surface step alone.
        if (samples && samples->Active())
            for (int recNo = 1; recNo <= samples->RecordCount(); ++recNo) {
                TADODataSet::TRowPeek row(*samples, recNo);
                sample.Depth = samples->FieldByName(QStringLiteral("ALTITUDE"))->AsFloat() * FeetPerMetre;
                if (nitrox) {
                    const double time = samples->FieldByName(QStringLiteral("SAMPLETIME"))->AsFloat();
                    int oxygen = firstOxygen;
                    // The last entry with a time before the sample wins, which relies on the
                    // changes being in time order. With changes at 600 and 1200, a sample at 600
                    // still has the first mix, one at 620 the second and one at 1300 the third.
                    for (int g = 0; g < header.GasChangeCount(); ++g)
                        if (header.gasChangeTimes[g] < time)
                            oxygen = header.gasChangeMixes[g];
                    sim.O2Percent = oxygen;
                    sim.PO2Limit = header.po2Max;
                } else {
                    sim.O2Percent = 0;
                    sim.PO2Limit = 0;
                }
                sim.ProcessSample(sample);
            }

        // The end chart.
        serEndTissue->Clear();
        for (int c = 0; c < TSimulator::Compartments; ++c)
            serEndTissue->AddXY(c, sim.TissuePercent(static_cast<short>(c), sim.Load[c]));
        // The bars' values as marks over them.
        for (QCPItemText *mark : m_tissueMarks)
            mark->parentPlot()->removeItem(mark);
        // removeItem has deleted the items, so the old pointers must go before new ones are added.
        // The new marks come after both series are filled, because they take their heights and
        // numbers from the bars.
        m_tissueMarks.clear();
        for (platform::BarSeries *bars : {serStartTissue, serEndTissue})
            for (int c = 0; c < bars->Count(); ++c)
                m_tissueMarks.push_back(TissueMark(*bars, c));
    } catch (const std::exception &e) {
        // A failure ends here and does not reach the caller. Texts and bars set before it stay on
        // the page, so the block can be partly filled.
        platform::ShowMessage(QStringLiteral("TfrmPrintDives2::SetSurfaceAirConsumptionEnd -> ") +
                              QString::fromUtf8(e.what()));
    }
}
