// The C interface of KVRTRN32, the transfer library of the older instrument families: the interface-cable
// probe, the memory download into a memory-image file and the settings writer. Each export takes one
// caller-owned parameter block (packed, little-endian, no padding), copies it first and never writes into
// it. LONG fields are int32_t; text fields are fixed-width 8-bit text in the Windows ANSI code page, padded
// with blanks; a file name or a window text also ends at a first NUL, the personal text does not.
// Results: 0 success, a positive transfer error, or (probe) a port number or a negative code.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define KVRTRN32_API __attribute__((visibility("default")))
#else
#define KVRTRN32_API
#endif

#pragma pack(push, 1)

struct KVRTransferBlock {
    int32_t DCTYPE;        // instrument family 0 to 4
    int32_t ACTION;        // not read: a transfer always reads the memory
    int32_t XPOS;          // window position; 0 keeps the layout's (low 16 bits used)
    int32_t YPOS;          //
    int32_t COMPORTNUMBER; // 0 for COM1 (low 16 bits used)
    int32_t TIMEDELAY;     // per-byte time allowance in hundredths of a second
    int32_t ICONNUMBER;    // instrument picture 1 to 8
    int32_t FONTSIZE;
    int32_t FONTSTYLE;
    int32_t FONTCHARSET; // low 8 bits used
    char FONTNAME[41];   // blank: "System"
    char FILENAME[256];  // the memory-image file to write
    char HELPFILENAME[41];
    char HELPCONTEXTSTRING[41];
    char TITLE[256];
    char LINE1[256];
    char LINE2[256];
    char LINE3[256];
    char STARTBUTTONTEXT[41];
    char CANCELBUTTONTEXT[41];
    char PCTMESSAGETEXT[21]; // blank: "%"
    char PROGRESSTEXT[21];
};

// The transfer block with the sample rate after TIMEDELAY and the personal text at the end.
struct KVRWriteSettingsBlock {
    int32_t DCTYPE;
    int32_t ACTION; // bit set of what to write
    int32_t XPOS;
    int32_t YPOS;
    int32_t COMPORTNUMBER;
    int32_t TIMEDELAY;
    int32_t DCSAMPLERATE; // profile sample rate in seconds (low 8 bits sent)
    int32_t ICONNUMBER;
    int32_t FONTSIZE;
    int32_t FONTSTYLE;
    int32_t FONTCHARSET;
    char FONTNAME[41];
    char FILENAME[256];
    char HELPFILENAME[41];
    char HELPCONTEXTSTRING[41];
    char TITLE[256];
    char LINE1[256];
    char LINE2[256];
    char LINE3[256];
    char STARTBUTTONTEXT[41];
    char CANCELBUTTONTEXT[41];
    char PCTMESSAGETEXT[21];
    char PROGRESSTEXT[21];
    char DCPERSONALDATA[31]; // sent byte for byte, blank-padded
};

struct KVRTestPCIFBlock {
    int32_t FIRSTCOMPORT;
    int32_t LASTCOMPORT;
};

#pragma pack(pop)

static_assert(sizeof(KVRTransferBlock) == 1567);
static_assert(offsetof(KVRTransferBlock, ACTION) == 4);
static_assert(offsetof(KVRTransferBlock, XPOS) == 8);
static_assert(offsetof(KVRTransferBlock, YPOS) == 12);
static_assert(offsetof(KVRTransferBlock, COMPORTNUMBER) == 16);
static_assert(offsetof(KVRTransferBlock, TIMEDELAY) == 20);
static_assert(offsetof(KVRTransferBlock, ICONNUMBER) == 24);
static_assert(offsetof(KVRTransferBlock, FONTSIZE) == 28);
static_assert(offsetof(KVRTransferBlock, FONTSTYLE) == 32);
static_assert(offsetof(KVRTransferBlock, FONTCHARSET) == 36);
static_assert(offsetof(KVRTransferBlock, FONTNAME) == 40);
static_assert(offsetof(KVRTransferBlock, FILENAME) == 81);
static_assert(offsetof(KVRTransferBlock, HELPFILENAME) == 337);
static_assert(offsetof(KVRTransferBlock, HELPCONTEXTSTRING) == 378);
static_assert(offsetof(KVRTransferBlock, TITLE) == 419);
static_assert(offsetof(KVRTransferBlock, LINE1) == 675);
static_assert(offsetof(KVRTransferBlock, LINE2) == 931);
static_assert(offsetof(KVRTransferBlock, LINE3) == 1187);
static_assert(offsetof(KVRTransferBlock, STARTBUTTONTEXT) == 1443);
static_assert(offsetof(KVRTransferBlock, CANCELBUTTONTEXT) == 1484);
static_assert(offsetof(KVRTransferBlock, PCTMESSAGETEXT) == 1525);
static_assert(offsetof(KVRTransferBlock, PROGRESSTEXT) == 1546);

