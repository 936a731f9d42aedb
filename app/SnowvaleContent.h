#pragma once
// What the game loaded, as the program looks at it: the game's, the map's and the loaded regions' groups, walked
// by class, the map's world, and what viewport 0's camera sees each frame.

#include "core/objects/cFactory.h"
#include "core/objects/cGroup.h"

#include <memory>

class eCamera;
class eCameraBins;
class eWorld;
class gcGame;
class gcMap;
class gcRegion;

// Calls visit with everything root refers to, each object once: a script may name the dialog that holds it, so a
// walk without marks would go round for ever. The walk does not enter holder (the object root belongs to), and
// the marks are taken off again afterwards.
void SnowvaleVisitOnce(cBase& root, cObject* holder, cBase::VisitFunc visit, void* context);

class SnowvaleContent
{
public:
    static constexpr int kMaxFactories = 4;

    // The factories in walking order: the game (when there is one), the map, then the regions of both slots.
    explicit SnowvaleContent(gcMap& map);

    // Calls fn with every object of class T in the factories' groups, in factory and group order.
    template <class T, class Fn> void ForEach(Fn fn) const
    {
        for (int f = 0; f < m_nFactories; ++f) {
            int count = 0;
            cGroup** groups = m_factories[f]->GetGroups(&count);
            for (int i = 0; groups != nullptr && i < count; ++i) {
                cObject* first = groups[i] != nullptr ? groups[i]->GetFirstObject() : nullptr;
                for (cObject* object = first; object != nullptr;) {
                    cObject* next = object->GetNextInGroup();
                    if (T* typed = dcast<T*>(object)) {
                        fn(*typed);
                    }
                    object = next != first ? next : nullptr;
                }
            }
        }
    }

    gcMap& GetMap() const { return m_map; }
    gcGame* GetGame() const { return m_pGame; }
    eWorld* GetWorld() const;
    // Viewport 0's camera, the one player's view.
    const eCamera& GetCamera() const;

private:
    gcMap& m_map;
    gcGame* m_pGame;
    cFactory* m_factories[kMaxFactories] = {};
    int m_nFactories = 0;
};

// What viewport 0's camera saw in one frame: the world culled for it as the map's draw culls it.
class SnowvaleView
{
public:
    // Culls content's world for viewport 0's camera; nothing when the viewport does not draw the world.
    explicit SnowvaleView(const SnowvaleContent& content);
    ~SnowvaleView();
    SnowvaleView(const SnowvaleView&) = delete;
    SnowvaleView& operator=(const SnowvaleView&) = delete;

    // The draw records; null when nothing was culled.
    const eCameraBins* GetBins() const { return m_bins.get(); }
    int GetCount() const;

private:
    std::unique_ptr<eCameraBins> m_bins;
};
