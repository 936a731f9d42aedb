/*
 * Moves the five movie fields to and from the wire. Write and ReadFields must keep the same order
 * and types, since nothing on the wire marks where a field begins.
 */
#include "net/gcMsgPlayMovie.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

#include <cstring>

void gcMsgPlayMovie::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    m_name.Write(stream);
    gcMsgFields::WriteBool(stream, m_bSkippable);
    m_externalCinematic.Write(stream);
    m_initiator.Write(stream);
    stream.Write(m_fParam, true);
}

bool gcMsgPlayMovie::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgPlayMovie& read) {
        read.m_name.Read(stream);
        read.m_bSkippable = gcMsgFields::ReadBool(stream);
        read.m_externalCinematic.Read(stream);
        read.m_initiator.Read(stream);
        stream.Read(read.m_fParam, true);
    });
}

bool gcMsgPlayMovie::IsPlainName() const
{
    // A null name, either kind of slash or two dots in a row fails: "intro" passes, "a/b" and
    // "a..b" don't. An empty name passes.
    const char* name = m_name.Get();
    return name != nullptr && std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr &&
           std::strstr(name, "..") == nullptr;
}

void gcMsgPlayMovie::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
