#pragma once
#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/pinger.h"

namespace velmora {

// ICMP echo over IPv4. Uses a datagram ICMP socket where the system allows
// unprivileged ping, else a raw socket. Every echo has an identifier of its own, so
// that a late reply to an earlier echo, or a reply meant for another program, is
// never taken for the reply to this one.
class EchoClient : public Pinger {
public:
    static constexpr std::chrono::milliseconds kReceiveTimeout{400};
    // The whole ICMP message: 8 header bytes, then the data filled up with zeros.
    static constexpr std::size_t kPacketSize = 1024;

    enum class SocketKind { None, Datagram, Raw };

    // Opens a socket as ::socket does: a descriptor, or -1 with errno set. Tests hand
    // in systems that refuse.
    using SocketOpener = std::function<int(int domain, int type, int protocol)>;

    explicit EchoClient(std::chrono::milliseconds receiveTimeout = kReceiveTimeout,
                        SocketOpener openSocket = ::socket);

    void setHost(const std::string& host) override { host_ = host; }
    const std::string& host() const { return host_; }
    bool echo(std::string_view data, std::uint16_t sequence) override;

    // The kind of socket the latest echo was sent with.
    SocketKind lastSocketKind() const { return lastSocketKind_; }

private:
    std::string host_;
    std::chrono::milliseconds receiveTimeout_;
    SocketOpener openSocket_;
    SocketKind lastSocketKind_ = SocketKind::None;
};

// Whether a name server could ever resolve `host`. Texts with blanks or control
// characters, and texts of digits and full stops that are not an IPv4 address, are
// typing mistakes in the address boxes: they are refused without asking one.
bool mayNameAHost(std::string_view host);

// The parts of an echo that do not touch the network.
namespace icmp {

inline constexpr std::uint8_t kEchoReply = 0;
inline constexpr std::uint8_t kEchoRequest = 8;
inline constexpr std::size_t kHeaderSize = 8;

// The Internet checksum (one's complement of the one's complement sum of 16-bit
// words, odd length padded with a zero byte).
std::uint16_t checksum(std::span<const std::uint8_t> bytes);

// An echo request of `packetSize` bytes: header with a valid checksum, then `data`
// cut or filled up with zeros.
std::vector<std::uint8_t> echoRequest(std::uint16_t identifier, std::uint16_t sequence, std::string_view data,
                                      std::size_t packetSize);

// Whether a received packet is the reply to `request`. Raw sockets deliver the IP
// header in front of the ICMP message. A datagram socket's system replaces the
// identifier with its own and delivers only the replies that carry it, so no
// identifier is compared then.
bool isReplyTo(std::span<const std::uint8_t> packet, bool withIpHeader, std::span<const std::uint8_t> request,
               std::optional<std::uint16_t> identifier);

}  // namespace icmp
}  // namespace velmora
