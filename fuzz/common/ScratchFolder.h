// A folder of the fuzzing process's own for targets whose reader takes a file name: made on
// first use, removed when the process ends; and the files put in it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace qzfuzz
{

namespace detail
{
// Outlives every static object: the removal at exit runs after the path objects are gone.
inline char scratchPath[4096];
} // namespace detail

inline const std::filesystem::path &scratchFolder()
{
    static const std::filesystem::path folder = [] {
        // Memory-backed where the machine has it: the readers replace files whole and sync them.
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        const std::string pattern = (base / "qz-fuzz-XXXXXX").string();
        if (pattern.size() >= sizeof detail::scratchPath)
            std::abort();
        pattern.copy(detail::scratchPath, pattern.size());
        if (::mkdtemp(detail::scratchPath) == nullptr)
            std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(detail::scratchPath, ec);
        });
        return std::filesystem::path(detail::scratchPath);
    }();
    return folder;
}

// The file at path holds exactly the bytes afterwards.
inline void writeFile(const std::filesystem::path &path, const std::uint8_t *data, std::size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
}

} // namespace qzfuzz
