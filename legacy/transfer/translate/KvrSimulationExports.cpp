// KVRSim, KVRGetProp and KVRSetProp: one simulation per process. Its record is created and freed by a
// simulation thread of its own; every model step and property runs on the caller's thread, unlocked, on
// the record the thread created (the handshake orders the two).
#include "KvrSimulation.h"
#include "KvrTranslateExports.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{

using kvr::KvrSimulation;

// KVRSim returns this code for a reset, step, later dive or stop without a running simulation; the
// property calls answer the same condition with 1.
constexpr int32_t NoSimulation = 103;
constexpr int32_t StartRefused = -1;
constexpr int32_t PropertyDone = 0;
constexpr int32_t PropertyNoSimulation = 1;
constexpr int32_t PropertyNotServed = 2;

// The state byte shared with the simulation thread.
enum State : uint8_t { Idle = 0, StopRequested = 1, RecordCreated = 99, RecordFreed = 255 };

// Two threads meet here: the caller's, which runs start and stop, and the simulation's, which runs
// run. The mutex guards state_ and threadEnded_, and each wait tests its own condition, so a
// spurious wake-up does no harm.
class Library
{
public:
    // Destroying a std::thread that is still joinable ends the process, so stop has to join it
    // before the members go.
    ~Library()
    {
        // A simulation still running at unload is stopped, so that its thread does not outlive us.
        if (current)
            stop();
    }

    // Starts the thread and waits until it has either published a record or ended without one. The
    // latter happens for a model type that create does not know, such as 5, and then the thread is
    // joined at once.
    int32_t start(int dctype)
    {
        // A running simulation is left as it is; it must be stopped before another can start.
        if (current)
            return StartRefused;
        std::unique_lock lock(mutex_);
        // Both flags still hold the last run's outcome and must be cleared before the new thread
        // exists, or the wait below could end on an old answer.
        state_ = Idle;
        threadEnded_ = false;
        // Assigning to a joinable std::thread would end the process; stop and the failed start
        // both join, so thread_ is free here.
        thread_ = std::thread([this, dctype] { run(dctype); });
        changed_.wait(lock, [this] { return state_ == RecordCreated || threadEnded_; });
        const bool created = state_ == RecordCreated;
        state_ = Idle;
        lock.unlock();
        if (!created)
            thread_.join();
        return created ? 0 : StartRefused;
    }

    // Needs a running simulation: without a thread to answer, the wait for RecordFreed would never
    // end. The callers therefore test current first.
    void stop()
    {
        {
            std::unique_lock lock(mutex_);
            state_ = StopRequested;
            changed_.notify_all();
            changed_.wait(lock, [this] { return state_ == RecordFreed; });
        }
        thread_.join();
    }

