#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <deque>
#include <optional>

#include "device/connection_check.h"
#include "device/echo_client.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;

// Time that passes only when the check pauses or a device keeps it waiting.
class FakeClock : public CheckClock {
public:
    milliseconds now() override { return now_; }
    void pause(milliseconds span) override {
        now_ += span;
        ++pauses;
    }
    void advance(milliseconds span) { now_ += span; }
    int pauses = 0;

private:
    milliseconds now_{5000};
};

// A device that answers the echoes of a script; past its end it does what the last
// entry says. An answer comes after 1 ms, a silent echo waits the whole 400 ms.
class ScriptedDevice : public Pinger {
public:
    ScriptedDevice(FakeClock& clock, std::deque<bool> answers)
        : clock_(clock), answers_(std::move(answers)) {}

    void setHost(const std::string& host) override { hosts.push_back(host); }
    bool echo(std::string_view data, std::uint16_t sequence) override {
        data_.emplace_back(data);
        sequences.push_back(sequence);
        const bool answer = answers_.front();
        if (answers_.size() > 1)
            answers_.pop_front();
        clock_.advance(answer ? milliseconds(1) : milliseconds(400));
        return answer;
    }

    std::vector<std::string> hosts;
    std::vector<std::string> data_;
    std::vector<std::uint16_t> sequences;

private:
    FakeClock& clock_;
    std::deque<bool> answers_;
};

struct CheckCase {
    const char* name;
    std::deque<bool> answers;
    bool found;
    std::size_t echoes;
};

class ConnectionCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ConnectionCheck, LastEchoDecides) {
    FakeClock clock;
    const milliseconds start = clock.now();
    ScriptedDevice device(clock, GetParam().answers);
    EXPECT_EQ(deviceAnswers(device, "127.0.0.1", clock), GetParam().found);
    EXPECT_EQ(device.data_.size(), GetParam().echoes);
    EXPECT_EQ(clock.pauses, static_cast<int>(GetParam().echoes))
        << "one pause for the windows after each echo";
    if (!GetParam().found) {
        EXPECT_GT(clock.now() - start, kCheckDuration);
    }
}

// A silent echo takes 410 ms with its pause: the 25th ends past 10 s.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Outcomes, ConnectionCheck, ::testing::Values(
    CheckCase{"answering", {true}, true, 2},
    CheckCase{"silent", {false}, false, 25},
    CheckCase{"answering once then silent", {true, false}, false, 26},
    CheckCase{"answering late", {false, false, false, true}, true, 5},
    CheckCase{"answering every other echo", {false, true, false, true}, true, 4}),
    [](const auto& info) { std::string name = info.param.name; for (char& c : name) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_'; return name; });
// clang-format on

TEST(ConnectionCheck, SendsTheAddressAsHostAndDataWithSequenceZero) {
    FakeClock clock;
    ScriptedDevice device(clock, {true});
    deviceAnswers(device, "10.1.2.3", clock);
    EXPECT_EQ(device.hosts, std::vector<std::string>{"10.1.2.3"});
    EXPECT_EQ(device.data_, (std::vector<std::string>{"10.1.2.3", "10.1.2.3"}));
    EXPECT_EQ(device.sequences, (std::vector<std::uint16_t>{0, 0}));
}

// Each outcome of the update dialog's check has its own text: a system that does not
// permit echo requests is no address error.
TEST(ConnectionCheck, OutcomesSortTheEchoClientsErrors) {
    class Failing : public Pinger {
    public:
        explicit Failing(bool permitted) : permitted_(permitted) {}
        void setHost(const std::string&) override {}
        bool echo(std::string_view, std::uint16_t) override {
            if (!permitted_)
                throw EchoNotPermitted("The system does not allow this program to send ICMP echo requests");
            throw EchoError("Cannot resolve host");
        }

    private:
        bool permitted_;
    };
    FakeClock clock;
    Failing notPermitted(false);
    Failing wrongAddress(true);
    ScriptedDevice answering(clock, {true});
    ScriptedDevice silent(clock, {false});
    EXPECT_EQ(checkConnection(notPermitted, "10.0.0.1", clock), CheckOutcome::NotPermitted);
    EXPECT_EQ(checkConnection(wrongAddress, "10.0.0.1", clock), CheckOutcome::AddressError);
    EXPECT_EQ(checkConnection(answering, "10.0.0.1", clock), CheckOutcome::DeviceFound);
    EXPECT_EQ(checkConnection(silent, "10.0.0.1", clock), CheckOutcome::DeviceNotFound);

    // The real echo client on a system that refuses both kinds of ICMP socket.
    EchoClient refused(EchoClient::kReceiveTimeout, [](int, int type, int) {
        errno = (type & SOCK_RAW) == SOCK_RAW ? EPERM : EACCES;
        return -1;
    });
    EXPECT_EQ(checkConnection(refused, "127.0.0.1", clock), CheckOutcome::NotPermitted);
    EXPECT_EQ(checkConnection(refused, "10.0.0.256", clock), CheckOutcome::AddressError);
}

TEST(ConnectionCheck, EchoClientErrorsReachTheCaller) {
    class Unusable : public Pinger {
        void setHost(const std::string&) override {}
        bool echo(std::string_view, std::uint16_t) override { throw EchoError("Cannot resolve host"); }
    } unusable;
    FakeClock clock;
    EXPECT_THROW(deviceAnswers(unusable, "a b.c.d.e", clock), EchoError);
}

}  // namespace
}  // namespace velmora
