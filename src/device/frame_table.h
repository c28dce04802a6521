#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/project_folder.h"
#include "device/bank_layout.h"
#include "device/device_parameters.h"
#include "frames/project_files.h"

namespace velmora {

using FrameTable = std::array<FrameEntry, kFrameEntryCount>;

// Every entry empty: zero fields, all eight positions not mapped.
void Clear_Frame_Table(FrameTable& table);

// Fills the table from the project's four frame files, receive frames first, and stores
// the number of filled entries as FrameCount in the parameter record; returns it.
// Throws FileError for an unreadable or malformed file and CompileError for content
// that cannot be compiled (the message names the file, row and attribute).
int Read_Frames(FrameTable& table, DeviceParameters& parameters, const ProjectFiles& files);

// The kBank2Size-byte image of the table, each entry in its layout (bank_layout.h).
std::vector<std::uint8_t> Build_Frame_Image(const FrameTable& table);

// One entry and its kFrameEntrySize bytes in the image, both ways.
void encodeFrameEntry(const FrameEntry& entry, std::uint8_t* at);
FrameEntry decodeFrameEntry(const std::uint8_t* at);

// An entry as Clear_Frame_Table leaves it: zero fields, no position mapped.
bool isEmptyFrameEntry(const FrameEntry& entry);

}  // namespace velmora
