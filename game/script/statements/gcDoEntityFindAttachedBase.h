#pragma once
// The base of the statements that walk the entities attached to an entity.

#include "core/containers/cArray.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredEntityTemplate.h"

class gcEntity;

// Selects an entity, collects the entities of its ring of children (or of its own ring of siblings)
// that pass the filters, and hands them one by one to the derived statement's per-entity operation.
class gcDoEntityFindAttachedBase : public gcAction
{
    SNOW_TYPE(gcDoEntityFindAttachedBase)
public:
    // At most this many entities are collected per walk, and a ring is followed through at most
    // this many links: a ring that never comes back to its start ends there.
    static constexpr int kMaxAttached = 1000;

    enum gcMode : int
    {
        kModeChildren = 0,
        kModeSiblings = 1,
    };
    enum gcFilter : int
    {
        kFilterAnyCategory = 0,
        kFilterAllCategories = 1,
        kFilterTemplate = 2,
    };
    enum gcActive : int
    {
        kActiveOnly = 0,
        kInactiveOnly = 1,
    };

    // Mode 0, filter 0, active only, forward; both selectors in their initial state, no categories.
    explicit gcDoEntityFindAttachedBase(cBase* owner);
    // The flag bits, the numbers, both selectors (deep) and the categories.
    gcDoEntityFindAttachedBase& operator=(const gcDoEntityFindAttachedBase& source);
    ~gcDoEntityFindAttachedBase() override;

    // cBase: block version 2 exactly: the statement record, the entity selector, mode, filter,
    // active and direction, the template selector, then the categories (count, then per entry the
    // enumeration reference and the entry word). Another version, a statement record that fails or
    // a count the block cannot hold is skipped and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the entity selector, the template selector, then the enumeration of each
    // category.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The derived statement's operation on one collected entity; start is the entity the walk began
    // with. True to go on with the next.
    virtual bool Iterate(gcEvent::gcLoop& loop, gcEntity* entity, gcEntity* start) const = 0;

    // The walk: collects the entities first, then hands them on in walking order until the
    // operation answers false. Nothing without a selected entity or start, or in another mode.
    void Iterate(gcEvent::gcLoop& loop) const;
    // Writes the entities of the ring from start that pass the filters into out, at most nMax, and
    // returns how many. The ring is followed forward (direction 0) or backward until it comes back
    // to start, a link is missing, or kMaxAttached entities were looked at.
    int BuildAttachedList(gcEntity* start, gcEntity** out, int nMax) const;

    int nMode = kModeChildren;
    gcDesiredEntity entity;
    int nFilter = kFilterAnyCategory;
    int nActive = kActiveOnly;
    int nDirection = 0;
    gcDesiredEntityTemplate entityTemplate;
    cArray<gcEnumeration::EntryRef> categories;

private:
    // Whether e is taken into the list; selectedTemplate is what the template selector selects.
    bool Passes(const gcEntity* e, const cObject* selectedTemplate) const;
};
