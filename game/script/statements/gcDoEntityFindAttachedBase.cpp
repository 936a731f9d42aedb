/*
 * Walks a ring of sibling entities and hands those that pass the filters to the derived statement.
 * The public Iterate picks a start entity from the mode, BuildAttachedList follows the sibling
 * links from it and asks Passes about each entity, and the finished list goes entity by entity to
 * the derived Iterate until that answers false. Collecting and calling are separate phases.
 * Reading, assignment and reference visiting carry the same selectors and categories, which the
 * walk itself only reads.
 */
#include "game/script/statements/gcDoEntityFindAttachedBase.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcExpression.h"

SNOW_DEFINE_ABSTRACT_TYPE(gcDoEntityFindAttachedBase, gcAction, 343)

gcDoEntityFindAttachedBase::gcDoEntityFindAttachedBase(cBase* owner)
    : gcAction(owner), entity(this), entityTemplate(this)
{
}

gcDoEntityFindAttachedBase& gcDoEntityFindAttachedBase::operator=(const gcDoEntityFindAttachedBase& source)
{
    if (this != &source) {
        gcAction::operator=(source);
        nMode = source.nMode;
        entity = source.entity;
        nFilter = source.nFilter;
        nActive = source.nActive;
        nDirection = source.nDirection;
        entityTemplate = source.entityTemplate;
        categories = source.categories;
    }
    return *this;
}

gcDoEntityFindAttachedBase::~gcDoEntityFindAttachedBase() = default;

bool gcDoEntityFindAttachedBase::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion<gcAction>(this, pool, 2)) {
        return false;
    }
    entity.Read(block);
    block.Read(nMode);
    block.Read(nFilter);
    block.Read(nActive);
    block.Read(nDirection);
    // The pool is looked up from the selector's own address, so it is the one this statement lives
    // in; the pool argument serves the categories instead.
    entityTemplate.Read(file, cMemPool::GetPoolFromPtr(&entityTemplate));

    const bool read = gcEnumeration::ReadEntryRefs(block, pool, categories);
    // A selector whose block claimed more than this one holds left the file past its end: what was
    // read after it is not this record's, and the records after this one must still be found.
    const bool inside = !block.IsPastEnd();
    // Runs whether or not the categories were read, and after the past-end test, because skipping
    // moves the position that the test looks at.
    block.Skip();
    return read && inside;
}

void gcDoEntityFindAttachedBase::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                                 unsigned int mode)
{
    // A null visit drops the callback for this statement only; the selectors and categories are
    // still walked with it.
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    gcVisitChild(&entity, flags, this, visit, context, mode);
    gcVisitChild(&entityTemplate, flags, this, visit, context, mode);
    const int n = categories.GetSize();
    for (int i = 0; i < n; ++i) {
        gcVisitChild(categories[i].Get(), flags, this, visit, context, mode);
    }
}

void gcDoEntityFindAttachedBase::Iterate(gcEvent::gcLoop& loop) const
{
    gcEntity* selected = entity.Get(true);
    gcEntity* start = nullptr;
    // The start is itself a candidate: in sibling mode the selected entity can be handed on along
    // with its siblings. Any other mode number leaves start null and the walk does nothing.
    if (nMode == kModeChildren) {
        start = selected != nullptr ? selected->GetFirstChild() : nullptr;
    } else if (nMode == kModeSiblings) {
        start = selected;
    }
    if (start == nullptr) {
        return;
    }
    // Complete before the first call: an operation that attaches, detaches or destroys entities
    // does not change what this walk hands on.
    gcEntity* list[kMaxAttached];
    const int n = BuildAttachedList(start, list, kMaxAttached);
    for (int i = 0; i < n; ++i) {
        // In child mode start is the first child, not the selected parent, and it is passed even
        // when the filters kept it out of the list.
        if (!Iterate(loop, list[i], start)) {
            break;
        }
    }
}

int gcDoEntityFindAttachedBase::BuildAttachedList(gcEntity* start, gcEntity** out, int nMax) const
{
    if (start == nullptr || nMax <= 0) {
        return 0;
    }
    // The selection cannot change while the list is built.
    const cObject* selected = nFilter == kFilterTemplate ? entityTemplate.Get(true) : nullptr;
    int n = 0;
    gcEntity* e = start;
    // Counts entities looked at, not entities taken. In a ring A, B, C started at B and followed
    // forward, B, C and A are tested and the return to B ends the walk; with nMax 2 and all
    // passing, it ends after C.
    for (int looked = 0; looked < kMaxAttached; ++looked) {
        if (Passes(e, selected)) {
            out[n++] = e;
            if (n >= nMax) {
                break;
            }
        }
        e = nDirection == 0 ? e->GetNextSibling() : e->GetPrevSibling();
        if (e == nullptr || e == start) {
            break;
        }
    }
    return n;
}

bool gcDoEntityFindAttachedBase::Passes(const gcEntity* e, const cObject* selectedTemplate) const
{
    const bool active = e->IsActive();
    // Only 0 and 1 exclude anything; with nActive 2 both active and inactive entities go on to the
    // next test.
    if ((active && nActive == kInactiveOnly) || (!active && nActive == kActiveOnly)) {
        return false;
    }
    if ((e->GetFlags() & gcEntity::kFlagDestroyed) != 0) {
        return false;
    }
    switch (nFilter) {
    case kFilterAnyCategory:
        return e->HasAnyCategory(categories.GetSize(), categories.GetData());
    case kFilterAllCategories:
        return e->HasAllCategories(categories.GetSize(), categories.GetData());
    case kFilterTemplate:
        // A stale or missing template matches only a missing selection.
        return e->GetTemplate() == selectedTemplate;
    // An unknown filter number takes each entity that got past the active and destroyed tests.
    default:
        return true;
    }
}
