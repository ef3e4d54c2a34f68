// The per-gas time and mean depth of a dive, and its rebuilt tank-pressure curve and smoothed SAC.
#include "DiveCalculators.h"

#include "Simulator.h"

#include <algorithm>
#include <climits>
#include <cstddef>

namespace
{

// The difference of the first two sample times; when that is missing or 0, that of the second and third.
int SampleInterval(const std::vector<int> &times)
{
    if (times.size() >= 2 && times[1] - times[0] != 0)
        return times[1] - times[0];
    if (times.size() >= 3)
        return times[2] - times[1];
    return 0;
}

// Index of the first gas change with the oxygen percentage and a time not before minTime; -1 when none.
template <typename GasChange>
int FirstChange(const std::vector<GasChange> &changes, int oxygen, int minTime = INT_MIN)
{
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (changes[i].oxygen == oxygen && changes[i].time >= minTime)
            return static_cast<int>(i);
    return -1;
}

// A mean over five: the value, its two neighbours on each side, a missing neighbour replaced by the value.
std::vector<double> SmoothOverFive(const std::vector<double> &raw)
{
    std::vector<double> smoothed(raw.size());
    const auto n = static_cast<std::ptrdiff_t>(raw.size());
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        double sum = 0;
        for (std::ptrdiff_t j = i - 2; j <= i + 2; ++j)
            sum += (j >= 0 && j < n) ? raw[j] : raw[i];
        smoothed[i] = 0.2 * sum;
    }
    return smoothed;
}

} // namespace

int CylinderInfoCalculator::s_startMix = 21;

void CylinderInfoCalculator::SetData(const CylinderInfoCalcData &data)
{
    m_gasChanges = data.gasChanges;
    m_depths = data.depths;
    m_times = data.times;
}

void CylinderInfoCalculator::SetStartMix(int oxygen)
{
    s_startMix = (oxygen >= 22 && oxygen <= 99) ? oxygen : 21;
}

int CylinderInfoCalculator::StartMix()
{
    return s_startMix;
}

bool CylinderInfoCalculator::GetMixInfo(int oxygen, int &seconds, double &meanDepth) const
{
    seconds = 0;
    meanDepth = 0;
    if (oxygen < 21 || oxygen > 99 || m_times.empty() || m_gasChanges.empty() || m_depths.empty())
        return false;
    const int interval = SampleInterval(m_times);
    if (interval == 0)
        return false;

    // The segment runs from the change to this gas until the next change, or the last sample time.
    const auto segmentEnd = [this](int change) {
        return static_cast<std::size_t>(change) + 1 < m_gasChanges.size() ? m_gasChanges[change + 1].time
                                                                          : m_times.back();
    };
    int start = 0;
    int end = 0;
    int count = 0;
    for (std::size_t k = 0; k < m_times.size(); ++k) {
        const int t = m_times[k];
        if (end == 0) {
            if (oxygen == s_startMix) {
                end = m_gasChanges.front().time;
            } else if (const int change = FirstChange(m_gasChanges, oxygen); change >= 0) {
                start = m_gasChanges[change].time;
                end = segmentEnd(change);
            }
        } else if (t >= end) {
            // A later change back to this gas opens its next segment.
            if (const int change = FirstChange(m_gasChanges, oxygen, t - interval); change >= 0) {
                start = m_gasChanges[change].time;
                end = segmentEnd(change);
            }
        }
        // A sample without a depth counts for no gas.
        if (start <= t && t < end && k < m_depths.size() && m_depths[k] >= 1.2) {
            meanDepth += m_depths[k];
            seconds += interval;
            ++count;
        }
    }
    meanDepth = (count != 0 && meanDepth != 0) ? meanDepth / count : 0;
    return true;
}

void SACCalculator::SetData(const SACCalcData &data)
{
    m_data = data;
}

