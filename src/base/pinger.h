#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

// A host that cannot be used, or no ICMP socket to send with. The text says which
// and why.
class EchoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The system does not let this program send ICMP echo requests: neither a datagram
// ICMP socket (unprivileged ping, for the groups in net.ipv4.ping_group_range) nor a
// raw one (the capability CAP_NET_RAW) may be opened. No fault of the address.
class EchoNotPermitted : public EchoError {
public:
    using EchoError::EchoError;
};

// What the update dialog's address check needs of an ICMP echo client: the echo
// client (device/echo_client.h) in the product, a double in tests. It lies in the
// foundation so that the windows' context (ui/app_context_qt.h) can hold one.
class Pinger {
public:
    virtual ~Pinger() = default;
    // The host of the following echoes: an IPv4 address or a name, resolved anew at
    // every echo.
    virtual void setHost(const std::string& host) = 0;
    // Sends one echo request carrying `data` with the sequence number `sequence` and
    // waits for its reply at most the receive time-out. True when the reply came.
    // Throws EchoError for a host that cannot be resolved, a request that cannot be
    // sent, or when no ICMP socket is available; EchoNotPermitted when the system
    // does not allow this program one.
    virtual bool echo(std::string_view data, std::uint16_t sequence) = 0;
};

}  // namespace velmora
