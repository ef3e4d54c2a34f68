// Unit conversion for display and entry, through the converter operations and the field handlers.
#include "DatastoreTestSupport.h"

#include "datastore/helpers/FixString.h"
#include "datastore/MQZDataConverter.h"

// Checks conversion between the stored metric values and the units a user picks, in both
// directions. The first three tests call a converter directly; the fixture tests hang handlers
// made by the converter on data set fields and go through DisplayText and SetText. The unit
// choices are plain members of the converter that take effect on the next call, so a test switches
// a unit and calls again, and a setting stays in force for the lines below it.
TEST(MQZDataConverter, DisplayTextsInEveryUnit)
{
    MQZDataConverter c;
    const QString m = FixString(12332), ft = FixString(12333);
    c.DepthUnit = 0;
    // 12.25 has an exact binary form, so this is a true tie and shows that halves go up, not to
    // the even digit; 12.24 then falls to 12.2.
    EXPECT_EQ(c.DepthToStr(12.25), QStringLiteral("12.3 ") + m);
    EXPECT_EQ(c.DepthToStr(12.24), QStringLiteral("12.2 ") + m);
    c.DepthUnit = 1;
    // Feet are shown whole: 10 m is 32.8 ft, hence 33.
    EXPECT_EQ(c.DepthToStr(10), QStringLiteral("33 ") + ft);
    // Depth has no text for a unit number other than 0 and 1.
    c.DepthUnit = 2;
    EXPECT_EQ(c.DepthToStr(10), QString());

    struct Distance {
        int unit;
        const char *text;
    };
    // Metres and feet are shown whole, kilometres and miles with two decimals: 1500 / 0.3048 gives
    // 4921, 1500 / 1609.344 gives 0.93. Unit 4 is unknown and gives an empty text.
    for (const Distance &d : {Distance{0, "1500 m"}, Distance{1, "4921 ft"}, Distance{2, "1.50 km"},
                              Distance{3, "0.93 mi"}, Distance{4, ""}}) {
        c.DistanceUnit = static_cast<std::uint8_t>(d.unit);
        EXPECT_EQ(c.DistanceToStr(1500).toStdString(), d.text);
    }
    c.SpeedUnit = 0;
    EXPECT_EQ(c.SpeedToStr(1), QStringLiteral("3.6 km/h"));
    c.SpeedUnit = 1;
    EXPECT_EQ(c.SpeedToStr(1), QStringLiteral("2.2 mph"));
    // Unlike depth and distance, an unknown speed unit falls back to the stored metres per second;
    // weight does the same with kg below.
    c.SpeedUnit = 7;
    EXPECT_EQ(c.SpeedToStr(1), QStringLiteral("1.0 m/s"));
    c.TemperatureUnit = 1;
    EXPECT_EQ(c.TemperatureToStr(20), QString::fromUtf8("68 °F"));
    c.PressureUnit = 2;
    // The second argument is the number of decimals. The stored value is in hPa, so 1000 of them
    // make one bar.
    EXPECT_EQ(c.PressureToStr(200000, 0), QStringLiteral("200 bar"));
    EXPECT_EQ(c.PressureToStr(200000, 2), QStringLiteral("200.00 bar"));
    c.PressureUnit = 3;
    EXPECT_EQ(c.PressureToStr(200000, 0), QStringLiteral("2901 psi"));
    c.WeightUnit = 1;
    EXPECT_EQ(c.WeightToStr(10), QStringLiteral("22 lbs"));
    c.WeightUnit = 9;
    EXPECT_EQ(c.WeightToStr(10), QStringLiteral("10 kg"));
}

TEST(MQZDataConverter, EntryConversionsBackToStoredUnits)
{
    MQZDataConverter c;
    c.DepthUnit = 1;
    EXPECT_NEAR(c.DepthToMeters(40), 12.192, 1e-9);
    c.TemperatureUnit = 1;
    EXPECT_NEAR(c.TemperatureToCelsius(68), 20, 1e-9);
    c.PressureUnit = 3;
    // One psi counts as 68.95 hPa, the factor that also turns 200000 into 2901 psi for display.
    EXPECT_NEAR(c.PressureToHPa(100), 6895, 1e-9);
    // Volume has no unit setting of its own and follows PressureUnit: with psi an entry is in
    // cubic feet of 28.317 litres, with bar it is already in litres.
    EXPECT_NEAR(c.VolumeToLiters(1), 28.317, 1e-9);
    c.PressureUnit = 2;
    EXPECT_NEAR(c.VolumeToLiters(12), 12, 1e-9);
    // An unknown pressure unit gives 0 on entry, so the typed number is lost instead of being
    // stored unconverted.
    c.PressureUnit = 9;
    EXPECT_EQ(c.PressureToHPa(100), 0);
}

