/*
 * Runs an overlap test for a volume that a derived handler supplies. A run empties the contact
 * lists, lets the derived ProcessCollision fill them, and then reports solid overlaps before
 * non-solid ones. The collector keeps its contacts afterwards, which is what GetResolveVector
 * reads until the next run.
 */
#include "engine/collision/handlers/eEmbedVolumeCollisionHandler.h"

#include "math/mOCS.h"

eEmbedVolumeCollisionHandler::eEmbedVolumeCollisionHandler()
    : m_pCallback(nullptr), m_pUserData(nullptr), m_bHit(false), m_bRunning(false)
{
    m_collector.moveDirection.Set(0.0f, 0.0f, 0.0f);
    m_collector.moveLength = 0.0f;
    m_collector.shapeToWorld = mOCS::Identity();
    for (int& count : m_collector.counts) {
        count = 0;
    }
}

bool eEmbedVolumeCollisionHandler::Run()
{
    // The callbacks may test again; a nested run would overwrite this one's contacts.
    if (m_bRunning) {
        return false;
    }
    m_bRunning = true;
    for (int& count : m_collector.counts) {
        count = 0;
    }
    ProcessAllCollisions();
    // The flag is raised here but not lowered when a run starts, so whoever reuses a handler has
    // to clear it for the answer to cover the new run alone.
    if (m_collector.counts[eContactCollector::CONTACT_EMBED] > 0) {
        m_bHit = true;
    }
    constexpr int kEmbed = eContactCollector::CONTACT_EMBED;
    constexpr int kSurface = eContactCollector::CONTACT_SURFACE;
    if (m_pCallback != nullptr && m_collector.counts[kEmbed] > 0) {
        m_pCallback(&m_collector, m_pUserData, m_collector.contacts[kEmbed], m_collector.counts[kEmbed]);
    }
    // Non-solid overlaps are reported without the collector: nothing may resolve against them.
    if (m_pCallback != nullptr && m_collector.counts[kSurface] > 0) {
        m_pCallback(nullptr, m_pUserData, m_collector.contacts[kSurface], m_collector.counts[kSurface]);
    }
    // Cleared only after both callbacks have returned, so a test they start on this handler is
    // refused.
    m_bRunning = false;
    return m_bHit;
}

void eEmbedVolumeCollisionHandler::SetLocalToWorld(const mOCS& frame)
{
    m_collector.shapeToWorld = frame;
}

void eEmbedVolumeCollisionHandler::GetResolveVector(mVec3* out) const
{
    out->Set(0.0f, 0.0f, 0.0f);
    const int count = m_collector.counts[eContactCollector::CONTACT_EMBED];
    for (int i = 0; i < count && i < eContactCollector::kMaxContacts; ++i) {
        const eContact& contact = m_collector.contacts[eContactCollector::CONTACT_EMBED][i];
        // Contacts add up: normals (0, 0, 1) and (1, 0, 0) with params 0.2 and 0.1 give (0.1, 0,
        // 0.2). With no contacts the result stays zero.
        out->AddScaled(contact.normal, contact.param);
    }
}
