// Writing the simulation file and reading its elements back.
#include "simulator/SimulationFile.h"

#include "datastore/helpers/ZyloMath.h"
#include "platform/ClassLibraryErrors.h"
#include "simulator/SimulatorXmlText.h"
#include "simulator/TSimulation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <cmath>

namespace sondrel
{

namespace
{

// Collects the attributes of one element. Each call appends one with a leading space and returns
// the object, so the order of the calls is the order in the file: Whole("t", 60).Real("d", 18.5)
// gives " t='60' d='18.5'".
struct Attributes {
    QString text;
    Attributes &Whole(const char *name, long long value)
    {
        text += QStringLiteral(" %1='%2'").arg(QLatin1String(name)).arg(value);
        return *this;
    }
    Attributes &Real(const char *name, double value)
    {
        text += QStringLiteral(" %1='%2'").arg(QLatin1String(name), FileReal(value));
        return *this;
    }
    Attributes &Text(const char *name, const QString &value)
    {
        // Name and value go in through one arg call, so a "%1" typed in a cylinder's name is not
        // taken for a place to fill.
        text += QStringLiteral(" %1='%2'").arg(QLatin1String(name), XmlEscaped(value));
        return *this;
    }
};

const QLatin1String kLineEnd("\r\n");

} // namespace

// Sixteen significant digits keep common decimals short: 0.1 is written "0.1" and 30.0 "30", where
// seventeen digits would give "0.10000000000000001".
QString FileReal(double value)
{
    // asprintf formats with the C locale's point whatever the program's locale.
    return QString::asprintf("%.16g", value);
}

QByteArray SimulationFileText(const TSimulation &plan)
{
    // ReadSimulationFile relies on this nesting: "<xml>" at depth 1, DIVE at 2 and the H, S, C and
    // G elements at 3. The root is opened here and not closed at the end.
    QString text = QStringLiteral("<xml>") + kLineEnd + QStringLiteral("<DIVE>") + kLineEnd;
    Attributes head;
    head.Real("maxdepth", plan.GetMaxDepth())
        .Whole("divetime", plan.GetDiveTime())
        .Whole("ascrate", plan.GetAscRate())
        .Whole("descrate", plan.GetDescRate())
        .Whole("bottomtime", plan.GetBottomTime())
        .Real("sacrate", plan.SacRateValue())
        .Whole("deepstop", plan.GetDeepStop())
        .Whole("rgbm", plan.GetRGBM())
        .Whole("pmode", plan.GetPMode())
        .Whole("amode", plan.GetAMode())
        .Whole("selpoint", plan.GetSelPoint());
    text += QStringLiteral("  <H") + head.text + QStringLiteral("></H>") + kLineEnd;
    for (const samplepoint &p : plan.plan) {
        Attributes s;
        // The flag is written as "1" or "0", a form that TextToBoolean accepts.
        s.Whole("t", p.time)
            .Real("d", p.depth)
            .Text("h", p.listed ? QStringLiteral("1") : QStringLiteral("0"));
        text += QStringLiteral("  <S") + s.text + QStringLiteral("></S>") + kLineEnd;
    }
    text += kLineEnd;
    for (const cylinder &c : plan.cylinders) {
        Attributes a;
        a.Whole("o2", c.o2)
            .Real("d", c.po2)
            .Text("name", c.name)
            .Whole("size", c.size)
            .Whole("sizeunit", c.sizeunit)
            .Real("po2", c.po2)
            .Whole("pressure", c.pressure)
            .Whole("wpressure", c.wpressure);
        // The name stands in the attribute and again as the element's text; ReadSimulationFile
        // returns attributes and passes over the text.
        text += QStringLiteral("  <C") + a.text + QLatin1Char('>') + XmlEscaped(c.name) +
                QStringLiteral("</C>") + kLineEnd;
    }
    text += kLineEnd;
    for (const gaschange &g : plan.gaschanges) {
        Attributes a;
        a.Whole("t", g.time).Real("o2", g.o2).Real("po2", g.po2);
        text += QStringLiteral("  <G") + a.text + QStringLiteral("></G>") + kLineEnd;
    }
    text += QStringLiteral("</DIVE>") + kLineEnd;
    return EncodedXmlText(text);
}

bool TSimulation::SaveToFile(const QString &file, QString *error)
{
    // Written beside the target and renamed over it once complete: a failed write leaves the earlier
    // file whole, and the caller learns of it.
    QSaveFile out(file);
    const QByteArray bytes = SimulationFileText(*this);
    // Evaluated left to right, so commit, which replaces the target, runs only after every byte
    // was accepted.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    // Reached after a successful commit alone; a failed save leaves the flag as it was.
    m_readonly = false;
    return true;
}

QString SimulationFileElement::Attribute(const QString &name) const
{
    // The first attribute of that name wins. A missing one gives an empty text, which
    // TextToInteger refuses but WholeInRange takes as 0.
    for (const auto &[key, value] : attributes)
        if (key == name)
            return value;
    return QString();
}

std::optional<std::vector<SimulationFileElement>> ReadSimulationFile(const QByteArray &bytes,
                                                                     QString *problem)
{
    // Gives every failure the same exit: the reason goes to the caller if it asked for one, and no
    // elements are returned, not even those already read.
    const auto fail = [problem](const QString &why) -> std::optional<std::vector<SimulationFileElement>> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    QXmlStreamReader xml(DecodedXmlText(bytes));
    std::vector<SimulationFileElement> elements;
    bool foundDive = false;
    bool diveClosed = false;
    int depth = 0;
    // Stopping at the end of DIVE keeps the reader from running into the unclosed root, which it
    // would report as an error.
    while (!xml.atEnd() && !diveClosed) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // A DIVE at another depth is not accepted, and elements at depth 3 count only once
            // DIVE has been found. Each direct child is taken whatever its tag, so judging the
            // tags is left to the caller.
            if (depth == 2 && !foundDive && xml.name() == QLatin1String("DIVE")) {
                foundDive = true;
            } else if (depth == 3 && foundDive) {
                SimulationFileElement element;
                element.tag = xml.name().toString();
                for (const QXmlStreamAttribute &a : xml.attributes())
                    element.attributes.emplace_back(a.name().toString(), a.value().toString());
                elements.push_back(std::move(element));
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Tested before depth is lowered: "</S>" arrives at depth 3, "</DIVE>" at 2.
            if (depth == 2 && foundDive)
                diveClosed = true; // only the first DIVE counts
            --depth;
        }
    }
    if (diveClosed)
        return elements;
    // The root is never closed, so a whole file ends on a premature end after "</DIVE>"; before it, the
    // text broke off (or is no XML there) and the plan read would be a cut one.
    const QString where = QCoreApplication::translate("SimulationFile", "line %1, column %2").arg(xml.lineNumber()).arg(xml.columnNumber());
    // Asked first, so text that is no XML at all is reported as having no DIVE and not as a syntax
    // error.
    if (!foundDive)
        return fail(QCoreApplication::translate("SimulationFile", "it holds no DIVE element"));
    // A premature end is kept apart from other XML errors, as it means a cut file and gets the
    // "breaks off" message below.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        QString error = xml.errorString();
        // The reader's message is put in the middle of a sentence, so its closing full stop is
        // removed.
        if (error.endsWith(QLatin1Char('.')))
            error.chop(1);
        return fail(QCoreApplication::translate("SimulationFile", "%1 at %2").arg(error, where));
    }
    return fail(QCoreApplication::translate("SimulationFile", "it breaks off at %1, before the end of DIVE").arg(where));
}

