// Reads and writes through the memory image. The log walker reads a byte or a few at a time, so a read
// is widened to whole chunks aligned on multiples of the read chunk: one transaction per chunk of log.
#include "TCachingCspProtocol.h"

#include <algorithm>
#include <cstring>

namespace Varvik
{
namespace Communication
{

template <typename T>
TCachingCspProtocol<T>::TCachingCspProtocol(IChannel *channel, std::uint32_t cacheSize)
    : TCspProtocol<T>(channel), m_cacheSize(cacheSize), m_cache(new T[cacheSize]())
{
}

template <typename T> TCachingCspProtocol<T>::~TCachingCspProtocol() = default;

template <typename T>
bool TCachingCspProtocol<T>::readFrom(T *destination, std::uint32_t address, std::uint32_t size)
{
    if (address >= m_cacheSize || destination == nullptr)
        return false;
    size = std::min(size, m_cacheSize - address);
    if (size == 0)
        return true;

    const TRange<unsigned int> needed = m_valid.missing({address, address + size - 1});
    if (!needed.empty()) {
        const std::uint32_t chunk = std::min(this->m_readChunk, m_cacheSize);
        std::uint32_t start = needed.first / chunk * chunk;
        const std::uint32_t total = (needed.last - start + chunk) / chunk * chunk;
        for (std::uint32_t remaining = total; remaining > 0;) {
            // The last chunk of the image is pulled back so that it ends at the image's last byte.
            const std::uint32_t a = std::min(start, m_cacheSize - chunk);
            if (!this->transferChunk(false, a, m_cache.get() + a, chunk))
                return false;
            m_valid.add({a, a + chunk - 1});
            start = a + chunk;
            remaining -= chunk;
            if (remaining > 0 && this->m_readProgress != nullptr)
                this->m_readProgress->progress(this->percentDone(total - remaining, total));
        }
    }
    std::memcpy(destination, m_cache.get() + address, size * sizeof(T));
    return true;
}

template <typename T>
bool TCachingCspProtocol<T>::writeTo(std::uint32_t address, const T *data, std::uint32_t size)
{
    if (address >= m_cacheSize || data == nullptr)
        return false;
    size = std::min(size, m_cacheSize - address);
    for (std::uint32_t done = 0; done < size;) {
        const std::uint32_t n = std::min(this->m_writeChunk, size - done);
        const std::uint32_t a = address + done;
        if (!this->transferChunk(true, a, const_cast<T *>(data) + done, n))
            return false;
        std::memcpy(m_cache.get() + a, data + done, n * sizeof(T));
        m_valid.add({a, a + n - 1});
        done += n;
        if (done < size && this->m_writeProgress != nullptr)
            this->m_writeProgress->progress(this->percentDone(done, size));
    }
    return true;
}

template class TCachingCspProtocol<unsigned char>;

} // namespace Communication
} // namespace Varvik
