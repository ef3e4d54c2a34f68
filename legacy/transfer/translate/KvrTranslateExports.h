// The translation and simulation exports of the transfer library. Each takes one caller-owned block;
// results are 32-bit integers (0 done, positive codes for failures).
#pragma once

#include "TranslateBlocks.h"

#include "RecordQueue.h"

#include <cstdint>

#include "KVRTRN32.h"

#define KVR_EXPORT KVRTRN32_API

extern "C" {

// Translates the memory image FILENAME of layout DCTYPE and writes EXPFILENAME as DL7 (EXPORTMODE 1) or
// as the comma-separated dump (EXPORTMODE 2). 0 done; 102 cancelled; 103 an unknown layout or export
// mode (nothing written); 900 plus a file error code when the image cannot be read (946: it is too short
// or damaged for its layout); 999 an empty image; 1000 plus a file error code for the export file.
KVR_EXPORT int32_t KVRTranslateProfMem(const KVRTranslateBlock *block);

// The same translation into result queues the caller owns (the run time's queues of the library's records, in
// the order device, dives, samples, events; C++ callers that share the run time). With an EXPORTMODE other
// than 1 or 2 nothing is written and the queues stay filled; after a written export they are emptied.
KVR_EXPORT int32_t KVRTRPMI(const KVRTranslateBlock *block, legacy::RecordQueue<KVRDeviceRecord> *DLHQ,
                            legacy::RecordQueue<KVRDiveRecord> *DHQ,
                            legacy::RecordQueue<KVRSampleRecord> *DPQ,
                            legacy::RecordQueue<KVREventRecord> *DAQ);

// Starts (ACTION 0), resets (1), steps (3), starts a later dive (4) or stops (9) the simulation.
KVR_EXPORT int32_t KVRSim(KVRSimBlock *block);
// Reads (KVRGetProp) or writes (KVRSetProp) count values of a property of the running simulation:
// numbers 1 to 100 move 32-bit integers, 101 to 200 doubles. 0 done, 1 no simulation, 2 not served.
KVR_EXPORT int32_t KVRGetProp(int32_t property, void *values, int32_t count);
KVR_EXPORT int32_t KVRSetProp(int32_t property, const void *values, int32_t count);
}
