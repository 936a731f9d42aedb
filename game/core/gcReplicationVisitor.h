#pragma once
// The visitor through which game objects write and read replicated and saved state. For now its
// mode and its two streams; the visiting of objects grows here later.

class cOutStream;
class cInStream;

class gcReplicationVisitor
{
public:
    enum eMode : unsigned int
    {
        kWrite = 0x1, // writing through the output stream
        kRead = 0x2,  // reading through the input stream
    };

    // A visitor that writes into out.
    explicit gcReplicationVisitor(cOutStream* out) : m_nMode(kWrite), m_pOutStream(out), m_pInStream(nullptr) {}
    // A visitor that reads from in.
    explicit gcReplicationVisitor(cInStream* in) : m_nMode(kRead), m_pOutStream(nullptr), m_pInStream(in) {}

    bool IsWriting() const { return (m_nMode & kWrite) != 0 && m_pOutStream != nullptr; }
    bool IsReading() const { return (m_nMode & kRead) != 0 && m_pInStream != nullptr; }

    unsigned int m_nMode;
    cOutStream* m_pOutStream;
    cInStream* m_pInStream;
};
