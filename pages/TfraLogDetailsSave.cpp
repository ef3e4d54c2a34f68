// The log details page: writing the header back (DataHasChanged), telling the tree, and the editors of
// the dive's date, time of day, surface time, dive time and the cylinder's dive time.
#include "TfraLogDetails.h"
#include "TfraLogDetailsParts.h"

#include "datastore/TNembo9Data.h"
#include "datastore/ZyloDateTime.h"
#include "datastore/helpers/UnitFactors.h"
#include "datastore/helpers/ZyloMath.h"
#include "shell/GuardedCall.h"
#include "shell/QZActionData.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <cmath>

using logdetails::UpdatesHeld;
using logdetails::WriteField;

namespace
{

constexpr double kSecondsPerDay = 86400.0;

qint64 Milliseconds(TDateTime value)
{
    return std::llround(value.Val() * TDateTime::MSecsPerDay);
}

} // namespace

bool TfraLogDetails::DurationSeconds(const QString &text, double &seconds)
{
    // Hours, minutes and seconds between colons: anything else is no duration (and reads as nothing
    // rather than as 0, which would overwrite the stored time).
    static const QRegularExpression form(QStringLiteral("^[0-9 ]*(:[0-9 ]*){0,2}([,.][0-9 ]*)?$"));
    if (!form.match(text).hasMatch()) {
        seconds = 0;
        return false;
    }
    QString digits = text;
    digits.replace(QLatin1Char(' '), QLatin1Char('0'));
    bool ok = false;
    const TDateTime time = StrFiToTime(digits, &ok);
    seconds = ok ? std::round(TimeToSec(time)) : 0;
    return ok;
}

void TfraLogDetails::DataHasChanged(QObject *)
{
    GuardedCall("TfraLogDetails::DataHasChanged: ", [&] {
        if (FLoading || m_data == nullptr)
            return;
        TADODataSet *cylinders = CylinderDataSet();
        TADODataSet *log = LogDataSet();
        const bool cylinderEdited = cylinders != nullptr && cylinders->State() == dsEdit;
        const bool logEdited = log != nullptr && log->State() == dsEdit;
        if (!cylinderEdited && !logEdited && !FChanged)
            return;
        if (cylinderEdited) {
            UpdatesHeld held(cylinders);
            cylinders->Post();
        } else if (log != nullptr && !log->IsEmpty()) {
            WriteHeader();
        }
        CalcSAC();
        FChanged = false;
    });
}

void TfraLogDetails::WriteHeader()
{
    TADODataSet *log = LogDataSet();
    UpdatesHeld treeHeld(m_data->GetDataSet(m_data->TreeSlot));
    UpdatesHeld logHeld(log);

    // The mean can never lie below the maximum.
    if (MakeDouble(txtAvgDepth->text(), false) > MakeDouble(txtMaxDepth->text(), false))
        txtAvgDepth->setText(txtMaxDepth->text());

    // A text that is no duration stores nothing; the editor shows the stored value again.
    double seconds = 0;
    TField *surface = log->FieldByName(QStringLiteral("D_CUSTOM1"));
    if (!DurationSeconds(dxSurfaceTime->text(), seconds)) {
        dxSurfaceTime->setText(SecToTimeStr(surface->AsFloat(), false, true));
    } else if (seconds != surface->AsFloat()) {
        WriteField(log, "D_CUSTOM1", seconds);
        dxSurfaceTime->setText(SecToTimeStr(seconds, false, true));
    }

    TField *diveTime = log->FieldByName(QStringLiteral("DISTANCE"));
    if (DurationSeconds(dxDiveTime->text(), seconds) && seconds != diveTime->AsFloat() && seconds != 0) {
        WriteField(log, "DISTANCE", seconds);
        const TDateTime start = TDateTime::FromQDateTime(dteDiveDate->dateTime());
        WriteField(log, "ENDTIME", start.Val() + std::trunc(seconds) / kSecondsPerDay);
    }

    // Depths are written from the editors' texts, so only a text the diver changed is written: saving
    // another field must not round the stored depth to the one decimal (or whole feet) shown.
    if (!txtAvgDepth->isHidden()) {
        const double scale = m_data->DepthUnit == 1 ? UnitFactors::MetresPerFoot : 1.0;
        if (txtAvgDepth->text() != m_shownAvgDepth)
            WriteField(log, "D_CUSTOM10", MakeDouble(txtAvgDepth->text(), false) * scale);
        if (txtMaxDepth->text() != m_shownMaxDepth)
            WriteField(log, "D_CUSTOM9", MakeDouble(txtMaxDepth->text(), false) * scale);
    }

    if (m_notesEdited)
        WriteField(log, "MEMO", DBRE_Notes->toPlainText());
    // The oxygen and PO2 editors store the diver's change themselves. They cannot show the stored marks
    // for "none" (0, 255), so writing their shown values here would replace those marks on every save.
    TField *gasModel = log->FieldByName(QStringLiteral("I_CUSTOM1"));
    const int storedGasModel = gasModel->IsNull() ? -1 : gasModel->AsInteger();
    if (dxGasModel->currentIndex() >= 0 && dxGasModel->currentIndex() != storedGasModel)
        WriteField(log, "I_CUSTOM1", dxGasModel->currentIndex());
    WriteField(log, "T_CUSTOM11", dxWeather->currentText());
    WriteField(log, "T_CUSTOM10", dxVisibility->currentText());
    WriteField(log, "T_CUSTOM9", dxDiveMaster->currentText());
    WriteField(log, "T_CUSTOM8", dxDiveBuddy->currentText());
    WriteField(log, "T_CUSTOM6", dxBoatName->currentText());
    static const char *const custom[5] = {"T_CUSTOM12", "T_CUSTOM13", "T_CUSTOM14", "T_CUSTOM15",
                                          "T_CUSTOM16"};
    for (int i = 0; i < 5; ++i)
        WriteField(log, custom[i], cmbCustom[i]->currentText());

    log->Post();
    m_notesEdited = false;
    m_data->ApplyDefaultLogNames(FLogId, false);
    NotifyLogChanged();

    ShowDepths();
    Fire(OnLogHeaderInfosChanged);
}

