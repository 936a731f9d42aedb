#pragma once
// An entity to read entity values on, shared by their tests, the expression fuzz target and the benchmark:
// the entity-action scene's prop template equipped with variables, constants, time-since counters,
// relationship sets, animation sets on its controllers and a partial-body controller of a category, a clip
// to play, attacks to run, and a room of water in the scene's world. The caller makes the enumerations the
// equipment is keyed by, where the records it reads resolve them.

#include "math/mOCS.h"

class eAnimation;
class eFluidVolume;
class eRoom;
class eRoomSet;
class EntityActionScene;
class gcEntity;
class gcEntityAttack;
class gcEntityTemplate;
class gcEnumeration;

class EntityValueScene
{
public:
    struct Keys
    {
        // Variables (two sets, the first one counts) and constants.
        gcEnumeration* numbers = nullptr;
        // Time-since counters (listed twice, the first one counts).
        gcEnumeration* clocks = nullptr;
        // The primary controller's animation set: entry 0 plays the clip, entry 1 a clip of no length,
        // entry 2 and later have no configuration.
        gcEnumeration* moves = nullptr;
        // The partial-body controller's category: its entry 0.
        gcEnumeration* arms = nullptr;
        // Relationship sets 0 and 1: the template's defaults start empty.
        gcEnumeration* links = nullptr;
        gcEnumeration* crowd = nullptr;
    };

    // The prop's primary controller, the clip's length in ticks and the water's surface height in the
    // room (x and y within +-kRoomHalfSize; the water fills it below kWaterLevel).
    static constexpr int kPrimary = 1;
    static constexpr int kClipLength = 120;
    static constexpr float kRoomHalfSize = 50.0f;
    static constexpr float kWaterLevel = 1.5f;

    // Equips scene's prop template (entities placed before keep what they had) and adds the water room to
    // its world.
    EntityValueScene(EntityActionScene& scene, const Keys& keys);
    // Takes the water room out of the world and frees the clips and the attack; the equipment goes with
    // the template.
    ~EntityValueScene();
    EntityValueScene(const EntityValueScene&) = delete;
    EntityValueScene& operator=(const EntityValueScene&) = delete;

    // The template's variable i (of the first set), its second set's, and its constant i.
    static float Variable(int i) { return 10.0f * static_cast<float>(i + 1); }
    static float ShadowVariable(int i) { return -1.0f - static_cast<float>(i); }
    static float Constant(int i) { return 0.5f + static_cast<float>(i); }

    // An equipped entity in the map at frame, switched on when active.
    gcEntity* Place(const mOCS& frame, bool active = true);
    // Makes entry of the moves set the primary controller's current configuration and starts its clip on
    // the model at start ticks (the configuration's clip, not advancing).
    static bool PlayAnimation(gcEntity* entity, int entry, int start);
    // An attack in progress (or none) on the primary controller, or on the partial-body controller.
    void SetAttacking(gcEntity* entity, bool partialBody, bool attacking) const;
    // Puts the entity's numbers and relationships back to what a reset gives: the template's variables,
    // counters at 0, no relationship of its own.
    static void Restore(gcEntity* entity);

    gcEntityTemplate* GetTemplate() const { return m_pTemplate; }
    eAnimation* GetClip() const { return m_pClip; }

private:
    EntityActionScene& m_scene;
    gcEntityTemplate* m_pTemplate = nullptr;
    eAnimation* m_pClip = nullptr;
    eAnimation* m_pEmptyClip = nullptr;
    gcEntityAttack* m_pAttack = nullptr;
    eRoom* m_pRoom = nullptr;
    eRoomSet* m_pRoomSet = nullptr;
};
