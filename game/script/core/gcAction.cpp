/*
 * Loads the part every script statement shares: the expression block, then one byte that disables
 * the statement.
 */
#include "game/script/core/gcAction.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_ABSTRACT_TYPE(gcAction, gcExpression, 107)

static_assert(alignof(gcAction) >= 4, "the link word keeps two flag bits below the next statement's address");

bool gcAction::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    if (!block.CheckVersion<gcExpression>(this, pool, 3)) {
        return false;
    }
    bool disabled = false;
    block.Read(disabled);
    // Only the disabled bit changes; the next statement's address and the other flag share this
    // word.
    m_link = disabled ? (m_link | kDisabled) : (m_link & ~kDisabled);
    return block.Finish();
}

gcAction::~gcAction() = default;

float gcAction::Evaluate() const
{
    return 1.0f;
}
