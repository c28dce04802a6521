#pragma once
#include <string>

#include "map/array_map.h"

namespace velmora {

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

}  // namespace velmora
