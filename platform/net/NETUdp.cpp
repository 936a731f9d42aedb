// The stand-in's real datagrams: non-blocking UDP sockets bound to the host's loopback address.

#include "platform/net/NETInternal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net::detail {

namespace {

// NETAddress holds the address and port in host byte order, while the socket calls want network
// order; UdpReceive converts the other way.
sockaddr_in ToHost(const NETAddress& address)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(address.port);
    a.sin_addr.s_addr = htonl(address.ip);
    return a;
}

} // namespace

int UdpOpen(unsigned short port, unsigned short* bound)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in a = ToHost(NETAddress{NET_LOOPBACK, port});
    socklen_t length = sizeof(a);
    // With port 0 the system picks the port during bind, so getsockname has to follow to learn
    // which one it was. On failure the caller's bound is left unwritten.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *bound = ntohs(a.sin_port);
    return fd;
}

void UdpClose(int fd)
{
    if (fd >= 0) {
        ::close(fd);
    }
}

// True only when the whole datagram was accepted. The socket does not block, so a full send buffer
// gives false instead of a wait.
bool UdpSend(int fd, const NETAddress& to, const void* data, int size)
{
    const sockaddr_in a = ToHost(to);
    ssize_t sent = -1;
    do {
        sent = ::sendto(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a),
                        sizeof(a));
    } while (sent < 0 && errno == EINTR);
    return sent == size;
}

// Answers -1 when nothing waits, and for other receive errors too, so callers can loop until it
// turns negative.
int UdpReceive(int fd, void* buffer, int capacity, NETAddress* from)
{
    for (;;) {
        sockaddr_in a{};
        socklen_t length = sizeof(a);
        // MSG_TRUNC answers the datagram's true size, so one too big is seen and dropped whole.
        const ssize_t size =
            ::recvfrom(fd, buffer, static_cast<size_t>(capacity), MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &length);
        if (size < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        const unsigned int ip = ntohl(a.sin_addr.s_addr);
        // The top byte of the address must be 127: 0x7F000001 >> 24 is 0x7F. A rejected datagram
        // is skipped by reading on, since returning -1 would make the caller think the queue is
        // empty and leave the ones behind it.
        if (a.sin_family != AF_INET || (ip >> 24) != 127u || size > capacity || size > NET_MAX_DATAGRAM) {
            continue;
        }
        from->ip = ip;
        from->port = ntohs(a.sin_port);
        return static_cast<int>(size);
    }
}

} // namespace platform::net::detail
