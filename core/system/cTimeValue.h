#pragma once
// Elapsed time in ticks of 1/600 second: the unit every update takes.

class cOutStream;
class cInStream;

// A whole number of ticks; may be negative.
class cTimeValue
{
public:
    static constexpr int TICKS_PER_SECOND = 600;
    static constexpr float SECONDS_PER_TICK = 1.0f / 600.0f;

    constexpr cTimeValue() = default;
    constexpr cTimeValue(int ticks) : m_ticks(ticks) {}

    // Seconds to ticks: seconds x 600 in single precision, truncated toward zero (saturating).
    static cTimeValue FromSeconds(float seconds);

    // The tick count, for comparing, subtracting and scaling.
    constexpr operator int() const { return m_ticks; }
    // Adds the other tick count with 32-bit wrap-around.
    cTimeValue& operator+=(cTimeValue other)
    {
        m_ticks = static_cast<int>(static_cast<unsigned int>(m_ticks) + static_cast<unsigned int>(other.m_ticks));
        return *this;
    }
    // The tick count in seconds, computed in single precision.
    float GetSeconds() const { return static_cast<float>(m_ticks) * SECONDS_PER_TICK; }

    // Bit-stream form: a signed 32-bit compact integer (0 and 1 take two bits).
    void Write(cOutStream& stream) const;
    void Read(cInStream& stream);

private:
    int m_ticks = 0;
};
