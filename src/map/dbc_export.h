#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "base/project_folder.h"
#include "dbc/dbc_reader.h"

namespace velmora {

class TextTable;

// The node that stands for the converter in an exported DBC: it receives the receive
// frames and transmits the send frames.
inline constexpr const char* kConverterNode = "VELMORA";

// The DBC of a configuration and what it leaves out.
struct ProjectDbc {
    DbcDatabase database;
    std::vector<std::string> notes;  // frames and bytes not exported, and why
};

// Every receive and send frame the frame check accepts becomes a message: named after
// its mnemonic when that is a DBC name used by no other frame, else RX_<hex id> or
// TX_<hex id> (made unique with _2, _3, ...); bit 31 set for a 29-bit identifier (the
// check's own type comparison); length = dimension; GenMsgCycleTime for send frames
// on a timer. Every mapped data byte k becomes an unsigned 8-bit little-endian signal
// at bit (k - 1) * 8 named after its array position, IN_0017 or OUT_0042, later uses of
// the same position in file order OUT_0042_2, OUT_0042_3, ..., with a comment naming
// the array byte. The node VELMORA receives the receive frames' signals and transmits
// the send frames. Read through the files' own readers; FileError when a file cannot
// be read or lacks its list element. Frames the check refuses, rows beyond the table's
// 500 and map entries the compilation refuses are left out with a note.
ProjectDbc projectDbc(const ProjectFiles& files, const TextTable& texts);

// Writes the configuration's DBC to `file` whole and atomically and returns the notes
// of projectDbc. FileError when a project file cannot be read or `file` not written.
std::vector<std::string> exportProjectDbc(const ProjectFiles& files, const TextTable& texts,
                                          const std::filesystem::path& file);

}  // namespace velmora
