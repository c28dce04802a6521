/*
 * Sends one ICMP echo over IPv4 and waits for its reply. echo resolves the host, opens a datagram
 * ICMP socket or falls back to a raw one, and builds a fixed-size request with icmp::echoRequest.
 * It then sends the request and lets awaitReply poll until icmp::isReplyTo accepts a packet or the
 * receive time-out passes. Resolution and socket opening are redone on every call, and Socket
 * closes the descriptor on every exit, thrown errors included. An unusable host or socket throws
 * EchoError or EchoNotPermitted, while an unreachable host or a missing reply yields false.
 */
#include "device/echo_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace velmora {
namespace icmp {
namespace {

// ICMP words are big-endian (network order), unlike the little-endian bank images.
std::uint16_t readWord(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

void writeWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

std::uint16_t checksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    // Byte pairs are summed as 16-bit words. An odd last byte counts as the high byte of a word
    // whose low byte is zero, so the bytes 01 02 03 add 0x0102 + 0x0300.
    for (; i + 1 < bytes.size(); i += 2)
        sum += readWord(bytes, i);
    if (i < bytes.size())
        sum += static_cast<std::uint32_t>(bytes[i]) << 8;
    // Carries above 16 bits are folded back in until none remain: 0x1FFFE becomes 0xFFFE + 1 =
    // 0xFFFF, whose complement is 0.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

std::vector<std::uint8_t> echoRequest(std::uint16_t identifier, std::uint16_t sequence, std::string_view data,
                                      std::size_t packetSize) {
    // A packetSize below the header size still gets the full 8-byte header. The code byte stays 0.
    std::vector<std::uint8_t> packet(std::max(packetSize, kHeaderSize), 0);
    packet[0] = kEchoRequest;
    writeWord(packet, 4, identifier);
    writeWord(packet, 6, sequence);
    // Data longer than the room after the header is cut: with kPacketSize 1024, 1016 data bytes
    // fit.
    const std::size_t room = packet.size() - kHeaderSize;
    std::copy_n(data.begin(), std::min(room, data.size()), packet.begin() + kHeaderSize);
    // The checksum field (bytes 2..3) is still zero while the sum over the whole packet is taken,
    // as the Internet checksum requires.
    writeWord(packet, 2, checksum(packet));
    return packet;
}

bool isReplyTo(std::span<const std::uint8_t> packet, bool withIpHeader, std::span<const std::uint8_t> request,
               std::optional<std::uint16_t> identifier) {
    if (withIpHeader) {
        if (packet.empty())
            return false;
        // The low nibble of the first byte gives the IPv4 header length in 32-bit words: 0x45
        // means 20 bytes.
        const std::size_t ipHeaderSize = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
        if (ipHeaderSize < 20 || packet.size() < ipHeaderSize)
            return false;
        packet = packet.subspan(ipHeaderSize);
    }
    // A reply carries back the request's data, so its length must match the request exactly.
    if (packet.size() != request.size() || packet.size() < kHeaderSize)
        return false;
    if (packet[0] != kEchoReply || packet[1] != 0)
        return false;
    if (identifier && readWord(packet, 4) != *identifier)
        return false;
    // The sequence is always compared; the identifier only when one is given.
    if (readWord(packet, 6) != readWord(request, 6))
        return false;
    // The data must match byte for byte, so a reply to an echo carrying other data is rejected.
    return std::equal(packet.begin() + kHeaderSize, packet.end(), request.begin() + kHeaderSize);
}

}  // namespace icmp

namespace {

using Clock = std::chrono::steady_clock;

std::string systemReason(int error) {
    return std::generic_category().message(error);
}

// Closes the socket however the echo ends.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Typing mistakes are refused before a name server is asked. Only the first IPv4 result is used.
sockaddr_in resolve(const std::string& host) {
    if (!mayNameAHost(host))
        throw EchoError("Cannot resolve host \"" + host + "\": not an address or a host name");
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (status != 0 || !found) {
        throw EchoError("Cannot resolve host \"" + host + "\": " + ::gai_strerror(status));
    }
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    return address;
}

bool isRefusal(int error) {
    return error == EPERM || error == EACCES;
}

// A datagram ICMP socket where unprivileged ping is allowed, else a raw one. When the
// system refuses both, the user has a setting to change, not an address to check.
int openIcmpSocket(const EchoClient::SocketOpener& openSocket, EchoClient::SocketKind& kind) {
    int fd = openSocket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        kind = EchoClient::SocketKind::Datagram;
        return fd;
    }
    // errno is saved at once, because the raw attempt that follows overwrites it.
    const int datagramError = errno;
    fd = openSocket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        kind = EchoClient::SocketKind::Raw;
        return fd;
    }
    const int rawError = errno;
    // NotPermitted is chosen only when both attempts were refused. Any other failure, such as a
    // refused datagram socket followed by a raw socket failing for another reason, becomes a plain
    // EchoError with the raw socket's reason.
    if (isRefusal(datagramError) && isRefusal(rawError)) {
        throw EchoNotPermitted("The system does not allow this program to send ICMP echo requests: " +
                               systemReason(datagramError) + " (datagram socket), " + systemReason(rawError) +
                               " (raw socket)");
    }
    throw EchoError("No ICMP socket available: " + systemReason(rawError));
}

// Raw sockets share one identifier space with every other program of the machine;
// the process number keeps ours apart, the counter keeps our echoes apart.
std::uint16_t nextRawIdentifier() {
    static std::atomic<std::uint16_t> counter{0};
    // The 16-bit cast wraps: process 1000 gives 131000 mod 65536 = 65464, plus the counter, which
    // itself wraps at 65536.
    return static_cast<std::uint16_t>(static_cast<unsigned>(::getpid()) * 131u + counter++);
}

bool isUnreachable(int error) {
    return error == EHOSTUNREACH || error == ENETUNREACH || error == EHOSTDOWN;
}

// Reads packets until the reply to `request` comes or the deadline passes.
bool awaitReply(int fd, bool raw, std::span<const std::uint8_t> request, std::uint16_t identifier,
                Clock::time_point deadline) {
    // The 128 spare bytes leave room for the IP header that raw sockets deliver in front of the
    // message.
    std::vector<std::uint8_t> buffer(request.size() + 128);
    for (;;) {
        // Rounding up makes a remaining 0.3 ms wait 1 ms instead of ending the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready <= 0)
            continue;  // time-out or interruption: the deadline decides
        // MSG_DONTWAIT keeps recv from blocking past the deadline when no packet can be read after
        // all.
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
        // An error reported on the socket (an unreachable host) is no reply.
        if (got < 0)
            continue;
        const std::span<const std::uint8_t> packet(buffer.data(), static_cast<std::size_t>(got));
        // A raw socket sees ICMP packets meant for other programs, so the identifier is checked
        // there. A datagram socket's system has already filtered by its own identifier.
        if (icmp::isReplyTo(packet, raw, request,
                            raw ? std::optional<std::uint16_t>(identifier) : std::nullopt))
            return true;
    }
}

}  // namespace

