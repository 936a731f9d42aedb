#pragma once
// Four-component vector reached by index.

class mVec4
{
public:
    float v[4];

    // Component i, 0 to 3; i is not checked.
    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }
};
