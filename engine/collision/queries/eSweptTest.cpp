/*
 * Appends geometry to a cast's fixed ignore list, duplicates included.
 */
#include "engine/collision/queries/eSweptTest.h"

void eSweptTest::AddIgnoreGeom(const eDynamicGeom* geom)
{
    if (m_nIgnoreCount >= kMaxIgnoreGeoms) {
        return;
    }
    m_pIgnoreList[m_nIgnoreCount++] = geom;
}