void TfraLogDetails::NotifyLogChanged()
{
    if (TADODataSet *log = LogDataSet()) {
        log->Requery();
        log->Locate(QStringLiteral("ITEMID"), FLogId, 0);
    }
    if (m_data->TreeSlot >= 0) {
        m_data->RefreshDataSet1(m_data->TreeSlot);
        m_data->LocateDataSetRecord(m_data->TreeSlot, QStringLiteral("ITEMID"), FLinkId, false, false);
    }
    TQZActionData data{QZAction::LogbookChanged};
    GetActionPublisherLock();
    GetActionPublisher()->update(TQZActionEvent(data));
}

void TfraLogDetails::dxGasModelChange(QObject *sender)
{
    const bool nitrox = dxGasModel->currentIndex() == 1;
    dxOxygen->setEnabled(nitrox);
    dxPO2->setEnabled(nitrox);
    FChanged = true;
    DataHasChanged(sender);
}

void TfraLogDetails::DBRE_NotesExit(QObject *sender)
{
    if (m_notesEdited)
        FChanged = true;
    DataHasChanged(sender);
}

void TfraLogDetails::dxComboTextChange(QObject *sender)
{
    FChanged = true;
    DataHasChanged(sender);
}

void TfraLogDetails::dxSurfaceTimeExit(QObject *sender)
{
    FChanged = true;
    DataHasChanged(sender);
}

void TfraLogDetails::txtMaxDepthExit(QObject *sender)
{
    FChanged = true;
    DataHasChanged(sender);
}

void TfraLogDetails::txtAvgDepthExit(QObject *sender)
{
    FChanged = true;
    DataHasChanged(sender);
}

void TfraLogDetails::dxDiveTimeChange(QObject *sender)
{
    GuardedCall("TfraLogDetails::dxDiveTimeChange :", [&] {
        // hh:mm:ss: the tens of minutes (4th character) and of seconds (7th) are 0 to 5; a wrong digit
        // beeps and is selected so the next key replaces it.
        const QString text = dxDiveTime->text();
        auto digitAt = [&text](int index) {
            return index < text.size() && text.at(index).isDigit() ? text.at(index).digitValue() : 0;
        };
        for (int index : {3, 6}) {
            if (digitAt(index) >= 6) {
                if (Beep)
                    Beep();
                dxDiveTime->setSelection(index, 1);
                return;
            }
        }
        FChanged = true;
        DataHasChanged(sender);
    });
}

void TfraLogDetails::DiveDateTimeExit(QObject *)
{
    if (FLoading || m_data == nullptr)
        return;
    Fire(OnChangeBegin);
    GuardedCall("TfraLogDetails::DiveDateTimeExit: ", [&] {
        TADODataSet *log = LogDataSet();
        if (log == nullptr || !log->Locate(QStringLiteral("ITEMID"), FLogId, 0))
            return;
        const TDateTime day = TDateTime::FromQDate(dteDiveDate->date());
        const TDateTime timeOfDay = TDateTime::FromQTime(dteDiveTime->time());
        const TDateTime start(day.Val() + timeOfDay.Val());
        TField *stored = log->FieldByName(QStringLiteral("STARTTIME"));
        if (!stored->IsNull() && Milliseconds(start) == Milliseconds(stored->AsDateTime()))
            return;
        const double diveTime = std::trunc(log->FieldByName(QStringLiteral("DISTANCE"))->AsFloat());
        WriteField(log, "STARTTIME", start.Val());
        WriteField(log, "ENDTIME", start.Val() + diveTime / kSecondsPerDay);
        log->Post();
        m_data->ReOrderDiveNumbers();
        m_data->ApplyDefaultLogNames(0, false);
        NotifyLogChanged();
    });
    // The hold on the tree is released also when the change failed, or the tree would stay frozen.
    Fire(OnChangeEnd);
}

void TfraLogDetails::dxMinutesExit(QObject *)
{
    GuardedCall("TfraLogDetails::dxMinutesExit: ", [&] {
        TADODataSet *cylinders = CylinderDataSet();
        if (cylinders == nullptr || cylinders->IsEmpty())
            return;
        TField *stored = cylinders->FieldByName(QStringLiteral("Divetime"));
        double seconds = 0;
        if (DurationSeconds(dxMinutes->text(), seconds) && seconds != stored->AsFloat() && seconds != 0) {
            UpdatesHeld held(cylinders);
            WriteField(cylinders, "Divetime", static_cast<int>(seconds));
            cylinders->Post();
        }
        dxMinutes->setText(SecToTimeStr(stored->AsFloat(), false, true));
        CalcSAC();
    });
}

void TfraLogDetails::dxCylUnitChange(QObject *)
{
    CalcSAC();
}

void TfraLogDetails::dxCylUnitExit(QObject *)
{
    CalcSAC();
}
