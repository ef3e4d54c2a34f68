// The shared library carries the translation and simulation exports under their plain names.
#include "TranslateBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

TEST(KVRTRN32Library, ExportsTheTranslationAndTheSimulator)
{
    void *library = dlopen(KVRTRN32_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char *name : {"KVRTranslateProfMem", "KVRTRPMI", "KVRSim", "KVRGetProp", "KVRSetProp"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // This is the mangled name of a C++ member function, which must not be found although the
    // library loads.
    EXPECT_EQ(dlsym(library, "_ZN3kvr12DCTranslator9forLayoutEi"), nullptr) << "internals stay hidden";

    using Translate = int32_t (*)(const KVRTranslateBlock *);
    const auto translate = reinterpret_cast<Translate>(dlsym(library, "KVRTranslateProfMem"));
    KVRTranslateBlock block;
    // Text fields are filled with blanks, then the two numbers are set over them. Type 5 is none
    // of the known types, so the call must return 103.
    std::memset(&block, ' ', sizeof block);
    block.DCTYPE = 5;
    block.EXPORTMODE = 2;
    EXPECT_EQ(translate(&block), 103);

    using Sim = int32_t (*)(KVRSimBlock *);
    const auto sim = reinterpret_cast<Sim>(dlsym(library, "KVRSim"));
    KVRSimBlock start{};
    start.DCTYPE = 3;
    ASSERT_EQ(sim(&start), 0);
    // The simulator is called again with action 9 before dlclose, as the function pointers are
    // useless once the library is unloaded.
    KVRSimBlock stop{};
    stop.ACTION = 9;
    EXPECT_EQ(sim(&stop), 0);
    dlclose(library);
}
