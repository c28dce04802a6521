#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace velmora::testing {

// The independent DBC reader and writer of the tests: Debian's python3-canmatrix,
// driven by tests/support/dbc_oracle.py (see there for the JSON it takes).

// Runs the oracle; false (with the reason as a test failure) when it fails, so that a
// machine without canmatrix fails the test instead of passing it unseen.
inline bool runDbcOracle(const std::string& command, const std::filesystem::path& in,
                         const std::filesystem::path& out) {
    const std::filesystem::path log = out.string() + ".log";
    const std::string line = shellQuoted(VELMORA_PYTHON3) + " " + shellQuoted(VELMORA_DBC_ORACLE) + " " +
                             command + " " + shellQuoted(in.string()) + " " + shellQuoted(out.string()) +
                             " 2>" + shellQuoted(log.string()) + " >&2";
    if (std::system(line.c_str()) == 0)
        return true;
    ADD_FAILURE() << "the DBC oracle (python3-canmatrix) failed: " << line << "\n" << readBytes(log);
    return false;
}

// A DBC file that canmatrix writes from the frames of a JSON table.
inline bool oracleWritesDbc(const std::string& framesJson, const std::filesystem::path& dbcFile) {
    const std::filesystem::path framesFile = dbcFile.string() + ".json";
    writeBytes(framesFile, framesJson);
    return runDbcOracle("write", framesFile, dbcFile);
}

// What canmatrix reads in a DBC file: "node", "message" and "signal" lines.
inline std::string oracleDescribes(const std::filesystem::path& dbcFile) {
    const std::filesystem::path description = dbcFile.string() + ".txt";
    if (!runDbcOracle("describe", dbcFile, description))
        return {};
    return readBytes(description);
}

}  // namespace velmora::testing