    std::unique_ptr<KvrSimulation> current; // written only by the simulation thread
    KVRSimBlock block{};                    // the library's copy of the last block

private:
    // Body of the simulation thread. It creates the record, then sleeps for the simulation's whole
    // life and wakes only to free it.
    void run(int dctype)
    {
        std::unique_ptr<KvrSimulation> record = KvrSimulation::create(dctype);
        std::unique_lock lock(mutex_);
        if (record) {
            // The record is in place before the state announces it, so start returns success only
            // with current set.
            current = std::move(record);
            state_ = RecordCreated;
            changed_.notify_all();
            // Waiting releases the mutex, which lets start go on and a later stop take the lock.
            changed_.wait(lock, [this] { return state_ == StopRequested; });
            current.reset();
            state_ = RecordFreed;
        }
        // Set on both paths. The lock is held from the freeing to the return, so the one
        // notification below serves a waiting stop as well as a waiting start.
        threadEnded_ = true;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    uint8_t state_ = Idle;
    bool threadEnded_ = false;
    std::thread thread_;
};

// Built at the first call and destroyed at exit or unload, which is when the destructor stops a
// simulation still running.
Library &library()
{
    static Library instance;
    return instance;
}

// Moves count values between the caller's buffer and the simulation.
template <typename T> void put(void *values, int32_t index, T value)
{
    // Copying bytes lets the caller's buffer have any alignment. The index counts values of T:
    // index 1 is byte 4 for an int32_t and byte 8 for a double.
    std::memcpy(static_cast<char *>(values) + index * sizeof(T), &value, sizeof(T));
}

template <typename T> T take(const void *values, int32_t index)
{
    T value;
    std::memcpy(&value, static_cast<const char *>(values) + index * sizeof(T), sizeof(T));
    return value;
}

// Values that depend on a sample, such as the ceiling check, use the last block given to KVRSim,
// not a new reading.
int32_t getLong(KvrSimulation &sim, int32_t property, void *values, int32_t count)
{
    const KVRSimBlock &block = library().block;
    const SimulatorSample sample = KvrSimulation::sampleOf(block);
    int32_t v = 0;
    switch (property) {
    case 1:
        v = sim.AltitudeMode;
        break;
    case 2:
        v = sim.PersonalMode;
        break;
    case 3:
        v = sim.O2Percent;
        break;
    case 4:
        v = sim.SurfaceTime;
        break;
    case 5:
        // The casts drop any fraction, so 12.9 reads as 12. The second value is written only when
        // the caller has asked for more than one.
        put<int32_t>(values, 0, static_cast<int32_t>(sim.CNS));
        if (count > 1)
            put<int32_t>(values, 1, static_cast<int32_t>(sim.OTU));
        return PropertyDone;
    case 6:
        v = sim.DiveTime;
        break;
    case 7:
        v = sim.AscentRate;
        break;
    case 8:
        // Model types without a safety stop answer 0 rather than refusing the number.
        v = sim.repetitive() ? static_cast<int32_t>(sim.SafetyStopTime) : 0;
        break;
    case 9:
        v = sim.repetitive() ? sim.InSafetyStopZone(block.DEPTHFEET) : 0;
        break;
    case 10:
        v = sim.CheckCeiling(sample);
        break;
    case 11:
        v = sim.StartPressure;
        break;
    case 12:
        v = sim.EndPressure;
        break;
    case 13:
        v = sim.AirPressure;
        break;
    case 14:
        v = sim.AirTime;
        break;
    case 16:
        v = sim.CalcNoFlyTime();
        break;
    case 17:
        v = sim.CylinderVolume;
        break;
    case 18:
        v = sim.WorkPressure;
        break;
    case 19:
        v = sim.WaterTempF;
        break;
    default:
        // Nothing is written to the buffer here. Number 15 ends up here too, as it can be set but
        // not read.
        return PropertyNotServed;
    }
    put(values, 0, v);
    return PropertyDone;
}

int32_t setLong(KvrSimulation &sim, int32_t property, const void *values, int32_t count)
{
    // Read before the number is checked, so the buffer must hold at least four bytes even for a
    // number that is not served.
    const int32_t v = take<int32_t>(values, 0);
    switch (property) {
    case 1:
        sim.AltitudeMode = v;
        break;
    case 2:
        sim.PersonalMode = v;
        break;
    case 3:
        // For example 20 is stored as 0, while 21 and 32 are stored unchanged.
        sim.O2Percent = v < 21 ? 0 : v;
        break; // below air is no nitrox: no oxygen tracking
    case 5:
        sim.CNS = v;
        if (count > 1)
            sim.OTU = take<int32_t>(values, 1);
        break;
    case 11:
        sim.StartPressure = v;
        break;
    case 12:
        sim.EndPressure = v;
        break;
    case 15:
        sim.DiveDuration = v;
        break;
    case 17:
        sim.CylinderVolume = v;
        break;
    case 18:
        sim.WorkPressure = v;
        break;
    case 19:
        sim.WaterTempF = v;
        break;
    default:
        return PropertyNotServed;
    }
    return PropertyDone;
}

int32_t getReal(KvrSimulation &sim, int32_t property, void *values, int32_t count)
{
    const SimulatorSample sample = KvrSimulation::sampleOf(library().block);
    // A larger count is cut to the number of compartments, and the rest of the caller's buffer
    // stays untouched.
    const int32_t compartments = std::min<int32_t>(count, TSimulator::Compartments);
    double v = 0;
    switch (property) {
    case 101:
        for (int32_t i = 0; i < compartments; ++i)
            put(values, i, sim.Load[i]);
        return PropertyDone;
    case 102:
        // Computed on demand: the older model keeps no percentages. An M-value of 0 gives 0.
        for (int32_t i = 0; i < compartments; ++i)
            put<double>(values, i, sim.TissuePercent(static_cast<short>(i), sim.Load[i]));
        return PropertyDone;
    case 120:
        v = sim.PO2Limit;
        break;
    case 121:
        // The call stores its result in MaxAllowedDepth, so it must come before the read.
        sim.MaximumOperatingDepth();
        v = sim.MaxAllowedDepth;
        break;
    case 122:
        v = sim.MaxDepth;
        break;
    case 123:
        v = sim.CeilingDepth(sample);
        break;
    case 124:
        v = sim.repetitive() ? sim.SafetyStopDepth : 0.0;
        break;
    case 125:
        v = sim.repetitive() ? sim.SafetyStopBand : 0.0;
        break;
    case 128:
        v = sim.repetitive() ? sim.RepFactorStart : 0.0;
        break;
    case 129:
        v = sim.SACRate;
        break;
    case 130:
        // A factor of 1 stands for no weighting in the types that have none.
        v = sim.weighted() ? sim.RGBMFactor : 1.0;
        break;
    default:
        return PropertyNotServed;
    }
    put(values, 0, v);
    return PropertyDone;
}

int32_t setReal(KvrSimulation &sim, int32_t property, const void *values, int32_t count)
{
    // The first value is read only for a property that takes one: an unserved number may come with a
    // buffer shorter than a double.
    const auto v = [values] { return take<double>(values, 0); };
    switch (property) {
    case 101:
        // A count below the number of compartments sets the first ones and leaves the others as
        // they were.
        for (int32_t i = 0; i < std::min<int32_t>(count, TSimulator::Compartments); ++i)
            sim.Load[i] = take<double>(values, i);
        break;
    case 120:
        sim.PO2Limit = v();
        break;
    case 126:
        sim.MeanDepth = v();
        break;
    case 128:
        // Types without repetitive factors ignore the value and still report success, unlike
        // number 130, which they refuse.
        if (sim.repetitive())
            sim.RepFactorStart = v();
        break;
    case 129:
        sim.SACRate = v();
        break;
    case 130:
        if (!sim.weighted())
            return PropertyNotServed;
        sim.RGBMFactor = v();
        break;
    default:
        return PropertyNotServed;
    }
    return PropertyDone;
}

// Checks shared by both property exports; -1 when the property is to be served.
int32_t refusal(int32_t property, const void *values)
{
    // This test comes first, so without a simulation even numbers above 200 report 1.
    if (!library().current)
        return PropertyNoSimulation;
    if (property > 200)
        return PropertyDone; // numbers above 200 do nothing
    if (property < 1 || !values)
        return PropertyNotServed;
    // Negative, so it cannot be mistaken for a result code; the switch that follows may still
    // answer that the number is not served.
    return -1;
}

} // namespace

