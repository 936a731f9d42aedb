#pragma once
// The value that reads the stats-tracking service's state and counts, and reads and writes numbers at
// element paths of its XML documents.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcValueFrame.h"

class cXML;
class nwStatsTracking;

class gcValStatsTracking : public gcValueFrame<gcValStatsTracking, gcLValue>
{
    SNOW_TYPE(gcValStatsTracking)
public:
    static constexpr unsigned int kVersion = 1;
    // Paths keep at most 1023 characters.
    static constexpr int kPathSize = 1024;
    // The text a number is written as.
    static constexpr int kNumberSize = 32;

    explicit gcValStatsTracking(cBase* owner) : gcValueFrame(owner), m_index(this), m_pPath(this) {}
    gcValStatsTracking(const gcValStatsTracking&) = delete;
    gcValStatsTracking& operator=(const gcValStatsTracking&) = default;

    // The record frame: the code, the index (nested), then the path directly.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The code's answer; 0.0 without the service.
    float Compute() const;
    // gcLValue: code 7 writes v with "%g" at the path of the first document, creating it; other codes
    // and a missing service, index, path or document do nothing.
    void Set(float v) override;

    // The number at the path of the first (code 7) or second document; 0.0 without a document, a node
    // or a text that reads as a number.
    float GetXmlValue(const nwStatsTracking* service) const;
    void SetXmlValue(nwStatsTracking* service, float v);

    int m_nCode = 0;
    gcDesiredValue m_index;
    cBasePtrT<gcStringValue> m_pPath;

private:
    // The document codes 7 to 12 read (the first for odd codes, the second for even), or null; the path
    // narrowed into path. Null also without an index or a path.
    const cXML* GetDocument(const nwStatsTracking* service, char* path) const;
};
