#include "game/script/core/gcOperands.h"

#include "core/files/cReadBlock.h"

void gcReadOperands(cReadBlock& block, cMemPool* pool, cBase* holder, cBaseArrayT<gcValue*>& operands, int count)
{
    operands.SetSize(count);
    for (int i = 0; i < count; ++i) {
        if (i < operands.GetSize()) {
            block.ReadBase(pool, holder, operands[i]);
        } else {
            // No room for the entries: step over the object to stay in step.
            block.SkipBase();
        }
        // An operand that ran past the holder's block leaves nothing more of it to read: what follows is
        // another record's, and operands taken from it would be made of its bytes.
        if (block.IsPastEnd()) {
            break;
        }
    }
}

void gcVisitOperands(const cBaseArrayT<gcValue*>& operands, unsigned int flags, cBase* holder, cBase::VisitFunc visit,
                     void* context, unsigned int mode)
{
    for (int i = 0; i < operands.GetSize(); ++i) {
        gcVisitChild(operands[i], flags, holder, visit, context, mode);
    }
}

gcValue* gcGetOperand(const cBaseArrayT<gcValue*>& operands, int i)
{
    return i >= 0 && i < operands.GetSize() ? operands[i] : nullptr;
}

void gcSetOperand(cBaseArrayT<gcValue*>& operands, int i, gcValue* operand)
{
    if (i < 0 || i >= operands.GetSize()) {
        delete operand;
        return;
    }
    delete operands[i];
    operands[i] = operand;
}
