// The run time's queues: an ordered list of fixed-size records that the legacy code fills, reads by
// position, takes from the front and frees. A queue of single bytes holds memory images and serial
// traffic; part of the translation keeps queues of dive and sample records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace legacy
{

template <typename Record> class RecordQueue
{
public:
    std::size_t records() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }

    void add(const Record &record) { m_records.push_back(record); }
    template <typename Range> void addAll(const Range &range)
    {
        for (const auto &record : range)
            m_records.push_back(record);
    }

    // Position 0 is the oldest record; callers check records() first.
    const Record &get(std::size_t position) const { return m_records[position]; }
    Record &get(std::size_t position) { return m_records[position]; }
    const Record &front() const { return m_records.front(); }

    // Removes and returns the oldest record (a value-initialised record when the queue is empty).
    Record take()
    {
        if (m_records.empty())
            return Record{};
        Record record = m_records.front();
        m_records.pop_front();
        return record;
    }
    // Drops the oldest `count` records (all of them when there are fewer).
    void drop(std::size_t count)
    {
        if (count >= m_records.size())
            m_records.clear();
        else
            m_records.erase(m_records.begin(), m_records.begin() + static_cast<std::ptrdiff_t>(count));
    }
    // Keeps only the first `count` records.
    void cut(std::size_t count)
    {
        if (count < m_records.size())
            m_records.resize(count);
    }
    void free() { m_records.clear(); }

    std::vector<Record> toVector() const { return std::vector<Record>(m_records.begin(), m_records.end()); }

private:
    std::deque<Record> m_records;
};

using ByteQueue = RecordQueue<std::uint8_t>;

} // namespace legacy
