// Fixed-layout records of the transfer library's translation and simulation: the caller's parameter blocks,
// the records of the four result queues of a translation and the simulation record in its three lengths.
// Callers outside the library fill the blocks byte for byte, so every size and offset is fixed here.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The block of KVRTranslateProfMem and KVRTRPMI. Texts are 8-bit, padded with blanks.
struct KVRTranslateBlock {
    int32_t DCTYPE;     // memory layout 0 to 4
    int32_t EXPORTMODE; // 1 DL7 file, 2 comma-separated dump
    int32_t FONTSIZE;
    int32_t FONTSTYLE;
    int32_t FONTCHARSET;
    char FONTNAME[41];
    char FILENAME[256];    // memory image to read
    char EXPFILENAME[256]; // export file to write
    char TITLE[256];
    char CANCELBUTTONTEXT[41];
    char HELPFILENAME[41];
    char HELPCONTEXTSTRING[41];
};

// The block of KVRSim, also the sample record of every model step.
struct KVRSimBlock {
    int32_t DCTYPE; // model type 0 to 4, read when a simulation starts
    int32_t ACTION;
    double DEPTHFEET;   // input of a step
    int32_t TIMESEC;    // seconds since the previous sample
    int32_t DECO;       // output: 1 when decompression is required
    double CEILINGFEET; // output: deepest stop of the simulated ascent
    double TIMEREMAIN;  // output: no-decompression time, or ascent time under decompression, minutes
};

// DLHQ: the device, once per translation. Texts end at a NUL.
struct KVRDeviceRecord {
    char SERIALNUMBER[13];
    char PERSONALDATA[31];
    uint16_t HISMAXDEPTH;
    uint16_t HISMAXTIME;
    uint16_t HISMAXDIVES;
    uint16_t DEVICEMODEL;
    uint16_t DEVICEVERSION;
};

// The start-of-dive group of a DHQ record; the translator keeps one as its dive buffer.
struct KVRStartOfDive {
    uint8_t SURFTIMEMIN;
    uint8_t SURFTIMEHRS;
    uint8_t DIVENUMBER;
    uint8_t SAMPLERATE;
    uint8_t ALTITUDEMODE;
    uint8_t PERSONALSET;
    uint8_t DEVICEMODE;
    uint16_t CYLINDERPRESSUREPSI;
    uint8_t O2PERCENT;
    uint8_t RGBMDATA;
    int16_t TEMPF;
    int32_t DATE; // run-time date serial
    int32_t TIME; // run-time time serial (hundredths after midnight plus one)
    uint8_t RGBMADJPCT;
    uint8_t HPTRANSMITTERENABLED;
};

struct KVREndOfDive {
    int16_t WATERTEMPATMAXDEPTHF;
    int16_t WATERTEMPATENDF;
    uint16_t CYLINDERPRESSUREPSI;
    uint8_t MAXOLF;
    uint8_t CNSCRITICAL;
    uint8_t VRNDIVETIMEADJBYTE;
    int32_t DIVETIMESEC;
};

// DHQ: one record per dive.
struct KVRDiveRecord {
    uint16_t SYSID;
    KVRStartOfDive STARTOFDIVE;
    float MEANDEPTHFEET;
    uint16_t MAXDEPTHFEET;
    KVREndOfDive ENDOFDIVE;
};

// DPQ: one record per profile sample.
struct KVRSampleRecord {
    uint16_t SYSID;
    uint16_t SEGMENTNUMBER;
    uint16_t DHQSYSID;
    uint16_t DEPTHFEET;
};

// DAQ: one record per profile event.
struct KVREventRecord {
    uint16_t DPQSYSID;
    uint8_t ALARM;
    uint8_t VALUE;
};

