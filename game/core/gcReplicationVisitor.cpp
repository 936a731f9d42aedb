/*
 * Writes and reads blocks of object state on a stream, each behind a one-bit presence mark, and
 * decides which blocks a connection still needs. A writer calls BeginWrite, adds its fields if it
 * gets a stream back, then calls EndWrite, which may rewind over them once their CRC is known. A
 * reader pairs BeginRead with EndRead. Only one block can be open, because its record and start
 * position are kept in the visitor. The mode picks the rules, and the record's per-slot digest,
 * stamp and repeat count carry the decision from one update to the next.
 */
#include "game/core/gcReplicationVisitor.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"

static_assert(gcReplicationGroup::kNumSlots == nwSocket::kMaxConnections, "one record slot per connection");

unsigned short gcReplicationGroup::s_nUpdateCount = 0;

namespace {

unsigned int Count()
{
    return gcReplicationGroup::s_nUpdateCount & 0xFFu;
}

// Update counts elapsed since stamp, modulo 256.
int Since(unsigned char stamp)
{
    // The mask keeps the difference right across the wrap: with a count of 3 and a stamp of 250
    // the result is 9. A stamp 256 updates old looks brand new.
    return static_cast<int>((Count() - stamp) & 0xFFu);
}

} // namespace

gcReplicationVisitor::gcReplicationVisitor(unsigned int mode) : m_nMode(mode) {}

gcReplicationVisitor::gcReplicationVisitor(cOutStream* out) : m_nMode(kModeSaveWrite)
{
    SetMemCardStream(out);
}

gcReplicationVisitor::gcReplicationVisitor(cInStream* in) : m_nMode(kModeSaveRead)
{
    SetMemCardStream(in);
}

int gcReplicationVisitor::SlotOf(nwConnectionHandle connection)
{
    const nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    if (socket == nullptr || socket->GetConnection(connection) == nullptr) {
        return -1;
    }
    // A slot past the records (a handle whose low byte is not an index) has no fields.
    const int slot = static_cast<int>(connection & 0xFFu);
    return slot < gcReplicationGroup::kNumSlots ? slot : -1;
}

void gcReplicationVisitor::SetNetStream(cOutStream* out, nwConnectionHandle connection, bool force, bool lowHalf)
{
    m_pOutStream = out;
    if (out != nullptr) {
        // EndWrite raises the flag when an update block or an acknowledgement stays in the stream,
        // so afterwards it tells whether the message holds any.
        out->SetSendFlag(false);
    }
    m_nConnectionSlot = SlotOf(connection);
    m_bForce = force;
    m_bLowHalf = lowHalf;
}

void gcReplicationVisitor::SetNetStream(cInStream* in, nwConnectionHandle connection, bool force, bool lowHalf)
{
    m_pInStream = in;
    m_nConnectionSlot = SlotOf(connection);
    m_bForce = force;
    m_bLowHalf = lowHalf;
}

void gcReplicationVisitor::SetNetConnection(int slot)
{
    // Takes the slot as given, without asking the socket, so a slot can be reset even when its
    // connection is no longer there.
    m_nConnectionSlot = slot >= 0 && slot < gcReplicationGroup::kNumSlots ? slot : -1;
}

void gcReplicationVisitor::SetMemCardStream(cOutStream* out)
{
    m_pOutStream = out;
    if (out != nullptr) {
        out->SetSendFlag(false);
    }
}

void gcReplicationVisitor::SetMemCardStream(cInStream* in)
{
    m_pInStream = in;
}

cOutStream* gcReplicationVisitor::BeginWrite(gcReplicationGroup* record, int interval)
{
    const int slot = m_nConnectionSlot;
    if (m_nMode == kModeResetSlot) {
        if (HasSlot(record)) {
            // A zero digest lets the next update past the interval test. The repeat count needs no
            // reset, since a new nonzero digest differs from 0 and sets it again.
            record->m_nDigest[slot] = 0;
            record->m_nUpdateStamp[slot] = 0;
        }
        return nullptr;
    }
    if (m_pOutStream == nullptr) {
        return nullptr;
    }

    bool write = true;
    if (m_nMode == kModeAckWrite) {
        // Without a slot there is no digest to acknowledge.
        write = HasSlot(record) && Since(record->m_nUpdateStamp[slot]) > kAckInterval;
        if (write) {
            record->m_nUpdateStamp[slot] = static_cast<unsigned char>(Count());
        }
    } else if (m_nMode == kModeUpdateWrite && !m_bForce && HasSlot(record) && record->m_nDigest[slot] != 0) {
        if (Since(record->m_nUpdateStamp[slot]) < interval) {
            write = false;
        } else {
            const int last = record->m_nLastSlot;
            // Skips the block without producing its fields when another slot already showed its
            // content in this same update. If slot 0 was handled at this count with digest 0x1234
            // and slot 1 holds 0x1234 with no repeats left, slot 1 needs nothing.
            write = last >= gcReplicationGroup::kNumSlots || record->m_nUpdateStamp[last] != Count() ||
                    record->m_nDigest[last] != record->m_nDigest[slot] || record->m_nRepeatCount[slot] > 0;
        }
    }

    // Written for skipped blocks too, because the reader takes one bit per block and would
    // otherwise lose its place.
    m_pOutStream->Write(write ? 1u : 0u, 1, false);
    if (!write) {
        return nullptr;
    }
    m_pCurrentGroup = record;
    m_nBlockStart = m_pOutStream->GetPosition();
    m_pOutStream->EnableCRC(true);
    m_pOutStream->SetCRC(0);
    m_pOutStream->SetCRCPosition(m_nBlockStart);
    return m_pOutStream;
}

