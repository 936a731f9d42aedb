/*
 * Announces an entity by its template and a key taken from the live entity's GUID at the time of
 * writing. The reader fills m_template and m_nKey and leaves m_entity at its default.
 */
#include "net/gcMsgEntitySpawn.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/cObject.h"
#include "core/objects/cObjectKey.h"

void gcMsgEntitySpawn::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    const cObject* entity = m_entity.Get();
    if (entity == nullptr) {
        stream.SetSendFlag(false);
        return;
    }
    m_template.Write(stream);
    // The entity must still exist here, since m_nKey is not consulted when sending.
    cObjectKey(entity->GetGUID()).Write(stream);
}

bool gcMsgEntitySpawn::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgEntitySpawn& read) {
        read.m_template.Read(stream);
        cObjectKey key;
        key.Read(stream);
        read.m_nKey = key.m_key;
    });
}

void gcMsgEntitySpawn::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
