#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/file_problem.h"
#include "base/project_folder.h"
#include "frames/byte_maps.h"

namespace velmora {

// The two EtherNet/IP arrays: the input array is filled from received frames
// (Receive_Info.xml), the output array feeds the frames sent (Send_Info.xml).
enum class ArraySide { Input, Output };

const ByteMapKind& byteMapKindOf(ArraySide side);
// "input" or "output", as the exports name the arrays.
const char* arrayName(ArraySide side);

// What one use of an array position is.
//   Ok         the position lies in the array and nothing else uses it
//   DoubleUse  an input position written by more than one data byte (the receive
//              map's rule, for every position a file can hold)
//   FanOut     an output position feeding more than one data byte (allowed)
//   OutOfRange the position lies at or beyond the array's size
// A position beyond the array is out of range whatever else uses it: it is not in
// the array at all.
enum class UseState { Ok, DoubleUse, FanOut, OutOfRange };

// "ok", "double_use", "fan_out", "out_of_range".
const char* stateName(UseState state);

// One frame of a list as the map shows it.
struct MapFrame {
    std::size_t row = 0;      // from 1, in file order
    std::string cobId;        // the stored text
    int format = 11;          // 11 or 29 bits, by the frame check's type comparison
    int dimension = 0;        // data bytes the map reads for it (0 .. 8)
    std::string mnemonic;     // the stored text
    bool hasProblem = false;  // something of its row the compilation refuses
};

// A data byte linked to an array position.
struct ArrayUse {
    std::uint16_t position = 0;
    std::size_t frameRow = 0;  // from 1
    int dataByte = 0;          // 1 .. 8
    UseState state = UseState::Ok;

    bool operator==(const ArrayUse&) const = default;
};

// A data byte of a frame (up to its dimension) linked to no position.
struct UnmappedByte {
    std::size_t frameRow = 0;
    int dataByte = 0;

    bool operator==(const UnmappedByte&) const = default;
};

// One array with everything the files say about it.
struct ArrayMapSide {
    ArraySide side = ArraySide::Input;
    std::int32_t size = 0;               // the array size as the byte map reads it (ParGenTexts)
    std::vector<MapFrame> frames;        // in file order
    std::vector<TRecInfo> records;       // the byte map as its reader took it, one per frame
    std::vector<ArrayUse> uses;          // by position, frame row, data byte
    std::vector<UnmappedByte> unmapped;  // by frame row, data byte
    // What the compilation refuses in the frame list and the map file, in reading
    // order. A byte whose stored position cannot be read is neither used nor
    // unmapped: it is here, with its row and byte.
    std::vector<FileProblem> problems;

    // The frame of a row (from 1), or nothing.
    const MapFrame* frame(std::size_t row) const;
    // The uses of a position, in frame row and data byte order.
    std::vector<ArrayUse> usesAt(std::uint16_t position) const;
};

struct ArrayMap {
    ArrayMapSide input;
    ArrayMapSide output;

    const ArrayMapSide& operator[](ArraySide side) const { return side == ArraySide::Input ? input : output; }
};

// What a byte map's files hold, before the map is made of them.
struct ArraySideContent {
    std::int32_t size = 0;
    std::vector<MapFrame> frames;
    std::vector<TRecInfo> records;
    std::vector<FileProblem> problems;
};

// The map of one array from what its files hold: the uses with their states, ordered,
// and the unmapped bytes.
ArrayMapSide makeArrayMapSide(ArraySide side, ArraySideContent content);

// Reads one array's files through their readers (ParGen.xml for the size, the frame
// list, the byte map), as the byte-map window and the compilation read them. Missing
// files are empty, as there. Throws FileError naming a file that exists but cannot be
// read or is not well-formed.
ArrayMapSide readArrayMapSide(ArraySide side, const ProjectFiles& files);

// Both arrays of a configuration; throws FileError as readArrayMapSide.
ArrayMap readArrayMap(const ProjectFiles& files);

// An identifier as the exports show it: "0x" and upper-case hex digits without leading
// zeros, or the stored text when it is not a number (or negative).
std::string cobIdText(const std::string& stored);

// The exports of the map.
//   csv   ";"-separated, the header line, then one line per use: input before output,
//         each by position, frame row, data byte. A field holding ";", a quote or a
//         line break is quoted, inner quotes doubled.
//   json  {"input": {...}, "output": {...}}, each with size, uses, unmapped and the
//         problems of its files.
//   text  per array a grid of 16 positions a line and the list of its problems.
inline constexpr const char* kArrayMapCsvHeader =
    "array;position;frame_row;cob_id;type;data_byte;mnemonic;state";
std::string arrayMapCsv(const ArrayMap& map);
std::string arrayMapJson(const ArrayMap& map);
std::string arrayMapText(const ArrayMap& map);

// A CSV field, quoted when it must be.
std::string csvField(const std::string& text);

// Automatic assignment of the unmapped data bytes of one array: the lowest free
// positions of the array, frames in file order and bytes ascending; a position already
// used (inside the array) is never given again, and positions beyond the array stay as
// they are.
struct Assignment {
    std::size_t frameRow = 0;
    int dataByte = 0;
    std::uint16_t position = 0;

    bool operator==(const Assignment&) const = default;
};

struct AutomapPlan {
    std::vector<Assignment> assigned;  // in assigning order
    std::vector<TRecInfo> records;     // the byte map with the assignments
    std::size_t needed = 0;            // unmapped data bytes
    std::size_t free = 0;              // free positions of the array
    // Set when the map must not be written: the frame list or the byte map holds what
    // the compilation refuses (writing would lose the stored text or map frames that
    // only look empty). The text names the first such problem.
    std::optional<std::string> blockedBy;

    std::size_t missing() const { return needed > free ? needed - free : 0; }
    bool canWrite() const { return !blockedBy && missing() == 0; }
};

AutomapPlan planAutomap(const ArrayMapSide& side);

// The refusal of a plan that cannot be written, in words, or nothing.
std::string automapRefusal(const ArrayMapSide& side, const AutomapPlan& plan);

// Plans for the map just read from `files` and, when the plan can be written and
// assigns anything, writes the byte-map file through its one writer (whole,
// atomically). Returns the plan; writes nothing when !plan.canWrite(). Throws FileError
// when the file cannot be written.
AutomapPlan automap(const ArrayMapSide& side, const ProjectFiles& files);
// The same after reading the array's files; FileError also for one that cannot be read.
AutomapPlan automap(ArraySide side, const ProjectFiles& files);

}  // namespace velmora
