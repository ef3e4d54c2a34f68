// The dive-log elements of the community messages: the MSG of a log upload ("VJB001A") written from a
// loaded log, and the MSG of a log download ("VJB003A") read back into records for the data module.
//
// What the service and other divers' programs rely on:
// - the header elements in one fixed order, "OLFPCT" twice and "WEIGTH" spelled so; then one GASCHANGE
//   per gas change and one SAMPLE per merged row (samples and bookmarks in time order);
// - decimals always with a point (one service serves every locale; the readers take a point or a comma);
// - dates "dd.mm.yyyy" and times "hh:mm:ss" whatever the locale;
// - the gas mode as the English texts "Air", "Nitrox", "Gauge", "Free" ("0" for any other mode), so that
//   a log uploaded under one language comes back with its gas mode under another.
// An upload carries no SAMPLECNT and its start time apart in TIME; the reader therefore reads the SAMPLE
// rows of a reply without SAMPLECNT (an explicit 0 still reads none) and takes the time of day from TIME
// when DATE holds none, so a log this program uploaded comes back whole.
#pragma once

#include "datastore/Nembo9Log.h"
#include "platform/TDateTime.h"

#include <QString>
#include <pugixml.hpp>
#include <vector>

class MQZDataConverter;

namespace community
{

// "05.07.2006", "14:03:09", and both joined by a blank.
QString DateText(TDateTime value);
QString TimeText(TDateTime value);
QString DateTimeText(TDateTime value);

// The gas mode as the service carries it, and back: the English texts, and on reading also the current
// language's (through the converter); -1 for a text that is none of them.
QString GasModeText(int gasMode);
int GasModeOfText(const QString &text, const MQZDataConverter &converter);

// Appends the upload's header, GASCHANGE and SAMPLE elements to msg. rows are the merged rows of a load
// (bookmark type -1 and oxygen -1 for a plain sample).
void AppendLogUpload(pugi::xml_node msg, const Nembo9Log &log, const std::vector<Nembo9Sample> &rows,
                     int groupId, bool publish);

// A downloaded log as the data module stores it: the header (parent and folder left to the caller), the
// samples and the bookmarks (the rows with a BOOKMARKTYPE other than -1).
struct DownloadedLog {
    Nembo9Log log;
    std::vector<Nembo9Sample> samples;
    std::vector<Nembo9Bookmark> bookmarks;
};
// Reads the reply's MSG; a missing or empty element takes its default (the start: the current date and
// time). EConvertError for a flag that holds no boolean text.
DownloadedLog ReadLogDownload(const pugi::xml_node &msg, const MQZDataConverter &converter);

} // namespace community