extern "C" int32_t KVRSim(KVRSimBlock *block)
{
    if (!block)
        return StartRefused;
    Library &lib = library();
    // Copied before the action is looked at, so even a refused or unknown action replaces the
    // block that later property reads use.
    std::memcpy(&lib.block, block, sizeof lib.block);
    int32_t result = 0;
    switch (lib.block.ACTION) {
    case 0:
        result = lib.start(lib.block.DCTYPE);
        break;
    case 1:
        if (lib.current)
            lib.current->InitTissues(lib.block);
        else
            result = NoSimulation;
        break;
    case 3:
        result = lib.current ? lib.current->ProcessSample(lib.block) : NoSimulation;
        break;
    case 4:
        if (lib.current)
            lib.current->NewDive();
        else
            result = NoSimulation;
        break;
    case 9:
        // A stop does not copy the block back.
        if (!lib.current)
            return NoSimulation;
        lib.stop();
        return 0;
    default:
        break;
    }
    // The model works on the library's copy, so whatever it changed there reaches the caller only
    // here. An unknown action also passes through and returns 0.
    std::memcpy(block, &lib.block, sizeof lib.block);
    return result;
}

extern "C" int32_t KVRGetProp(int32_t property, void *values, int32_t count)
{
    if (const int32_t r = refusal(property, values); r >= 0)
        return r;
    // A count of zero or less is treated as one, so the buffer must always have room for one
    // value.
    if (count < 1)
        count = 1;
    KvrSimulation &sim = *library().current;
    // The number decides the value type: 100 still moves 32-bit integers, 101 already doubles.
    return property <= 100 ? getLong(sim, property, values, count) : getReal(sim, property, values, count);
}

extern "C" int32_t KVRSetProp(int32_t property, const void *values, int32_t count)
{
    // Must precede the dereference of current below, which is null while no simulation runs.
    if (const int32_t r = refusal(property, values); r >= 0)
        return r;
    if (count < 1)
        count = 1;
    KvrSimulation &sim = *library().current;
    return property <= 100 ? setLong(sim, property, values, count) : setReal(sim, property, values, count);
}
