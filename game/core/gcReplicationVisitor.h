#pragma once
// The visitor through which game objects write and read replicated and saved state. Every object
// divides its state into blocks, each with a record (gcReplicationGroup); the visitor frames each
// block with a presence bit and, for network updates, skips blocks whose digest a connection
// already has.

#include "net/gcNetGame.h"

class cOutStream;
class cInStream;

// What a replicated object keeps per block: which connection last handled it and, per connection
// slot, the pending repeats, the update stamp and the digest last sent.
struct gcReplicationGroup
{
    // One per connection of the game socket, addressed by the connection's slot.
    static constexpr int kNumSlots = 8;

    unsigned char m_nLastSlot = 0;
    signed char m_nRepeatCount[kNumSlots] = {};
    unsigned char m_nUpdateStamp[kNumSlots] = {};
    // 0: unknown, the next update writes the block.
    unsigned short m_nDigest[kNumSlots] = {};

    // The update count; only its low 8 bits are used, differences taken modulo 256.
    static unsigned short s_nUpdateCount;
};

class gcReplicationVisitor
{
public:
    enum eMode : unsigned int
    {
        kWrite = 0x1,
        kRead = 0x2,
        kNetworkMask = 0x1F00,

        kModeUpdateWrite = 0x101,
        kModeUpdateRead = 0x802,
        kModeAckWrite = 0x201,
        kModeAckRead = 0x1002,
        kModeResetSlot = 0x401, // writes nothing: resets one connection's fields in every record
        kModeSaveWrite = 0x2001,
        kModeSaveRead = 0x4002,
    };
    // How many update counts must pass before an acknowledgement is sent again.
    static constexpr int kAckInterval = 30;
    // How many more times a changed block is sent after the change.
    static constexpr signed char kRepeats = 2;

    // No streams, no block, no connection slot, forced, acknowledgements carry the high byte.
    explicit gcReplicationVisitor(unsigned int mode);
    // A save-capture writer over out (its send flag cleared).
    explicit gcReplicationVisitor(cOutStream* out);
    // A save-restore reader over in.
    explicit gcReplicationVisitor(cInStream* in);

    // The stream of a network message on connection; force writes every block, lowHalf makes
    // acknowledgements carry the digest's low byte. A connection the game socket does not know,
    // or whose slot the records do not hold, leaves the visitor without a slot.
    void SetNetStream(cOutStream* out, nwConnectionHandle connection, bool force, bool lowHalf);
    void SetNetStream(cInStream* in, nwConnectionHandle connection, bool force, bool lowHalf);
    // The slot whose fields the slot-reset mode clears; a slot the records do not hold is none.
    void SetNetConnection(int slot);
    void SetMemCardStream(cOutStream* out);
    void SetMemCardStream(cInStream* in);

    // Opens a block on record: writes its presence bit and returns the stream when the fields are
    // to follow, null when the block is skipped. interval is the least number of update counts
    // between two sends of an unchanged-looking block.
    cOutStream* BeginWrite(gcReplicationGroup* record, int interval);
    // Closes the block: drops it again when the connection already has it, or replaces its fields
    // by the acknowledgement byte.
    void EndWrite();
    // Reads a block's presence bit; the stream when its fields follow, else null. Null without
    // reading once the state was refused: the stream's place is no longer known.
    cInStream* BeginRead(gcReplicationGroup* record);
    void EndRead();

    // Reads through replicate twice from the stream's position: first as a dry run that takes nothing, then,
    // when that read every block whole (nothing cut short, nothing refused), again taking it. False, with
    // nothing taken, when the state is refused. Anything but a read simply runs replicate once.
    template <class Replicate> bool ReadWhole(Replicate&& replicate);
    // Whether replicate reads the state at the stream's position whole, taking nothing; the stream is left
    // where it was.
    template <class Replicate> bool ReadsWhole(Replicate&& replicate);

    // Reads object's state or acknowledgement (mode) of a network message from in, sent on connection from,
    // whole or not at all (ReadWhole); false when it was refused.
    template <class T>
    static bool ReadNetState(T& object, unsigned int mode, cInStream& in, nwConnectionHandle from, bool force,
                             bool lowHalf)
    {
        gcReplicationVisitor visitor(mode);
        visitor.SetNetStream(&in, from, force, lowHalf);
        return visitor.ReadWhole([&] { object.Replicate(&visitor); });
    }

    bool IsWriting() const { return (m_nMode & kWrite) != 0 && m_pOutStream != nullptr; }
    bool IsReading() const { return (m_nMode & kRead) != 0 && m_pInStream != nullptr; }
    bool IsNetworkMode() const { return (m_nMode & kNetworkMask) != 0; }
    // A read whose stream met a part it could not pass over, or ran past its end: what follows is
    // not where its reader would look, and is left unread.
    bool IsLost() const;
    // Marks the stream lost at a part whose end cannot be found.
    void Lose() { m_bRefused = true; }

    unsigned int m_nMode;
    cOutStream* m_pOutStream = nullptr;
    cInStream* m_pInStream = nullptr;
    // The first content bit of the open block; -1 when none is open.
    int m_nBlockStart = -1;
    // The connection slot whose per-slot fields are used; -1 for none.
    int m_nConnectionSlot = -1;
    gcReplicationGroup* m_pCurrentGroup = nullptr;
    bool m_bForce = true;
    bool m_bLowHalf = false;
    // A reading pass that only checks that every block reads whole: readers apply nothing and the
    // records are left as they are.
    bool m_bDryRun = false;
    // Set by a reader that meets data it cannot take (a record of unknown length): the message
    // is refused whole. In a save restore the parts after it cannot be found, so nothing more is
    // read (IsLost).
    bool m_bRefused = false;
    // The state now being taken was already read whole: readers inside need not check it again.
    bool m_bWholeChecked = false;

private:
    // Opens a dry run at the stream's position, which it returns.
    int BeginDryRun();
    // Ends the dry run opened at start: true, with the stream back at start, when it read whole; else the
    // state is marked refused.
    bool EndDryRun(int start);

    // The slot of a connection handle, or -1.
    static int SlotOf(nwConnectionHandle connection);
    // Whether the record has fields for the visitor's slot.
    bool HasSlot(const gcReplicationGroup* record) const { return record != nullptr && m_nConnectionSlot >= 0; }
};

template <class Replicate> bool gcReplicationVisitor::ReadWhole(Replicate&& replicate)
{
    if (!IsReading() || m_bDryRun || m_bWholeChecked) {
        replicate();
        return !m_bRefused;
    }
    if (!ReadsWhole(replicate)) {
        return false;
    }
    m_bWholeChecked = true;
    replicate();
    m_bWholeChecked = false;
    return !m_bRefused;
}

template <class Replicate> bool gcReplicationVisitor::ReadsWhole(Replicate&& replicate)
{
    const bool dry = m_bDryRun;
    const int start = BeginDryRun();
    replicate();
    m_bDryRun = dry;
    return EndDryRun(start);
}
