#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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
    std::string cobId;        // the stored text of Cob_Id
    int format = 11;          // 11 or 29 bits, by the frame check's comparison of Type
    int dimension = 0;        // data bytes the map reads for it (0 .. 8): Dimension, as kept
    std::string mnemonic;     // the stored text of Mnemonic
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

// An identifier as the map and its exports show it: "0x" and upper-case hex digits
// without leading zeros, or the stored text when it is not a number (or negative).
std::string cobIdText(const std::string& stored);

// The grids of an array, in the window, on the printable page and in the text export,
// show 16 positions a line.
inline constexpr int kGridColumns = 16;

// Positions the map can show of an array of `size` bytes: a file holds at most 65534
// (65535 is "not mapped").
std::int32_t positionsShown(std::int32_t size);

// A problem of a byte-map position: only those name a data byte.
bool isPositionProblem(const FileProblem& problem);

// The positions of an array with the index of their first use: what a grid needs to
// show a cell without searching.
class PositionIndex {
public:
    PositionIndex() = default;
    explicit PositionIndex(const ArrayMapSide& side);

    int shownPositions() const { return static_cast<int>(first_.size()); }
    // The first use of a position of the grid and how many there are.
    const ArrayUse* firstUse(int position) const;
    std::size_t userCount(int position) const;
    // Every use of a position of the grid, by frame row and data byte.
    std::span<const ArrayUse> users(int position) const;

private:
    const ArrayMapSide* side_ = nullptr;
    std::vector<std::uint32_t> first_;  // index into side_->uses, or kNone
    std::vector<std::uint16_t> count_;
};

}  // namespace velmora

// The exports and automatic mapping have headers of their own; included here until every
// user of the map's header names what it uses.
#include "map/array_map_export.h"
#include "map/automap.h"
