// Conversion of 8-bit texts in a Windows code page (as the legacy files store them) to UTF-8, through iconv.
#pragma once

#include <string>
#include <string_view>

namespace legacy
{

class CodePage
{
public:
    static constexpr const char *DefaultName = "WINDOWS-1252";
    // The code page in force for the legacy libraries' texts: DefaultName unless the environment setting
    // QZEXPORT_CODEPAGE names one that iconv knows. The export library reads its database texts in it and
    // the logbook writes the texts of the parameter blocks in it, so both sides agree.
    static std::string settingName();

    // An unknown name leaves the converter invalid; toUtf8 then keeps ASCII and turns other bytes into "?".
    explicit CodePage(std::string name = DefaultName);
    ~CodePage();
    CodePage(const CodePage &) = delete;
    CodePage &operator=(const CodePage &) = delete;

    bool valid() const;
    const std::string &name() const { return name_; }
    // A byte that the code page does not define (0x81 in Windows-1252, for example) becomes "?".
    std::string toUtf8(std::string_view bytes);

private:
    std::string name_;
    void *handle_;
};

} // namespace legacy