bool mayNameAHost(std::string_view host) {
    if (host.empty())
        return false;
    // Any blank, control character or DEL rejects the text outright.
    if (std::any_of(host.begin(), host.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; }))
        return false;
    const bool digitsAndDots =
        std::all_of(host.begin(), host.end(), [](unsigned char c) { return c == '.' || std::isdigit(c); });
    in_addr address{};
    return !digitsAndDots || ::inet_aton(std::string(host).c_str(), &address) != 0;
}

EchoClient::EchoClient(std::chrono::milliseconds receiveTimeout, SocketOpener openSocket)
    : receiveTimeout_(receiveTimeout), openSocket_(std::move(openSocket)) {}

bool EchoClient::echo(std::string_view data, std::uint16_t sequence) {
    const sockaddr_in target = resolve(host_);
    SocketKind kind = SocketKind::None;
    // lastSocketKind_ is recorded as soon as the socket opens, so it is set even when the send
    // fails afterwards.
    const Socket socket(openIcmpSocket(openSocket_, kind));
    lastSocketKind_ = kind;
    const bool raw = kind == SocketKind::Raw;
    // A datagram socket gets identifier 0, because its system replaces the identifier anyway.
    const std::uint16_t identifier = raw ? nextRawIdentifier() : 0;
    const std::vector<std::uint8_t> request = icmp::echoRequest(identifier, sequence, data, kPacketSize);

    // The deadline is taken before sending, so the time-out covers the send and the wait together.
    const auto deadline = Clock::now() + receiveTimeout_;
    const ssize_t sent = ::sendto(socket.fd(), request.data(), request.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&target), sizeof target);
    if (sent < 0) {
        const int error = errno;
        // An unreachable host or network reported when sending counts as no answer rather than as
        // an error, just as errors read in awaitReply do.
        if (isUnreachable(error))
            return false;
        throw EchoError("Cannot send an echo request to \"" + host_ + "\": " + systemReason(error));
    }
    return awaitReply(socket.fd(), raw, request, identifier, deadline);
}

}  // namespace velmora
