#pragma once
// Two-component vector (screen positions, sizes, texture coordinates).

class mVec2
{
public:
    float x;
    float y;

    // Leaves both components uninitialised so arrays cost nothing to create.
    mVec2() = default;
    mVec2(float x_, float y_) : x(x_), y(y_) {}
    mVec2(const mVec2&) = default;
    mVec2& operator=(const mVec2&) = default;

    // Component i (0 = x, 1 = y); i is not checked.
    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }
};
