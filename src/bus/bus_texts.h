#pragma once

namespace velmora {

// The texts of the bus's logic (the traffic check and learning frames from the bus),
// from this entry on (see builtin_texts). They open the bus's block 2700–2799; the bus
// window's own texts follow them.
inline constexpr int kBusTextBase = 2700;
namespace bus_text {
inline constexpr int kCobId = 2700;            // "COB ID "
inline constexpr int k11Bits = 2701;           // " (11 bits)"
inline constexpr int k29Bits = 2702;           // " (29 bits)"
inline constexpr int kErrorPrefix = 2703;      // "Error!! "
inline constexpr int kWarningPrefix = 2704;    // "Warning!! "
inline constexpr int kNeverSeen = 2705;
inline constexpr int kOnlyAs29Bits = 2706;
inline constexpr int kOnlyAs11Bits = 2707;
inline constexpr int kArrivesWith = 2708;
inline constexpr int kDataBytesDimension = 2709;
inline constexpr int kDataBytes = 2710;
inline constexpr int kDataByte = 2711;
inline constexpr int kTo = 2712;
inline constexpr int kWouldBeDropped = 2713;
inline constexpr int kWouldStayUnfilled = 2714;
inline constexpr int kTimeOut = 2715;
inline constexpr int kShorterThanGap = 2716;
inline constexpr int kWouldTimeOut = 2717;
inline constexpr int kMoreThanTenPeriods = 2718;
inline constexpr int kNoticedLate = 2719;
inline constexpr int kTwoTransmitters = 2720;
inline constexpr int kNotePrefix = 2721;       // "Note: "
inline constexpr int kNoRowTakes = 2722;
inline constexpr int kTooManyToLearn = 2723;
inline constexpr int kOnly = 2724;
inline constexpr int kFitInReceiveList = 2725;
inline constexpr int kNothingToLearn = 2726;
inline constexpr int kNotLearnedNoData = 2727;
inline constexpr int kNotLearnedNoClassicData = 2728;
inline constexpr int kNotOnTheBus = 2729;
inline constexpr int kAlreadyInList = 2730;
inline constexpr int kLast = 2730;
}  // namespace bus_text

}  // namespace velmora
