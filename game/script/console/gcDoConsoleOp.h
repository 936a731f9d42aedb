#pragma once
// The statement that calls the console's own services: the system menu, the data manager and the
// MotionPlus movie player, screen dimming, the camera's pause mode, remotes and their calibration and
// speakers, and the frame clear colour.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcDoConsoleOp : public gcRecordFrame<gcDoConsoleOp, gcAction>
{
    SNOW_TYPE(gcDoConsoleOp)
public:
    static constexpr unsigned int kVersion = 5;
    static constexpr unsigned int kLowestVersion = 1;
    // Remote channels 0 to 3.
    static constexpr int kNumChannels = 4;
    // The console's MotionPlus movie player and what it is started with.
    static constexpr const char* kMotionPlusPlayer = "/sys/mpls_movie/player.dol";

    // Stored in script data; every other code does nothing.
    enum eOperation : int
    {
        kSystemMenu = 0,
        kConfigureNetwork = 2,
        kVideoMode2 = 5,
        kDefaultVideoMode = 6,
        kVideoMode0 = 8,
        kVideoMode1 = 9,
        kCameraPauseMode = 15,
        kDimming = 19,
        kDisconnectRemote = 31,
        kClearColour = 32,
        kMotionPlusMovie = 33,
        kStartCalibration = 34,
        kStopCalibration = 35,
        kDataManager = 36,
        kRemoteSpeaker = 37,
    };

    // Operation 0, second integer 0, every argument empty.
    explicit gcDoConsoleOp(cBase* owner);
    gcDoConsoleOp(const gcDoConsoleOp&) = delete;
    // The integers and deep copies of the arguments.
    gcDoConsoleOp& operator=(const gcDoConsoleOp&) = default;

    // The record frame: the operation; from version 2 A (version 3 then ends the block whatever
    // follows); version 5 adds the second integer, B, and C and D without their nested blocks.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: A, B, C, D.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: runs the operation; 0.0 always. A remote channel outside 0 to 3 does nothing.
    float Evaluate() const override;

    int m_nOperation = kSystemMenu;
    // Read and copied; no operation uses it.
    int m_nSecond = 0;
    gcDesiredValue m_a;
    gcDesiredValue m_b;
    cBasePtrT<gcValue> m_pC;
    cBasePtrT<gcValue> m_pD;

    // Operations run since start-up, for the program's report.
    static inline int s_nRun = 0;
};
