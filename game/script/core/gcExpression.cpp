#include "game/script/core/gcExpression.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cObject.h"

SNOW_DEFINE_ABSTRACT_TYPE(gcExpression, cBase, 106)

bool gcExpression::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    // Nothing of its own to read: a longer block is passed over whole, so its holder reads on after it.
    return block.CheckVersion(1) && block.Finish();
}

gcExpression::~gcExpression() = default;

gcExpression* gcExpression::GetNext() const
{
    return nullptr;
}

void gcExpression::SetNext(gcExpression*) {}

void gcVisitChild(cBase* child, unsigned int flags, cBase* holder, cBase::VisitFunc visit, void* context,
                  unsigned int mode)
{
    if (child == nullptr) {
        return;
    }
    const cObject* object = dcast<const cObject*>(static_cast<const cBase*>(child));
    if (object != nullptr && object->WasReferenceVisited(flags)) {
        if (visit != nullptr) {
            visit(holder, child, context);
        }
        return;
    }
    child->VisitReferences(flags, holder, visit, context, mode);
}
