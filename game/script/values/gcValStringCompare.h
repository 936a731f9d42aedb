#pragma once
// The data value that compares the texts of two text values.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/values/gcValueFrame.h"

class gcValStringCompare : public gcValueFrame<gcValStringCompare>
{
    SNOW_TYPE(gcValStringCompare)
public:
    // Version 1 has no equality flag.
    static constexpr unsigned int kLowestVersion = 1;
    static constexpr unsigned int kVersion = 2;
    // Characters a text is fetched into, and characters (terminator included) of the narrow copy
    // that is compared: at most the first 255 take part, each by its low byte.
    static constexpr int kWideSize = 4096;
    static constexpr int kNarrowSize = 256;

    // No texts, case ignored, equality result.
    explicit gcValStringCompare(cBase* owner) : gcValueFrame(owner), m_pFirst(this), m_pSecond(this) {}
    gcValStringCompare(const gcValStringCompare&) = delete;
    // The flags and deep copies of both texts.
    gcValStringCompare& operator=(const gcValStringCompare&) = default;

    // The data-value frame: the first and second text objects directly in the own block, the
    // ignore-case flag, and from version 2 the equality flag.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: the first text, then the second.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // With the equality flag 1.0 when the texts compare equal, else 0.0; without it the comparison
    // (cStrCompare with the ignore-case flag) as a float. An empty slot, or a text value that writes
    // nothing, takes part as the empty text. A text a value holds (GetInPlace) is read where it is;
    // only another value's is fetched, through a buffer of kWideSize. The first text is narrowed
    // before the second is asked for, since asking may run anything.
    float Compute() const;

    // cStrCompare(first, second narrowed as cStrCopy into kNarrowSize narrows it, ignoreCase),
    // reading second in place, where count characters (its ending 0 included) may be read. first is
    // a buffer of kNarrowSize holding at most kNarrowSize - 1 characters.
    static int CompareNarrowed(const char* first, const char16_t* second, int count, bool ignoreCase);

    cBasePtrT<gcStringValue> m_pFirst;
    cBasePtrT<gcStringValue> m_pSecond;
    bool m_bIgnoreCase = true;
    bool m_bEquality = true;
};
