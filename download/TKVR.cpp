// The legacy libraries' client: the blocks' values, the calling order and the exception rules.
#include "TKVR.h"

#include "FileError.h"
#include "KVRTRN32.h"
#include "KvrTranslateExports.h"
#include "LegacyBlockText.h"
#include "LegacyFiles.h"
#include "QzExport.h"
#include "datastore/helpers/FixString.h"
#include "platform/UserDialogs.h"

#include <QFile>

#include <cstring>
#include <exception>

namespace
{

// Result codes of the libraries that the client gives itself when it cannot hand them a file name.
constexpr int CancelledByUser = 102;
constexpr int ImageFileFailed = 900 + static_cast<int>(legacy::FileError::AccessDenied);
constexpr int DumpFileFailed = 1000 + static_cast<int>(legacy::FileError::AccessDenied);
constexpr int ExportNameTooLong = -10;
constexpr int DatabaseNotFound = -20;

// The fields that the transfer and the settings write share; false when the memory image's name does not
// fit its field.
template <typename Block> bool FillTransferFields(Block &block, int family, int port, int delay)
{
    // Blank, as the libraries pad their fields; every text below ends with its zero all the same.
    std::memset(&block, ' ', sizeof block);
    block.DCTYPE = family;
    block.ACTION = 1;
    block.XPOS = 50;
    block.YPOS = 50;
    block.COMPORTNUMBER = port;
    block.TIMEDELAY = delay;
    block.ICONNUMBER = 6;
    block.FONTSIZE = 8;
    block.FONTSTYLE = 0;
    block.FONTCHARSET = 0;
    download::PutText(block.FONTNAME, QStringLiteral("Tahoma"));
    if (!download::MakeLegacyFileFolder() ||
        !download::PutFileName(block.FILENAME, download::ProfileImagePath()))
        return false;
    download::PutText(block.HELPFILENAME, QStringLiteral("QZ.HLP"));
    download::PutText(block.HELPCONTEXTSTRING, QStringLiteral("myPellixTrans"));
    download::PutText(block.LINE1, FixString(13250));
    download::PutText(block.LINE2, FixString(13240));
    download::PutText(block.LINE3, FixString(805));
    download::PutText(block.STARTBUTTONTEXT, QStringLiteral("&Transfer"));
    download::PutText(block.CANCELBUTTONTEXT, QStringLiteral("&Cancel"));
    download::PutText(block.PCTMESSAGETEXT, QStringLiteral("%"));
    download::PutText(block.PROGRESSTEXT, FixString(815));
    return true;
}

QString MessageOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

TKVR::TKVR() = default;

TKVR::~TKVR() = default;

int TKVR::TransferProMem(int family, const QString &modelName, int port, int delay)
{
    KVRTransferBlock block;
    if (!FillTransferFields(block, family, port, delay)) {
        ShowTransferError(ImageFileFailed);
        return ImageFileFailed;
    }
    download::PutText(block.TITLE, tr("Transfer from %1").arg(modelName));
    const int result = KVRTransferProMem(&block);
    if (result > 0) {
        ShowTransferError(result);
        return result;
    }
    // The translation writes nothing when the user cancels it or the memory holds no dives, and the panel
    // then imports whatever dump lies in the folder: an earlier transfer's dives, perhaps of another
    // instrument, would be stored as this one's. With the old dump gone such a run imports nothing.
    const QString dump = download::DeviceDumpPath();
    if (QFile::exists(dump) && !QFile::remove(dump))
        return DumpFileFailed;
    return TranslateProfMem(family);
}

int TKVR::TestPCIF()
{
    try {
        // The library clamps the last port to index 7.
        const KVRTestPCIFBlock block{0, 10};
        return KVRTestPCIF(&block);
    } catch (...) {
        return -1;
    }
}

int TKVR::TranslateProfMem(int family)
{
    try {
        KVRTranslateBlock block;
        std::memset(&block, ' ', sizeof block);
        block.DCTYPE = family;
        block.EXPORTMODE = 2; // the comma-separated dump
        block.FONTSIZE = 8;
        block.FONTSTYLE = 0;
        block.FONTCHARSET = 0;
        download::PutText(block.FONTNAME, QStringLiteral("Tahoma"));
        if (!download::MakeLegacyFileFolder() ||
            !download::PutFileName(block.FILENAME, download::ProfileImagePath()) ||
            !download::PutFileName(block.EXPFILENAME, download::DeviceDumpPath()))
            return DumpFileFailed;
        download::PutText(block.TITLE, tr("Transfer profile"));
        download::PutText(block.CANCELBUTTONTEXT, tr("Cancel"));
        download::PutText(block.HELPFILENAME, QStringLiteral("qz.hlp"));
        download::PutText(block.HELPCONTEXTSTRING, QStringLiteral("translate"));
        return KVRTranslateProfMem(&block);
    } catch (const std::exception &e) {
        platform::ShowMessage(QStringLiteral("TKVR::ConnectToDC:") + MessageOf(e));
        return -1;
    } catch (...) {
        platform::ShowMessage(QStringLiteral("TKVR::ConnectToDC:"));
        return -1;
    }
}

void TKVR::ShowTransferError(int code)
{
    if (code == CancelledByUser)
        return;
    // A code without a text of its own (900 + a file error) shows the empty text and its number.
    const QString text =
        FixString(15000 + code) + QStringLiteral(" (") + QString::number(code) + QLatin1Char(')');
    platform::Dialogs().ShowMessage(text, platform::MessageIcon::Information, QString());
}

int TKVR::ExportLog(const QString &exportFileName, const QString &importFileName)
{
    try {
        ExportLogBlock block;
        std::memset(&block, ' ', sizeof block);
        if (!download::PutFileName(block.IMPORTFILENAME, importFileName))
            return DatabaseNotFound;
        if (!download::PutFileName(block.EXPORTFILENAME, exportFileName))
            return ExportNameTooLong;
        return ::ExportLog(&block);
    } catch (...) {
        return -1;
    }
}

int TKVR::WriteSettings(int action, int family, const QString &personalText, int sampleRate, int port,
                        int delay)
{
    try {
        KVRWriteSettingsBlock block;
        if (!FillTransferFields(block, family, port, delay))
            return ImageFileFailed;
        block.ACTION = action;
        block.DCSAMPLERATE = sampleRate;
        download::PutText(block.TITLE, FixString(800));
        download::PutText(block.LINE3, FixString(810));
        download::PutText(block.STARTBUTTONTEXT, QStringLiteral("&Update settings"));
        download::PutPaddedText(block.DCPERSONALDATA, personalText);
        return KVRWriteSettings(&block);
    } catch (...) {
        return -1;
    }
}
