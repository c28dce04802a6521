#pragma once

// The numbers of the text table's entries, by window: one namespace per window (one
// per dialog the two frame lists share, and one per dialog the two byte maps share).
// The built-in English table (builtin_texts.cpp) lists its entries under these names
// and the windows and checks ask for them by the same names, so a number lives in one
// place only. The blocks of 100 per window and the numbers themselves are those of the
// language files: a number never changes its meaning.
namespace velmora {

// Main window TFVelmoraeFirmWare. 21-29, 35-47 and 56-59 belong to the hidden buttons
// of the sibling products, 34 is unused.
namespace main_window_text {
inline constexpr int kBegin = 0;
inline constexpr int kStep1 = 1;
inline constexpr int kStep2 = 2;
inline constexpr int kStep3 = 3;
inline constexpr int kStep4 = 4;
inline constexpr int kStep5 = 5;
inline constexpr int kStep6 = 6;
inline constexpr int kStep7 = 7;
inline constexpr int kStep8 = 8;
inline constexpr int kNoConfiguration = 9;
inline constexpr int kNoConfigurationHint = 10;
inline constexpr int kOpenedConfiguration = 11;
inline constexpr int kInformationHint = 12;
inline constexpr int kOptionsHint = 13;
inline constexpr int kCloseHint = 14;
inline constexpr int kNewConfiguration = 15;
inline constexpr int kOpenConfiguration = 16;
inline constexpr int kUpdateDevice = 17;
inline constexpr int kProjectNotValid = 18;
inline constexpr int kNewVersion = 19;
inline constexpr int kSetCommunication = 20;
inline constexpr int kNewConfigurationHint = 30;
inline constexpr int kOpenConfigurationHint = 31;
inline constexpr int kSetCommunicationHint = 32;
inline constexpr int kUpdateDeviceHint = 33;
inline constexpr int kReceiveFrames = 48;
inline constexpr int kReceiveInfo = 49;
inline constexpr int kSendFrames = 50;
inline constexpr int kSendInfo = 51;
inline constexpr int kReceiveFramesHint = 52;
inline constexpr int kReceiveInfoHint = 53;
inline constexpr int kSendFramesHint = 54;
inline constexpr int kSendInfoHint = 55;
inline constexpr int kStep9 = 60;
inline constexpr int kSettingsUnreadable = 61;
inline constexpr int kSettingsNotSaved = 62;
}  // namespace main_window_text

// New-configuration dialog TFNew_Project and its check of the name.
namespace new_project_text {
inline constexpr int kCaption = 100;
inline constexpr int kDescription = 101;
inline constexpr int kName = 102;
inline constexpr int kOk = 103;
inline constexpr int kCancel = 104;
inline constexpr int kNameNotCreated = 105;
inline constexpr int kNameExists = 106;
inline constexpr int kNameEmpty = 107;
inline constexpr int kNameHint = 108;
inline constexpr int kOkHint = 109;
inline constexpr int kCancelHint = 110;
}  // namespace new_project_text

// Open-configuration dialog TFOpenConf.
namespace open_conf_text {
inline constexpr int kCaption = 200;
inline constexpr int kDescription = 201;
inline constexpr int kList = 202;
inline constexpr int kOk = 203;
inline constexpr int kCancel = 204;
inline constexpr int kListHint = 205;
inline constexpr int kOkHint = 206;
inline constexpr int kCancelHint = 207;
}  // namespace open_conf_text

// Options dialog TFSoftOptions. 319 and 320 belong to the page that this product never
// shows.
namespace options_text {
inline constexpr int kCaption = 300;
inline constexpr int kDescription = 301;
inline constexpr int kLanguagePage = 302;
inline constexpr int kConnectionPage = 303;
inline constexpr int kSelectedLanguage = 304;
inline constexpr int kPage = 305;
inline constexpr int kPageOf = 306;
inline constexpr int kPrevious = 307;
inline constexpr int kNext = 308;
inline constexpr int kEnableInternet = 309;
inline constexpr int kCheckAtStart = 310;
inline constexpr int kCheckNow = 311;
inline constexpr int kOk = 312;
inline constexpr int kCancel = 313;
inline constexpr int kNewVersion = 314;
inline constexpr int kNoUpdate = 315;
// "Do you want to change the Language from <old> to <new>?"
inline constexpr int kChangeLanguageFrom = 316;
inline constexpr int kChangeLanguageTo = 317;
inline constexpr int kChangeLanguageEnd = 318;
inline constexpr int kSettingsPage = 321;
inline constexpr int kEnterJumps = 322;
inline constexpr int kDoubleClickAutoSize = 323;
}  // namespace options_text

// Communication dialog TFParGen and the check of ParGen.xml (blocks 400 and 500). The
// entries not named serve the groups of the other converters of the family.
namespace par_gen_text {
inline constexpr int kCaption = 400;
inline constexpr int kDescription = 401;
inline constexpr int kOk = 402;
inline constexpr int kCancel = 403;
inline constexpr int kEtherNetIpGroup = 404;
inline constexpr int kIpAddress = 405;
inline constexpr int kSubnetMask = 406;
inline constexpr int kGateway = 407;
inline constexpr int kPort = 408;
inline constexpr int kBytesIn = 409;
inline constexpr int kBytesOut = 410;
inline constexpr int kCollapse = 443;
inline constexpr int kExpand = 444;
// The range messages of the four octets of an address: octet 1, then octets 2 to 4.
inline constexpr int kIpRange = 445;
inline constexpr int kMaskRange = 449;
inline constexpr int kGatewayRange = 453;
inline constexpr int kPortFixed = 457;
inline constexpr int kBytesInRange = 458;
inline constexpr int kBytesOutRange = 459;
inline constexpr int kExitWithoutSaving = 474;
inline constexpr int kCanGroup = 532;
inline constexpr int kBaudRate = 533;
}  // namespace par_gen_text

// Update dialog TFBootTCP.
namespace update_text {
inline constexpr int kCaption = 1700;
inline constexpr int kAddressPrompt = 1701;
inline constexpr int kCheckConnection = 1702;
inline constexpr int kPing = 1703;
inline constexpr int kCancel = 1704;
inline constexpr int kNext = 1705;
inline constexpr int kUpdateOptions = 1706;
inline constexpr int kFirmware = 1707;
inline constexpr int kReadFirmware = 1708;
inline constexpr int kConfiguration = 1709;
inline constexpr int kReadConfiguration = 1710;
inline constexpr int kExecuteUpdate = 1711;
inline constexpr int kDeviceFound = 1712;
inline constexpr int kDeviceNotFound = 1713;
inline constexpr int kCheckError = 1714;
inline constexpr int kNotChecked = 1715;
inline constexpr int kUpdaterNotStarted = 1716;
inline constexpr int kEchoNotPermitted = 1717;
}  // namespace update_text

// The row copy and paste the frame tables share.
namespace row_text {
inline constexpr int kRowInUse = 1800;
inline constexpr int kCopyHasOtherColumns = 1801;
inline constexpr int kNothingCopied = 1802;
}  // namespace row_text

// The two frame lists TFCAN_Rec_Frames and TFCAN_Send_Frame: one dialog and one check,
// each list with the same texts in its own block.
namespace frame_list_text {
struct Numbers {
    int caption;
    int description;
    int ok;
    int cancel;
    int deleteRow;
    int insertRow;
    int firstHeader;  // "N", then one heading per column
    // The check's message: the row's number between errorRow and the rule it breaks.
    int errorRow;
    int typeInvalid;
    int id11OutOfRange;
    int id29OutOfRange;
    int dimensionOutOfRange;
    int timeOutOfRange;
    int deleteQuestion;
    int dropBelowEmptyQuestion;
};
inline constexpr Numbers kReceive{.caption = 1900,
                                  .description = 1901,
                                  .ok = 1902,
                                  .cancel = 1903,
                                  .deleteRow = 1904,
                                  .insertRow = 1905,
                                  .firstHeader = 1906,  // to 1911: six columns
                                  .errorRow = 1912,
                                  .typeInvalid = 1913,
                                  .id11OutOfRange = 1914,
                                  .id29OutOfRange = 1915,
                                  .dimensionOutOfRange = 1916,
                                  .timeOutOfRange = 1917,
                                  .deleteQuestion = 1918,
                                  .dropBelowEmptyQuestion = 1919};
inline constexpr Numbers kSend{.caption = 2100,
                               .description = 2101,
                               .ok = 2102,
                               .cancel = 2103,
                               .deleteRow = 2104,
                               .insertRow = 2105,
                               .firstHeader = 2106,  // to 2112: seven columns
                               .errorRow = 2113,
                               .typeInvalid = 2114,
                               .id11OutOfRange = 2115,
                               .id29OutOfRange = 2116,
                               .dimensionOutOfRange = 2117,
                               .timeOutOfRange = 2118,
                               .deleteQuestion = 2119,
                               .dropBelowEmptyQuestion = 2120};
}  // namespace frame_list_text

// The two byte maps TF_Rec_Info and TF_Sen_Info: one dialog, each map with the same
// texts in its own block.
namespace byte_map_text {
struct Numbers {
    int caption;
    int description;
    int ok;
    int cancel;
    int cobIdList;
    int bytes;
    int firstByteCaption;  // data byte 1, then data bytes 2 to 8
    int arrayCaption;
    int notInUse;
    int firstRangeError;  // data byte 1, then data bytes 2 to 8
    int orNone;           // after the largest position of a range message
};
inline constexpr Numbers kReceive{.caption = 2000,
                                  .description = 2001,
                                  .ok = 2002,
                                  .cancel = 2003,
                                  .cobIdList = 2004,
                                  .bytes = 2005,
                                  .firstByteCaption = 2006,
                                  .arrayCaption = 2014,
                                  .notInUse = 2015,
                                  .firstRangeError = 2016,
                                  .orNone = 2024};
inline constexpr Numbers kSend{.caption = 2200,
                               .description = 2201,
                               .ok = 2202,
                               .cancel = 2203,
                               .cobIdList = 2204,
                               .bytes = 2205,
                               .firstByteCaption = 2206,
                               .arrayCaption = 2214,
                               .notInUse = 2215,
                               .firstRangeError = 2216,
                               .orNone = 2224};
// The receive map's double-use message, in the order its pieces are joined.
inline constexpr int kDoubleUsePosition = 2025;
inline constexpr int kDoubleUseVisitedFrame = 2026;
inline constexpr int kDoubleUseVisitedByte = 2027;
inline constexpr int kDoubleUseOwnerFrame = 2028;
inline constexpr int kDoubleUseOwnerByte = 2029;
}  // namespace byte_map_text

// The array map TFArrayMap, its printable page and its button in the main window.
namespace array_map_text {
inline constexpr int kCaption = 2500;
inline constexpr int kDescription = 2501;
inline constexpr int kMainButton = 2502;
inline constexpr int kMainButtonHint = 2503;
inline constexpr int kInputArray = 2504;
inline constexpr int kOutputArray = 2505;
inline constexpr int kFind = 2506;
inline constexpr int kFindPlaceholder = 2507;
inline constexpr int kShow = 2508;
inline constexpr int kShowAll = 2509;
inline constexpr int kShowMapped = 2510;
inline constexpr int kShowFree = 2511;
inline constexpr int kShowProblems = 2512;
inline constexpr int kFrames = 2513;
inline constexpr int kCobId = 2514;
inline constexpr int kFormat = 2515;
inline constexpr int kBytes = 2516;
inline constexpr int kMnemonic = 2517;
inline constexpr int kProblemList = 2518;
inline constexpr int kAssign = 2519;
inline constexpr int kExport = 2520;
inline constexpr int kClose = 2521;
inline constexpr int kBits = 2522;
inline constexpr int kByte = 2523;
inline constexpr int kFree = 2524;
inline constexpr int kFrame = 2525;
inline constexpr int kDataByte = 2526;
inline constexpr int kDoubleUseNote = 2527;
inline constexpr int kFanOutNote = 2528;
inline constexpr int kBeyondEntry = 2529;
inline constexpr int kUnmappedEntry = 2530;
inline constexpr int kDoubleUseEntry = 2531;
inline constexpr int kFanOutEntry = 2532;
inline constexpr int kAssignQuestion = 2533;
inline constexpr int kAssigned = 2534;
inline constexpr int kNothingToAssign = 2535;
inline constexpr int kTooFewFree = 2536;
inline constexpr int kMendFirst = 2537;
inline constexpr int kExportTitle = 2538;
inline constexpr int kCsvFilter = 2539;
inline constexpr int kPdfFilter = 2540;
inline constexpr int kPageTitle = 2541;
inline constexpr int kArrayColumn = 2542;
inline constexpr int kPositionColumn = 2543;
inline constexpr int kRowColumn = 2544;
inline constexpr int kTypeColumn = 2545;
inline constexpr int kDataByteColumn = 2546;
inline constexpr int kStateColumn = 2547;
inline constexpr int kStateOk = 2548;
inline constexpr int kStateDoubleUse = 2549;
inline constexpr int kStateFanOut = 2550;
inline constexpr int kStateOutOfRange = 2551;
inline constexpr int kPage = 2552;
inline constexpr int kPageOf = 2553;
inline constexpr int kSummaryBytes = 2554;
inline constexpr int kSummaryUsed = 2555;
inline constexpr int kSummaryFree = 2556;
inline constexpr int kInputName = 2557;
inline constexpr int kOutputName = 2558;
}  // namespace array_map_text

// The DBC import (the frame lists' import button, the message picker TFDbc_Picker and
// its refusals) and the DBC export of the array map.
namespace dbc_text {
inline constexpr int kImportButton = 2600;
inline constexpr int kPickerCaption = 2601;
inline constexpr int kPickerDescription = 2602;
inline constexpr int kOk = 2603;
inline constexpr int kCancel = 2604;
inline constexpr int kFilter = 2605;
inline constexpr int kSelectAllShown = 2606;
inline constexpr int kTimeoutFactor = 2607;
// Name, then Identifier, Format, Length, Cycle Time, Transmitter, Note.
inline constexpr int kFirstColumn = 2608;
inline constexpr int kColumnCount = 7;
inline constexpr int k11Bits = 2615;
inline constexpr int k29Bits = 2616;
inline constexpr int kLengthPrefix = 2617;
inline constexpr int kLengthAboveEight = 2618;
inline constexpr int kCanFd = 2619;
inline constexpr int kIdentifier11OutOfRange = 2620;
inline constexpr int kIdentifier29OutOfRange = 2621;
inline constexpr int kReceiveNeedsData = 2622;
inline constexpr int kTimeoutTooLong = 2623;
inline constexpr int kCycleTooLong = 2624;
inline constexpr int kTooManyChosen = 2625;
inline constexpr int kOnly = 2626;
inline constexpr int kFitInTable = 2627;
inline constexpr int kFileFilter = 2628;
inline constexpr int kAllFilesFilter = 2629;
inline constexpr int kOpenFileCaption = 2630;
inline constexpr int kShown = 2631;
inline constexpr int kChosen = 2632;
inline constexpr int kFilterHint = 2633;
inline constexpr int kImportHint = 2634;
inline constexpr int kNoMessage = 2635;
inline constexpr int kExportButton = 2636;
inline constexpr int kExportHint = 2637;
inline constexpr int kSaveFileCaption = 2638;
inline constexpr int kWrittenWithout = 2639;
// The reader's warnings: "<file>, line <n>: skipped <what> (<problem>)".
inline constexpr int kWarningLine = 2640;
inline constexpr int kWarningLines = 2641;
inline constexpr int kWarningLinesTo = 2642;
inline constexpr int kWarningSkipped = 2643;
inline constexpr int kSkippedEntry = 2644;
inline constexpr int kSkippedMessage = 2645;
inline constexpr int kSkippedWithSignals = 2646;
inline constexpr int kSkippedSignal = 2647;
inline constexpr int kSkippedText = 2648;
inline constexpr int kMoreWarnings = 2649;
}  // namespace dbc_text

// The bus's logic: the traffic check's findings and the receive frames learned from the
// bus. They open the bus's block 2700-2799; the bus window's own texts follow them.
namespace bus_text {
inline constexpr int kCobId = 2700;
inline constexpr int k11Bits = 2701;
inline constexpr int k29Bits = 2702;
inline constexpr int kErrorPrefix = 2703;
inline constexpr int kWarningPrefix = 2704;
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
inline constexpr int kNotePrefix = 2721;
inline constexpr int kNoRowTakes = 2722;
inline constexpr int kTooManyToLearn = 2723;
inline constexpr int kOnly = 2724;
inline constexpr int kFitInReceiveList = 2725;
inline constexpr int kNothingToLearn = 2726;
inline constexpr int kNotLearnedNoData = 2727;
inline constexpr int kNotLearnedNoClassicData = 2728;
inline constexpr int kNotOnTheBus = 2729;
inline constexpr int kAlreadyInList = 2730;
}  // namespace bus_text

// Bus window TFBusMonitor and its button in the main window (2752, 2753): the second
// half of the bus's block. The window also shows the array map's words for the arrays,
// the identifier, the format, the CSV filter and Close, the DBC import's for the length,
// the identifier widths and all files, and the communication dialog's "Baudrate".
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
