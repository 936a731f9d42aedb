/*
 * Keeps the live network configuration and fills it from a data record or from another
 * configuration. The constructor publishes the object through s_pInstance, so the one built last
 * is the live one. Read gathers the record into locals and stores them only once the version and
 * size checks have passed, so a refused record changes nothing.
 */
#include "net/network/nwConfigBase.h"

#include "core/files/cReadBlock.h"

#include <cstring>

SNOW_DEFINE_TYPE(nwConfigBase, cBase, 652)

nwConfigBase* nwConfigBase::s_pInstance = nullptr;

nwConfigBase::nwConfigBase(cBase* owner) : cBase(owner)
{
    s_pInstance = this;
}

nwConfigBase::~nwConfigBase()
{
    // A configuration built later may have taken the place; destroying the older one must not
    // clear it.
    if (s_pInstance == this) {
        s_pInstance = nullptr;
    }
}

bool nwConfigBase::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // A short block would have the fields read from whatever follows it: refused whole instead.
    if (block.GetSize() < kRecordSize) {
        block.Skip();
        return false;
    }
    int gameVersion = 0;
    unsigned short port = 0;
    int bufferSize = 0;
    bool session = false;
    int platformMemory = 0;
    char gameName[kTextSize] = {};
    char serviceKey[kTextSize] = {};
    // The order and types follow the packed record: 4 + 2 + 4 + 1 + 4 bytes, then two texts of 32,
    // which makes 79.
    block.Read(gameVersion);
    block.Read(port);
    block.Read(bufferSize);
    block.Read(session);
    block.Read(platformMemory);
    file.Read(gameName, kTextSize);
    file.Read(serviceKey, kTextSize);
    block.Skip();
    m_nGameVersion = gameVersion;
    m_nPort = port;
    m_nReliableBufferSize = bufferSize;
    m_bNetworkedSession = session;
    m_nPlatformNetworkMemory = platformMemory;
    // The data need not terminate its texts; the copies here always are.
    std::memcpy(m_gameName, gameName, kTextSize);
    std::memcpy(m_serviceKey, serviceKey, kTextSize);
    m_gameName[kTextSize - 1] = '\0';
    m_serviceKey[kTextSize - 1] = '\0';
    return true;
}

void nwConfigBase::AssignCopy(const cBase* source)
{
    // A source of another type fails the cast and changes nothing.
    if (const nwConfigBase* other = dcast<const nwConfigBase*>(source)) {
        m_nGameVersion = other->m_nGameVersion;
        m_nPort = other->m_nPort;
        m_nReliableBufferSize = other->m_nReliableBufferSize;
        m_bNetworkedSession = other->m_bNetworkedSession;
        m_nPlatformNetworkMemory = other->m_nPlatformNetworkMemory;
        std::memcpy(m_gameName, other->m_gameName, kTextSize);
        std::memcpy(m_serviceKey, other->m_serviceKey, kTextSize);
    }
}
