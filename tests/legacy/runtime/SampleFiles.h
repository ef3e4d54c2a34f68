// Where the public TopSpeed sample files are, for the reader's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// QZ_TPS_SAMPLES_DIR has to be defined as a string when the tests are compiled.
inline std::filesystem::path samplePath(const std::string &name)
{
    return std::filesystem::path(QZ_TPS_SAMPLES_DIR) / name;
}

// An empty folder setting is ruled out first, since the manifest would otherwise be looked for in
// the working directory.
inline bool haveSamples()
{
    return std::string(QZ_TPS_SAMPLES_DIR) != "" && std::filesystem::exists(samplePath("manifest.md"));
}

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<uint8_t> sampleBytes(const std::string &name)
{
    std::ifstream in(samplePath(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Use it directly in a test body: GTEST_SKIP returns only from the function it stands in.
#define REQUIRE_SAMPLES()                                                                                    \
    if (!haveSamples())                                                                                      \
    GTEST_SKIP() << "the public TopSpeed samples are not on this machine"
