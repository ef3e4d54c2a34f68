// The XML dive-log message: one dive log as a document
//   <VARVIK><HEADER><MSGNAME>VJB001A</MSGNAME><MSGPACKING>1</MSGPACKING></HEADER>
//           <MSG> header elements, GASCHANGE elements, SAMPLE elements </MSG></VARVIK>
// written from a loaded log and read back into records for the save. The archive export and import, the
// community messages and the simulator program rely on the element names, their order and formats.
//
// The file declares "ISO-8859-15" and is written in it: a character that ISO-8859-15 cannot hold is
// written as a character reference, carriage returns as "&#13;" so that line breaks come back as stored.
// The reader converts from the encoding the file declares (UTF-8 when it declares none) and refuses a file
// whose bytes are not in it. Reals are written with a point whatever the regional settings; the reader
// takes a point or a comma.
#pragma once

#include "datastore/Nembo9Log.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <variant>
#include <vector>

namespace DiveLogXml
{

// The message's text (ISO-8859-15 bytes) for a log and its merged rows (samples and bookmarks in
// ascending sample time, as a load with merged bookmarks gives them); SAMPLECNT is the number of rows.
QByteArray Build(const Nembo9Log &log, const std::vector<Nembo9Sample> &rows);
// Writes the message to a temporary file beside fileName and renames it into place, so an existing file
// is replaced only by a whole message. False with *error set when anything fails.
bool Write(const QString &fileName, const Nembo9Log &log, const std::vector<Nembo9Sample> &rows,
           QString *error);

// A message read back: the header (with the defaults for what the message leaves out), the rows without a
// BOOKMARKTYPE as samples and the others as bookmarks. startTime is 0 when the message has no DATE.
struct Message {
    Nembo9Log log;
    bool hasDate = false;
    std::vector<Nembo9Sample> samples;
    std::vector<Nembo9Bookmark> bookmarks;
};

// No value, with *error telling why, for bytes that are not a well-formed message in an encoding that
// can be read (or are not in the encoding declared), for a document without MSG and for a boolean element
// that holds no boolean.
std::optional<Message> Parse(const QByteArray &bytes, QString *error);
std::optional<Message> Read(const QString &fileName, QString *error);

// Numbers as the message writes them: rounded to decimals places (-1: unrounded), general format, point.
QString RealText(double value, int decimals);

// The text of parent's first child with the tag, read as its kind; the default when there is no such
// child or its text is empty. Integers are read as numbers and cut towards zero; booleans take "1" or any
// other non-zero number, and "True" or "False" in any case; other text throws EConvertError.
QString GetXmlString(const pugi::xml_node &parent, const char *tag, const QString &defaultValue);
int GetXmlInteger(const pugi::xml_node &parent, const char *tag, int defaultValue);
double GetXmlDouble(const pugi::xml_node &parent, const char *tag, double defaultValue);
bool GetXmlBoolean(const pugi::xml_node &parent, const char *tag, bool defaultValue);

// The pieces the community's log messages share with this one, so that the element names, formats and
// the rows are written in one place.

// A header element that holds one member of the log.
struct HeaderElement {
    const char *tag;
    std::variant<int Nembo9Log::*, double Nembo9Log::*, QString Nembo9Log::*, bool Nembo9Log::*> member;
    int decimals = 2; // reals only; -1 unrounded
};
// The element of this message's header table with the tag; null when the table has none.
const HeaderElement *FindHeaderElement(std::string_view tag);
// Writes the element from the log; reads it into the log (its default when it is missing or empty;
// EConvertError for a boolean element that holds no boolean).
void AppendHeaderElement(pugi::xml_node msg, const Nembo9Log &log, const HeaderElement &element);
void ReadHeaderElement(const pugi::xml_node &msg, Nembo9Log &log, const HeaderElement &element);
// PREVTPRESSURE_1 .. _9 and then CUSTOM1 .. CUSTOMn, written and read.
void AppendTissuesAndCustomTexts(pugi::xml_node msg, const Nembo9Log &log, int customTexts);
void ReadTissuesAndCustomTexts(const pugi::xml_node &msg, Nembo9Log &log, int customTexts);
// One GASCHANGE per gas change of the log, then one SAMPLE per row.
void AppendGasChangesAndSamples(pugi::xml_node msg, const Nembo9Log &log,
                                const std::vector<Nembo9Sample> &rows);

} // namespace DiveLogXml
