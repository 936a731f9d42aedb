#pragma once
// Text values read from the online side of the network layer: the network interface's texts, and
// the text of one element of a stats-tracking document (also settable). Every Get and Set asks the
// network layer afresh.

#include "core/objects/cBasePtr.h"
#include "game/script/text/gcIndexedStringFrame.h"

class gcNetworkConfigStrings : public gcIndexedStringFrame<gcNetworkConfigStrings>
{
    SNOW_TYPE(gcNetworkConfigStrings)
public:
    static constexpr unsigned int kVersion = 10;
    enum Code : int
    {
        kCodeInterfaceName = 0,
        kCodeInterfaceStatus = 1,
        kCodeLastError = 2,
        kCodeEula = 3,
    };
    // The narrow buffer a query writes into: at most 254 characters and a terminator.
    static constexpr int kTextSize = 256;

    explicit gcNetworkConfigStrings(cBase* owner) : gcIndexedStringFrame(owner) {}
    gcNetworkConfigStrings(const gcNetworkConfigStrings&) = delete;
    gcNetworkConfigStrings& operator=(const gcNetworkConfigStrings&) = default;

    // The text-value frame: the code, then the index (nested).
    bool ReadFields(cReadBlock& block, cMemPool* pool);

    // gcStringValue: the code's text (the index evaluated for code 0 only); always writes, the empty
    // text for another code.
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;
};

class gcStatsTrackingStrings : public gcStringValueFrame<gcStatsTrackingStrings, gcStringLValue>
{
    SNOW_TYPE(gcStatsTrackingStrings)
public:
    static constexpr unsigned int kVersion = 1;
    enum Mode : int
    {
        kModeWritable = 0,
        kModeReadOnly = 1,
    };
    // Narrow paths and texts keep at most 1023 characters.
    static constexpr int kPathSize = 1024;

    explicit gcStatsTrackingStrings(cBase* owner) : gcStringValueFrame(owner), m_index(this), m_pPath(this) {}
    gcStatsTrackingStrings(const gcStatsTrackingStrings&) = delete;
    gcStatsTrackingStrings& operator=(const gcStatsTrackingStrings&) = default;

    // The text-value frame: the mode, the index (nested), then the path directly.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);

    // gcStringValue: the text of the element at the path in document index of the mode's set; the
    // buffer is left as it was without a service, index, path, document or element.
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;
    // gcStringLValue: mode 0 only, stores the text (at most 1023 characters) at the path of the
    // writable document, creating the element.
    void Set(const char16_t* text) const override;
    using gcStringLValue::Set;

    int m_nMode = kModeWritable;
    gcDesiredValue m_index;
    cBasePtrT<gcStringValue> m_pPath;

private:
    // The path's text narrowed into path (kPathSize bytes).
    void GetPath(char* path) const;
};