// The simulation record of model types 0, 1 and 2.
struct KVRSimRecord {
    double SIMASCSTEPDEPTHFEET;
    double SIMASCSTEPTIMEMINS;
    double SIMASCCEILPERCENT;
    double SIMMINDEPTHFEET;
    double LN_2;
    double SIMMINCEILINGDEPTHFEET;
    int32_t SIMMAXNODECTIME;
    int32_t SIMSURFNOCALCTIMESEC;
    double SIMMAXASCRATEFEETPERMIN;
    uint8_t SIMCEILINGADJFEET;
    double SIMFEETTOMETERS;
    uint32_t HARDERROR;
    uint8_t ABOVECEILINGSEC;
    int32_t SIMSURFINTSEC;
    int32_t SIMSURFINTSIMSEC;
    int32_t SIMSURFTIMEADJ;
    double HT[9];
    double MP[9];
    double HI[9];
    double P[9];
    double PREVIOUSP[9];
    int32_t SIMALTMODE;
    int32_t SIMPERSMODE;
    int32_t SIMNOFLYTIMEMINS;
    int32_t SIMDIVETIMESEC;
    int32_t SIMASCRATEFEET_MIN;
    double SIMPREVDEPTHFEET;
    int32_t SIMSTARTCYLPRESSPSI;
    int32_t SIMENDCYLPRESSPSI;
    int32_t SIMCURRENTCYLPRESSPSI;
    int32_t SIMAIRTIMEREMAINMINS;
    double SIMAVGDEPTHFEET;
    int32_t SIMAIRTOTALDIVETIMESEC;
    double SIMAVGCYLPRESSDROPPERMIN;
    int32_t SIMTOTALGASCUFT;
    int32_t SIMCYLWORKPRESSPSI;
    int32_t SIMWATERTEMPF;
    double SIMSACRATE;
    int32_t SIMO2PCT;
    double SIMCNSPCT;
    double SIMOTUPCT;
    double SIMPO2MAX;
    double SIMMAXALLOWEDDEPTHFEET;
    double PREVMAXDEPTHFEET;
    double MAXDEPTHFEET;
};

// The longer record of model type 3: repetitive factors and the safety stop.
struct KVRSimRecord3 {
    KVRSimRecord COMMON;
    int32_t SIMMINRGBMTIMESEC;
    double F[9];
    double FDAY;
    double PREVFDAY;
    double SIMSAFETYSTOPSEC;
    double SIMSPENTSAFETYSTOPSEC;
    double SIMSAFETYSTOPDEPTHFEET;
    double SIMSAFETYSTOPOFFSETFEET;
};

// The longest record of model type 4: its RGBM weighting.
struct KVRSimRecord4 {
    KVRSimRecord3 LONGER;
    double RGBMADJDECIMAL;
};

#pragma pack(pop)

static_assert(sizeof(KVRTranslateBlock) == 952);
static_assert(offsetof(KVRTranslateBlock, FONTNAME) == 20);
static_assert(offsetof(KVRTranslateBlock, FILENAME) == 61);
static_assert(offsetof(KVRTranslateBlock, EXPFILENAME) == 317);
static_assert(offsetof(KVRTranslateBlock, TITLE) == 573);
static_assert(offsetof(KVRTranslateBlock, CANCELBUTTONTEXT) == 829);
static_assert(offsetof(KVRTranslateBlock, HELPFILENAME) == 870);
static_assert(offsetof(KVRTranslateBlock, HELPCONTEXTSTRING) == 911);

static_assert(sizeof(KVRSimBlock) == 40);
static_assert(offsetof(KVRSimBlock, DEPTHFEET) == 8);
static_assert(offsetof(KVRSimBlock, TIMESEC) == 16);
static_assert(offsetof(KVRSimBlock, DECO) == 20);
static_assert(offsetof(KVRSimBlock, CEILINGFEET) == 24);
static_assert(offsetof(KVRSimBlock, TIMEREMAIN) == 32);

static_assert(sizeof(KVRDeviceRecord) == 54);
static_assert(sizeof(KVRStartOfDive) == 23);
static_assert(sizeof(KVREndOfDive) == 13);
static_assert(sizeof(KVRDiveRecord) == 44);
static_assert(offsetof(KVRDiveRecord, MEANDEPTHFEET) == 25);
static_assert(offsetof(KVRDiveRecord, ENDOFDIVE) == 31);
static_assert(sizeof(KVRSampleRecord) == 8);
static_assert(sizeof(KVREventRecord) == 4);

static_assert(offsetof(KVRSimRecord, SIMCEILINGADJFEET) == 64);
static_assert(offsetof(KVRSimRecord, HARDERROR) == 73);
static_assert(offsetof(KVRSimRecord, ABOVECEILINGSEC) == 77);
static_assert(offsetof(KVRSimRecord, HT) == 90);
static_assert(offsetof(KVRSimRecord, SIMALTMODE) == 450);
static_assert(offsetof(KVRSimRecord, SIMSACRATE) == 526);
static_assert(offsetof(KVRSimRecord, SIMO2PCT) == 534);
static_assert(sizeof(KVRSimRecord) == 586);
static_assert(offsetof(KVRSimRecord3, SIMMINRGBMTIMESEC) == 586);
static_assert(offsetof(KVRSimRecord3, FDAY) == 662);
static_assert(sizeof(KVRSimRecord3) == 710);
static_assert(offsetof(KVRSimRecord4, RGBMADJDECIMAL) == 710);
static_assert(sizeof(KVRSimRecord4) == 718);
