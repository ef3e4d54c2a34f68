// The transfer library's older decompression model: the logbook's nine-compartment model for the model
// types 0 to 4 (DCTYPE), in five classes whose virtual operations carry every point in which the older
// arithmetic differs. What is the same is the logbook's TSimulator code, called as it stands.
#pragma once

#include "Simulator.h"
#include "TranslateBlocks.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kvr
{

// The base class serves DCTYPE 1; KvrSimulation02 serves 0 and 2, KvrSimulation3 type 3 and
// KvrSimulation4 type 4. The operation slots are numbered as the library's record numbers them.
class KvrSimulation : public TSimulator
{
public:
    // The record of a model type with its constants, or nullptr outside 0 to 4.
    static std::unique_ptr<KvrSimulation> create(int dctype);
    virtual ~KvrSimulation() = default;

    int dctype() const { return ModelType; }
    // Types 3 and 4 keep repetitive factors and a safety stop; only type 4 an RGBM weighting.
    virtual bool repetitive() const { return false; }
    virtual bool weighted() const { return false; }

    // 0: full reset before a series, with the block as sample.
    virtual void InitTissues(KVRSimBlock &block);
    // 1: reset between the dives of a series.
    virtual void NewDive();
    // 2: M-values by altitude and personal mode; a row outside the table leaves them as they are.
    virtual int SetMValues();
    // 3: one sample: the logbook's step with this class's operations and the older rules.
    int ProcessSample(KVRSimBlock &block);
    // 6: the tissue update through the older half-time rule (slot 7); no percentages are kept.
    void UpdateTissues(const SimulatorSample &sample, double ambient);
    // 7: half-time of a compartment: the one table, times the off-gassing factor when it off-gasses.
    virtual double EffectiveHalfTime(int compartment, double ambient, const SimulatorSample &sample);
    // 9: oxygen exposure with the PO2 in bar, not truncated and not kept.
    void UpdateOxygenExposure(int seconds, double depth);
    // 10: CNS and OTU rates per minute of a PO2 in bar.
    virtual void OxygenRates(double po2, double &cnsRate, double &otuRate) const;
    // 11: the maximum operating depth of the gas into MaxAllowedDepth.
    void MaximumOperatingDepth();
    // 12: no-fly time from the two slowest compartments.
    int CalcNoFlyTime() const;
    // 13: the repetitive reduction of the M-values (nothing in the base class).
    virtual void RepetitiveFactors() {}
    // 14: ascent rate (the base class keeps no safety stop).
    virtual void UpdateAscentRate(const SimulatorSample &sample);
    // 15: remaining air time.
    int CalcAirTime(const SimulatorSample &sample);
    // 18: 1 above the ceiling, -1 too far below the stop, -2 a compartment still loading past its
    // M-value, else 0.
    virtual int CheckCeiling(const SimulatorSample &sample) const;
    // 19: safety-stop time (nothing in the base class).
    virtual void UpdateSafetyStop(const SimulatorSample &) {}

    // The simulation record in the layout of the class's variant.
    virtual std::vector<uint8_t> record() const;

    static SimulatorSample sampleOf(const KVRSimBlock &block);
    static void storeSample(const SimulatorSample &sample, KVRSimBlock &block);

    // State of the older model that the logbook's model does not keep.
    int WaterTempF = 0;
    double MaxAllowedDepth = 0;

protected:
    KvrSimulation() = default;
    // The sample type that chooses the logbook's reset tables (type 2 for the classes of types 0 and 2).
    virtual int resetTablesType() const { return ModelType; }
    bool loadingPastLimit() const;
    void fillRecord(KVRSimRecord &r) const;
};

class KvrSimulation02 : public KvrSimulation
{
public:
    int SetMValues() override;
    double EffectiveHalfTime(int compartment, double ambient, const SimulatorSample &sample) override;
    int CheckCeiling(const SimulatorSample &sample) const override;

protected:
    int resetTablesType() const override { return 2; }
};

class KvrSimulation3 : public KvrSimulation
{
public:
    bool repetitive() const override { return true; }
    void InitTissues(KVRSimBlock &block) override;
    void NewDive() override;
    void RepetitiveFactors() override;
    void UpdateAscentRate(const SimulatorSample &sample) override;
    void UpdateSafetyStop(const SimulatorSample &sample) override;
    // 20: the repetitive factor of a surface step from the day, depth and time factors.
    virtual double CombineFactors(double repFactor, double depthFactor, double timeFactor) const;
    std::vector<uint8_t> record() const override;

protected:
    void fillRecord3(KVRSimRecord3 &r) const;
};

class KvrSimulation4 : public KvrSimulation3
{
public:
    bool weighted() const override { return true; }
    void OxygenRates(double po2, double &cnsRate, double &otuRate) const override;
    double CombineFactors(double repFactor, double depthFactor, double timeFactor) const override;
    std::vector<uint8_t> record() const override;
};

} // namespace kvr
