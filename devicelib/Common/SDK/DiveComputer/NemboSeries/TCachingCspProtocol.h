// CSP protocol with an image of the start of the instrument's memory: reads fetch only what the image
// does not hold yet, widened to whole aligned read chunks; writes go to the instrument and the image.
#pragma once

#include "TCspProtocol.h"
#include "TRangeMgr.h"

#include <cstdint>
#include <memory>

namespace Varvik
{
namespace Communication
{

template <typename T> class TCachingCspProtocol : public TCspProtocol<T>
{
public:
    // The image covers addresses 0 to cacheSize - 1; nothing at or above it can be read or written.
    explicit TCachingCspProtocol(IChannel *channel, std::uint32_t cacheSize = 0x8000);
    ~TCachingCspProtocol() override;

    // Both refuse an address at or above the image size and cut a request at the image's end.
    bool writeTo(std::uint32_t address, const T *data, std::uint32_t size) override;
    bool readFrom(T *destination, std::uint32_t address, std::uint32_t size) override;

    // Forgets which bytes are valid, after a command that changed instrument memory behind the image.
    void invalidate() { m_valid.clear(); }

    const TRangeMgr<unsigned int> &validRanges() const { return m_valid; }
    std::uint32_t cacheSize() const { return m_cacheSize; }

private:
    std::uint32_t m_cacheSize;
    std::unique_ptr<T[]> m_cache;
    TRangeMgr<unsigned int> m_valid;
};

extern template class TCachingCspProtocol<unsigned char>;

} // namespace Communication
} // namespace Varvik
