// The current user's seven unit choices and the conversions between the stored metric values (metres,
// m/s, hPa, litres, °C, kg, seconds) and the display units, as texts for display and numbers for entry.
// Its field handlers go on data-set fields, so grids and editors show and take the user's units:
//   field->OnGetText = converter.GetHandler(&MQZDataConverter::DepthGetText);
//   field->OnSetText = converter.SetHandler(&MQZDataConverter::DepthSetText);
// The handlers read the codes at every call, so a change of units shows at the next repaint.
#pragma once

#include "datastore/TADODataSet.h"
#include "platform/TDateTime.h"

#include <QString>
#include <cstdint>

class MQZDataConverter
{
public:
    // distance 0 m, 1 ft, 2 km, 3 mi; speed 0 km/h, 1 mph, 2 m/s; depth 0 m, 1 ft; pressure 0 hPa,
    // 1 inHg, 2 bar, 3 psi (2 also means litres and SLM, every other code cubic feet and SCFM);
    // temperature 0 °C, 1 °F; weight 0 kg, 1 lbs; cylinder size (read by the exchange formats).
    std::uint8_t DistanceUnit = 0;
    std::uint8_t SpeedUnit = 0;
    std::uint8_t DepthUnit = 0;
    std::uint8_t PressureUnit = 0;
    std::uint8_t TemperatureUnit = 0;
    std::uint8_t WeightUnit = 0;
    std::uint8_t CylSizeUnit = 0;

    QString DistanceToStr(double metres) const;
    QString DepthToStr(double metres) const;
    QString SpeedToStr(double metresPerSecond) const;
    QString TemperatureToStr(double celsius) const;
    QString WeightToStr(double kilograms) const;
    QString PressureToStr(double hectopascals, int decimalsSelector) const;
    double DepthToMeters(double depth) const;
    double TemperatureToCelsius(double temperature) const;
    double PressureToHPa(double pressure) const;
    double VolumeToLiters(double volume) const;

    QString GasTypeToStr(int gasMode) const;
    int StrToGasType(const QString &text) const;
    static QString FloatToStrDot(double value);
    // "yyyymmdd hhmm"; EConvertError for a text without numbers there or an invalid date or time.
    static TDateTime CompactStrToDateTime(const QString &text);

    // Display (OnGetText) and entry (OnSetText) handlers.
    void DistanceGetText(TField *sender, QString &text, bool displayText);
    void SpeedGetText(TField *sender, QString &text, bool displayText);
    void DepthGetText(TField *sender, QString &text, bool displayText);
    void DepthSetText(TField *sender, const QString &text);
    void DurationGetText(TField *sender, QString &text, bool displayText);
    void DurationSetText(TField *sender, const QString &text); // EConvertError for a text that is no time
    void TemperatureGetText(TField *sender, QString &text, bool displayText);
    void TemperatureSetText(TField *sender, const QString &text);
    void PressureGetText(TField *sender, QString &text, bool displayText);
    void PressureSetText(TField *sender, const QString &text);
    void WeightGetText(TField *sender, QString &text, bool displayText);
    void WeightSetText(TField *sender, const QString &text);
    void SacRateGetText(TField *sender, QString &text, bool displayText);
    void SacRateSetText(TField *sender, const QString &text);
    void CylinderSizeGetText(TField *sender, QString &text, bool displayText);
    void TwoDecimalsGetText(TField *sender, QString &text, bool displayText);
    void LitersGetText(TField *sender, QString &text, bool displayText);
    void LitersSetText(TField *sender, const QString &text);
    void LogNameGetText(TField *sender, QString &text, bool displayText);
    void LogFieldGetText(TField *sender, QString &text, bool displayText);
    void LogFieldSetText(TField *sender, const QString &text);

    using GetTextHandler = void (MQZDataConverter::*)(TField *, QString &, bool);
    using SetTextHandler = void (MQZDataConverter::*)(TField *, const QString &);
    TField::GetTextEvent GetHandler(GetTextHandler handler);
    TField::SetTextEvent SetHandler(SetTextHandler handler);
};
