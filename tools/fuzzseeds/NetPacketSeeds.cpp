// Seeds of the network packet fuzz target: packets of every block type from the connected peer (a close, a
// ping with an ack and a pong, data blocks of framework, registered and unregistered messages, out-of-band
// messages with right and wrong check values, rejects), a stranger's connects (accepted, with a wrong check
// value, another name, a name longer than a socket keeps) and out-of-band messages, and network configuration
// records (the defaults, another version, one cut short, texts without their terminator).

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/NetworkConfigWriter.h"

#include "core/files/cOutStream.h"
#include "net/socket/nwBlockLayout.h"
#include "net/socket/nwSocket.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The target's socket version, and its modes.
constexpr unsigned int kVersion = 101;
constexpr uint8_t kFromPeer = 0;
constexpr uint8_t kFromStranger = 1;
constexpr uint8_t kRecord = 2;
constexpr uint8_t kFromBoth = 3;

// Lets write fill a zeroed buffer and keeps only the bytes the stream used, so a packet must fit
// in 1200 bytes. The mode takes the two low bits of the first byte and ticks the other six, 0 to
// 63: peer mode with 10 ticks gives 40.
std::vector<uint8_t> Packet(uint8_t mode, int ticks, const std::function<void(cOutStream&)>& write)
{
    unsigned char buffer[1200] = {};
    cOutStream out(buffer, sizeof(buffer));
    write(out);
    return snowseeds::Prefixed({static_cast<uint8_t>(mode | (ticks << 2))}, buffer, buffer + out.GetByteSize());
}

// Counts a started byte as a whole one: after 14 bits the byte size is 2, so writing goes on at
// bit 16. At a byte boundary nothing moves.
void Align(cOutStream& out)
{
    out.SetPosition(out.GetByteSize() * 8);
}

// One message's framing and payload, at the next byte.
void Message(cOutStream& out, unsigned int id, const std::vector<uint8_t>& payload)
{
    Align(out);
    nwBlockLayout::WriteMessageHeader(out, id, static_cast<unsigned int>(payload.size()));
    if (!payload.empty()) {
        out.WriteRaw(static_cast<int>(payload.size()), payload.data());
    }
}

// Builds the payload in a stream of its own, so that its length in bytes is known before the
// header that states it is written.
std::vector<uint8_t> Payload(const std::function<void(cOutStream&)>& write)
{
    unsigned char buffer[1200] = {};
    cOutStream out(buffer, sizeof(buffer));
    write(out);
    return std::vector<uint8_t>(buffer, buffer + out.GetByteSize());
}

// Fourteen bits of talker and length come before the data, so 600 bytes of data make a payload of
// 602.
std::vector<uint8_t> Voice(int talker, unsigned int length)
{
    return Payload([&](cOutStream& out) {
        out.Write(talker, 4, true);
        out.Write(length, 10, true);
        const std::vector<uint8_t> data(length, 0x5A);
        out.WriteRaw(static_cast<int>(length), data.data());
    });
}

// Only kinds 0 and 2 carry field; for the others the argument is ignored. Kind 0 takes 4 + 2 + 4 +
// 1 = 11 bits, so two bytes; kind 1 takes 8 bits and kind 3 takes 7, so one byte each.
std::vector<uint8_t> VoiceStatus(int talker, unsigned int kind, int field)
{
    return Payload([&](cOutStream& out) {
        out.Write(talker, 4, true);
        out.Write(kind, 2, false);
        if (kind == 0 || kind == 2) {
            out.Write(field, 4, true);
        }
        out.Write(1u, kind == 1 ? 2 : 1, false);
    });
}

// A data block of method (0 to 2) holding the messages.
void Data(cOutStream& out, unsigned int method, unsigned int sequence,
          const std::vector<std::pair<unsigned int, std::vector<uint8_t>>>& messages)
{
    // The block header states the length of its messages ahead of them, so it is summed first: two
    // bytes of framing plus the payload for each. Messages {1, {}} and {41, {1}} give 2 + 3 = 5.
    // Bits skipped by Align are not counted.
    unsigned int length = 0;
    for (const auto& message : messages) {
        length += 2 + static_cast<unsigned int>(message.second.size());
    }
    nwBlockLayout::WriteHeader(out, nwBlockLayout::kData + static_cast<int>(method), {sequence, length});
    for (const auto& message : messages) {
        Message(out, message.first, message.second);
    }
}

