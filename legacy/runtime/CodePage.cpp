// iconv-backed code-page conversion of the run time.
#include "CodePage.h"

#include <cerrno>
#include <cstdlib>
#include <iconv.h>

namespace legacy
{
namespace
{

// iconv_open reports failure with the value -1, not with null, so validity is tested against this
// constant. The constructor keeps whatever iconv_open returned, and valid() decides whether the
// destructor closes it and whether toUtf8() converts through iconv or falls back to ASCII.
const auto InvalidHandle = reinterpret_cast<void *>(static_cast<intptr_t>(-1));

} // namespace

CodePage::CodePage(std::string name) : name_(std::move(name))
{
    handle_ = reinterpret_cast<void *>(iconv_open("UTF-8", name_.c_str()));
}

CodePage::~CodePage()
{
    if (valid())
        iconv_close(reinterpret_cast<iconv_t>(handle_));
}

std::string CodePage::settingName()
{
    const char *setting = std::getenv("QZEXPORT_CODEPAGE");
    // An empty setting counts as unset. The name is tried by opening a temporary converter, which
    // is closed again at once.
    if (setting && *setting && CodePage(setting).valid())
        return setting;
    return DefaultName;
}

bool CodePage::valid() const
{
    return handle_ != InvalidHandle;
}

std::string CodePage::toUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    if (!valid()) {
        for (unsigned char c : bytes)
            out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        return out;
    }
    auto cd = reinterpret_cast<iconv_t>(handle_);
    // One descriptor serves many texts, so it is put back into its initial state before each.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[1024];
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Output is kept before the result is looked at, since iconv may have converted part of
        // the input before it stopped.
        out.append(buffer, outPtr - buffer);
        if (result == static_cast<size_t>(-1)) {
            // The buffer was full: in and inLeft already point past the converted bytes, so the
            // next round goes on from there.
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: a byte without a character in this code page.
            out.push_back('?');
            // Skipping exactly one byte guarantees progress and keeps the rest: 41 81 42 in
            // Windows-1252 becomes "A?B".
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

} // namespace legacy
