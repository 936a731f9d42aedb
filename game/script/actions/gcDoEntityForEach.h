#pragma once
// The loop over a population of entities: the active list filtered by categories or template, every entity,
// the players' entities, or the active entities under the pointer's drag rectangle.

#include "core/containers/cArray.h"
#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpressionList.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/selectors/gcDesiredEntityTemplate.h"

class gcEntity;

// Runs its body once per entity of the population that passes the selection's filter, the entity in the
// running frame's iterator slot. Tests nothing about who controls the entities.
class gcDoEntityForEach : public gcEntityActionFrame<gcDoEntityForEach>
{
    SNOW_TYPE(gcDoEntityForEach)
public:
    static constexpr gcEntityActionRow kRow = Row(310);
    static constexpr int kNumPlayers = 8;
    enum gcSelection : int
    {
        kAnyCategory = 0,
        kAllCategories = 1,
        kTemplate = 2,
        kEveryEntity = 3,
        kPlayers = 4,
    };

    // Selection 0, no screen selection, the template selector as made, an empty body, no categories.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntityForEach(const gcDoEntityForEach&) = delete;
    // The flag bits, the numbers, the template selector, a copy of the body and the categories.
    gcDoEntityForEach& operator=(const gcDoEntityForEach&) = default;

    // Own block version 4 only: the statement blocks, the selection, the screen selection, the template
    // selector, the body, then the categories (count, then per entry the enumeration reference and the entry
    // word). A count the block cannot hold is damage: the rest is skipped and the read gives false.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The template selector, the body, then the enumeration of each category.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the running event's result after the last pass (0.0 when the body never ran, and with
    // screen selection while no drag is in progress). A break ends the loop and is cleared; a return stays.
    float Evaluate() const override;

    // Runs the body for entity when it passes the selection's filter; false once the loop must stop.
    bool EvaluateEntity(gcEvent::gcLoop& loop, gcEntity* entity) const;

    int nSelection = kAnyCategory;
    int nScreenSelection = 0;
    gcDesiredEntityTemplate entityTemplate{this};
    gcExpressionList body{this};
    cArray<gcEnumeration::EntryRef> categories;

    // Loops run (this and the attached-entity loop) and the passes of their bodies since start-up, for the
    // program's report.
    static int s_nLoops;
    static int s_nVisited;

private:
    // The active entities inside the drag rectangle, seen through viewport 0's camera.
    void EvaluateOnScreen(gcEvent::gcLoop& loop) const;
};