// The right check value is the nonce XORed with the socket's constant and the version, so kVersion
// has to match the target's. The wrong one is the bare nonce.
void OutOfBand(cOutStream& out, bool checkRight, unsigned int id, const std::vector<uint8_t>& payload)
{
    const unsigned int nonce = 0xC0FFEE;
    nwBlockLayout::WriteHeader(out, nwBlockLayout::kOutOfBand,
                               {nonce, checkRight ? nonce ^ nwSocket::kCheckConstant ^ kVersion : nonce});
    Message(out, id, payload);
}

// The name follows the header as eight bits a character, with its length in the header and no
// terminator.
void Connect(cOutStream& out, bool checkRight, const std::string& name)
{
    const unsigned int nonce = 0xABCDEF;
    nwBlockLayout::WriteHeader(out, nwBlockLayout::kConnect,
                               {nonce, checkRight ? nonce ^ nwSocket::kCheckConstant ^ kVersion : ~nonce,
                                static_cast<unsigned int>(name.size())});
    for (char c : name) {
        out.Write(static_cast<unsigned int>(static_cast<unsigned char>(c)), 8, false);
    }
}

void Reject(cOutStream& out, int reason)
{
    nwBlockLayout::WriteHeader(out, nwBlockLayout::kReject, {static_cast<unsigned int>(reason)});
}

// Leaves off the last cut bytes, which must not exceed the data's size. No file header is written,
// so nothing is dropped at the front.
std::vector<uint8_t> Record(const snowtools::NetworkConfigData& d, std::size_t cut = 0)
{
    snowtools::ChunkFileWriter w;
    snowtools::WriteNetworkConfigBlock(w, d);
    return snowseeds::Prefixed({kRecord}, w.Data().begin(), w.Data().end() - static_cast<std::ptrdiff_t>(cut));
}

