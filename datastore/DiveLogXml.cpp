// Writing and reading the XML dive-log message with pugixml; the header elements come from one table
// that both directions walk, and the community's log messages write and read through it too.
#include "datastore/DiveLogXml.h"

#include "datastore/FieldValue.h"
#include "datastore/MQZDataConverter.h"
#include "datastore/XmlText.h"
#include "datastore/ZyloDateTime.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/ClassLibraryErrors.h"
#include "platform/RegionalSettings.h"

#include <QFile>
#include <QSaveFile>
#include <charconv>
#include <cmath>
#include <variant>

namespace DiveLogXml
{

namespace
{

// Turns a dive log and its samples into an XML document and back. Build writes a few fixed
// elements, walks HeaderElements and then adds the tissue pressures, custom texts, gas changes and
// samples; Parse converts the bytes to UTF-8, checks the characters and reads the header fields
// through the same table. An entry there pairs a tag with a pointer to a field of the log, and the
// type of that field picks how it is written and read. Numbers take a quick path when they are
// plain decimals and otherwise go to the general converters. Write and Read add the file handling
// around Build and Parse.
constexpr const char *FileEncoding = XmlText::kDocumentEncoding;

// Writing and reading both index log.tissuePressures up to this count, so the array must hold at
// least as many values.
constexpr int kTissuePressures = 9;
// The number Build and Parse pass on; the two functions for the custom texts take the count as a
// parameter, so another message can use a different one.
constexpr int kCustomTexts = 5;

// The header elements after ARMVELID, SAMPLECNT, DATE and TIME, in writing order; the tissue pressures
// and the custom texts follow them. "WEIGTH" is spelled so by every peer.
const HeaderElement HeaderElements[] = {
    {"MAXDEPTH", &Nembo9Log::maxDepth},
    {"MEANDEPTH", &Nembo9Log::meanDepth},
    {"SAMPLEINTERVAL", &Nembo9Log::sampleInterval},
    {"LOGTITLE", &Nembo9Log::title},
    {"LOGNOTES", &Nembo9Log::notes},
    {"FOLDER", &Nembo9Log::folderName},
    {"LOCATION", &Nembo9Log::location},
    {"SITE", &Nembo9Log::site},
    {"WEATHER", &Nembo9Log::weather},
    {"WATERVISIBILITY", &Nembo9Log::visibility},
    {"AIRTEMP", &Nembo9Log::airTemperature, 0},
    {"WATERTEMPMAXDEPTH", &Nembo9Log::waterTempMaxDepth},
    {"WATERTEMPATEND", &Nembo9Log::waterTempAtEnd},
    {"PARTNER", &Nembo9Log::partner},
    {"DIVEMASTER", &Nembo9Log::diveMaster},
    {"BOATNAME", &Nembo9Log::boatName},
    {"CYLINDERDESCRIPTION", &Nembo9Log::cylinderDescription},
    {"CYLINDERSIZE", &Nembo9Log::cylinderSize, 0},
    {"CYLINDERUNITS", &Nembo9Log::cylinderUnits},
    {"CYLINDERWORKPRESSURE", &Nembo9Log::cylinderWorkPressure, 0},
    {"CYLINDERSTARTPRESSURE", &Nembo9Log::cylinderStartPressure, 0},
    {"CYLINDERENDPRESSURE", &Nembo9Log::cylinderEndPressure, 0},
    {"DIVENUMBER", &Nembo9Log::diveNumber},
    {"DCDIVENUMBER", &Nembo9Log::dcDiveNumber},
    {"DIVESERIES", &Nembo9Log::diveSeries},
    {"DEVICEMODEL", &Nembo9Log::deviceModel},
    {"DIVETIMESEC", &Nembo9Log::diveTime},
    {"PERSONALINFO", &Nembo9Log::personalInfo},
    {"GASMODE", &Nembo9Log::gasMode},
    {"ALTMODE", &Nembo9Log::altitudeMode},
    {"PMODE", &Nembo9Log::personalMode},
    {"WATERVISIBILITYDESC", &Nembo9Log::visibilityText},
    {"SACRATE", &Nembo9Log::sacRate},
    {"OLFPCT", &Nembo9Log::olfPercent},
    {"WEIGTH", &Nembo9Log::weight},
    {"O2PCT", &Nembo9Log::o2Percent},
    {"O2PCT_2", &Nembo9Log::o2Percent2},
    {"O2PCT_3", &Nembo9Log::o2Percent3},
    {"OTUPCT", &Nembo9Log::otuPercent},
    {"CNSPCT", &Nembo9Log::cnsPercent},
    {"PO2MAX", &Nembo9Log::po2Max},
    {"RGBMPCT", &Nembo9Log::rgbmPercent},
    {"HPTRANSMITTER", &Nembo9Log::hpTransmitter},
    {"SURFACETIME", &Nembo9Log::surfaceTime},
    {"NOPROFILE", &Nembo9Log::noProfile},
};

std::string TissueTag(int i)
{
    // Tags count from 1 and the array from 0: index 0 is PREVTPRESSURE_1, index 8 is
    // PREVTPRESSURE_9.
    return "PREVTPRESSURE_" + std::to_string(i + 1);
}

std::string CustomTag(int i)
{
    return "CUSTOM" + std::to_string(i + 1);
}

QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

void Append(pugi::xml_node parent, const char *tag, const QString &text)
{
    // pugixml copies the text, so the temporary UTF-8 bytes may go at the end of the statement. An
    // empty text still creates the element, which the readers below treat like an absent one.
    parent.append_child(tag).text().set(Utf8(text).constData());
}

void AppendInteger(pugi::xml_node parent, const char *tag, long long value)
{
    Append(parent, tag, QString::number(value));
}

// The text of RealText for a value rounded to 0 to 4 decimals, written without the general conversion:
// such a value has at most 15 significant digits here, so the general format with 15 digits writes exactly
// its decimals without trailing zeros. False when the value needs the general conversion (more digits, an
// exponent, no number, or a regional separator that is neither a point nor a comma).
bool RoundedRealChars(double value, int decimals, char (&out)[48])
{
    // A negative count means that the value is not to be rounded, as for MIXDEPTH, and is left to
    // the general conversion.
    if (decimals < 0 || decimals > 4)
        return false;
    const QChar separator = platform::Regional().decimalSeparator;
    if (separator != QLatin1Char('.') && separator != QLatin1Char(','))
        return false;
    static constexpr long long Powers[] = {1, 10, 100, 1000, 10000};
    // The same rounding as in RealText's general path, so both paths start from the same value.
    const double shown = static_cast<double>(RoundToDecimals(decimals, value));
    const double scaled = shown * static_cast<double>(Powers[decimals]);
    // The limit keeps the number within 15 digits and well inside long long; infinities and NaN
    // are turned away here too.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 1e15)
        return false;
    // Multiplying can miss the whole number by a tiny binary error, which the rounding removes:
    // 12.35 with two decimals becomes exactly 1235.
    const long long k = std::llround(scaled);
    const unsigned long long magnitude = k < 0 ? 0ULL - static_cast<unsigned long long>(k) : k;
    const unsigned long long whole = magnitude / Powers[decimals];
    unsigned long long fraction = magnitude % Powers[decimals];
    int digits = decimals;
    // Drops trailing zeros. For -12.50, k is -1250, whole 12 and fraction 50, which shrinks to 5
    // with one digit left: "-12.5". For 200.00 no digit is left, so no point is written.
    while (digits > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    char *p = out;
    // The sign comes from the rounded number, so -0.001 with two decimals is written as "0" and
    // not as "-0".
    if (k < 0)
        *p++ = '-';
    // The 8 bytes held back are enough for the point, up to four decimals and the closing zero
    // byte.
    p = std::to_chars(p, out + sizeof out - 8, whole).ptr;
    if (digits > 0) {
        *p++ = '.';
        // Filled from the right over a fixed number of places, so zeros after the point survive:
        // 3.05 has fraction 5 with two digits and gives "05".
        for (int i = digits - 1; i >= 0; --i) {
            p[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        p += digits;
    }
    *p = '\0';
    return true;
}

// Writes the same text as RealText, but in the usual case puts the characters straight into the
// document without building a QString.
void AppendReal(pugi::xml_node parent, const char *tag, double value, int decimals)
{
    char text[48];
    if (RoundedRealChars(value, decimals, text))
        parent.append_child(tag).text().set(text);
    else
        Append(parent, tag, RealText(value, decimals));
}

// A plain decimal number as the message writes it ("-12.5", "200000"), read without the tolerant reader:
// for such a text the tolerant reader gives the same, correctly rounded value. No value for any other
// text (blanks, a comma, an exponent, a sign other than '-', digits beyond a double).
std::optional<double> PlainNumber(const char *text)
{
    const char *p = text;
    if (*p == '-')
        ++p;
    const char *digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    // At least one digit must stand before the point, so "-", ".5" and an empty text are refused.
    if (p == digits)
        return std::nullopt;
    if (*p == '.') {
        const char *fraction = ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        // A point needs a digit after it, so "5." is refused as well.
        if (p == fraction)
            return std::nullopt;
    }
    // Anything left over, such as the rest of "12,5" or "1e3", makes the text not plain.
    if (*p != '\0')
        return std::nullopt;
    double value = 0;
    // from_chars ignores the locale, so the point is the decimal separator on every system. A
    // number outside the range of a double sets ec and gives no value.
    const std::from_chars_result read = std::from_chars(text, p, value);
    if (read.ec != std::errc() || read.ptr != p)
        return std::nullopt;
    return value;
}

// The text of parent's first child with the tag; null when it is absent or empty.
const char *ChildChars(const pugi::xml_node &parent, const char *tag)
{
    pugi::xml_node child = parent.child(tag);
    if (!child)
        return nullptr;
    // pugixml gives an empty string, not null, for an element without text. The pointer leads into
    // the document, so it must be used while the document lives and stays unchanged.
    const char *text = child.text().get();
    return text == nullptr || *text == '\0' ? nullptr : text;
}

// The number of parent's first child with the tag; no value when it is absent or empty.
std::optional<double> ChildNumber(const pugi::xml_node &parent, const char *tag)
{
    const char *text = ChildChars(parent, tag);
    if (text == nullptr)
        return std::nullopt;
    // Only text that is not a plain decimal, such as "12,5", goes on to the slower tolerant
    // reader.
    if (std::optional<double> plain = PlainNumber(text))
        return plain;
    return MakeDouble(QString::fromUtf8(text), true);
}

QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString DateText(TDateTime value)
{
    int year = 0, month = 0, day = 0;
    value.DecodeDate(year, month, day);
    // The day comes first and the form ignores the regional settings: 7 March 2021 gives
    // "07.03.2021". Parse hands this form back to StrFiToDateTime together with the time.
    return TwoDigits(day) + QLatin1Char('.') + TwoDigits(month) + QLatin1Char('.') +
           QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

QString TimeText(TDateTime value)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    value.DecodeTime(hour, minute, second, msec);
    // Milliseconds are left out, so a start time is written in whole seconds.
    return TwoDigits(hour) + QLatin1Char(':') + TwoDigits(minute) + QLatin1Char(':') + TwoDigits(second);
}

// The text of the first child with the tag; no value when it is absent or empty.
std::optional<QString> ChildText(const pugi::xml_node &parent, const char *tag)
{
    const char *text = ChildChars(parent, tag);
    if (text == nullptr)
        return std::nullopt;
    return QString::fromUtf8(text);
}

} // namespace

QString RealText(double value, int decimals)
{
    char text[48];
    if (RoundedRealChars(value, decimals, text))
        return QString::fromLatin1(text);
    // Rounding comes before the conversion to text, and a negative count passes the value through
    // unrounded.
    double shown = decimals < 0 ? value : static_cast<double>(RoundToDecimals(decimals, value));
    return MQZDataConverter::FloatToStrDot(shown);
}

QByteArray Build(const Nembo9Log &log, const std::vector<Nembo9Sample> &rows)
{
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    // This attribute only names the encoding; the bytes are encoded when the document is saved at
    // the end, so the two must agree.
    declaration.append_attribute("encoding") = FileEncoding;
    pugi::xml_node root = doc.append_child("VARVIK");
    pugi::xml_node header = root.append_child("HEADER");
    Append(header, "MSGNAME", QStringLiteral("VJB001A"));
    Append(header, "MSGPACKING", QStringLiteral("1"));

    pugi::xml_node msg = root.append_child("MSG");
    AppendInteger(msg, "ARMVELID", log.serialNumber);
    // Counts the rows that are written below, not log.sampleCount. Parse skips the samples when
    // this number is 0, so it has to match them.
    AppendInteger(msg, "SAMPLECNT", static_cast<long long>(rows.size()));
    Append(msg, "DATE", DateText(log.startTime));
    Append(msg, "TIME", TimeText(log.startTime));
    for (const HeaderElement &e : HeaderElements)
        AppendHeaderElement(msg, log, e);
    AppendTissuesAndCustomTexts(msg, log, kCustomTexts);
    AppendGasChangesAndSamples(msg, log, rows);

    return XmlText::SaveIso885915(doc, "\t", static_cast<qsizetype>(rows.size()) * 240 + 4096);
}

bool Write(const QString &fileName, const Nembo9Log &log, const std::vector<Nembo9Sample> &rows,
           QString *error)
{
    // The whole message is built before the file is opened, so a log that cannot be encoded leaves
    // an existing file alone.
    const QByteArray bytes = Build(log, rows);
    auto fail = [&](const QString &why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    // A finished document always has at least its declaration, so empty bytes can only mean
    // failure.
    if (bytes.isEmpty())
        return fail(
            QStringLiteral("The dive log could not be encoded as %1.").arg(QLatin1String(FileEncoding)));
    // QSaveFile writes to a temporary file and puts it in place of the target at commit(), so each
    // return before that keeps the earlier file.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Cannot create the file '%1': %2").arg(fileName, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        // The reason is fetched before the writing is cancelled, so that it still describes the
        // failed write.
        QString why = file.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("Cannot write the file '%1': %2").arg(fileName, why));
    }
    if (!file.commit())
        return fail(QStringLiteral("Cannot write the file '%1': %2").arg(fileName, file.errorString()));
    return true;
}

std::optional<Message> Parse(const QByteArray &bytes, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<Message> {
        if (error != nullptr)
            *error = why;
        return std::nullopt;
    };
    QString why;
    std::optional<QByteArray> converted = XmlText::ToUtf8(bytes, &why);
    if (!converted)
        return fail(why);
    const QByteArray &utf8 = *converted;
    // The parser takes such characters, and turns such references into replacement or control
    // characters, without a word.
    if (const std::optional<qsizetype> at = XmlText::InvalidRawCharacter(utf8))
        return fail(QStringLiteral("The file is not well-formed XML (%1 at byte %2).")
                        .arg(QStringLiteral("Character XML does not allow"))
                        .arg(*at));
    if (const std::optional<qsizetype> at = XmlText::InvalidCharacterReference(utf8))
        return fail(QStringLiteral("The file is not well-formed XML (%1 at byte %2).")
                        .arg(QStringLiteral("Character reference to a character XML does not allow"))
                        .arg(*at));
    pugi::xml_document doc;
    // The encoding is given outright because the bytes are UTF-8 by now, whatever the declaration
    // in the text says. parse_ws_pcdata_single keeps a text of blanks alone when it is the only
    // content of its element, so a field holding one blank is not read as empty.
    pugi::xml_parse_result parsed =
        doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()),
                        pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    // The offset counts bytes of the converted text. It can differ from the position in the file,
    // as a letter with an umlaut takes one byte in ISO 8859-15 and two in UTF-8.
    if (!parsed)
        return fail(QStringLiteral("The file is not well-formed XML (%1 at byte %2).")
                        .arg(QString::fromLatin1(parsed.description()))
                        .arg(parsed.offset));
    // Neither the name of the root element nor the HEADER is checked; the first MSG below the root
    // is what counts.
    pugi::xml_node msg = doc.document_element().child("MSG");
    if (!msg)
        return fail(QStringLiteral("The file holds no dive log (no MSG element)."));

    Message m;
    Nembo9Log &log = m.log;
    // A boolean element with unreadable text throws EConvertError, which becomes an ordinary
    // failure with its message here. Numbers out of range do not end the reading, see
    // GetXmlInteger.
    try {
        log.serialNumber = GetXmlInteger(msg, "ARMVELID", 0);
        log.sampleCount = GetXmlInteger(msg, "SAMPLECNT", 0);
        for (const HeaderElement &e : HeaderElements)
            ReadHeaderElement(msg, log, e);
        // Stands outside the table: it is read here, but Build does not write it.
        log.manualLog = GetXmlBoolean(msg, "MANUALLOG", false);
        ReadTissuesAndCustomTexts(msg, log, kCustomTexts);
    } catch (const EConvertError &e) {
        return fail(e.Message());
    }
    // Covers a missing LOGTITLE as well as an empty one, since both read as an empty text.
    if (log.title.isEmpty())
        log.title = QStringLiteral("No name");

    const QString date = GetXmlString(msg, "DATE", QString());
    // A message without DATE is accepted and its start time is left alone; a DATE that cannot be
    // read together with TIME rejects the whole message.
    if (!date.isEmpty()) {
        bool ok = false;
        // Joined as for example "07.03.2021 14:05:09".
        log.startTime = StrFiToDateTime(date + QLatin1Char(' ') + GetXmlString(msg, "TIME", QString()), &ok);
        if (!ok)
            return fail(
                QStringLiteral("The start of the dive (DATE and TIME) is not a valid date and time."));
        m.hasDate = true;
    }

    // The count only switches the reading on or off: 0 or a missing SAMPLECNT skips the rows,
    // while any other number reads every SAMPLE there is, even if it says 5 and 8 follow.
    if (log.sampleCount != 0) {
        for (pugi::xml_node row = msg.child("SAMPLE"); row; row = row.next_sibling("SAMPLE")) {
            // One kind of element carries both samples and bookmarks. AppendGasChangesAndSamples
            // leaves BOOKMARKTYPE out for a type of -1, so the default of -1 marks a plain sample.
            const int type = GetXmlInteger(row, "BOOKMARKTYPE", -1);
            if (type == -1) {
                Nembo9Sample s;
                s.sampleTime = GetXmlInteger(row, "SAMPLETIME", 0);
                s.depth = GetXmlDouble(row, "DEPTH", 0);
                s.tankPressure = GetXmlDouble(row, "PRESSURE", 0);
                s.temperature = GetXmlDouble(row, "TEMPERATURE", 0);
                s.sacRate = GetXmlDouble(row, "SACRATE", 0);
                s.cylinderPressure = GetXmlDouble(row, "CYLPRESS", 0);
                s.oxygenPercent = GetXmlInteger(row, "OXYGENPCT", 0);
                m.samples.push_back(std::move(s));
            } else {
                Nembo9Bookmark b;
                b.sampleTime = GetXmlInteger(row, "SAMPLETIME", 0);
                b.type = type;
                b.depth = GetXmlDouble(row, "DEPTH", 0);
                b.name = GetXmlString(row, "BOOKMARK", QString());
                b.oxygenMix = GetXmlInteger(row, "OXYGENPCT", 0);
                m.bookmarks.push_back(std::move(b));
            }
        }
    }
    return m;
}

std::optional<Message> Read(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr)
            *error = QStringLiteral("Cannot open the file '%1': %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    return Parse(file.readAll(), error);
}

QString GetXmlString(const pugi::xml_node &parent, const char *tag, const QString &defaultValue)
{
    // The default stands in for an empty element too, not just for an absent one.
    return ChildText(parent, tag).value_or(defaultValue);
}

int GetXmlInteger(const pugi::xml_node &parent, const char *tag, int defaultValue)
{
    std::optional<double> number = ChildNumber(parent, tag);
    if (!number)
        return defaultValue;
    // Cuts toward zero, 12.9 to 12 and -12.9 to -12. The limits are tested after the cut, so
    // 2147483647.9 still fits.
    double value = std::trunc(*number);
    // Converting a number outside int would be undefined, so it gives 0. This is not the default,
    // which is kept for absent or empty elements.
    if (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0)
        return 0;
    return static_cast<int>(value);
}

double GetXmlDouble(const pugi::xml_node &parent, const char *tag, double defaultValue)
{
    return ChildNumber(parent, tag).value_or(defaultValue);
}

bool GetXmlBoolean(const pugi::xml_node &parent, const char *tag, bool defaultValue)
{
    std::optional<QString> text = ChildText(parent, tag);
    if (!text)
        return defaultValue;
    // Text that is no known boolean throws instead of falling back to the default, so a caller
    // must be ready for EConvertError.
    if (std::optional<bool> value = FieldValue::BooleanOfText(*text))
        return *value;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(*text));
}

const HeaderElement *FindHeaderElement(std::string_view tag)
{
    // The match is exact, including case. The pointer leads into the constant table and stays
    // valid for the whole run.
    for (const HeaderElement &e : HeaderElements)
        if (tag == e.tag)
            return &e;
    // Tags handled outside the table, such as DATE or CUSTOM1, end here as well.
    return nullptr;
}

void AppendHeaderElement(pugi::xml_node msg, const Nembo9Log &log, const HeaderElement &element)
{
    // The visitor gets the pointer to the field, and T is the field's plain type. Without decay_t,
    // T would be a reference to a const type and none of the comparisons below would match.
    std::visit(
        [&](auto member) {
            using T = std::decay_t<decltype(log.*member)>;
            // Whatever is not text, boolean or int falls to the last branch and is written as a
            // real number, where the entry's decimals apply: AIRTEMP has 0, so 21.6 is written as
            // "22". A field of a new type needs its own branch here and in ReadHeaderElement.
            if constexpr (std::is_same_v<T, QString>)
                Append(msg, element.tag, log.*member);
            else if constexpr (std::is_same_v<T, bool>)
                Append(msg, element.tag, log.*member ? QStringLiteral("1") : QStringLiteral("0"));
            else if constexpr (std::is_same_v<T, int>)
                AppendInteger(msg, element.tag, log.*member);
            else
                AppendReal(msg, element.tag, log.*member, element.decimals);
        },
        element.member);
}

void ReadHeaderElement(const pugi::xml_node &msg, Nembo9Log &log, const HeaderElement &element)
{
    // The branches must mirror those of AppendHeaderElement. An absent element sets its field to
    // an empty text, false or 0, so no earlier value of the log survives.
    std::visit(
        [&](auto member) {
            using T = std::decay_t<decltype(log.*member)>;
            if constexpr (std::is_same_v<T, QString>)
                log.*member = GetXmlString(msg, element.tag, QString());
            else if constexpr (std::is_same_v<T, bool>)
                log.*member = GetXmlBoolean(msg, element.tag, false);
            else if constexpr (std::is_same_v<T, int>)
                log.*member = GetXmlInteger(msg, element.tag, 0);
            else
                log.*member = GetXmlDouble(msg, element.tag, 0);
        },
        element.member);
}

void AppendTissuesAndCustomTexts(pugi::xml_node msg, const Nembo9Log &log, int customTexts)
{
    // The tissue pressures go first, with two decimals. customTexts must not exceed the length of
    // log.customTexts, as it is not checked here.
    for (int i = 0; i < kTissuePressures; ++i)
        AppendReal(msg, TissueTag(i).c_str(), log.tissuePressures[i], 2);
    for (int i = 0; i < customTexts; ++i)
        Append(msg, CustomTag(i).c_str(), log.customTexts[i]);
}

void ReadTissuesAndCustomTexts(const pugi::xml_node &msg, Nembo9Log &log, int customTexts)
{
    // As with the header fields, an absent element overwrites the old value, with 0 for a pressure
    // and an empty text for a custom text.
    for (int i = 0; i < kTissuePressures; ++i)
        log.tissuePressures[i] = GetXmlDouble(msg, TissueTag(i).c_str(), 0);
    for (int i = 0; i < customTexts; ++i)
        log.customTexts[i] = GetXmlString(msg, CustomTag(i).c_str(), QString());
}

void AppendGasChangesAndSamples(pugi::xml_node msg, const Nembo9Log &log,
                                const std::vector<Nembo9Sample> &rows)
{
    // The times, mixes and depths are parallel arrays, so one index must stand for the same gas
    // change in all three.
    for (int i = 0; i < log.GasChangeCount(); ++i) {
        pugi::xml_node change = msg.append_child("GASCHANGE");
        AppendInteger(change, "MIXTIME", log.gasChangeTimes[i]);
        AppendInteger(change, "MIXVALUE", log.gasChangeMixes[i]);
        // -1 writes the depth as it is, without rounding.
        AppendReal(change, "MIXDEPTH", log.gasChangeDepths[i], -1);
    }
    // The rows are written in the order given; nothing is sorted here.
    for (const Nembo9Sample &row : rows) {
        pugi::xml_node sample = msg.append_child("SAMPLE");
        AppendInteger(sample, "SAMPLETIME", row.sampleTime);
        AppendReal(sample, "DEPTH", row.depth, 2);
        AppendReal(sample, "PRESSURE", row.tankPressure, 0);
        AppendReal(sample, "TEMPERATURE", row.temperature, 2);
        // Written for plain samples too, where it is usually empty, so the presence of BOOKMARK
        // does not mark a bookmark; the type below does.
        Append(sample, "BOOKMARK", row.text);
        // Leaving the element out for -1 is what makes Parse file the row under the samples
        // instead of the bookmarks.
        if (row.bookmarkType != -1)
            AppendInteger(sample, "BOOKMARKTYPE", row.bookmarkType);
        AppendReal(sample, "SACRATE", row.sacRate, 2);
        AppendReal(sample, "CYLPRESS", row.cylinderPressure, 2);
        // -1 stands for no oxygen value, and the element is then left out.
        if (row.oxygenPercent != -1)
            AppendInteger(sample, "OXYGENPCT", row.oxygenPercent);
    }
}

} // namespace DiveLogXml
