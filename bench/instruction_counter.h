#pragma once
// Instructions retired in user space, counted by the processor where the system lets
// a program read its counters (perf_event_open). Many virtual machines have none: the
// benchmarks then report times only, and instruction figures come from
// valgrind --tool=callgrind run by hand.
#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace velmora::bench {

class InstructionCounter {
public:
    // `withChildren`: also count the processes this one starts from now on.
    explicit InstructionCounter(bool withChildren = false) {
        perf_event_attr attributes{};
        attributes.type = PERF_TYPE_HARDWARE;
        attributes.size = sizeof attributes;
        attributes.config = PERF_COUNT_HW_INSTRUCTIONS;
        attributes.disabled = 1;
        attributes.exclude_kernel = 1;
        attributes.exclude_hv = 1;
        attributes.inherit = withChildren ? 1 : 0;
        fd_ = static_cast<int>(::syscall(SYS_perf_event_open, &attributes, 0, -1, -1, 0));
    }
    ~InstructionCounter() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;

    bool available() const { return fd_ >= 0; }

    void start() {
        if (fd_ < 0)
            return;
        ::ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
        ::ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }

    void stop() {
        if (fd_ < 0)
            return;
        ::ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
        std::uint64_t value = 0;
        if (::read(fd_, &value, sizeof value) == static_cast<ssize_t>(sizeof value))
            total_ += value;
    }

    // Adds the average per iteration to the benchmark's output, when counted.
    void report(benchmark::State& state) const {
        if (fd_ >= 0 && state.iterations() > 0)
            state.counters["instructions"] =
                benchmark::Counter(static_cast<double>(total_) / static_cast<double>(state.iterations()));
    }

private:
    int fd_ = -1;
    std::uint64_t total_ = 0;
};

}  // namespace velmora::bench