int SACCalculator::CountSamples(int oxygen, int interval) const
{
    const auto &changes = m_data.gasChanges;
    const auto &times = m_data.time;
    // The next change's time when it is set and not before the segment start, else the last sample time.
    const auto segmentEnd = [&](std::size_t next, int start) {
        if (next < changes.size() && changes[next].time != 0 && changes[next].time >= start)
            return changes[next].time;
        return times.back();
    };
    int start = 0;
    int end = 0;
    int count = 0;
    for (const int t : times) {
        if (end == 0) {
            // Oxygen 21 is the gas from the dive start here, whatever the start mix of the log.
            if (oxygen == 21) {
                end = changes.front().time;
                if (end == 0)
                    end = segmentEnd(1, start);
            } else if (const int change = FirstChange(changes, oxygen); change >= 0) {
                start = changes[change].time;
                end = segmentEnd(change + 1, start);
            }
        } else if (t >= end) {
            if (const int change = FirstChange(changes, oxygen, t - interval); change >= 0) {
                start = changes[change].time;
                end = segmentEnd(change + 1, start);
            }
        }
        if (start <= t && t < end)
            ++count;
    }
    return count;
}

bool SACCalculator::CalculatePressures(std::vector<double> &pressures) const
{
    pressures.clear();
    const SACCalcData &d = m_data;
    const std::size_t meanLength = (d.depth.size() + d.time.size() + d.sac.size() + d.pressure.size()) / 4;
    if (meanLength != d.time.size())
        return false;
    if (d.depth.empty() || d.time.empty() || d.sac.empty() || d.pressure.empty())
        return false;
    const int interval = SampleInterval(d.time);

    std::vector<mix_cnt> mixes;
    const auto findMix = [&mixes](int oxygen) {
        return std::find_if(mixes.begin(), mixes.end(),
                            [oxygen](const mix_cnt &m) { return m.oxygen == oxygen; });
    };
    for (const auto &change : d.gasChanges) {
        if (findMix(change.oxygen) != mixes.end())
            continue;
        mix_cnt mix;
        mix.oxygen = change.oxygen;
        mix.current = mix.start = change.startPressure;
        mix.end = change.endPressure;
        mix.count = CountSamples(change.oxygen, interval);
        mix.rate = (mix.start - mix.end > 0 && mix.count > 0) ? (mix.start - mix.end) / mix.count : 0;
        mixes.push_back(mix);
    }

    int t = 0;
    int current = 21;
    for (std::size_t k = 0; k < d.time.size(); ++k) {
        for (const auto &change : d.gasChanges) {
            if (change.time <= t && change.oxygen != current) {
                current = change.oxygen;
                if (change.time == t)
                    break;
            }
        }
        if (const auto mix = findMix(current); mix != mixes.end()) {
            pressures.push_back(mix->current);
            mix->current -= mix->rate;
        } else {
            pressures.push_back(0);
        }
        t += interval;
    }
    return true;
}

bool SACCalculator::CalculateSAC(const std::vector<double> &pressures, TSimulator *model, const int &interval,
                                 std::vector<double> &result) const
{
    // A negative interval is as missing: it would give negative elapsed times and so negative SAC.
    if (model == nullptr || interval <= 0 || pressures.size() != m_data.temperature.size() ||
        m_data.depth.size() < pressures.size())
        return false;

    double previousPressure = 0;
    double previousDepth = 0;
    double lastSac = 0;
    int t = 0;
    int elapsed = interval;
    int size = 0;
    std::vector<double> raw;
    raw.reserve(pressures.size());
    for (std::size_t k = 0; k < pressures.size(); ++k) {
        double value = 0;
        if (k > 0) {
            for (const auto &change : m_data.gasChanges)
                if (change.time < t - interval)
                    size = static_cast<int>(change.size);
            const double p = pressures[k] * 0.001;
            if (p == previousPressure) {
                // Until the pressure changes the last SAC stands and the next one spans the whole time.
                value = lastSac;
                elapsed += interval;
            } else {
                value = model->CalcSAC(size, elapsed, previousPressure, p,
                                       (m_data.depth[k] + previousDepth) * 0.5,
                                       static_cast<int>(m_data.temperature[k]), 0, true);
                elapsed = interval;
                lastSac = value;
            }
            if (value > 1000)
                value *= 0.01;
        }
        raw.push_back(value);
        previousPressure = pressures[k] * 0.001;
        previousDepth = m_data.depth[k];
        t += interval;
    }

    const std::vector<double> smoothed = SmoothOverFive(raw);
    result.insert(result.end(), smoothed.begin(), smoothed.end());
    return true;
}
