#pragma once
// The value that answers questions about the console: its video mode, the screen's aspect, the
// current languages and the MotionPlus calibration of a remote.

#include "core/objects/cBasePtr.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcValueFrame.h"

class gcValConsoleInfo : public gcValueFrame<gcValConsoleInfo>
{
    SNOW_TYPE(gcValConsoleInfo)
public:
    static constexpr unsigned int kVersion = 2;
    static constexpr unsigned int kLowestVersion = 1;

    // Stored in script data; every other code gives 0.0.
    enum eQuery : int
    {
        kVideoMode2 = 1,
        kVideoMode1 = 2,
        kVideoMode0 = 3,
        kCanShowMode2 = 4,
        kCanShowMode1 = 5,
        kCanShowMode0 = 6,
        kAlwaysOne = 7,
        kTextLanguage = 8,
        kVoiceLanguage = 9,
        kAlwaysTwo = 26,
        kWidescreen = 27,
        kCalibration = 28,
    };

    // Query 0, second integer 0, A and B empty.
    explicit gcValConsoleInfo(cBase* owner) : gcValueFrame(owner), m_a(this), m_pB(this) {}
    gcValConsoleInfo(const gcValConsoleInfo&) = delete;
    // The integers and deep copies of A and B.
    gcValConsoleInfo& operator=(const gcValConsoleInfo&) = default;

    // The data-value frame: the query; from version 2 the second integer, A, and B without its nested
    // block.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: A, then B.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The answer to the query; a remote channel outside 0 to 3 gives 0.0.
    float Compute() const;

    int m_nQuery = 0;
    // Read and copied; no query uses it.
    int m_nSecond = 0;
    gcDesiredValue m_a;
    cBasePtrT<gcValue> m_pB;
};
