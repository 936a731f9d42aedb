#pragma once
// The statement that drives the network layer: stopping the session, the network interface, the game
// mode and the connection limit, sharing a random seed with the peers and opening a web page.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcDoNetworkOp : public gcRecordFrame<gcDoNetworkOp, gcAction>
{
    SNOW_TYPE(gcDoNetworkOp)
public:
    // Version 3 adds the text.
    static constexpr unsigned int kLowestVersion = 2;
    static constexpr unsigned int kVersion = 3;
    enum Operation : int
    {
        kStop = 0,
        kConfigure = 1,
        kSetInterface = 2,
        kListInterfaces = 3,
        kStartInterface = 4,
        kStopInterface = 5,
        kSetMaxConnections = 6,
        kCheckSecurity = 7,
        kModeNone = 8,
        kModeAdHoc = 9,
        kModeLocal = 10,
        kModeInternet = 11,
        kShareSeed = 12,
        kOpenPage = 14,
    };
    // A page's address keeps at most 2047 characters.
    static constexpr int kAddressSize = 2048;
    // The game message that carries the generator's state to the peers.
    static constexpr unsigned char kSynchronizeMessageId = 34;

    explicit gcDoNetworkOp(cBase* owner) : gcRecordFrame(owner), m_value(this), m_pText(this) {}
    gcDoNetworkOp(const gcDoNetworkOp&) = delete;
    gcDoNetworkOp& operator=(const gcDoNetworkOp&) = default;

    // The record frame: the operation, the value (nested), from version 3 the text directly.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: performs the operation; 0.0 always.
    float Evaluate() const override;

    int m_nOperation = kStop;
    gcDesiredValue m_value;
    cBasePtrT<gcStringValue> m_pText;

private:
    // Offline or on the host: reseeds the game's generator from the clock, sends it to every peer when a
    // game socket exists and marks the seed shared. Nothing on a client.
    static void ShareSeed();
};