TEST(MQZDataConverter, GasModesAndSmallTexts)
{
    MQZDataConverter c;
    EXPECT_EQ(c.GasTypeToStr(1), QStringLiteral("Nitrox"));
    // The converter has no name for 4 here, although LogFieldGetText shows that same value as
    // "Mixed Air".
    EXPECT_EQ(c.GasTypeToStr(4), QStringLiteral("0"));
    EXPECT_EQ(c.StrToGasType(QStringLiteral("Gauge")), 2);
    // Names must match in case too; -1 stands for no match.
    EXPECT_EQ(c.StrToGasType(QStringLiteral("gauge")), -1);
    EXPECT_EQ(c.StrToGasType(QStringLiteral("Mixed Air")), -1);
    // The comma settings hold until the end of the scope, so the checks below prove that these two
    // functions do not depend on the regional separator.
    platform::ScopedRegional comma(CommaSettings());
    EXPECT_EQ(MQZDataConverter::FloatToStrDot(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(MQZDataConverter::CompactStrToDateTime(QStringLiteral("20041224 1405")),
              TDateTime(TDateTime::EncodeDate(2004, 12, 24) + TDateTime::EncodeTime(14, 5, 0, 0)));
    // A letter among the digits and a month of 13 both throw; neither is turned into some other
    // date.
    EXPECT_THROW(MQZDataConverter::CompactStrToDateTime(QStringLiteral("2004x224 1405")), EConvertError);
    EXPECT_THROW(MQZDataConverter::CompactStrToDateTime(QStringLiteral("20041324 1405")), EConvertError);
}

class ConverterFieldTest : public DatabaseTest
{
protected:
    // The table and its one row must exist before the SELECT is opened, because Show and Enter
    // edit the current row and never append one.
    ConverterFieldTest()
    {
        m_db->ExecQuery(QStringLiteral(
            "CREATE TABLE LOGS (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT(50), D_CUSTOM9 DOUBLE, "
            "DISTANCE "
            "INTEGER, I_CUSTOM13 INTEGER, D_CUSTOM13 DOUBLE, D_CUSTOM4 DOUBLE, I_CUSTOM1 INTEGER, I_CUSTOM8 "
            "INTEGER, I_CUSTOM6 INTEGER, B_CUSTOM1 YESNO, D_CUSTOM6 DOUBLE, AVGSPEED DOUBLE)"));
        m_db->ExecQuery(QStringLiteral("INSERT INTO LOGS (NAME) VALUES ('x')"));
        m_slot = m_db->CreateDataSet(QStringLiteral("SELECT * FROM LOGS"));
        m_db->OpenDataSet(m_slot);
        m_ds = m_db->GetDataSet(m_slot);
    }
    // Stores the value, then shows the field through the handler.
    QString Show(const char *field, const QVariant &value, MQZDataConverter::GetTextHandler handler)
    {
        TField *f = m_ds->FieldByName(QString::fromLatin1(field));
        // A field refuses a value outside the edit state, so Edit has to come first.
        m_ds->Edit();
        f->SetValue(value);
        m_ds->Post();
        f->OnGetText = m_converter.GetHandler(handler);
        return f->DisplayText();
    }
    // Types a text into the field through the handler and returns what was stored. If the handler
    // throws, Post is skipped and the data set stays in edit state, so the caller has to cancel.
    QVariant Enter(const char *field, const QString &text, MQZDataConverter::SetTextHandler handler)
    {
        TField *f = m_ds->FieldByName(QString::fromLatin1(field));
        f->OnSetText = m_converter.SetHandler(handler);
        m_ds->Edit();
        f->SetText(text);
        m_ds->Post();
        return f->Value();
    }

    MQZDataConverter m_converter;
    int m_slot = -1;
    TADODataSet *m_ds = nullptr;
};

TEST_F(ConverterFieldTest, DisplayHandlersShowStoredValuesInTheUsersUnits)
{
    using C = MQZDataConverter;
    m_converter.DepthUnit = 1;
    EXPECT_EQ(Show("D_CUSTOM9", 10.0, &C::DepthGetText), QStringLiteral("33 ft"));
    // A negative duration is shown as zero; 3725 seconds are 1 h, 2 min and 5 s.
    EXPECT_EQ(Show("DISTANCE", -5, &C::DurationGetText), QStringLiteral("00:00:00"));
    EXPECT_EQ(Show("DISTANCE", 3725, &C::DurationGetText), QStringLiteral("01:02:05"));
    // Zero counts as not recorded for temperature and speed, so the text is empty.
    EXPECT_EQ(Show("I_CUSTOM13", 0, &C::TemperatureGetText), QString());
    EXPECT_EQ(Show("AVGSPEED", 0.0, &C::SpeedGetText), QString());
    m_converter.PressureUnit = 2;
    EXPECT_EQ(Show("D_CUSTOM13", 2000000000.0, &C::PressureGetText), QStringLiteral("200 bar"));
    EXPECT_EQ(Show("D_CUSTOM4", 20.0, &C::SacRateGetText), QStringLiteral("20 SLM"));
    // The gas consumption unit follows PressureUnit as well: 20 / 28.317 gives 0.71 cubic feet.
    m_converter.PressureUnit = 0;
    EXPECT_EQ(Show("D_CUSTOM4", 20.0, &C::SacRateGetText), QStringLiteral("0.71 SCFM"));
    EXPECT_EQ(Show("NAME", QStringLiteral("Reef ~ dive ~"), &C::LogNameGetText), QStringLiteral("Reef dive"));

    struct Case {
        const char *field;
        QVariant value;
        const char *text;
    };
    // One handler serves all these columns and chooses the text by field. 255 is shown as dashes,
    // an unknown I_CUSTOM1 value as a single space, and a column it has no rule for, such as
    // D_CUSTOM9, as an empty text.
    const Case cases[] = {
        {"I_CUSTOM8", 255, "---"},     {"I_CUSTOM8", 0, ""},       {"I_CUSTOM8", 32, "32 %"},
        {"I_CUSTOM1", 4, "Mixed Air"}, {"I_CUSTOM1", 1, "Nitrox"}, {"I_CUSTOM1", 9, " "},
        {"I_CUSTOM6", -1, "cu ft"},    {"I_CUSTOM6", 0, "liters"}, {"B_CUSTOM1", true, "ON"},
        {"D_CUSTOM6", 255.0, "---"},   {"D_CUSTOM6", 1.4, "1.4"},  {"D_CUSTOM9", 3.0, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Show(c.field, c.value, &C::LogFieldGetText).toStdString(), c.text) << c.field;
}

TEST_F(ConverterFieldTest, EntryHandlersStoreMetricValues)
{
    using C = MQZDataConverter;
    m_converter.DepthUnit = 1;
    // Blanks and the unit text are dropped before the number is read: 40 * 0.3048 = 12.192.
    EXPECT_NEAR(Enter("D_CUSTOM9", QStringLiteral(" 40 ft"), &C::DepthSetText).toDouble(), 12.192, 1e-9);
    // An unreadable depth is stored as 0, while an unreadable duration throws.
    EXPECT_EQ(Enter("D_CUSTOM9", QStringLiteral("deep"), &C::DepthSetText).toDouble(), 0.0);
    m_converter.TemperatureUnit = 1;
    EXPECT_EQ(Enter("I_CUSTOM13", QStringLiteral("68"), &C::TemperatureSetText).toInt(), 20);
    EXPECT_EQ(Enter("DISTANCE", QStringLiteral("0:45:00"), &C::DurationSetText).toInt(), 2700);
    EXPECT_THROW(Enter("DISTANCE", QStringLiteral("soon"), &C::DurationSetText), EConvertError);
    // The throw left the data set in edit state; Cancel drops that edit, and the 2700 from the
    // entry before is still there.
    m_ds->Cancel();
    EXPECT_EQ(m_ds->FieldByName(QStringLiteral("DISTANCE"))->AsInteger(), 2700);

    // Puts a known 2 in the field first, so that the next line can show that "Mixed Air", which
    // has no number on entry, leaves the old value alone.
    Enter("I_CUSTOM1", QStringLiteral("Gauge"), &C::LogFieldSetText);
    EXPECT_EQ(Enter("I_CUSTOM1", QStringLiteral("Mixed Air"), &C::LogFieldSetText).toInt(), 2);
    EXPECT_EQ(Enter("I_CUSTOM6", QStringLiteral("cu ft"), &C::LogFieldSetText).toInt(), 1);

    // Entry reads the regional decimal separator.
    platform::ScopedRegional comma(CommaSettings());
    m_converter.PressureUnit = 2;
    EXPECT_NEAR(Enter("D_CUSTOM13", QStringLiteral("200,5"), &C::PressureSetText).toDouble(), 200500, 1e-6);
}