int WholeInRange(const QString &text, int min, int max, const QString &what)
{
    // The fraction is cut before the range test, so with a maximum of 999 the text "999.5" passes
    // as 999 and "1000" fails. With a minimum of 0, "-0.4" passes as 0.
    const double value = std::trunc(MakeDouble(text, false));
    // Written so that a NaN fails as well.
    if (!(value >= min && value <= max))
        throw EConvertError(
            QCoreApplication::translate("SimulationFile", "'%1' is not a valid %2 (%3 to %4)").arg(text, what).arg(min).arg(max));
    // The range test has to come before this cast, since converting a double that int cannot hold
    // is undefined.
    return static_cast<int>(value);
}

int PlanTime(const QString &text)
{
    // Text that is no integer throws inside TextToInteger with its own message; the test below
    // deals with the range alone.
    const int value = TextToInteger(text);
    if (!TSimulation::PlanTimeInRange(value))
        throw EConvertError(QCoreApplication::translate("SimulationFile", "'%1' is not a valid time (0 to %2 seconds)")
                                .arg(text)
                                .arg(TSimulation::MaxDiveTime));
    return value;
}

int TextToInteger(const QString &text)
{
    bool ok = false;
    // Blanks around the number are allowed: " 90 " gives 90. An empty text, "1.5" and a number too
    // large for int, such as "3000000000", leave ok false and throw.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QCoreApplication::translate("SimulationFile", "'%1' is not a valid integer value").arg(text));
    return value;
}

bool TextToBoolean(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Anything but the two words must be a number, and any number other than zero is true: "2"
    // gives true, "0.0" false. An empty text throws.
    const double value = t.toDouble(&ok);
    if (!ok)
        throw EConvertError(QCoreApplication::translate("SimulationFile", "'%1' is not a valid boolean value").arg(text));
    return value != 0;
}

} // namespace sondrel
