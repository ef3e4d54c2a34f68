// The simulation file ".VQB": the plan's settings, points, cylinders and gas changes as a small XML text
// that the older program reads and writes too. Its layout, which that program relies on byte for byte:
//     <xml>                                      (never closed)
//     <DIVE>
//       <H maxdepth='30' divetime='1500' ... selpoint='-1'></H>
//       <S t='0' d='0' h='1'></S>                one per plan point
//                                                (an empty line)
//       <C o2='21' d='1.4' name='Air' ...>Air</C> one per cylinder
//                                                (an empty line)
//       <G t='600' o2='50' po2='1.6'></G>        one per gas change
//     </DIVE>
// Lines end in CR LF; the text is Windows-1252, a character outside it a character reference.
// TSimulation::SaveToFile writes it; the main window reads it through ReadSimulationFile and fills the
// plan and its cylinder frames itself (the frames decide which cylinders the plan keeps).
#pragma once

#include "simulator/TSimulation.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace sondrel
{

// The whole file text of the plan.
QByteArray SimulationFileText(const TSimulation &plan);

// A child element of DIVE with its attributes in the order written.
struct SimulationFileElement {
    QString tag;
    std::vector<std::pair<QString, QString>> attributes;
    // The attribute's text, empty when it is missing.
    QString Attribute(const QString &name) const;
};

// The children of the root's DIVE element in document order. The root may be left unclosed, DIVE may not:
// a text that breaks off before "</DIVE>", is no XML up to there or holds no DIVE below its root gives no
// value, and *problem (when given) says what was wrong and where.
std::optional<std::vector<SimulationFileElement>> ReadSimulationFile(const QByteArray &bytes,
                                                                     QString *problem = nullptr);

// A whole attribute as the file's numbers read (the whole part of MakeDouble's number, a missing or
// non-numeric text 0) that must lie in min..max; outside it the conversion error "'<text>' is not a
// valid <what> (<min> to <max>)" is thrown, so that no number is cast out of range.
int WholeInRange(const QString &text, int min, int max, const QString &what);
// A time attribute: the text-to-integer conversion, then 0 to the longest dive (TSimulation::MaxDiveTime).
int PlanTime(const QString &text);

// The class library's conversions that the reader applies to t and h; both throw EConvertError
// ("'<text>' is not a valid integer value", "'<text>' is not a valid boolean value").
// A decimal whole number, blanks around it allowed.
int TextToInteger(const QString &text);
// A number (0 false, any other true) or the words True and False in any letter case.
bool TextToBoolean(const QString &text);

// A real as the file writes it: C's general format with 16 significant digits and a point.
QString FileReal(double value);

} // namespace sondrel
