/*
 * Flattens an entity message into a payload and rebuilds it on the receiving peer. Handles travel
 * through their own Write and Read, entries as an owner plus a sub-handle word, and the text as a
 * length with 16-bit characters. The arrays have no count on the wire, so their sizes are part of
 * the format. The flags, result, variables and object list of the stack data are not sent and keep
 * their defaults on arrival.
 */
#include "net/gcMsgEntitySendMessage.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

namespace {

// The owner goes out as a plain cHandle because ReadEntry reads it back as one.
void WriteEntry(cOutStream& stream, const gcMsgEntitySendMessage::EntryRef& entry)
{
    static_cast<const cHandle&>(entry.GetOwnerHandle()).Write(stream);
    stream.Write(entry.GetSubHandle().GetWord(), 32, true);
}

// The owner is taken by key only: its class is not known here.
gcMsgEntitySendMessage::EntryRef ReadEntry(cInStream& stream)
{
    cHandle owner;
    owner.Read(stream);
    unsigned int sub = 0;
    stream.Read(sub, 32, true);
    return gcMsgEntitySendMessage::EntryRef(cHandleT<gcEnumeration>(owner), cSubHandleT<gcEnumerationEntry>(sub));
}

} // namespace

void gcMsgEntitySendMessage::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    if (m_entity.Get() == nullptr) {
        stream.SetSendFlag(false);
        return;
    }
    m_entity.Write(stream);
    stream.Write(static_cast<unsigned int>(m_nStateMachine) & 3u, kStateMachineBits, false);
    WriteEntry(stream, m_message);
    for (float arg : m_fArgs) {
        stream.Write(arg, true);
    }
    for (const EntryRef& entry : m_enumParams) {
        WriteEntry(stream, entry);
    }
    for (const cHandle& object : m_paramObjects) {
        object.Write(stream);
    }
    gcMsgFields::WriteBool(stream, m_bHasTransform);
    if (m_bHasTransform) {
        gcMsgFields::WriteFrame(stream, m_transform);
    }
    // Without m_bHasText the length stays 0. Otherwise the scan stops at the terminator or after
    // 127 characters, so an array filled to the end is not read past it.
    int length = 0;
    while (m_bHasText && length < kTextSize - 1 && m_text[length] != 0) {
        ++length;
    }
    stream.Write(static_cast<unsigned int>(length), 16, true);
    for (int i = 0; i < length; ++i) {
        stream.Write(static_cast<unsigned int>(m_text[i]), 16, false);
    }
}

bool gcMsgEntitySendMessage::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgEntitySendMessage& read) {
        read.m_entity.Read(stream);
        unsigned int machines = 0;
        stream.Read(machines, kStateMachineBits, false);
        read.m_nStateMachine = static_cast<int>(machines);
        read.m_message = ReadEntry(stream);
        for (float& arg : read.m_fArgs) {
            stream.Read(arg, true);
        }
        for (EntryRef& entry : read.m_enumParams) {
            entry = ReadEntry(stream);
        }
        for (cHandle& object : read.m_paramObjects) {
            object.Read(stream);
        }
        read.m_bHasTransform = gcMsgFields::ReadBool(stream);
        // When the bit is clear no frame follows, and m_transform keeps its default.
        if (read.m_bHasTransform) {
            gcMsgFields::ReadFrame(stream, read.m_transform);
        }
        unsigned int count = 0;
        stream.Read(count, 16, true);
        // Every character is read so that the stream stays in step; only the first ones fit.
        unsigned int kept = 0;
        // The overrun test ends the loop early when the announced count exceeds the payload. With
        // a count of 200 that is all present, 200 characters are read, 127 are kept and the
        // terminator lands at index 127.
        for (unsigned int i = 0; i < count && !stream.IsOverrun(); ++i) {
            unsigned int character = 0;
            stream.Read(character, 16, false);
            if (kept < kTextSize - 1) {
                read.m_text[kept++] = static_cast<char16_t>(character);
            }
        }
        read.m_text[kept] = 0;
        // A length of 0 also sets this, giving an empty text.
        read.m_bHasText = true;
    });
}

void gcMsgEntitySendMessage::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
