#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/project_folder.h"
#include "map/array_map.h"

namespace velmora {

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
