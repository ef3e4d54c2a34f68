// The model registry: sixteen model names with the creator of their device, the probe order when no
// model is named, the refusal of the service-only model, and the choice of ports.
#include "Common/SDK/DiveComputer/DeviceRegistry.h"

#include "Common/Communication/Serial/WIN32CommPort/PortInfo.h"
#include "Common/SDK/DiveComputer/NemboSeries/NemboSeriesDevice.h"
#include "Common/SDK/DiveComputer/NemboSeries/persObj.h"
#include "Common/SDK/DiveComputer/TarnDevice/TarnDevice.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace Varvik
{
namespace Registry
{
namespace
{

using Creator = DiveComputerAbs *(*)(int port, bool portNamed);

// The plain cable's models seed their objects' checksum with 0, the RTS-switched cable's with the size.
DiveComputerAbs *createNemboSeriesOnOwnChannel(int port, bool)
{
    NemboSeries::persObjSetChecksum(NemboSeries::persChecksumXor);
    return new NemboSeriesDevice(port, 0, true);
}

DiveComputerAbs *createNemboSeriesOnTarn2Port(int port, bool)
{
    NemboSeries::persObjSetChecksum(NemboSeries::persChecksumXorCount);
    return new NemboSeriesDevice(port, 0, false);
}

DiveComputerAbs *createTarnDevice(int port, bool portNamed)
{
    return new TarnDevice(port, portNamed);
}

constexpr const char *nemboName(std::int32_t code)
{
    for (const NemboModel &model : NEMBO_MODELS) {
        if (model.code == code)
            return model.name;
    }
    return nullptr;
}

constexpr const char *tarnName(std::uint8_t code)
{
    for (const TarnModel &model : TARN_MODELS) {
        if (model.code == code)
            return model.name;
    }
    return nullptr;
}

struct ModelEntry {
    const char *name;
    Creator create;
};

// The names are the device classes' own constants, so a name found here and the name the built device
// reports are the same text.
constexpr ModelEntry s_models[] = {
    {nemboName(18), createNemboSeriesOnOwnChannel},
    {nemboName(15), createNemboSeriesOnOwnChannel},
    {nemboName(14), createNemboSeriesOnOwnChannel},
    {nemboName(16), createNemboSeriesOnTarn2Port},
    {nemboName(17), createNemboSeriesOnTarn2Port},
    {nemboName(19), createNemboSeriesOnTarn2Port},
    {nemboName(20), createNemboSeriesOnTarn2Port},
    {tarnName(1), createTarnDevice},
    {tarnName(2), createTarnDevice},
    {tarnName(3), createTarnDevice},
    {tarnName(4), createTarnDevice},
    {tarnName(5), createTarnDevice},
    {tarnName(10), createTarnDevice},
    {tarnName(11), createTarnDevice},
    {tarnName(12), createTarnDevice},
    {tarnName(13), createTarnDevice},
};
static_assert(std::size(s_models) == 16);

constexpr Creator s_probeOrder[] = {createNemboSeriesOnTarn2Port, createNemboSeriesOnOwnChannel,
                                    createTarnDevice};

// Offered only to whoever passes the service-mode code.
constexpr const char *SERVICE_MODEL = tarnName(13);

std::mutex g_settingMutex;
std::string g_serviceModeCode;

std::string upper(const char *text)
{
    std::string result(text);
    for (char &c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

bool isBluetooth(const std::string &name)
{
    return upper(name.c_str()).find("BLUETOOTH") != std::string::npos;
}

bool isServiceModeCode(const char *modelName)
{
    const std::string code = serviceModeCode();
    // An empty code is no code: service mode stays off, also for an empty model name.
    return modelName != nullptr && !code.empty() && code == modelName;
}

std::unique_ptr<DiveComputerAbs> keepIfOpen(std::unique_ptr<DiveComputerAbs> device, std::uint8_t &status)
{
    if (device->isOpen())
        return device;
    status = device->status();
    return nullptr; // deleting it closes the port before anything else opens it
}

std::unique_ptr<DiveComputerAbs> createNamedDevice(int port, std::uint8_t &status, const std::string &name,
                                                   bool portNamed)
{
    const std::string wanted = upper(name.c_str());
    for (const ModelEntry &entry : s_models) {
        if (upper(entry.name) == wanted)
            return keepIfOpen(std::unique_ptr<DiveComputerAbs>(entry.create(port, portNamed)), status);
    }
    status = DiveComputerAbs::StatusModelRefused;
    return nullptr;
}

std::unique_ptr<DiveComputerAbs> createAnyDevice(int port, std::uint8_t &status, bool portNamed)
{
    for (Creator create : s_probeOrder) {
        std::uint8_t probeStatus = DiveComputerAbs::StatusOk;
        std::unique_ptr<DiveComputerAbs> device =
            keepIfOpen(std::unique_ptr<DiveComputerAbs>(create(port, portNamed)), probeStatus);
        if (device)
            return device;
        status = probeStatus;
        if (probeStatus == DiveComputerAbs::StatusPortNotOpened)
            break; // the port does not open: the other families are not tried on it
    }
    return nullptr;
}

} // namespace

void setServiceModeCode(const std::string &code)
{
    std::lock_guard<std::mutex> lock(g_settingMutex);
    g_serviceModeCode = code;
}

std::string serviceModeCode()
{
    std::lock_guard<std::mutex> lock(g_settingMutex);
    return g_serviceModeCode;
}

std::string resolveModelName(const char *modelName)
{
    if (modelName == nullptr)
        return std::string();
    if (isServiceModeCode(modelName))
        return SERVICE_MODEL;
    return modelName;
}

std::unique_ptr<DiveComputerAbs> createDevice(int port, std::uint8_t &status, const char *modelName,
                                              bool portNamed)
{
    const std::string name = resolveModelName(modelName);
    std::unique_ptr<DiveComputerAbs> device = name.empty() ? createAnyDevice(port, status, portNamed)
                                                           : createNamedDevice(port, status, name, portNamed);
    if (!device)
        return nullptr;
    if (std::strcmp(device->modelName(), SERVICE_MODEL) == 0 && !isServiceModeCode(modelName)) {
        status = DiveComputerAbs::StatusModelRefused;
        return nullptr;
    }
    return device;
}

bool isUsablePort(int port)
{
    std::vector<Communication::PortInfo> ports;
    Communication::getPortInfos(ports, false);
    auto found = std::find_if(ports.begin(), ports.end(), [port](const Communication::PortInfo &info) {
        return info.m_portNumber == port;
    });
    return found != ports.end() && !isBluetooth(found->m_name);
}

std::vector<int> listCandidatePorts()
{
    std::vector<Communication::PortInfo> ports;
    Communication::getPortInfos(ports, true);
    std::vector<int> candidates;
    for (const Communication::PortInfo &info : ports) {
        if (!isBluetooth(info.m_name))
            candidates.push_back(info.m_portNumber);
    }
    std::sort(candidates.begin(), candidates.end());
    return candidates;
}

} // namespace Registry
} // namespace Varvik
