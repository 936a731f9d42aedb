#pragma once
// The configuration root as `snowvale` reads it until the game's root object joins: the root's data
// file read straight, its object part skipped and its four records (core, engine, network and game
// configuration) created through the type table from the class ids the file names.

#include "core/objects/cBase.h"
#include "core/text/cStr.h"

class sConfigurationRoot
{
public:
    enum eResult
    {
        kLoaded = 0,
        kMissing = 1, // no such file, or not a data file
        kDamaged = 2, // a record failed to read, or the platform or engine record is missing
    };

    sConfigurationRoot() = default;
    // Deletes the records; the live configuration instances go with them.
    ~sConfigurationRoot();
    sConfigurationRoot(const sConfigurationRoot&) = delete;
    sConfigurationRoot& operator=(const sConfigurationRoot&) = delete;

    // The platform's root file: <data folder>/Configurations/<GUID>.cfg.
    static cStr GetPath();
    // Reads the root's records into the global pool, replacing what an earlier load made.
    eResult Load();
    // Deletes every record read so far.
    void Clear();

    // Record i (0 core, 1 engine, 2 network, 3 game), null when the file named none.
    cBase* GetRecord(int i) const { return i >= 0 && i < kRecordCount ? m_records[i] : nullptr; }

    static constexpr int kRecordCount = 4;

private:
    cBase* m_records[kRecordCount] = {};
};
