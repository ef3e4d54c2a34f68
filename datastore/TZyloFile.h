// A writer of plain text lines: one file opened for writing (created, or emptied when it exists).
#pragma once

#include <QString>
#include <cstdio>

class TZyloFile
{
public:
    TZyloFile() = default;
    ~TZyloFile(); // closes a file the caller left open, so its lines are not lost
    TZyloFile(const TZyloFile &) = delete;
    TZyloFile &operator=(const TZyloFile &) = delete;

    int Open(const QString &fileName);   // 0, or -1 when the file cannot be created
    void WriteLine(const QString &text); // the text (UTF-8) and the line end; nothing without a file
    int Close();                         // the C library's result; 0 without a file

private:
    std::FILE *m_file = nullptr;
};
