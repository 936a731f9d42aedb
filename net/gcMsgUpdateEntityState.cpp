/*
 * Reads the entity-state fields that precede the game's own state.
 */
#include "net/gcMsgUpdateEntityState.h"

#include "core/files/cInStream.h"
#include "core/objects/cObjectKey.h"

bool gcEntityStateFields::ReadHead(cInStream& stream)
{
    m_bFull = gcMsgFields::ReadBool(stream);
    cObjectKey key;
    key.Read(stream);
    m_nKey = key.m_key;
    m_bDynamic = gcMsgFields::ReadBool(stream);
    // The template is on the wire only when this flag is set.
    if (m_bDynamic) {
        m_template.Read(stream);
    }
    return !stream.IsOverrun();
}
