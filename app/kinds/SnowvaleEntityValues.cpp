// Entity values: the statements of the map's "OnMapStarted" event that set an entity's variable and its
// time-since counter, and the loop over the entity's relationships whose body adds to another of its variables,
// found by class; the entity is the one that relates to an object under the loop's set. After every frame the
// kind notes that entity's variable, the first constant of its template, the counter's seconds and the variable
// the loop counted its passes in; the line shows them at the last frame.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "core/objects/cName.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/statements/gcDoObjectForEachRelationship.h"
#include "game/script/statements/gcDoSetValue.h"
#include "game/script/values/gcValEntityVariable.h"

#include <cstdio>
#include <string>

namespace {

// Size of the array Related hands to GetRelationships, and the limit passed with it. The two must
// stay equal, or the call could write past the array.
constexpr int kMaxSlots = 16;

// The first entity that relates to an object under the loop's set: the one the started event's statements
// acted on (whose entity selectors only resolve while the event runs).
gcEntity* Related(const gcDoObjectForEachRelationship& loop)
{
    const cHandleT<gcEnumeration> set(loop.relationshipSet.GetKey().Get());
    // The entity list is a ring whose last entity leads back to the first. With entities A, B and
    // C, the step after C finds A again and turns e to null, which ends the loop; an empty list
    // starts at null and gives null.
    for (gcEntity* e = gcEntity::s_pFirstEntity; e != nullptr;) {
        cObject* related[kMaxSlots] = {};
        const int n = e->GetRelationships(set, kMaxSlots, related);
        for (int i = 0; i < n; ++i) {
            // Null entries among the returned ones do not count, so an entity with nothing but
            // nulls is passed over.
            if (related[i] != nullptr) {
                return e;
            }
        }
        e = e->GetNextEntity() != gcEntity::s_pFirstEntity ? e->GetNextEntity() : nullptr;
    }
    return nullptr;
}

// Gives the entry's quoted name, or "?" when the enumeration does not resolve or the key has no
// index in it. The result is never empty, which lets Report use an empty name to mean that there
// is nothing to show.
std::string EntryName(const gcDesiredEnumerationEntry::EntryRef& key)
{
    const gcEnumeration* enumeration = key.Get();
    const int index = gcDesiredEnumerationEntry::GetEntryIndex(key);
    if (enumeration == nullptr || index < 0) {
        return "?";
    }
    char name[cName::kSize] = {};
    enumeration->GetEntryName(index, name);
    return SnowvaleQuoted(name);
}

// Returns the assignment's target if the statement is a gcDoSetValue with exactly this operation
// and its target is a T, otherwise null. An add to an entity variable is thus found with kAdd but
// not with kSet.
template <class T> const T* Target(const gcAction* statement, int op)
{
    const auto* set = dcast<const gcDoSetValue*>(statement);
    return set != nullptr && set->GetOp() == op ? dcast<const T*>(set->GetTarget()) : nullptr;
}

class EntityValues : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        // These must be cleared first: the scan below keeps whatever is already set, so a pointer
        // from an earlier start would win over this map's statements.
        m_pVariable = nullptr;
        m_pCounter = nullptr;
        m_pPasses = nullptr;
        const gcDoObjectForEachRelationship* found = nullptr;
        const gcEvent& started = content.GetMap().GetStartedEvent();
        for (const gcExpression* e = started.GetStatements().GetHead(); e != nullptr; e = e->GetNext()) {
            const auto* statement = static_cast<const gcAction*>(e);
            if (statement->IsDisabled()) {
                continue;
            }
            if (const auto* variable = Target<gcValEntityVariable>(statement, gcDoSetValue::kSet)) {
                // The first match stays; later assignments of the same kind do not replace it. The
                // counter and the loop below follow the same rule.
                m_pVariable = m_pVariable != nullptr ? m_pVariable : variable;
            } else if (const auto* counter = Target<gcValEntityTimeSince>(statement, gcDoSetValue::kSet)) {
                m_pCounter = m_pCounter != nullptr ? m_pCounter : counter;
            } else if (const auto* loop = dcast<const gcDoObjectForEachRelationship*>(statement)) {
                found = found != nullptr ? found : loop;
                // Stops at the first add to an entity variable, and does not run at all once
                // m_pPasses is set.
                for (const gcAction* s = loop->statements.GetHead(); s != nullptr && m_pPasses == nullptr;
                     s = static_cast<const gcAction*>(s->GetNext())) {
                    m_pPasses = Target<gcValEntityVariable>(s, gcDoSetValue::kAdd);
                }
            }
        }
        // Only the variable and the loop are required. A missing counter, constant or pass
        // variable just leaves its part out of the line.
        gcEntity* entity = m_pVariable != nullptr && found != nullptr ? Related(*found) : nullptr;
        if (entity == nullptr) {
            return false;
        }
        // Kept as a handle and not as a pointer, so that Frame can tell when the entity is gone.
        m_entity = cHandleT<gcEntity>(entity);
        // The names are taken as text now, so Report needs neither the entity nor its
        // enumerations.
        m_entityName = SnowvaleEntity(entity);
        m_variableName = EntryName(m_pVariable->variable.GetKey());
        m_counterName = m_pCounter != nullptr ? EntryName(m_pCounter->counter.GetKey()) : "";
        const gcEntityTemplate* tmpl = entity->GetEntityTemplate();
        const gcFloatSet* constants =
            tmpl != nullptr && tmpl->m_constants.GetSize() > 0 ? tmpl->m_constants[0] : nullptr;
        const gcEnumeration* keys = constants != nullptr ? constants->hEnumeration.Get() : nullptr;
        m_constantName.clear();
        // A non-null keys implies a non-null constants, as it was read through it. The size test
        // guards values[0], which is paired with the enumeration's entry 0.
        if (keys != nullptr && constants->values.GetSize() > 0) {
            m_constantName = EntryName(keys->Get(0));
            m_constant = constants->values[0];
        }
        // Zeroed so that a report without any frame does not show the values of an earlier run.
        m_variable = m_seconds = m_passes = 0.0f;
        return true;
    }

    // Overwrites the three values each time, so the last frame's remain for Report. Once the
    // entity is gone it returns early, and the values of its last frame stay.
    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        gcEntity* entity = m_entity.Get();
        if (entity == nullptr) {
            return;
        }
        // Needs no null test, because Start succeeds only with m_pVariable set. The entity is
        // passed in, as the statement's own selector does not resolve outside the event.
        m_variable = m_pVariable->EvaluateOn(entity);
        m_seconds = m_pCounter != nullptr ? m_pCounter->EvaluateOn(entity) : 0.0f;
        m_passes = m_pPasses != nullptr ? m_pPasses->EvaluateOn(entity) : 0.0f;
    }

    void Report(int frames) override
    {
        std::string line = "  entity values: " + m_entityName + ": variable " + m_variableName + " " +
                           SnowvaleFormat("%.2f", m_variable);
        if (!m_constantName.empty()) {
            line += ", constant " + m_constantName + " " + SnowvaleFormat("%.2f", m_constant);
        }
        if (!m_counterName.empty()) {
            line += ", time since " + m_counterName + " " + SnowvaleFormat("%.2f s", m_seconds);
        }
        line += " after " + SnowvaleCount(frames, "frame");
        if (m_pPasses != nullptr) {
            // The counting variable is a float and the cast drops any fraction: 3.0 is shown as 3.
            line += "; the relationship loop ran " + SnowvaleCount(static_cast<int>(m_passes), "pass", "passes");
        }
        std::printf("%s\n", line.c_str());
    }

private:
    // The three pointers lead into the statements of the map's started event and are not owned.
    // Frame reads through them, so it must not run after those statements are freed; Report only
    // compares m_pPasses with null.
    const gcValEntityVariable* m_pVariable = nullptr;
    const gcValEntityTimeSince* m_pCounter = nullptr;
    const gcValEntityVariable* m_pPasses = nullptr;
    cHandleT<gcEntity> m_entity;
    std::string m_entityName;
    std::string m_variableName;
    std::string m_counterName;
    // Empty when the template offers no constant; m_constant is then neither set nor printed.
    std::string m_constantName;
    float m_constant = 0.0f;
    float m_variable = 0.0f;
    float m_seconds = 0.0f;
    float m_passes = 0.0f;
};

} // namespace

SnowvaleKind& SnowvaleEntityValues()
{
    static EntityValues s_kind;
    return s_kind;
}
