#pragma once
// The head of a ray or sphere cast request: which surfaces it may hit, which dynamic geometry it passes
// through, and whether non-solid surfaces count.

class eDynamicGeom;

class eSweptTest
{
public:
    static constexpr int kMaxIgnoreGeoms = 10;

    // Hits surfaces that share a bit with the mask; nothing ignored; non-solid surfaces skipped.
    explicit eSweptTest(unsigned int collisionMask)
        : m_nCollisionMask(collisionMask), m_nIgnoreCount(0), m_pIgnoreList{}, m_bSkipNonSolid(true)
    {
    }

    // Lets the cast pass through the geometry and everything attached below it; with ten listed already the
    // call does nothing.
    void AddIgnoreGeom(const eDynamicGeom* geom);

    // Fields, in order.
    unsigned int m_nCollisionMask;
    int m_nIgnoreCount;
    const eDynamicGeom* m_pIgnoreList[kMaxIgnoreGeoms];
    // Surfaces with the non-solid flag (0x1) cannot be hit.
    bool m_bSkipNonSolid;
};
