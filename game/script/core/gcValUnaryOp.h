#pragma once
// A script operator with one operand.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcValue.h"

// Applies the operation chosen by a code stored in the data to its operand (0.0 when it has none).
// The codes are part of the data format.
class gcValUnaryOp : public gcRecordFrame<gcValUnaryOp, gcValue>
{
    SNOW_TYPE(gcValUnaryOp)
public:
    static constexpr unsigned int kVersion = 1;
    enum eOp : int
    {
        kNot = 0,
        kAbs = 1,
        kFloor = 2,
        kCeil = 3,
        kRound = 4, // half away from zero
        kSqrt = 5,
        kSin = 6, // of degrees
        kCos = 7,
        kIncrement = 8,
        kDecrement = 9,
        kNegate = 10,
        kWrapAngle = 11, // one turn towards [-180, 180]
        kHours = 12,     // of seconds
        kMinutes = 13,   // within the hour
        kSeconds = 14,   // within the minute
        kIsEven = 15,
        kAsin = 16, // in degrees
        kAcos = 17,
        kSquare = 18,
        kCube = 19,
        kSign = 20,
    };

    // Code 0, no operand.
    explicit gcValUnaryOp(cBase* owner) : gcRecordFrame(owner), m_nOp(kNot), m_pOperand(this) {}
    gcValUnaryOp& operator=(const gcValUnaryOp&) = default;

    // The record frame: block version 1 with the value record, the code and the operand object.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the operand.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the operand is evaluated once, whatever the code. Codes that convert to an
    // integer (rounding, the even test) saturate: NaN converts to 0 and values beyond the 32-bit
    // range to its bounds. Unknown codes give 0.0.
    float Evaluate() const override;

    int GetOp() const { return m_nOp; }
    void SetOp(int op) { m_nOp = op; }
    gcValue* GetOperand() const { return m_pOperand; }
    // Deletes the operand and takes operand (built by code) in its place.
    void SetOperand(gcValue* operand);

private:
    int m_nOp;
    cBasePtrT<gcValue> m_pOperand;
};
