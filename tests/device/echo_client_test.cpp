#include <gtest/gtest.h>
#include <linux/capability.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>

#include "device/echo_client.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = EchoClient::SocketKind;

// --- The packets -------------------------------------------------------------

TEST(IcmpPacket, ChecksumOfTheTextbookExample) {
    EXPECT_EQ(icmp::checksum(Bytes{0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7}), 0x220d);
    EXPECT_EQ(icmp::checksum(Bytes{0x00, 0x01, 0xf2}), static_cast<std::uint16_t>(~(0x0001 + 0xf200)));
}

TEST(IcmpPacket, EchoRequestCarriesTheDataFilledUpToThePacketSize) {
    const Bytes packet = icmp::echoRequest(0x1234, 7, "10.0.0.1", 1024);
    ASSERT_EQ(packet.size(), 1024u);
    EXPECT_EQ(packet[0], icmp::kEchoRequest);
    EXPECT_EQ(packet[1], 0);
    EXPECT_EQ(packet[4], 0x12);
    EXPECT_EQ(packet[5], 0x34);
    EXPECT_EQ(packet[7], 7);
    EXPECT_EQ(std::string(packet.begin() + 8, packet.begin() + 16), "10.0.0.1");
    EXPECT_TRUE(std::all_of(packet.begin() + 16, packet.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(icmp::checksum(packet), 0) << "a valid checksum sums to zero";
    EXPECT_EQ(icmp::echoRequest(1, 0, std::string(2000, 'x'), 1024).size(), 1024u) << "long data is cut";
}

// The reply a device sends to `request`: type 0, checksum left as is (not checked).
Bytes replyTo(const Bytes& request) {
    Bytes reply = request;
    reply[0] = icmp::kEchoReply;
    return reply;
}

Bytes withIpHeader(const Bytes& icmpMessage, std::size_t headerWords = 5) {
    Bytes packet(headerWords * 4, 0);
    packet[0] = static_cast<std::uint8_t>(0x40 | headerWords);
    packet.insert(packet.end(), icmpMessage.begin(), icmpMessage.end());
    return packet;
}

struct ReplyCase {
    const char* name;
    std::function<Bytes(const Bytes& request)> received;
    bool raw;
    bool matches;
};

class ReplyMatching : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyMatching, OnlyTheReplyToOurRequestCounts) {
    const Bytes request = icmp::echoRequest(0x4242, 3, "192.168.2.205", 64);
    const Bytes packet = GetParam().received(request);
    const auto identifier = GetParam().raw ? std::optional<std::uint16_t>(0x4242) : std::nullopt;
    EXPECT_EQ(icmp::isReplyTo(packet, GetParam().raw, request, identifier), GetParam().matches);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ReplyMatching, ::testing::Values(
    ReplyCase{"datagram_reply", [](const Bytes& r) { return replyTo(r); }, false, true},
    // The system of a datagram socket puts its own identifier in.
    ReplyCase{"datagram_reply_other_identifier", [](const Bytes& r) { Bytes b = replyTo(r); b[5] = 0x99; return b; }, false, true},
    ReplyCase{"raw_reply_behind_ip_header", [](const Bytes& r) { return withIpHeader(replyTo(r)); }, true, true},
    ReplyCase{"raw_reply_behind_ip_header_with_options", [](const Bytes& r) { return withIpHeader(replyTo(r), 6); }, true, true},
    // A raw socket also sees our own request on the loopback.
    ReplyCase{"own_request", [](const Bytes& r) { return withIpHeader(r); }, true, false},
    ReplyCase{"other_identifier", [](const Bytes& r) { Bytes b = replyTo(r); b[5] = 0x43; return withIpHeader(b); }, true, false},
    ReplyCase{"other_sequence", [](const Bytes& r) { Bytes b = replyTo(r); b[7] = 4; return withIpHeader(b); }, true, false},
    ReplyCase{"other_data", [](const Bytes& r) { Bytes b = replyTo(r); b[9] = 'X'; return b; }, false, false},
    ReplyCase{"truncated", [](const Bytes& r) { Bytes b = replyTo(r); b.resize(20); return b; }, false, false},
    ReplyCase{"unreachable_message", [](const Bytes& r) { Bytes b = replyTo(r); b[0] = 3; return b; }, false, false},
    ReplyCase{"empty", [](const Bytes&) { return Bytes{}; }, true, false},
    ReplyCase{"ip_header_longer_than_packet", [](const Bytes&) { return Bytes{0x4F, 0, 0, 0}; }, true, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// --- Loopback ----------------------------------------------------------------

TEST(EchoClient, LoopbackAnswersByAddressAndByName) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
        EchoClient client;
        client.setHost(host);
        EXPECT_TRUE(client.echo("127.0.0.1", 0)) << host;
        EXPECT_NE(client.lastSocketKind(), Kind::None);
    }
}

// Typing mistakes in the address boxes never reach a name server; names that might
// exist do (none of them is asked for here).
struct HostCase {
    const char* host;
    bool mayBeResolved;
};

class HostText : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostText, OnlyPossibleNamesAreLookedUp) {
    EXPECT_EQ(mayNameAHost(GetParam().host), GetParam().mayBeResolved) << '"' << GetParam().host << '"';
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, HostText, ::testing::Values(
    HostCase{"192.168.2.205", true},
    HostCase{"10.1", true},
    HostCase{"localhost", true},
    HostCase{"plc-7.example", true},
    HostCase{"0x0A.0.0.1", true},
    HostCase{"10.0.0.256", false},
    HostCase{"1.2.3.4.5", false},
    HostCase{"10..0.1", false},
    HostCase{"10. 0.0.1", false},
    HostCase{"10.0.0.1 ", false},
    HostCase{"plc\t7", false},
    HostCase{"", false}));
// clang-format on

// None of these reaches a name server: the client or the resolver refuses them itself.
class UnusableHost : public ::testing::TestWithParam<const char*> {};

TEST_P(UnusableHost, IsAnError) {
    EchoClient client;
    client.setHost(GetParam());
    try {
        client.echo("x", 0);
        FAIL() << "no error for \"" << GetParam() << "\"";
    } catch (const EchoError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam()), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UnusableHost,
                         ::testing::Values("", "10. 0.0.1", "10.0.0.256", "1.2.3.4.5", "x..y"));

// --- Networks of our own -------------------------------------------------------

// --- A system that refuses the sockets ------------------------------------------

// Opens no socket: each kind of socket fails with its own error number.
EchoClient::SocketOpener refusing(int datagramError, int rawError) {
    return [=](int, int type, int) {
        errno = (type & SOCK_RAW) == SOCK_RAW ? rawError : datagramError;
        return -1;
    };
}

struct RefusalCase {
    const char* name;
    const char* host;
    int datagramError;
    int rawError;
    bool notPermitted;  // else an error of another kind
};

class RefusedSockets : public ::testing::TestWithParam<RefusalCase> {};

// Only a system that refuses this program both kinds of ICMP socket is "not
// permitted"; every other failure stays an error of the echo.
TEST_P(RefusedSockets, NotPermittedOnlyWhenTheSystemRefusesBothKinds) {
    const RefusalCase& c = GetParam();
    EchoClient client(EchoClient::kReceiveTimeout, refusing(c.datagramError, c.rawError));
    client.setHost(c.host);
    try {
        client.echo(c.host, 0);
        FAIL() << "the echo went through";
    } catch (const EchoNotPermitted& error) {
        EXPECT_TRUE(c.notPermitted) << error.what();
        EXPECT_NE(std::string(error.what()).find("not allow"), std::string::npos) << error.what();
    } catch (const EchoError& error) {
        EXPECT_FALSE(c.notPermitted) << error.what();
    }
    EXPECT_EQ(client.lastSocketKind(), Kind::None);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, RefusedSockets, ::testing::Values(
    // Outside ping_group_range and without CAP_NET_RAW, as Linux says it.
    RefusalCase{"group_outside_range_no_capability", "127.0.0.1", EACCES, EPERM, true},
    RefusalCase{"both_eperm", "127.0.0.1", EPERM, EPERM, true},
    RefusalCase{"both_eacces", "127.0.0.1", EACCES, EACCES, true},
    RefusalCase{"out_of_descriptors", "127.0.0.1", EMFILE, EMFILE, false},
    RefusalCase{"raw_out_of_memory", "127.0.0.1", EACCES, ENOBUFS, false},
    RefusalCase{"datagram_not_supported", "127.0.0.1", EPROTONOSUPPORT, EPERM, false},
    // A wrong address is said as such, whatever the sockets would do.
    RefusalCase{"wrong_address_first", "10.0.0.256", EACCES, EPERM, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// What an echo did inside a network namespace made for it.
struct Outcome {
    int answered = -1;  // 1 answered, 0 not, -1 raised an error, -2 not permitted
    Kind kind = Kind::None;
    long waitedMs = 0;
};

bool writeFile(const char* file, const char* text) {
    std::ofstream out(file);
    out << text;
    return static_cast<bool>(out.flush());
}

bool loopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

bool dropRawSockets() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    data[0].effective &= ~(1u << CAP_NET_RAW);
    data[0].permitted &= ~(1u << CAP_NET_RAW);
    return ::syscall(SYS_capset, &header, data) == 0;
}

struct Network {
    const char* pingGroups;  // who may open datagram ICMP sockets
    bool ignoreEchoes;
    bool rawAllowed;
};

// Runs one echo to 127.0.0.1 in a child process with a network namespace of its
// own, so that its settings touch nothing else. Nothing when namespaces are not
// available here.
std::optional<Outcome> echoInOwnNetwork(const Network& network) {
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::unshare(CLONE_NEWNET) != 0 || !loopbackUp() ||
            !writeFile("/proc/sys/net/ipv4/ping_group_range", network.pingGroups) ||
            !writeFile("/proc/sys/net/ipv4/icmp_echo_ignore_all", network.ignoreEchoes ? "1" : "0") ||
            (!network.rawAllowed && !dropRawSockets()))
            ::_exit(1);
        Outcome outcome;
        EchoClient client;
        client.setHost("127.0.0.1");
        const auto start = std::chrono::steady_clock::now();
        try {
            outcome.answered = client.echo("127.0.0.1", 0) ? 1 : 0;
        } catch (const EchoNotPermitted&) {
            outcome.answered = -2;
        } catch (const EchoError&) {
            outcome.answered = -1;
        }
        outcome.waitedMs = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count());
        outcome.kind = client.lastSocketKind();
        const bool told = ::write(channel[1], &outcome, sizeof outcome) == sizeof outcome;
        ::_exit(told ? 0 : 1);
    }
    ::close(channel[1]);
    Outcome outcome;
    const bool got = child > 0 && ::read(channel[0], &outcome, sizeof outcome) == sizeof outcome;
    ::close(channel[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    if (!got)
        return std::nullopt;
    return outcome;
}

struct NetworkCase {
    const char* name;
    Network network;
    int answered;
    Kind kind;
};

class EchoInOwnNetwork : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(EchoInOwnNetwork, UsesTheSocketTheSystemAllows) {
    const std::optional<Outcome> outcome = echoInOwnNetwork(GetParam().network);
    if (!outcome)
        GTEST_SKIP() << "no network namespaces here";
    EXPECT_EQ(outcome->answered, GetParam().answered);
    EXPECT_EQ(outcome->kind, GetParam().kind);
    // A silent device is given the whole receive time-out.
    if (GetParam().answered == 0) {
        EXPECT_GE(outcome->waitedMs, EchoClient::kReceiveTimeout.count());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, EchoInOwnNetwork, ::testing::Values(
    NetworkCase{"datagram", {"0 2147483647", false, true}, 1, Kind::Datagram},
    NetworkCase{"raw", {"1 0", false, true}, 1, Kind::Raw},
    NetworkCase{"silent_datagram", {"0 2147483647", true, true}, 0, Kind::Datagram},
    NetworkCase{"silent_raw", {"1 0", true, true}, 0, Kind::Raw},
    // Neither unprivileged ping nor CAP_NET_RAW: not permitted, no address fault.
    NetworkCase{"no_socket", {"1 0", false, false}, -2, Kind::None}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace velmora
