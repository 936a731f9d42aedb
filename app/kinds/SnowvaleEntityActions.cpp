// Entity actions: the statements of the map's "OnMapStarted" event that act on entities, found by class, which ran
// as the map started (before its first frame), and those of the loaded regions' "OnRegionLoaded". The line counts
// them, the entities the activations by category mask switched on (placed entities whose bits meet a mask, active
// at the first frame), the entities the spawns made (the dynamic instances there were at the first frame, by
// template); then the ray casts made and hit (with the mean hit distance), the paths assigned (by either event) and
// how many of their entities reached the end by the last frame, the moves done and the navigation queries answered
// (with the last answer); what the appearance statements (of either event, or of a ray cast's "OnCollide")
// left: entities scaled or made see-through, sub-geometries fading, decals placed (seen at every frame); and the
// loops run with the entities their bodies visited, the entity sounds played with their total length, the
// attachments made and the physics operations run.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/world/effects/eDecalSystem.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/subgeom/gcSubGeomController.h"
#include "game/script/actions/gcDoDecalSpawn.h"
#include "game/script/actions/gcDoEntityActivate.h"
#include "game/script/actions/gcDoEntityAttach.h"
#include "game/script/actions/gcDoEntityFindAttached.h"
#include "game/script/actions/gcDoEntityForEach.h"
#include "game/script/actions/gcDoEntityApplyRigidBodyImpulse.h"
#include "game/script/actions/gcDoEntityBipedSetShape.h"
#include "game/script/actions/gcDoEntitySetAttractor.h"
#include "game/script/actions/gcDoEntitySetCollisionMask.h"
#include "game/script/actions/gcDoPhysicsOp.h"
#include "game/script/actions/gcDoEntityPlaySound.h"
#include "game/script/actions/gcDoEntitySetOpacity.h"
#include "game/script/actions/gcDoEntitySetScale.h"
#include "game/script/actions/gcDoEntitySetSkin.h"
#include "game/script/actions/gcDoEntitySubGeomOp.h"
#include "engine/world/navigation/ePath.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/script/actions/gcDoEntityAssignPath.h"
#include "game/script/actions/gcDoEntityCastRay.h"
#include "game/script/actions/gcDoEntityMoveToPoint.h"
#include "game/script/actions/gcDoEntitySpawn.h"
#include "game/script/actions/gcDoQueryNavMesh.h"
#include "game/script/core/gcEvent.h"

