#pragma once
// The network configuration: one of the children of the configuration root, read from the data.

#include "core/objects/cBase.h"

// Constructing one makes it the live instance, which every reader in the network layer goes through.
class nwConfigBase : public cBase
{
    SNOW_TYPE(nwConfigBase)
public:
    static constexpr int kDefaultGameVersion = 101;
    static constexpr unsigned short kDefaultPort = 9876;
    static constexpr int kDefaultReliableBufferSize = 0x4000;
    static constexpr int kDefaultPlatformNetworkMemory = 0x29000;
    static constexpr int kTextSize = 32;
    // The record's bytes: four integers, the flag byte and the two texts, with no alignment between them.
    static constexpr unsigned int kRecordSize = 4 + 2 + 4 + 1 + 4 + 2 * kTextSize;

    explicit nwConfigBase(cBase* owner);
    // Clears the live instance when it is this record.
    ~nwConfigBase() override;

    // cBase: a block of version 1 with the seven fields; any other version, or a block too short for them,
    // is skipped and leaves every field as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: all seven fields of a network configuration source.
    void AssignCopy(const cBase* source) override;

    // Mixed into the connect check value: only peers of the same version connect.
    int m_nGameVersion = kDefaultGameVersion;
    // The game socket's port when none is given.
    unsigned short m_nPort = kDefaultPort;
    // Bytes of each of a connection's two reliable buffers; sizes the network memory pool.
    int m_nReliableBufferSize = kDefaultReliableBufferSize;
    // Copied into the session flags when a client starts.
    bool m_bNetworkedSession = false;
    // Bytes kept for the platform's network layer; only counted into the memory budget.
    int m_nPlatformNetworkMemory = kDefaultPlatformNetworkMemory;
    // The game's name on the online service and the key of its matchmaking service; always terminated.
    char m_gameName[kTextSize] = "gmtest";
    char m_serviceKey[kTextSize] = "sv4k7q";

    static nwConfigBase* s_pInstance;
};
