#pragma once
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "base/save_file.h"

namespace velmora::testing {

// The system's steps of a save, with some of them failing: each rule names a step, a
// part of what the step is about, and the error it reports. A rename or link is about
// "FROM -> TO" (file names only), creating a temporary about its file name, writing and
// syncing about nothing (an empty part matches every call).
class FailingSaveSteps : public SaveSteps {
public:
    enum class Step { CreateTemporary, Write, Sync, Rename, Link };
    struct Rule {
        Step step;
        std::string about;
        int error;
    };

    explicit FailingSaveSteps(std::vector<Rule> rules) : rules_(std::move(rules)) {}

    int createTemporary(std::string& pattern) const override {
        return fails(Step::CreateTemporary, std::filesystem::path(pattern).filename().string())
                   ? -1
                   : SaveSteps::createTemporary(pattern);
    }
    ssize_t write(int fd, const void* data, std::size_t size) const override {
        return fails(Step::Write, "") ? -1 : SaveSteps::write(fd, data, size);
    }
    int sync(int fd) const override { return fails(Step::Sync, "") ? -1 : SaveSteps::sync(fd); }
    int rename(const std::filesystem::path& from, const std::filesystem::path& to) const override {
        return fails(Step::Rename, arrow(from, to)) ? -1 : SaveSteps::rename(from, to);
    }
    int link(const std::filesystem::path& from, const std::filesystem::path& to) const override {
        return fails(Step::Link, arrow(from, to)) ? -1 : SaveSteps::link(from, to);
    }

private:
    static std::string arrow(const std::filesystem::path& from, const std::filesystem::path& to) {
        return from.filename().string() + " -> " + to.filename().string();
    }
    bool fails(Step step, const std::string& about) const {
        for (const Rule& rule : rules_) {
            if (rule.step == step && about.find(rule.about) != std::string::npos) {
                errno = rule.error;
                return true;
            }
        }
        return false;
    }

    std::vector<Rule> rules_;
};

}  // namespace velmora::testing
