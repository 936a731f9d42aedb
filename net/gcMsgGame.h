#pragma once
// What every game message shares: its registered type under its class name with a factory that builds a
// default message in a receiving connection's buffer, and the field encodings the game's messages use.

#include "core/files/cInStream.h"
#include "net/messages/nwMsg.h"
#include "net/messages/nwMsgType.h"

#include <type_traits>

class cOutStream;
class mOCS;

// Self names itself in kName; Id, Flag and Sender (the side of a session that may send it) are its row in the
// game's message table.
template <class Self, unsigned char Id, unsigned char Flag = 0, nwMsgType::nwSender Sender = nwMsgType::kFromEither>
class gcMsgGame : public nwMsg
{
public:
    static constexpr unsigned char kTypeId = Id;
    static constexpr unsigned char kFlag = Flag;
    static constexpr nwMsgType::nwSender kSender = Sender;

    // nwMsg: the record the game's static initialiser registered (registered here when a message is sent
    // before it ran).
    const nwMsgType& GetType() const override
    {
        return nwMsgType::Registered(s_pType, Id, Flag, Self::kName, &New, Sender);
    }

    // A default message in buffer; null when it has no room.
    static nwMsg* New(nwMsgBuffer& buffer) { return buffer.New<Self>(); }

    static inline nwMsgType* s_pType = nullptr;

protected:
    // Reads the fields with readInto into a default message and takes them only when the payload held them
    // all: a message cut short is refused whole.
    template <class ReadInto> bool ReadWhole(cInStream& stream, ReadInto readInto)
    {
        Self read;
        readInto(read);
        if (stream.IsOverrun()) {
            return false;
        }
        static_cast<Self&>(*this) = read;
        return true;
    }
    // nwMsg::Read of a message with ReadFields: the fields, then, only when they were whole, receipt (the
    // message's s_pReceived by default). A receipt that takes the stream reads what follows the fields, such
    // as replicated state, itself, and reads that whole too.
    template <class Receipt> void ReadAndReceive(cInStream& stream, nwConnectionHandle from, Receipt receipt)
    {
        Self& self = static_cast<Self&>(*this);
        if (!self.ReadFields(stream) || receipt == nullptr) {
            return;
        }
        if constexpr (std::is_invocable_v<Receipt, const Self&, cInStream&, nwConnectionHandle>) {
            receipt(self, stream, from);
        } else {
            receipt(self, from);
        }
    }
    void ReadAndReceive(cInStream& stream, nwConnectionHandle from) { ReadAndReceive(stream, from, Self::s_pReceived); }
};

// Field encodings shared by the game's messages.
namespace gcMsgFields {

// Narrow text: a 16-bit compact length, then 8 signed bits a character; at most size - 1 characters of
// text are written.
void WriteText(cOutStream& out, const char* text, int size);
// Reads any announced length, keeping what fits in size characters with the terminator.
void ReadText(cInStream& in, char* text, int size);

// A frame: the position in fixed point (14.11, not compact), then heading, pitch and roll (9.2, compact).
void WriteFrame(cOutStream& out, const mOCS& frame);
void ReadFrame(cInStream& in, mOCS& frame);

inline void WriteBool(cOutStream& out, bool value);
bool ReadBool(cInStream& in);

// A node index in a signed field of bits bits: a value the field holds goes as itself, any other as -1 (the
// model's root), never as whatever its low bits name.
void WriteNode(cOutStream& out, int node, int bits);
short ReadNode(cInStream& in, int bits);

} // namespace gcMsgFields

#include "core/files/cOutStream.h"

inline void gcMsgFields::WriteBool(cOutStream& out, bool value)
{
    out.Write(value ? 1u : 0u, 1, false);
}
