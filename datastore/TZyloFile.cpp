// Plain text line writer over a C stream.
#include "datastore/TZyloFile.h"

#include <QFile>

// Open, WriteLine and Close share one C stream, and a null m_file makes writing and closing do
// nothing.
TZyloFile::~TZyloFile()
{
    Close();
}

int TZyloFile::Open(const QString &fileName)
{
    Close();
    m_file = std::fopen(QFile::encodeName(fileName).constData(), "w+");
    return m_file != nullptr ? 0 : -1;
}

void TZyloFile::WriteLine(const QString &text)
{
    if (m_file == nullptr)
        return;
    QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_file);
    std::fputc('\n', m_file);
}

int TZyloFile::Close()
{
    if (m_file == nullptr)
        return 0;
    int result = std::fclose(m_file);
    // Cleared even when fclose fails, because the stream is gone either way and a second close
    // would be undefined.
    m_file = nullptr;
    return result;
}
