/*
 * Plans and writes automatic positions for one array's unmapped data bytes. planAutomap copies the
 * byte map, notes the first problem that blocks writing, marks the positions in use, and compares
 * free positions with the bytes needing one. Only a writable plan gets assignments: the lowest
 * free positions, in the order of side.unmapped. automap writes the byte-map file only for a
 * writable plan that assigned something, and automapRefusal gives a plan's refusal in words.
 */
#include "map/automap.h"

#include <algorithm>

#include "frames/byte_maps.h"
#include "frames/project_files.h"

namespace velmora {
namespace {

// What keeps the map from being rewritten: an unreadable position (its text would be
// lost), a frame list without its list element or a frame whose number of data bytes
// cannot be read (the map would be written for frames that only look empty).
bool blocksWriting(const FileProblem& problem) {
    return isPositionProblem(problem) || problem.row == 0 || problem.attribute == kDimensionAttribute;
}

}  // namespace

AutomapPlan planAutomap(const ArrayMapSide& side) {
    AutomapPlan plan;
    plan.records = side.records;
    const auto blocking = std::find_if(side.problems.begin(), side.problems.end(), blocksWriting);
    if (blocking != side.problems.end())
        plan.blockedBy = blocking->message;
    const std::int32_t shown = positionsShown(side.size);
    std::vector<bool> used(static_cast<std::size_t>(shown), false);
    // Only positions inside the shown range are marked. Uses beyond it neither take up a free
    // position nor are moved.
    for (const ArrayUse& use : side.uses)
        if (use.position < shown)
            used[use.position] = true;
    plan.free = static_cast<std::size_t>(std::count(used.begin(), used.end(), false));
    plan.needed = side.unmapped.size();
    // A writable plan has no missing positions, so the search for a free position below always
    // finds one inside `used`.
    if (!plan.canWrite())
        return plan;
    std::size_t next = 0;
    for (const UnmappedByte& byte : side.unmapped) {
        // next only ever moves up, so positions are handed out in ascending order. With 0, 1 and 3
        // used, two unmapped bytes get 2 and 4.
        while (used[next])
            ++next;
        used[next] = true;
        const auto position = static_cast<std::uint16_t>(next);
        // frameRow and dataByte are 1-based, hence the − 1 for the record and for the PosB index.
        plan.records[byte.frameRow - 1].PosB[static_cast<std::size_t>(byte.dataByte - 1)] = position;
        plan.assigned.push_back({byte.frameRow, byte.dataByte, position});
    }
    return plan;
}

std::string automapRefusal(const ArrayMapSide& side, const AutomapPlan& plan) {
    if (plan.blockedBy)
        return "Nothing assigned: " + *plan.blockedBy;
    if (plan.missing() > 0)
        return "Nothing assigned: the " + std::string(arrayName(side.side)) + " array of " +
               std::to_string(side.size) + " bytes has " + std::to_string(plan.free) +
               " free positions for " + std::to_string(plan.needed) + " unmapped data bytes, " +
               std::to_string(plan.missing()) + " missing";
    return {};
}

AutomapPlan automap(const ArrayMapSide& side, const ProjectFiles& files) {
    AutomapPlan plan = planAutomap(side);
    const ByteMapKind& kind = byteMapKindOf(side.side);
    // With nothing assigned the file is left untouched, even when the plan could be written.
    if (plan.canWrite() && !plan.assigned.empty())
        saveByteMap(kind, plan.records, files.*kind.infoFile);
    return plan;
}

AutomapPlan automap(ArraySide side, const ProjectFiles& files) {
    return automap(readArrayMapSide(side, files), files);
}

}  // namespace velmora