#include <cstdio>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Sets the statements of the map's start event against what they left in the world. Start resets
// the tallies, counts the statements by class and gives up when none counts; otherwise it takes a
// first look with Observe and counts the entities switched on and the dynamic instances. Frame
// repeats that look, and what it finds adds up over the frames. Report joins these results with
// the static counters of the action classes into one printed line. Start has to run first, because
// Observe looks at nothing unless appearance, fade or decal statements were counted.
class EntityActions : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        // The object is static and outlives a run, so the tallies that the steps below add to must
        // go back to zero here.
        m_nActions = 0;
        m_bLoopsAndPhysics = false;
        m_masks.clear();
        m_nActivations = 0;
        m_nSpawns = 0;
        m_points.clear();
        m_nAppearance = 0;
        m_nFades = 0;
        m_nDecals = 0;
        m_scaled.clear();
        m_seeThrough.clear();
        m_fading.clear();
        m_nDecalsPlaced = 0;
        m_paths.clear();
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
            if (const gcRegion* region = content.GetMap().GetRegionInSlot(slot)) {
                // Passing false keeps the region's statements out of m_nActions. A map whose start
                // event has no counted action therefore makes Start return false, even when a
                // region's event changes appearances or assigns paths.
                CountAppearance(region->m_onRegionLoaded, false);
                NotePaths(region->m_onRegionLoaded);
            }
        }
        const gcEvent& started = content.GetMap().GetStartedEvent();
        // This has to come before the test of m_nActions below, because it adds the start event's
        // appearance, fade and decal statements to that count. The loop that follows does not test
        // for those classes, so none of them is counted twice.
        CountAppearance(started, true);
        NotePaths(started);
        // Walks only the top level of the event: statements held inside a condition are not
        // entered.
        for (const gcExpression* e = started.GetStatements().GetHead(); e != nullptr; e = e->GetNext()) {
            const auto* statement = static_cast<const gcAction*>(e);
            if (statement->IsDisabled()) {
                continue;
            }
            if (const auto* activate = dcast<const gcDoEntityActivate*>(statement)) {
                ++m_nActions;
                ++m_nActivations;
                // Other targets and operations still count as activations but leave no mask, so
                // the entities they touch play no part in m_nSwitchedOn.
                if (activate->nTargetMode == gcDoEntityActivate::kTargetCategories &&
                    activate->nOperation == gcDoEntityActivate::kActivate) {
                    m_masks.push_back(activate->nCategoryMask);
                }
            } else if (dcast<const gcDoEntityAssignPath*>(statement) != nullptr) {
                ++m_nActions;
            } else if (IsLoopOrPhysics(statement)) {
                ++m_nActions;
                // LoopText prints its part only with this flag set. m_nActions could not serve for
                // that, as it also counts the other classes.
                m_bLoopsAndPhysics = true;
            } else if (dcast<const gcDoEntityCastRay*>(statement) != nullptr ||
                       dcast<const gcDoEntityMoveToPoint*>(statement) != nullptr ||
                       dcast<const gcDoQueryNavMesh*>(statement) != nullptr) {
                ++m_nActions;
            } else if (const auto* spawn = dcast<const gcDoEntitySpawn*>(statement)) {
                ++m_nActions;
                ++m_nSpawns;
                // The record's handle is resolved here. A point that does not resolve gives null,
                // and the spawn is then counted without a place being named.
                const cObject* point = cHandleT<cObject>(spawn->spawnPoint.m_record.hObject).Get();
                if (spawn->nPlacement == gcDoEntitySpawn::kPlaceAtPoint && point != nullptr) {
                    const std::string name = SnowvaleQuoted(point);
                    bool known = false;
                    for (const std::string& p : m_points) {
                        // Points are compared by their quoted text and kept in the order first
                        // met, so two spawns at one point give 2 in m_nSpawns but a single name in
                        // the line.
                        known = known || p == name;
                    }
                    if (!known) {
                        m_points.push_back(name);
                    }
                }
            }
        }
        // Without a counted action there is nothing to report, so the looks at the world below are
        // skipped.
        if (m_nActions == 0) {
            return false;
        }
        // Takes the state left by the start event itself, before any call of Frame.
        // CountAppearance must have run by now, as Observe tests its counts.
        Observe(content);

        m_nSwitchedOn = 0;
        content.ForEach<gcEntity>([this](gcEntity& entity) {
            bool meets = false;
            for (unsigned int mask : m_masks) {
                // One shared bit with any mask is enough, and an entity is counted once however
                // many masks it meets: a data word of 0x6 with the masks 0x2 and 0x4 adds 1.
                meets = meets || (entity.GetDataWord() & mask) != 0;
            }
            m_nSwitchedOn += meets && entity.IsActive() ? 1 : 0;
        });
        m_spawned.clear();
        m_nSpawned = 0;
        // The entity list is a ring: the last entity's next is the first one again. The step at
        // the end of the body turns that into null, which ends the loop; an empty list has a null
        // head and is never entered.
        for (gcEntity* e = gcEntity::s_pFirstEntity; e != nullptr;) {
            const gcEntityTemplate* tmpl = e->GetEntityTemplate();
            // Placed entities lack the dynamic flag and are passed over, and an instance without a
            // template has no name to be grouped under.
            if ((e->GetFlags() & gcEntity::kFlagDynamic) != 0 && tmpl != nullptr) {
                ++m_spawned[SnowvaleQuoted(tmpl)];
                ++m_nSpawned;
            }
            e = e->GetNextEntity() != gcEntity::s_pFirstEntity ? e->GetNextEntity() : nullptr;
        }
        return true;
    }

    // Looking again at every frame catches what does not last until the report, such as a decal
    // that is gone by then.
    void Frame(const SnowvaleContent& content, const SnowvaleView&) override { Observe(content); }

    void Report(int) override
    {
        // An entity that followed one of the assigned paths and follows it no longer reached its end.
        int completed = 0;
        for (gcEntity* e = gcEntity::s_pFirstEntity; e != nullptr;) {
            const gcEntityControllerCommonState* state = e->GetCommonControllerState();
            // The path controller can still hold the path's handle after the following flag is
            // cleared. That pair, flag off and handle known, is what marks the end of a path here.
            if (state != nullptr && (state->m_nFlags & gcEntityControllerCommonState::kFollowingPath) == 0) {
                for (unsigned int path : m_paths) {
                    // The test against 0 is needed because NotePaths stores 0 for a path that did
                    // not resolve. Without it, an entity whose own path handle is 0 would match
                    // such an entry.
                    completed += state->m_pathController.m_path.GetWord() == path && path != 0 ? 1 : 0;
                }
            }
            e = e->GetNextEntity() != gcEntity::s_pFirstEntity ? e->GetNextEntity() : nullptr;
        }
        std::vector<std::string> masks;
        for (unsigned int mask : m_masks) {
            masks.push_back(SnowvaleFormat("0x%X", mask));
        }
        std::vector<std::string> byTemplate;
        for (const auto& [name, count] : m_spawned) {
            byTemplate.push_back(std::to_string(count) + " of " + name);
        }
        // The strings behind the c_str() calls are temporaries that live until the end of this
        // whole statement, so they must stay inside the argument list; a pointer saved from one
        // beforehand would dangle. No newline is printed yet, since the later parts continue the
        // same line.
        std::printf(
            "  entity actions: %s run by the map's \"OnMapStarted\": %s%s switched on %s, %s%s made %s%s",
            SnowvaleCount(m_nActions, "entity action").c_str(), SnowvaleCount(m_nActivations, "activation").c_str(),
            masks.empty() ? "" : (" by category mask " + SnowvaleJoin(masks)).c_str(),
            SnowvaleCount(m_nSwitchedOn, "entity", "entities").c_str(), SnowvaleCount(m_nSpawns, "spawn").c_str(),
            m_points.empty() ? "" : (" at " + SnowvaleJoin(m_points)).c_str(),
            SnowvaleCount(m_nSpawned, "entity", "entities").c_str(),
            byTemplate.empty() ? "" : (" (" + SnowvaleJoin(byTemplate) + ")").c_str());
        // Printed when at least one of the four kinds left a trace. m_paths also holds paths from
        // the regions' events, so these alone can bring the part up.
        if (gcDoEntityCastRay::s_nCasts > 0 || !m_paths.empty() || gcDoEntityMoveToPoint::s_nMoves > 0 ||
            gcDoQueryNavMesh::s_nAnswers > 0) {
            // The mean is the summed distance over the hits, so 30.0 units over 4 hits print as
            // 7.50. With no hits the text is left out, which also avoids dividing by zero.
            const int hits = gcDoEntityCastRay::s_nHits;
            std::printf(
                "; %s, %s%s; %s, %d completed; %s; %s%s",
                SnowvaleCount(gcDoEntityCastRay::s_nCasts, "ray cast").c_str(), SnowvaleCount(hits, "hit").c_str(),
                hits > 0 ? SnowvaleFormat(" at %.2f units on average",
                                          static_cast<double>(gcDoEntityCastRay::s_fHitDistance / hits))
                               .c_str()
                         : "",
                SnowvaleCount(static_cast<int>(m_paths.size()), "path assigned", "paths assigned").c_str(), completed,
                SnowvaleCount(gcDoEntityMoveToPoint::s_nMoves, "move").c_str(),
                SnowvaleCount(gcDoQueryNavMesh::s_nAnswers, "navigation answer").c_str(),
                gcDoQueryNavMesh::s_nAnswers > 0
                    ? SnowvaleFormat(", the last %.2f", static_cast<double>(gcDoQueryNavMesh::s_fLastAnswer)).c_str()
                    : "");
        }
        // Each text is either empty or starts with its own "; ", so the two can follow directly,
        // and the newline here ends the line.
        std::printf("%s%s\n", AppearanceText().c_str(), LoopText().c_str());
    }

