#pragma once
// Shared answers of the volume tests.

class mVolume
{
public:
    // Three-way answer of a containment test; each test says exactly what kInside means for it.
    enum mContainment
    {
        kApart = 0,
        kOverlapping = 1,
        kInside = 2,
    };
};
