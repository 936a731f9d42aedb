#pragma once
// Periodic wave generator (animated texture coordinates): a shape scaled by an amplitude around a base value.

class mWaveGen
{
public:
    // Wave shapes.
    enum
    {
        kConstant = 0,     // base
        kConstantPeak = 1, // base + amplitude
        kSine = 2,         // sin(360 * f degrees)
        kTriangle = 3,     // 4f - 1 rising, then 3 - 4f falling
        kSquare = 4,       // 1, then -1
        kRampUp = 5,       // f
        kRampDown = 6,     // 1 - f
        kRampUpAlt = 7,    // f, like kRampUp
    };

    // The owner reads and writes the five values itself.
    float base;
    float amplitude;
    float phase;     // time offset added before scaling
    float frequency; // cycles per time unit
    int type;

    // The wave's value at a time; unknown types give base.
    float Calculate(float time) const;
};
