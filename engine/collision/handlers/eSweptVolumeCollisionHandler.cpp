/*
 * Carries a volume along a move by repeated passes: collect contacts, report them, then either
 * advance to the first contact or turn the move along the obstacle. Without kSlide there is a
 * single pass. Swept contacts are renewed for each pass and copied to a saved list for the next
 * one, while non-solid contacts gather over the whole run and are reported at its end. Derived
 * handlers supply the volume through ProcessCollision and MoveVolume.
 */
#include "engine/collision/handlers/eSweptVolumeCollisionHandler.h"

#include "math/mOCS.h"

#include <cmath>

namespace {

constexpr int kSwept = eContactCollector::CONTACT_SWEPT;
constexpr int kSurface = eContactCollector::CONTACT_SURFACE;
constexpr int kSaved = eContactCollector::CONTACT_EXTRA;

// Copies until the target list is full; contacts that do not fit are dropped.
void Append(eContactCollector* collector, int to, int from)
{
    int& count = collector->counts[to];
    for (int i = 0; i < collector->counts[from] && count < eContactCollector::kMaxContacts; ++i) {
        collector->contacts[to][count++] = collector->contacts[from][i];
    }
}

} // namespace

eSweptVolumeCollisionHandler::eSweptVolumeCollisionHandler()
    : m_savedDirection(0.0f, 0.0f, 0.0f), m_pCallback(nullptr), m_pUserData(nullptr), m_bHit(false), m_bRunning(false)
{
    const mVec3 zero(0.0f, 0.0f, 0.0f);
    m_worldMove.Set(zero, zero);
    m_localMove = m_worldMove;
    m_savedDirection.w = 0.0f;
    m_collector.moveDirection = zero;
    m_collector.moveLength = 0.0f;
    m_collector.shapeToWorld = mOCS::Identity();
    for (int& count : m_collector.counts) {
        count = 0;
    }
}

void eSweptVolumeCollisionHandler::Report(eContactCollector* collector, int list)
{
    if (m_pCallback != nullptr && m_collector.counts[list] > 0) {
        m_pCallback(collector, m_pUserData, m_collector.contacts[list], m_collector.counts[list]);
    }
}

bool eSweptVolumeCollisionHandler::Run()
{
    // The callbacks may sweep again; a nested run would resolve over this one's move and contacts.
    if (m_bRunning) {
        return false;
    }
    m_bRunning = true;
    // This empties the saved list too, so the first pass cannot pick up walls from an earlier run.
    for (int& count : m_collector.counts) {
        count = 0;
    }
    if ((m_nFlags & kSlide) == 0) {
        m_collector.moveDirection = m_worldMove.dir;
        m_collector.moveLength = m_worldMove.length;
        ProcessAllCollisions();
        Report(&m_collector, kSwept);
        ResolveCollision(false);
    } else {
        int blocked = 0;
        int passes = 0;
        for (;;) {
            m_collector.counts[kSwept] = 0;
            m_collector.moveDirection = m_worldMove.dir;
            m_collector.moveLength = m_worldMove.length;
            ProcessAllCollisions();
            // Has to precede the report and the resolve, so that both see the saved walls when the
            // pass is blocked.
            ProcessSavedContacts();
            Report(&m_collector, kSwept);
            // Counts blocked passes in a row; a pass that moves sets it back to 0. Four in a row
            // end the run, as does the ninth pass. The negated length test also stops on a NaN.
            blocked = ResolveCollision(true) ? 0 : blocked + 1;
            if (blocked >= kMaxBlockedPasses || ++passes >= kMaxPasses || !(m_worldMove.length > kMinRemaining)) {
                break;
            }
        }
    }
    // Non-solid contacts beyond the contact that stopped the volume were never reached.
    if (m_collector.counts[kSwept] > 0) {
        const float first = m_collector.contacts[kSwept][0].param;
        int kept = 0;
        for (int i = 0; i < m_collector.counts[kSurface]; ++i) {
            // Compacts the list in place: with first at 4, params 2 and 4 stay and 5 goes. kept
            // cannot pass i, so no unread contact is overwritten.
            if (!(m_collector.contacts[kSurface][i].param > first)) {
                m_collector.contacts[kSurface][kept++] = m_collector.contacts[kSurface][i];
            }
        }
        m_collector.counts[kSurface] = kept;
    }
    Report(nullptr, kSurface);
    m_bRunning = false;
    return m_bHit;
}

