#pragma once

namespace velmora {

// Text numbers of the bus window TFBusMonitor and of its button in the main window:
// the window's block starts at 2750 (the bus's commands and checks have the block's
// first half). The window also shows texts of the array map's block (the arrays, the
// identifier, format and CSV filter, Close) and of the DBC import's (length, the
// identifier widths, all files), where the words are the same.
namespace bus_window_text {
inline constexpr int kCaption = 2750;
inline constexpr int kDescription = 2751;
inline constexpr int kMainButton = 2752;
inline constexpr int kMainButtonHint = 2753;
inline constexpr int kInterface = 2754;  // the page of a live interface, and its list
inline constexpr int kLogFile = 2755;
inline constexpr int kPlugin = 2756;
inline constexpr int kConnect = 2757;
inline constexpr int kDisconnect = 2758;
inline constexpr int kOpenLog = 2759;
inline constexpr int kSpeed = 2760;
inline constexpr int kAsFastAsPossible = 2761;
inline constexpr int kPlay = 2762;
inline constexpr int kPause = 2763;
inline constexpr int kFramesPane = 2764;
inline constexpr int kFilter = 2765;
inline constexpr int kCount = 2766;
inline constexpr int kPeriod = 2767;
inline constexpr int kLastData = 2768;
inline constexpr int kState = 2769;
inline constexpr int kReceiveRow = 2770;
inline constexpr int kSendRow = 2771;
inline constexpr int kUnknown = 2772;
inline constexpr int kLengthDiffers = 2773;
inline constexpr int kTimingOut = 2774;
inline constexpr int kNeverCame = 2775;
inline constexpr int kEvents = 2776;
inline constexpr int kTime = 2777;
inline constexpr int kEvent = 2778;
inline constexpr int kTimeOut = 2779;
inline constexpr int kRecovered = 2780;
inline constexpr int kBusError = 2781;
inline constexpr int kConnected = 2782;
inline constexpr int kDisconnected = 2783;
inline constexpr int kConnectionLost = 2784;
inline constexpr int kLogEnd = 2785;
inline constexpr int kExportEvents = 2786;
inline constexpr int kAddToReceive = 2787;
inline constexpr int kRecord = 2788;
inline constexpr int kStopRecording = 2789;
inline constexpr int kSimulateSending = 2790;
inline constexpr int kSendQuestion = 2791;
inline constexpr int kSendQuestionEnd = 2792;
inline constexpr int kFramesPerSecond = 2793;
inline constexpr int kBusLoad = 2794;
inline constexpr int kLost = 2795;
inline constexpr int kRecording = 2796;
inline constexpr int kNotRecording = 2797;
inline constexpr int kRecordingStopped = 2798;
inline constexpr int kAdded = 2799;
}  // namespace bus_window_text

}  // namespace velmora