static_assert(sizeof(KVRWriteSettingsBlock) == 1602);
static_assert(offsetof(KVRWriteSettingsBlock, TIMEDELAY) == 20);
static_assert(offsetof(KVRWriteSettingsBlock, DCSAMPLERATE) == 24);
static_assert(offsetof(KVRWriteSettingsBlock, ICONNUMBER) == 28);
static_assert(offsetof(KVRWriteSettingsBlock, FONTSIZE) == 32);
static_assert(offsetof(KVRWriteSettingsBlock, FONTSTYLE) == 36);
static_assert(offsetof(KVRWriteSettingsBlock, FONTCHARSET) == 40);
static_assert(offsetof(KVRWriteSettingsBlock, FONTNAME) == 44);
static_assert(offsetof(KVRWriteSettingsBlock, FILENAME) == 85);
static_assert(offsetof(KVRWriteSettingsBlock, HELPFILENAME) == 341);
static_assert(offsetof(KVRWriteSettingsBlock, HELPCONTEXTSTRING) == 382);
static_assert(offsetof(KVRWriteSettingsBlock, TITLE) == 423);
static_assert(offsetof(KVRWriteSettingsBlock, LINE1) == 679);
static_assert(offsetof(KVRWriteSettingsBlock, LINE2) == 935);
static_assert(offsetof(KVRWriteSettingsBlock, LINE3) == 1191);
static_assert(offsetof(KVRWriteSettingsBlock, STARTBUTTONTEXT) == 1447);
static_assert(offsetof(KVRWriteSettingsBlock, CANCELBUTTONTEXT) == 1488);
static_assert(offsetof(KVRWriteSettingsBlock, PCTMESSAGETEXT) == 1529);
static_assert(offsetof(KVRWriteSettingsBlock, PROGRESSTEXT) == 1550);
static_assert(offsetof(KVRWriteSettingsBlock, DCPERSONALDATA) == 1571);

static_assert(sizeof(KVRTestPCIFBlock) == 8);
static_assert(offsetof(KVRTestPCIFBlock, LASTCOMPORT) == 4);

extern "C" {

// Reads the instrument's memory into FILENAME. 0 done; 99 no answer in time; 101 checksum error;
// 102 cancelled (also when the window is closed before the transfer completed); 103 unknown DCTYPE;
// 104 wrong instrument; 1 to 7 the port could not be opened; 8 and 9 the line could not be set up;
// 900 + a file error number when the memory-image file cannot be created or written. On every failure
// the memory-image file is left empty.
KVRTRN32_API int32_t KVRTransferProMem(const KVRTransferBlock *block);

// Writes the personal text and the sample rate (and clears stored values) as ACTION's bits say. Results
// as KVRTransferProMem; 103 also when ACTION holds no bit the family accepts; 0 without any action for
// DCTYPE 0 and for values outside 0 to 4.
KVRTRN32_API int32_t KVRWriteSettings(const KVRWriteSettingsBlock *block);

// Finds the port (0 to 7) on which the interface cable echoes "AT\r"; -10 a modem answered; -11 nothing
// found; minus the SetPortEx code or minus (the InitPort code + 7) when the last port tried could not be
// set up.
KVRTRN32_API int32_t KVRTestPCIF(const KVRTestPCIFBlock *block);
}