bool WriteNetPacketSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "NetPacketFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    auto seed = [&](const char* name, const std::vector<uint8_t>& bytes) {
        // The write stands before && so that one failed seed does not keep the rest from being
        // written, while ok stays false.
        ok = snowseeds::WriteSeed(folder, name, bytes) && ok;
    };
    seed("peer_close.bin", Packet(kFromPeer, 1, [](cOutStream& out) { out.Write(5u, 4, false); }));
    // The blocks follow each other without padding: 14 + 16 + 16 = 46 bits, which make six bytes
    // after the mode byte.
    seed("peer_ping_ack_pong.bin", Packet(kFromPeer, 10, [](cOutStream& out) {
             out.Write(6u, 4, false);
             out.Write(0u, 10, false);
             out.Write(3u, 4, false);
             out.Write(12u, 12, false);
             out.Write(4u, 4, false);
             out.Write(11u, 12, false);
         }));
    seed("peer_data_framework.bin", Packet(kFromPeer, 2, [](cOutStream& out) {
             // The payloads take 0, 42, 2 and 1 bytes, so with two bytes of framing each the
             // block's length is 53.
             Data(out, 2, 1, {{1, {}}, {3, Voice(2, 40)}, {4, VoiceStatus(-1, 0, 2)}, {4, VoiceStatus(-1, 1, 0)}});
             Data(out, 0, 1, {{2, {9, 9}}, {41, {1, 2, 3}}, {18, {4}}});
         }));
    seed("peer_data_long_voice.bin", Packet(kFromPeer, 0, [](cOutStream& out) {
             Data(out, 1, 5, {{3, Voice(-1, 600)}});
         }));
    seed("peer_out_of_band.bin", Packet(kFromPeer, 3, [](cOutStream& out) {
             OutOfBand(out, true, 4, VoiceStatus(-1, 0, 0));
             OutOfBand(out, true, 18, {7});
             OutOfBand(out, true, 4, VoiceStatus(0, 3, 0));
         }));
    seed("peer_out_of_band_wrong_check.bin",
         Packet(kFromPeer, 0, [](cOutStream& out) { OutOfBand(out, false, 41, {1}); }));
    seed("peer_reject.bin", Packet(kFromPeer, 1, [](cOutStream& out) { Reject(out, 2); }));
    seed("peer_reject_unknown_reason.bin", Packet(kFromPeer, 1, [](cOutStream& out) { Reject(out, 99); }));
    // The peer's connection has sent reliable blocks 1 to 3: acks around them and past them, blocks at the
    // edges of the window on every method, an early reliable block before the one it waits for, a pong.
    seed("peer_acks_around_the_records.bin", Packet(kFromPeer, 0, [](cOutStream& out) {
             for (unsigned int ack : {0u, 1023u, 2u, 5u, 3u}) {
                 out.Write(6u, 4, false);
                 out.Write(ack, 10, false);
             }
         }));
    seed("peer_data_at_the_window_edges.bin", Packet(kFromPeer, 1, [](cOutStream& out) {
             for (unsigned int method : {0u, 1u, 2u}) {
                 for (unsigned int sequence : {255u, 256u, 0u, 1023u, 510u}) {
                     // The payload is the low byte of the sequence, so 255 and 1023 both send 255,
                     // and 256 and 0 both send 0.
                     Data(out, method, sequence, {{41, {static_cast<uint8_t>(sequence)}}});
                 }
             }
         }));
    seed("peer_reliable_early_then_in_order.bin", Packet(kFromPeer, 60, [](cOutStream& out) {
             Data(out, 2, 3, {{41, {3}}});
             Data(out, 2, 2, {{41, {2}}});
             // Repeats block 3 while block 1 is still to come; block 1 then fills the gap.
             Data(out, 2, 3, {{41, {3}}});
             Data(out, 2, 1, {{1, {}}, {41, {1}}});
             out.Write(4u, 4, false);
             out.Write(0u, 12, false);
         }));
    // 63 is the largest tick count the first byte can hold. The last data block stands behind the
    // close in the same packet.
    seed("peer_data_then_close.bin", Packet(kFromPeer, 63, [](cOutStream& out) {
             Data(out, 2, 1, {{41, {1}}});
             out.Write(5u, 4, false);
             Data(out, 0, 1, {{41, {2}}});
         }));
    seed("stranger_connect.bin", Packet(kFromStranger, 5, [](cOutStream& out) { Connect(out, true, ""); }));
    seed("stranger_connect_wrong_check.bin",
         Packet(kFromStranger, 0, [](cOutStream& out) { Connect(out, false, ""); }));
    seed("stranger_connect_other_name.bin",
         Packet(kFromStranger, 0, [](cOutStream& out) { Connect(out, true, "abc"); }));
    seed("stranger_connect_long_name.bin",
         Packet(kFromStranger, 0, [](cOutStream& out) { Connect(out, true, std::string(300, 'n')); }));
    seed("stranger_out_of_band.bin", Packet(kFromStranger, 0, [](cOutStream& out) {
             OutOfBand(out, true, 18, {1, 2});
             OutOfBand(out, true, 41, {3});
             OutOfBand(out, true, 1, {});
         }));
    seed("both_connect_then_data.bin", Packet(kFromBoth, 4, [](cOutStream& out) {
             Connect(out, true, "");
             Data(out, 2, 1, {{4, VoiceStatus(-1, 1, 0)}});
         }));
    // One object serves all the records, so a change carries over to later seeds until it is set
    // back: the version 2 record still has the name and port set here.
    snowtools::NetworkConfigData d;
    seed("record_defaults.bin", Record(d));
    d.gameName = "Snowvale";
    d.port = 0xFFFF;
    d.networkedSession = 2;
    seed("record_fields.bin", Record(d));
    d.fill = 'q';
    seed("record_unterminated.bin", Record(d));
    d.fill = -1;
    d.version = 2;
    seed("record_version_2.bin", Record(d));
    // Back to version 1, so that this record differs from record_fields.bin only by its missing 40
    // bytes.
    d.version = 1;
    seed("record_cut_short.bin", Record(d, 40));
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(NetPacket, WriteNetPacketSeeds);