void eSweptVolumeCollisionHandler::SetLocalToWorld(const mOCS& frame)
{
    m_localMove.start.XformInv(m_worldMove.start, frame);
    m_localMove.end.XformInv(m_worldMove.end, frame);
    const mVec3& d = m_worldMove.dir;
    // Dot products with the axes turn the direction without shifting it: if frame.right is (0, 1,
    // 0), a world direction (0, 1, 0) becomes (1, 0, 0).
    m_localMove.dir.Set(d.Dot(frame.right), d.Dot(frame.forward), d.Dot(frame.up));
    m_localMove.length = m_worldMove.length;
    m_collector.shapeToWorld = frame;
}

float eSweptVolumeCollisionHandler::GetPassDistance() const
{
    float d = m_worldMove.length;
    // Contact 0 is taken as the nearest. With 5 left to move, a param of 2 cuts the pass to 2,
    // while one of 7 leaves it at 5.
    if (m_collector.counts[kSwept] > 0 && m_worldMove.length >= m_collector.contacts[kSwept][0].param) {
        d = m_collector.contacts[kSwept][0].param;
    }
    return d;
}

bool eSweptVolumeCollisionHandler::ResolveCollision(bool slide)
{
    if (m_collector.counts[kSwept] > 0) {
        m_bHit = true;
    }
    const float d = GetPassDistance();
    // Too close to advance, so the remaining move is turned instead. If FindSlideVelocity leaves
    // (0, 3, 4), the new length is 5 and the direction (0, 0.6, 0.8). A zero result skips the
    // division, and the zero length then ends the run.
    if (std::fabs(d) <= kBlockedDistance && slide) {
        mVec3 v = m_worldMove.dir;
        v.Scale(m_worldMove.length);
        m_collector.FindSlideVelocity(&v);
        const float length = std::sqrt(v.Dot(v));
        m_worldMove.length = length;
        if (length > 0.0f) {
            m_worldMove.dir.Set(v.x / length, v.y / length, v.z / length);
        } else {
            m_worldMove.dir.Set(v.x, v.y, v.z);
        }
        // The next pass's sweeps aim at the end: it must lie along the slide, not at the end the wall refused.
        m_worldMove.end.AddScaled(m_worldMove.start, m_worldMove.dir, m_worldMove.length);
        return false;
    }
    mVec3 delta = m_worldMove.dir;
    delta.Scale(d);
    MoveVolume(delta);
    // With 10 left and a contact at 4, the volume moves 4 and 6 remain. Volume and start shift by
    // the same amount, which keeps them together.
    m_worldMove.length -= d;
    m_worldMove.start.AddScaled(m_worldMove.dir, d);
    m_worldMove.end.AddScaled(m_worldMove.start, m_worldMove.dir, m_worldMove.length);
    return true;
}

void eSweptVolumeCollisionHandler::ProcessSavedContacts()
{
    const float d = GetPassDistance();
    // A blocked pass returns to the saved direction and adds the earlier walls behind its own, so
    // contact 0 still belongs to the current pass.
    if (std::fabs(d) <= kBlockedDistance && m_collector.counts[kSaved] > 0) {
        m_worldMove.dir.Set(m_savedDirection.x, m_savedDirection.y, m_savedDirection.z);
        Append(&m_collector, kSwept, kSaved);
    }
    // The saved list is rebuilt from the swept list, including walls just added, so walls
    // accumulate over consecutive blocked passes and are forgotten after a pass that was free to
    // move.
    m_collector.counts[kSaved] = 0;
    Append(&m_collector, kSaved, kSwept);
}
