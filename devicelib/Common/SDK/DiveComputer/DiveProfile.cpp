// The dive profile's series and record lists: storage behind one pointer each, so the profile keeps its
// shape whatever the number of samples, and the interpolation the chart and the download code rely on.
#include "Common/SDK/DiveComputer/DiveProfile.h"

#include <new>
#include <vector>

namespace Varvik
{

// Device classes append raw integers and the readers get scaled, interpolated values, with the
// conversion done at each read. Storage is allocated without throwing and may be null; the methods
// test for that directly or through size(), so such a series or list drops additions and reports 0
// entries. The record lists follow the same pattern but hand out pointers into their own storage.
class DiveParameterImp
{
public:
    explicit DiveParameterImp(double scale) : scale(scale) {}

    std::vector<std::int32_t> samples;
    double scale;
    bool valid = false;
    unsigned interval = 1;
};

DiveParameter::DiveParameter(double scale) : m_imp(new (std::nothrow) DiveParameterImp(scale)) {}

// Defined here because unique_ptr needs the complete DiveParameterImp to delete it; the header
// only declares that class.
DiveParameter::~DiveParameter() = default;

void DiveParameter::add(std::int32_t raw)
{
    if (m_imp)
        m_imp->samples.push_back(raw);
}

void DiveParameter::setScale(double scale)
{
    // Also affects samples already added, since they are stored raw: 250 reads as 2.5 with a scale
    // of 0.01.
    if (m_imp)
        m_imp->scale = scale;
}

void DiveParameter::setInterval(unsigned interval)
{
    if (m_imp)
        m_imp->interval = interval;
}

void DiveParameter::setValid()
{
    if (m_imp)
        m_imp->valid = true;
}

int DiveParameter::size() const
{
    return m_imp ? static_cast<int>(m_imp->samples.size()) : 0;
}

double DiveParameter::value(int index) const
{
    // This check also covers missing storage: size() is then 0, so no index reaches the
    // dereference below.
    if (index < 0 || index >= size())
        return 0.0;
    return m_imp->samples[static_cast<std::size_t>(index)] * m_imp->scale;
}

double DiveParameter::valueAt(unsigned time) const
{
    const int n = size();
    if (n == 0)
        return 0.0;
    // An interval of 0 would divide by zero; such a series is read as one sample per second.
    const unsigned step = m_imp->interval == 0 ? 1u : m_imp->interval;
    // n is at least 1 here, so the unsigned value cannot wrap.
    const unsigned last = static_cast<unsigned>(n - 1);
    unsigned i = time / step;
    if (i > last)
        i = last;
    const double v = value(static_cast<int>(i));
    const unsigned r = time % step;
    // At the last sample there is no right neighbour, and for a time past the end the remainder
    // has no meaning.
    if (r == 0 || i >= last)
        return v;
    const double next = value(static_cast<int>(i + 1));
    // With values 10, 14 and 12 at a step of 20, time 5 gives i = 0 and r = 5: (15 * 10 + 5 * 14)
    // / 20 = 11.
    return ((step - r) * v + r * next) / step;
}

bool DiveParameter::isValid() const
{
    return m_imp && m_imp->valid;
}

template <class Record> class RecordListImp
{
public:
    std::vector<Record> records;
};

template <class Record> RecordList<Record>::RecordList() : m_imp(new (std::nothrow) RecordListImp<Record>) {}

template <class Record> RecordList<Record>::~RecordList() = default;

template <class Record> int RecordList<Record>::size() const
{
    return m_imp ? static_cast<int>(m_imp->records.size()) : 0;
}

template <class Record> Record *RecordList<Record>::get(int index)
{
    if (index < 0 || index >= size())
        return nullptr;
    return &m_imp->records[static_cast<std::size_t>(index)];
}

template <class Record> const Record *RecordList<Record>::get(int index) const
{
    // The non-const get() modifies nothing, and the return type makes the record const again.
    return const_cast<RecordList *>(this)->get(index);
}

template <class Record> void RecordList<Record>::add(const Record &record)
{
    if (m_imp)
        m_imp->records.push_back(record);
}

// The member templates are defined only in this file, so a list of another record type needs its
// own line here to link.
template class RecordList<DiveProfile::StateRecord>;
template class RecordList<DiveProfile::GasRecord>;
template class RecordList<DiveProfile::AlarmRecord>;
template class RecordList<DiveProfile::BookMarkRecord>;

DiveProfile::DiveProfile(double depthScale, double temperatureScale, double pressureScale)
    : depth(depthScale), temperature(temperatureScale), pressure(pressureScale)
{
}

std::optional<std::int32_t> tarnAlarmCode(std::uint8_t marker)
{
    // Only 15 and 16 have separate end markers: 0x84 gives 15 | 0x80 = 143, whose low seven bits
    // are 15 again. Gaps such as 0x7C and 0x82 yield no value.
    switch (marker) {
    case 0x7A:
        return 17;
    case 0x7B:
        return 18;
    case 0x7D:
        return 19;
    case 0x7E:
        return 20;
    case 0x7F:
        return 21;
    case 0x81:
        return 22;
    case 0x83:
        return 15;
    case 0x84:
        return 15 | DiveProfile::AlarmEnds;
    case 0x85:
        return 16;
    case 0x86:
        return 16 | DiveProfile::AlarmEnds;
    default:
        return std::nullopt;
    }
}

} // namespace Varvik
