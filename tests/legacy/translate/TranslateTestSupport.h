// Helpers of the translation tests: translating an image in memory and reading the queues back.
#pragma once

#include "ProfileTranslator.h"

#include "DateTimeSerial.h"
#include "ExportFile.h"
#include "FileError.h"
#include "FixedText.h"
#include "TranslateBlocks.h"

#include <string>
#include <vector>

namespace translate_test
{

// What translate() hands back: the records read from the image and whether the translator found it
// corrupt.
struct Translation {
    kvr::TranslateQueues queues;
    bool corrupt = false;
};

// Runs a translation to its end with no window, timer or file. When begin() returns false no step
// is made, and the result holds whatever the queues had by then.
inline Translation translate(int dctype, std::vector<uint8_t> image)
{
    Translation t;
    auto translator = kvr::DCTranslator::forLayout(dctype);
    if (translator->begin(std::move(image), t.queues))
        while (translator->step()) {
        }
    // Read after the loop so that it covers begin() as well as the steps.
    t.corrupt = translator->corrupt();
    return t;
}

// The dive is chosen by the SYSID of its record, not by the dive number the diver sees. Depths
// come in queue order, and a SYSID without samples gives an empty vector.
inline std::vector<int> depthsOfDive(const kvr::TranslateQueues &q, uint16_t dive)
{
    std::vector<int> depths;
    for (const KVRSampleRecord &s : q.DPQ)
        if (s.DHQSYSID == dive)
            depths.push_back(s.DEPTHFEET);
    return depths;
}

inline int32_t dateSerial(int y, int m, int d)
{
    return static_cast<int32_t>(legacy::serialFromDate({y, m, d}));
}

// The last two fields are zero, so the serial stands for the full minute.
inline int32_t timeSerial(int h, int m)
{
    return static_cast<int32_t>(legacy::serialFromTime({h, m, 0, 0}));
}

} // namespace translate_test

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace translate_test
{

// Binary mode keeps the CR and LF that the tests split at. A file that cannot be opened gives an
// empty string, so a comparison with expected text fails rather than throws.
inline std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits text at every occurrence of a separator; a trailing separator gives no empty last piece.
inline std::vector<std::string> splitAt(const std::string &text, const std::string &separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // Ends as soon as start reaches the end of the text, which is why a trailing separator adds
    // nothing: "a;b;" split at ";" gives "a" and "b". An empty text gives no pieces, while two
    // separators in a row give an empty piece between them.
    while (start < text.size()) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, end - start));
        // The separator must not be empty, or start would stay where it is.
        start = end + separator.size();
    }
    return parts;
}

// The fields of a line between its separators, empty ones included.
inline std::vector<std::string> fieldsOf(const std::string &line, char separator)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t at; (at = line.find(separator, start)) != std::string::npos; start = at + 1)
        fields.push_back(line.substr(start, at - start));
    // Added without a condition, so a line has one field more than it has separators: "a,,b,"
    // gives "a", "", "b" and "", and an empty line gives one empty field. This differs from
    // splitAt(), which drops the last empty piece.
    fields.push_back(line.substr(start));
    return fields;
}

// A translation block as a caller fills it: texts blank-padded.
inline KVRTranslateBlock blockFor(int dctype, int mode, const std::filesystem::path &image,
                                  const std::filesystem::path &out)
{
    KVRTranslateBlock b;
    // Has to come before the assignments, since it fills the whole block, numbers included, with
    // blanks. It also gives padding bytes a known value.
    std::memset(&b, ' ', sizeof b);
    b.DCTYPE = dctype;
    b.EXPORTMODE = mode;
    b.FONTSIZE = 8;
    b.FONTSTYLE = 0;
    b.FONTCHARSET = 0;
    legacy::putBlockText(b.FILENAME, image.string());
    legacy::putBlockText(b.EXPFILENAME, out.string());
    return b;
}

// A fresh folder per test, removed afterwards.
class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp replaces the six X in place, so the name must be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/kvr_translate_XXXXXX";
        path_ = mkdtemp(name);
    }
    // Removes the folder with everything in it, also when a failed ASSERT leaves the test early.
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The queues of one device with dives built in code.
struct QueueBuilder {
    // The device record is added by the constructor; dive() and sample() then append to the other
    // queues and link the records by SYSID.
    kvr::TranslateQueues q;

    explicit QueueBuilder(uint16_t model, const char *serial = "123456", const char *personal = "Ann Diver ")
    {
        KVRDeviceRecord d{};
        // snprintf cuts a text that is too long for its field and still ends it with a NUL.
        std::snprintf(d.SERIALNUMBER, sizeof d.SERIALNUMBER, "%s", serial);
        std::snprintf(d.PERSONALDATA, sizeof d.PERSONALDATA, "%s", personal);
        d.DEVICEMODEL = model;
        d.DEVICEVERSION = 3;
        q.DLHQ.push_back(d);
    }

    // Returns the record inside the queue, not a copy, so a test can set further header fields
    // through it. Fields not passed here start at zero.
    KVRDiveRecord &dive(uint8_t number, int32_t date, int32_t time, uint8_t rate)
    {
        KVRDiveRecord r{};
        // Numbers dives from 1 by queue length, which stays unique as long as dives are only
        // appended.
        r.SYSID = static_cast<uint16_t>(q.DHQ.size() + 1);
        r.STARTOFDIVE.DIVENUMBER = number;
        r.STARTOFDIVE.DATE = date;
        r.STARTOFDIVE.TIME = time;
        r.STARTOFDIVE.SAMPLERATE = rate;
        q.DHQ.push_back(r);
        return q.DHQ.back();
    }

    // A sample of the last dive, with its events.
    void sample(uint16_t depth, std::vector<std::pair<uint8_t, uint8_t>> events = {})
    {
        KVRSampleRecord s{};
        s.SYSID = static_cast<uint16_t>(q.DPQ.size() + 1);
        // Needs a dive in the queue. The sample goes to the newest one, so a dive's samples must
        // be added before the next call of dive().
        s.DHQSYSID = q.DHQ.back().SYSID;
        uint16_t segment = 0;
        // Counts the samples this dive already has; each comparison adds 0 or 1. After a first
        // dive of three samples, the first sample of the second dive gets SYSID 4 but
        // SEGMENTNUMBER 1.
        for (const KVRSampleRecord &other : q.DPQ)
            segment += other.DHQSYSID == s.DHQSYSID;
        s.SEGMENTNUMBER = static_cast<uint16_t>(segment + 1);
        s.DEPTHFEET = depth;
        q.DPQ.push_back(s);
        for (const auto &[alarm, value] : events)
            q.DAQ.push_back({s.SYSID, alarm, value});
    }
};

} // namespace translate_test