private:
    // Notes the paths that event's statements assign (the handle words; a path that did not resolve gives 0).
    void NotePaths(const gcEvent& event)
    {
        for (const gcExpression* e = event.GetStatements().GetHead(); e != nullptr; e = e->GetNext()) {
            const auto* path = dcast<const gcDoEntityAssignPath*>(e);
            // A statement with the stop flag assigns no path, and a disabled one does not run, so
            // neither is noted.
            if (path != nullptr && !path->IsDisabled() && (path->nFlags & gcDoEntityAssignPath::kFlagStop) == 0) {
                // The raw word is kept rather than a resolved pointer, because Report compares it
                // with the word in each entity's path controller.
                m_paths.push_back(path->path.m_record.hObject.GetWord());
            }
        }
    }

    // Whether statement is one of the attach, loop, physics-setting and sound statements.
    static bool IsLoopOrPhysics(const gcAction* statement)
    {
        return dcast<const gcDoEntityAttach*>(statement) != nullptr ||
               dcast<const gcDoEntityFindAttached*>(statement) != nullptr ||
               dcast<const gcDoEntityForEachAttached*>(statement) != nullptr ||
               dcast<const gcDoEntityForEach*>(statement) != nullptr ||
               dcast<const gcDoEntitySetCollisionMask*>(statement) != nullptr ||
               dcast<const gcDoEntityBipedSetShape*>(statement) != nullptr ||
               dcast<const gcDoEntitySetAttractor*>(statement) != nullptr ||
               dcast<const gcDoEntityApplyRigidBodyImpulse*>(statement) != nullptr ||
               dcast<const gcDoPhysicsOp*>(statement) != nullptr ||
               dcast<const gcDoEntityPlaySound*>(statement) != nullptr;
    }

    // "; ..." for the loops, sounds, attachments and physics operations, or nothing without such statements.
    std::string LoopText() const
    {
        // The flag decides, not the counters, so statements that ran without effect still print
        // their zeros.
        if (!m_bLoopsAndPhysics) {
            return std::string();
        }
        return "; " + SnowvaleCount(gcDoEntityForEach::s_nLoops, "loop") + " visiting " +
               SnowvaleCount(gcDoEntityForEach::s_nVisited, "entity", "entities") + "; " +
               SnowvaleCount(gcDoEntityPlaySound::s_nPlayed, "entity sound") +
               SnowvaleFormat(" of %.2f s in all", static_cast<double>(gcDoEntityPlaySound::s_fPlayedSeconds)) + "; " +
               SnowvaleCount(gcDoEntityAttach::s_nAttached, "attachment") + "; " +
               SnowvaleCount(gcDoPhysicsOp::s_nOperations, "physics operation");
    }

    // Counts the appearance statements of event and of its ray casts' "OnCollide", and with started those of
    // the event itself among the started event's actions.
    void CountAppearance(const gcEvent& event, bool started)
    {
        for (const gcExpression* e = event.GetStatements().GetHead(); e != nullptr; e = e->GetNext()) {
            const auto* statement = static_cast<const gcAction*>(e);
            if (statement->IsDisabled()) {
                continue;
            }
            if (const auto* cast = dcast<const gcDoEntityCastRay*>(statement)) {
                // The nested event can hold ray casts of its own, and the recursion follows them
                // as deep as they go. Passing false keeps these statements out of m_nActions,
                // since they belong to the cast and not to the start event; the cast itself is
                // counted in Start.
                CountAppearance(cast->onCollide, false);
            }
            // One class covers several operations, split here in two: a fade goes to m_nFades and
            // any other operation to m_nAppearance, so a single statement never raises both.
            const auto* op = dcast<const gcDoEntitySubGeomOp*>(statement);
            const bool appearance = dcast<const gcDoEntitySetScale*>(statement) != nullptr ||
                                    dcast<const gcDoEntitySetOpacity*>(statement) != nullptr ||
                                    dcast<const gcDoEntitySetSkin*>(statement) != nullptr ||
                                    (op != nullptr && op->nOperation != gcDoEntitySubGeomOp::kFade);
            const bool fade = op != nullptr && op->nOperation == gcDoEntitySubGeomOp::kFade;
            const bool decal = dcast<const gcDoDecalSpawn*>(statement) != nullptr;
            m_nAppearance += appearance ? 1 : 0;
            m_nFades += fade ? 1 : 0;
            m_nDecals += decal ? 1 : 0;
            // The conditional applies to the whole && expression: a statement adds 1 only when it
            // belongs to the started event and is of one of the three kinds.
            m_nActions += started && (appearance || fade || decal) ? 1 : 0;
        }
    }

    // Notes the entities scaled or see-through, the sub-geometries fading toward a target below full and the
    // decals the map holds.
    void Observe(const SnowvaleContent& content)
    {
        // Spares the walk over all entities at every frame when no counted statement could have
        // left anything to see.
        if (m_nAppearance + m_nFades + m_nDecals == 0) {
            return;
        }
        for (gcEntity* e = gcEntity::s_pFirstEntity; e != nullptr;) {
            const eDynamicModel& model = e->GetModel();
            if (model.m_fScale != 1.0f) {
                // An entry is overwritten by later looks but not removed: an entity scaled to 2.0,
                // then 1.5, then back to 1.0 stays noted with 1.5. The same holds for the two maps
                // below.
                m_scaled[e] = model.m_fScale;
            }
            if (model.GetOpacity() < 1.0f) {
                m_seeThrough[e] = model.GetOpacity();
            }
            for (int i = 0; i < e->GetSubGeomCount(); ++i) {
                const gcSubGeomController* controller = e->GetSubGeomController(i);
                // The target is tested, not the current opacity, so a fade is noted as soon as it
                // is set. Sub-geometries without a controller are skipped.
                if (controller != nullptr && controller->m_fFadeTarget < 1.0f) {
                    m_fading[controller] = controller->m_fFadeTarget;
                }
            }
            e = e->GetNextEntity() != gcEntity::s_pFirstEntity ? e->GetNextEntity() : nullptr;
        }
        if (const eDecalSystem* decals = content.GetMap().GetDecalSystem()) {
            // Keeps the highest live count seen: with 5 decals at one frame and 3 at a later one,
            // the result stays 5.
            m_nDecalsPlaced = decals->m_nLiveCount > m_nDecalsPlaced ? decals->m_nLiveCount : m_nDecalsPlaced;
        }
    }

    // "; ..." for the appearance statements, or nothing without them.
    std::string AppearanceText() const
    {
        // Generic because the maps have different key types; only the values go into the text.
        const auto values = [](const auto& byObject) {
            std::vector<std::string> texts;
            for (const auto& [object, value] : byObject) {
                texts.push_back(SnowvaleFormat("%.2f", value));
            }
            // The maps are ordered by address, which can differ from run to run, so sorting gives
            // the line a stable order. The sort is by text, not by number: "10.00" comes before
            // "2.00".
            std::sort(texts.begin(), texts.end());
            return texts.empty() ? std::string() : " (" + SnowvaleJoin(texts) + ")";
        };
        std::string text;
        // Each part depends on its statement count and not on what was found, so statements that
        // left nothing show up with a count of 0.
        if (m_nAppearance != 0) {
            text += "; " + SnowvaleCount(m_nAppearance, "appearance change") + " left " +
                    SnowvaleCount(static_cast<int>(m_scaled.size()), "entity", "entities") + " scaled" +
                    values(m_scaled) + " and " +
                    SnowvaleCount(static_cast<int>(m_seeThrough.size()), "entity", "entities") + " see-through" +
                    values(m_seeThrough);
        }
        if (m_nFades != 0) {
            text += "; " + SnowvaleCount(m_nFades, "fade") + " left " +
                    SnowvaleCount(static_cast<int>(m_fading.size()), "sub-geometry", "sub-geometries") + " fading" +
                    values(m_fading);
        }
        if (m_nDecals != 0) {
            text += "; " + SnowvaleCount(m_nDecals, "decal statement") + " placed " +
                    SnowvaleCount(m_nDecalsPlaced, "decal");
        }
        return text;
    }

    // These three count statements in the start event, the regions' events and the events nested
    // in ray casts, so their sum can exceed m_nActions, which leaves out the last two sources.
    int m_nAppearance = 0;
    int m_nFades = 0;
    int m_nDecals = 0;
    // The keys serve only to tell objects apart and must not be dereferenced in the report, as an
    // entity or controller noted at an early frame may be gone by then.
    std::map<const gcEntity*, float> m_scaled;
    std::map<const gcEntity*, float> m_seeThrough;
    std::map<const gcSubGeomController*, float> m_fading;
    int m_nDecalsPlaced = 0;
    bool m_bLoopsAndPhysics = false;
    int m_nActions = 0;
    int m_nActivations = 0;
    int m_nSpawns = 0;
    std::vector<unsigned int> m_masks;
    std::vector<std::string> m_points;
    // Start sets these from the world before the first call of Frame and later frames do not
    // update them, so instances spawned afterwards are not in them.
    int m_nSwitchedOn = 0;
    int m_nSpawned = 0;
    std::map<std::string, int> m_spawned;
    // The handle words of the paths assigned.
    std::vector<unsigned int> m_paths;
};

} // namespace

SnowvaleKind& SnowvaleEntityActions()
{
    // Built at the first call and shared by all later ones, so the returned reference stays valid
    // and the tallies carry over until Start resets them.
    static EntityActions s_kind;
    return s_kind;
}
