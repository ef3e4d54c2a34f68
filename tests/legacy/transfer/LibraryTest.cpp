// The shared library as the logbook program binds it: its exports, the calls that end before any window,
// and a probe through the host's COM number table.
#include "KVRTRN32.h"

#include "Common/Include/Communication/Serial/PortTable.h"
#include "OldInstruments.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{

TEST(Library, ExportsTheCInterfaceOnly)
{
    void *library = ::dlopen(KVRTRN32_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << ::dlerror();
    for (const char *name : {"KVRTransferProMem", "KVRWriteSettings", "KVRTestPCIF"})
        EXPECT_NE(::dlsym(library, name), nullptr) << name;
    // The serial library and the transfer classes stay inside.
    for (const char *name :
         {"_ZN8kvrcom329SetPortExEsPN6legacy9RunWindowEsssss", "_ZN6legacy15clockHundredthsEv"})
        EXPECT_EQ(::dlsym(library, name), nullptr) << name;
    ::dlclose(library);
}

TEST(Library, CallsThatHaveNothingToDoReturnAtOnce)
{
    KVRTransferBlock transfer;
    std::memset(&transfer, ' ', sizeof transfer);
    transfer.DCTYPE = 5;
    EXPECT_EQ(KVRTransferProMem(&transfer), 103);
    KVRWriteSettingsBlock settings;
    std::memset(&settings, ' ', sizeof settings);
    settings.DCTYPE = 5;
    settings.ACTION = 2;
    EXPECT_EQ(KVRWriteSettings(&settings), 0);
    settings.DCTYPE = 1;
    settings.ACTION = 0x08;
    EXPECT_EQ(KVRWriteSettings(&settings), 103);
}

// Port 1 is COM2 of the program's own table, where the program's pseudo-terminal hangs.
TEST(Library, ProbesThroughTheHostsPortTable)
{
    Varvik::Communication::PortTable::instance().setSystemRoots(
        {"/nonexistent/sys", "/nonexistent/dev", "/nonexistent/udev"});
    oldfamilies::ProbePeer cable(2, oldfamilies::ProbePeer::Kind::Cable);
    const KVRTestPCIFBlock block{1, 1};
    EXPECT_EQ(KVRTestPCIF(&block), 1);
    Varvik::Communication::PortTable::instance().setSystemRoots({});
}

} // namespace