void gcReplicationVisitor::EndWrite()
{
    gcReplicationGroup* record = m_pCurrentGroup;
    const int start = m_nBlockStart;
    // Cleared before the early return, so a call after a skipped block, or a second call, does
    // nothing.
    m_pCurrentGroup = nullptr;
    m_nBlockStart = -1;
    cOutStream* out = m_pOutStream;
    if (out == nullptr || start < 0) {
        return;
    }
    const int slot = m_nConnectionSlot;

    if (m_nMode == kModeAckWrite) {
        const unsigned int digest = out->GetCRC() & 0xFFFFu;
        if (digest == 0) {
            // The presence bit sits just before start. Rewriting it as 0 leaves the position at
            // start, so the next block goes over the dropped fields.
            out->SetPosition(start - 1);
            out->Write(0u, 1, false);
        } else {
            out->SetPosition(start);
            // The fields were written only to get their CRC; one byte of it replaces them. Digest
            // 0xA1B2 sends 0xB2 for the low half, else 0xA1.
            out->Write(m_bLowHalf ? (digest & 0xFFu) : (digest >> 8), 8, true);
            out->SetSendFlag(true);
        }
    } else if (m_nMode == kModeUpdateWrite) {
        const unsigned short digest = static_cast<unsigned short>(out->GetCRC() & 0xFFFFu);
        const bool slotted = HasSlot(record);
        if (!m_bForce && slotted && record->m_nRepeatCount[slot] <= 0 && record->m_nDigest[slot] == digest) {
            out->SetPosition(start - 1);
            out->Write(0u, 1, false);
        } else {
            if (slotted) {
                if (record->m_nDigest[slot] != digest) {
                    record->m_nDigest[slot] = digest;
                    // A changed block goes out three times: now with the count set to 2, then
                    // twice more as it falls to 1 and 0. After that an equal digest drops it.
                    record->m_nRepeatCount[slot] = kRepeats;
                } else if (record->m_nRepeatCount[slot] > 0) {
                    --record->m_nRepeatCount[slot];
                }
                if (m_bForce) {
                    record->m_nRepeatCount[slot] = 0;
                }
            }
            out->SetSendFlag(true);
        }
        if (slotted) {
            // Done for a dropped block as well: its digest was just confirmed, so BeginWrite can
            // compare other slots with it.
            record->m_nUpdateStamp[slot] = static_cast<unsigned char>(Count());
            record->m_nLastSlot = static_cast<unsigned char>(slot);
        }
    }
    out->EnableCRC(false);
}

cInStream* gcReplicationVisitor::BeginRead(gcReplicationGroup* record)
{
    cInStream* in = m_pInStream;
    if (in == nullptr || IsLost()) {
        return nullptr;
    }
    unsigned int present = 0;
    in->Read(present, 1, false);
    if (present == 0) {
        return nullptr;
    }
    const int slot = m_nConnectionSlot;
    if (m_nMode == kModeAckRead) {
        unsigned int half = 0;
        in->Read(half, 8, true);
        if (!m_bDryRun && HasSlot(record)) {
            const unsigned int stored = record->m_nDigest[slot];
            const unsigned int rebuilt =
                m_bLowHalf ? ((stored & 0xFF00u) | (half & 0xFFu)) : (((half & 0xFFu) << 8) | (stored & 0xFFu));
            // With 0xA1B2 stored, a low byte of 0xB2 rebuilds the same digest and changes nothing;
            // 0xB3 gives 0xA1B3, so the digest is cleared and the next update writes the block.
            if (rebuilt != stored) {
                record->m_nDigest[slot] = 0;
            }
        }
        return nullptr;
    }
    if (m_nMode == kModeUpdateRead && !m_bDryRun && HasSlot(record)) {
        record->m_nUpdateStamp[slot] = static_cast<unsigned char>(Count());
    }
    m_pCurrentGroup = record;
    return in;
}

bool gcReplicationVisitor::IsLost() const
{
    return (m_nMode & kRead) != 0 && (m_bRefused || (m_pInStream != nullptr && m_pInStream->IsOverrun()));
}

void gcReplicationVisitor::EndRead()
{
    m_pCurrentGroup = nullptr;
}

int gcReplicationVisitor::BeginDryRun()
{
    m_bDryRun = true;
    return m_pInStream != nullptr ? m_pInStream->GetPosition() : 0;
}

bool gcReplicationVisitor::EndDryRun(int start)
{
    if (m_pInStream == nullptr) {
        return !m_bRefused;
    }
    if (m_pInStream->IsOverrun() || m_bRefused) {
        // Turns an overrun into a lasting refusal, after which BeginRead returns null for this
        // visitor.
        m_bRefused = true;
        return false;
    }
    m_pInStream->SetPosition(start);
    return true;
}
