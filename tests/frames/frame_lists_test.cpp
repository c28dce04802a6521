/*
 * Checks the frame-list code end to end: the row check `controllo_dati` for receive and send
 * frames, the type and send-type parsers, saving lists to XML, reading them back with their
 * problem lists, and turning table rows into frames. Each check case puts a valid row 1 ahead of
 * the row under test, so every expected message names row 2. File cases write or read real bytes
 * inside a `TempDir`. Expected outputs are compared as whole strings, so any change to a message
 * text, attribute order or escaping shows up here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/xml_file.h"
#include "frames/frame_lists.h"
#include "language/text_table.h"
#include "support/english_texts.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::englishTexts;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// The only two type texts the check accepts, apart from blanks around them and letter case;
// anything else, such as "2.0C (64 bits)" or "29 bits", fails with the type message.
constexpr const char* k11 = "2.0A (11 bits)";
constexpr const char* k29 = "2.0B (29 bits)";

// ---- The data check -------------------------------------------------------------

struct ReceiveCheckCase {
    // Becomes the gtest parameter name through the lambda passed to `INSTANTIATE_TEST_SUITE_P`, so
    // each name must be a valid, unique identifier.
    const char* name;
    ReceiveFrame frame;
    std::string message;  // empty: the frame passes
};

class ReceiveCheck : public ::testing::TestWithParam<ReceiveCheckCase> {};

// The frame under test sits in row 2, behind a valid row 1.
TEST_P(ReceiveCheck, ReportsTheRowAndTheRule) {
    const ReceiveCheckCase& c = GetParam();
    // Row 1 ("1", 11 bits, 8 bytes, timeout 0) passes every rule, so any message can only come
    // from row 2.
    const std::vector<ReceiveFrame> frames{{"1", k11, "8", "0", "first"}, c.frame};
    const std::optional<std::string> message = controllo_dati(frames, englishTexts());
    // `value_or("")` maps "no problem" (an empty optional) to "", which is what passing cases
    // expect.
    EXPECT_EQ(message.value_or(""), c.message);
}

// Receive cases show the rules. A Cob-Id may be decimal or hex with "$" or "0x", and leading
// blanks are read, but a trailing blank or letter fails. "2048" fails like "0x800" because 0x7FF
// is 2047. "$FFFFFFFF" is 4294967295, above 0x1FFFFFFF (536870911). The type is checked before
// anything else. A dimension of "$8" is read as 8. The Mnemonic is never checked.
const std::string kRecType = "Error row 2!! Cob-Id Type must be 2.0A (11 bits) or 2.0B (29 bits)";
const std::string kRecId11 = "Error row 2!! CAN Cob-Id must be between 0x000 and 0x7FF";
const std::string kRecId29 = "Error row 2!! CAN Cob-Id must be between 0x000 and 0x1FFFFFFF";
// A receive frame needs 1 to 8 data bytes; send frames allow 0 (see kSendDim).
const std::string kRecDim = "Error row 2!! CAN Dimension must be between 1 and 8";
// Both ends are inclusive: 10000000 passes and 10000001 fails; an empty timeout fails like -1.
const std::string kRecTime = "Error row 2!! TimeOut must be between 0 and 10000000 ms";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, ReceiveCheck, ::testing::Values(
    ReceiveCheckCase{"Decimal385", {"385", k11, "8", "100", ""}, ""},
    ReceiveCheckCase{"Dollar181", {"$181", k11, "8", "100", ""}, ""},
    ReceiveCheckCase{"ZeroX181", {"0x181", k11, "8", "100", ""}, ""},
    ReceiveCheckCase{"Max11Bit", {"0x7FF", k11, "1", "0", ""}, ""},
    ReceiveCheckCase{"Above11BitHex", {"0x800", k11, "1", "0", ""}, kRecId11},
    ReceiveCheckCase{"Above11BitDecimal", {"2048", k11, "1", "0", ""}, kRecId11},
    ReceiveCheckCase{"Max29Bit", {"0x1FFFFFFF", k29, "1", "0", ""}, ""},
    ReceiveCheckCase{"Above29Bit", {"0x20000000", k29, "1", "0", ""}, kRecId29},
    ReceiveCheckCase{"NegativeId", {"-1", k11, "1", "0", ""}, kRecId11},
    ReceiveCheckCase{"NegativeAsHexPattern", {"$FFFFFFFF", k29, "1", "0", ""}, kRecId29},
    ReceiveCheckCase{"NonHexDigits", {"0xG1", k29, "1", "0", ""}, kRecId29},
    ReceiveCheckCase{"TrailingBlank", {"385 ", k11, "1", "0", ""}, kRecId11},
    ReceiveCheckCase{"TrailingLetter", {"385h", k11, "1", "0", ""}, kRecId11},
    ReceiveCheckCase{"LeadingBlankIsRead", {"  385", k11, "1", "0", ""}, ""},
    ReceiveCheckCase{"EmptyType", {"385", "", "8", "0", ""}, kRecType},
    ReceiveCheckCase{"BlankType", {"385", "   ", "8", "0", ""}, kRecType},
    // Only the two items are types; spacing around and letter case do not matter.
    ReceiveCheckCase{"TypeOfNoItem", {"385", "2.0C (64 bits)", "8", "0", ""}, kRecType},
    ReceiveCheckCase{"TypeTrimmedAnyCase", {"0x1FFFFFFF", " 2.0b (29 BITS) ", "8", "0", ""}, ""},
    ReceiveCheckCase{"TypeIsCheckedBeforeTheId", {"bad", "x", "bad", "bad", ""}, kRecType},
    ReceiveCheckCase{"DimensionZero", {"385", k11, "0", "0", ""}, kRecDim},
    ReceiveCheckCase{"DimensionNine", {"385", k11, "9", "0", ""}, kRecDim},
    ReceiveCheckCase{"DimensionEmpty", {"385", k11, "", "0", ""}, kRecDim},
    ReceiveCheckCase{"DimensionHex", {"385", k11, "$8", "0", ""}, ""},
    ReceiveCheckCase{"TimeOutMax", {"385", k11, "8", "10000000", ""}, ""},
    ReceiveCheckCase{"TimeOutAboveMax", {"385", k11, "8", "10000001", ""}, kRecTime},
    ReceiveCheckCase{"TimeOutNegative", {"385", k11, "8", "-1", ""}, kRecTime},
    ReceiveCheckCase{"TimeOutEmpty", {"385", k11, "8", "", ""}, kRecTime},
    ReceiveCheckCase{"MnemonicNotChecked", {"385", k11, "8", "5", "<&>\"' \xC3\xA9"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct SendCheckCase {
    const char* name;
    SendFrame frame;
    std::string message;
};

class SendCheck : public ::testing::TestWithParam<SendCheckCase> {};

TEST_P(SendCheck, ReportsTheRowAndTheRule) {
    const SendCheckCase& c = GetParam();
    // Same valid-first-row layout as the receive check, with send type "On Timer" and timer 0.
    const std::vector<SendFrame> frames{{"1", k11, "8", "On Timer", "0", ""}, c.frame};
    EXPECT_EQ(controllo_dati(frames, englishTexts()).value_or(""), c.message);
}

const std::string kSendType = "Error row 2!! Cob-Id Type must be 2.0A (11 bits) or 2.0B (29 bits)";
const std::string kSendId11 = "Error row 2!! CAN Cob-Id must be between 0x000 and 0x7FF";
const std::string kSendId29 = "Error row 2!! CAN Cob-Id must be between 0x000 and 0x1FFFFFFF";
// Send cases check the timer text whatever the send type is. An empty timer fails even with "On
// Data Change", while an empty send type passes.
const std::string kSendDim = "Error row 2!! CAN Dimension must be between 0 and 8";
const std::string kSendTime = "Error row 2!! TimeOut must be between 0 and 10000000 ms";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, SendCheck, ::testing::Values(
    SendCheckCase{"DimensionZeroIsAFrameWithoutData", {"385", k11, "0", "On Timer", "0", ""}, ""},
    SendCheckCase{"DimensionNine", {"385", k11, "9", "On Timer", "0", ""}, kSendDim},
    SendCheckCase{"DimensionEmpty", {"385", k11, "", "On Timer", "0", ""}, kSendDim},
    SendCheckCase{"TimerLimits", {"385", k11, "8", "On Timer", "10000000", ""}, ""},
    SendCheckCase{"TimerAboveMax", {"385", k11, "8", "On Timer", "10000001", ""}, kSendTime},
    SendCheckCase{"TimerNegative", {"385", k11, "8", "On Timer", "-1", ""}, kSendTime},
    SendCheckCase{"TimerEmptyOnDataChange", {"385", k11, "8", "On Data Change", "", ""}, kSendTime},
    SendCheckCase{"EmptySendTypePasses", {"385", k11, "8", "", "0", ""}, ""},
    SendCheckCase{"Max11Bit", {"$7FF", k11, "8", "", "0", ""}, ""},
    SendCheckCase{"Above11Bit", {"0x800", k11, "8", "", "0", ""}, kSendId11},
    SendCheckCase{"Max29Bit", {"0x1FFFFFFF", k29, "8", "", "0", ""}, ""},
    SendCheckCase{"Above29Bit", {"0x20000000", k29, "8", "", "0", ""}, kSendId29},
    SendCheckCase{"EmptyType", {"385", "", "8", "", "0", ""}, kSendType},
    SendCheckCase{"TypeOfNoItem", {"385", "29 bits", "8", "", "0", ""}, kSendType}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(FrameCheck, OnlyTheFirstInvalidRowIsReported) {
    // Rows 3 (dimension 9) and 4 (empty type) are both bad; the check stops at row 3, so row 4's
    // fault is never reported.
    const std::vector<ReceiveFrame> frames{{"1", k11, "8", "0", ""},
                                           {"1", k11, "8", "0", ""},
                                           {"1", k11, "9", "0", ""},
                                           {"1", "", "8", "0", ""}};
    EXPECT_EQ(controllo_dati(frames, englishTexts()).value_or(""),
              "Error row 3!! CAN Dimension must be between 1 and 8");
}

TEST(FrameCheck, DuplicatesPassAndRow500IsCheckedLikeAnyOther) {
    // Five hundred identical frames pass, so a repeated Cob-Id is not a fault.
    std::vector<SendFrame> frames(500, SendFrame{"0x100", k11, "8", "On Timer", "10", ""});
    EXPECT_FALSE(controllo_dati(frames, englishTexts()).has_value());
    // Only the last row breaks a rule, so the message shows the row count reaches 500 and uses the
    // send range 0 to 8.
    frames.back().Dimension = "9";
    EXPECT_EQ(controllo_dati(frames, englishTexts()).value_or(""),
              "Error row 500!! CAN Dimension must be between 0 and 8");
}

TEST(FrameCheck, MessagesComeFromTheLoadedLanguage) {
    TextTable texts = englishTexts();
    // The message is built as table entry 1912 + row number + rule text, here "Errore riga " + "1"
    // + "!! Dimensione errata", so no English text is hard-wired into the check.
    texts.set(1912, "Errore riga ");
    texts.set(1916, "!! Dimensione errata");
    // A receive frame with dimension "0" breaks the 1 to 8 rule.
    const std::vector<ReceiveFrame> frames{{"1", k11, "0", "0", ""}};
    EXPECT_EQ(controllo_dati(frames, texts).value_or(""), "Errore riga 1!! Dimensione errata");
}

// `identifierFormat` trims blanks, tab included, and ignores letter case, but the inner spacing
// must match exactly: "2.0B(29 bits)" is Unknown.
TEST(IdentifierFormat, ComparesTrimmedWithoutCase) {
    EXPECT_EQ(identifierFormat("2.0A (11 bits)"), IdentifierFormat::Bits11);
    EXPECT_EQ(identifierFormat("\t2.0a (11 BITS)  "), IdentifierFormat::Bits11);
    EXPECT_EQ(identifierFormat("2.0B (29 bits)"), IdentifierFormat::Bits29);
    EXPECT_EQ(identifierFormat("2.0B(29 bits)"), IdentifierFormat::Unknown);
    EXPECT_EQ(identifierFormat(""), IdentifierFormat::Unknown);
    // Only letters differ by case: a control character is not a blank or a dot in
    // another case, and a text longer or shorter by one is another text.
    EXPECT_EQ(identifierFormat("2\x0e"
                               "0A (11 bits)"),
              IdentifierFormat::Unknown);
    // The explicit length 14 keeps the embedded NUL in place of the blank; built from the plain
    // literal, the view would stop at that NUL.
    EXPECT_EQ(identifierFormat(std::string_view("2.0A\x00(11 bits)", 14)), IdentifierFormat::Unknown);
    EXPECT_EQ(identifierFormat("2.0A (11 bits)x"), IdentifierFormat::Unknown);
    EXPECT_EQ(identifierFormat("2.0A (11 bit)"), IdentifierFormat::Unknown);
    // A byte above 0x7F in a letter's place is not a case variant of that letter.
    EXPECT_EQ(identifierFormat("2.0\xC1 (11 bits)"), IdentifierFormat::Unknown);
}

// `sentOnDataChange` compares the whole send-type text without case and without trimming: a
// trailing blank, an extra letter, or an empty default frame all give false.
TEST(SendType, OnlyOnDataChangeWithoutRegardToCase) {
    EXPECT_TRUE(sentOnDataChange(SendFrame{"", "", "", "on data CHANGE", "", ""}));
    EXPECT_FALSE(sentOnDataChange(SendFrame{"", "", "", "On Timer", "", ""}));
    EXPECT_FALSE(sentOnDataChange(SendFrame{}));
    EXPECT_FALSE(sentOnDataChange(SendFrame{"", "", "", "On Data Changes", "", ""}));
    EXPECT_FALSE(sentOnDataChange(SendFrame{"", "", "", "On Data Change ", "", ""}));
    // Length 14 keeps the NUL that stands where the blank belongs.
    EXPECT_FALSE(sentOnDataChange(SendFrame{"", "", "",
                                            std::string("On\x00"
                                                        "Data Change",
                                                        14),
                                            "", ""}));
}

// ---- Writing the files ----------------------------------------------------------

TEST(FrameFiles, ReceiveFileIsWrittenExactly) {
    TempDir dir;
    // The first Mnemonic carries `<`, `&` and double quotes, so the escaping is checked byte for
    // byte.
    saveReceiveFrames(dir / "Receive_Frame.xml",
                      {{"0x181", k11, "8", "100", "Drive <1> & \"pump\""}, {"385", k29, "1", "0", ""}});
    // There is no declaration and no whitespace between elements, attributes come in a fixed
    // order, and an SW_VERSION comment follows the root. In values, `&`, `<` and `"` are escaped
    // and `>` is kept as it is.
    EXPECT_EQ(readBytes(dir / "Receive_Frame.xml"),
              "<PROFINET_to_Receive_CAN><Receive_Frames>"
              "<row Cob_Id=\"0x181\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"100\" "
              "Mnemonic=\"Drive &lt;1> &amp; &quot;pump&quot;\"/>"
              "<row Cob_Id=\"385\" Type=\"2.0B (29 bits)\" Dimension=\"1\" TimeOut=\"0\" Mnemonic=\"\"/>"
              "</Receive_Frames></PROFINET_to_Receive_CAN><!--SW_VERSION = 1.001-->");
}

TEST(FrameFiles, SendFileIsWrittenExactly) {
    TempDir dir;
    // Texts are stored as typed: "$201" stays hex text, and an empty Send_Type is still written as
    // an empty attribute.
    saveSendFrames(dir / "Send_Frame.xml", {{"$201", k11, "0", "", "50", "x"}});
    EXPECT_EQ(readBytes(dir / "Send_Frame.xml"),
              "<PROFINET_to_Send_CAN><Send_Frames>"
              "<row Cob_Id=\"$201\" Type=\"2.0A (11 bits)\" Dimension=\"0\" Send_Type=\"\" Timer_Send=\"50\" "
              "Mnemonic=\"x\"/>"
              "</Send_Frames></PROFINET_to_Send_CAN><!--SW_VERSION = 1.001-->");
}

TEST(FrameFiles, EmptyListGivesAnEmptyListElement) {
    TempDir dir;
    // An empty list still writes the list element, self-closed, so a reader can find it.
    saveSendFrames(dir / "Send_Frame.xml", {});
    EXPECT_EQ(readBytes(dir / "Send_Frame.xml"),
              "<PROFINET_to_Send_CAN><Send_Frames/></PROFINET_to_Send_CAN><!--SW_VERSION = 1.001-->");
}

TEST(FrameFiles, TextsSurviveASaveAndAReloadAsTyped) {
    TempDir dir;
    // Row 1 has blanks around values, "$08", "+10", lower-case type and send type, and all three
    // quote-like characters. Row 2 has non-ASCII UTF-8 bytes. Row 3 has a tab, a newline, a
    // carriage return and trailing blanks. All must come back unchanged.
    const std::vector<SendFrame> frames{
        {" 0x1a ", "  2.0a (11 BITS)", "$08", "on timer", "+10", "<tag> & \"quotes\" 'apostrophes'"},
        {"385", k29, "8", "On Data Change", "0",
         "Pr\xC3\xBC"
         "fstand \xE2\x82\xAC \xE6\xB8\xA9\xE5\xBA\xA6"},
        {"1", k11, "1", "", "0", "tab\there, line\nbreak, cr\rend  "},
        {"2", k11, "1", "", "0", ""}};
    saveSendFrames(dir / "Send_Frame.xml", frames);
    // `SendFrame` equality compares every field, so any one changed character fails the round
    // trip.
    EXPECT_EQ(readSendFramesRequiringList(dir / "Send_Frame.xml"), frames);
}

TEST(FrameFiles, FailedSaveLeavesWhatWasThereAndNamesTheFile) {
    TempDir dir;
    // A folder in the file's place cannot be replaced; a missing project folder
    // cannot receive the file.
    const auto blocked = dir / "Receive_Frame.xml";
    // A directory named like the file, with content inside, stands where the save must put its
    // file.
    std::filesystem::create_directory(blocked);
    writeBytes(blocked / "keep", "old");
    // The second path's parent folder "gone" does not exist.
    for (const std::filesystem::path& file : {blocked, dir / "gone" / "Receive_Frame.xml"}) {
        try {
            saveReceiveFrames(file, {{"2", k11, "1", "0", "new"}});
            // Reached only when the save did not throw.
            ADD_FAILURE() << "the save of " << file << " reported success";
        } catch (const FileError& error) {
            // Each failure must be a `FileError` whose text contains the file name.
            EXPECT_NE(std::string(error.what()).find("Receive_Frame.xml"), std::string::npos) << error.what();
        }
    }
    // The blocking directory and its content are left as they were.
    EXPECT_EQ(readBytes(blocked / "keep"), "old");
    // Exactly one entry (the blocking directory) may remain in the temporary folder, so a failed
    // save leaves no partial or temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "temporary file left";
}

// ---- Reading the files ----------------------------------------------------------

struct ReadCase {
    const char* name;
    std::string file;
    std::vector<ReceiveFrame> frames;
};

class ReadReceiveFile : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadReceiveFile, FollowsTheSharedReadingRules) {
    TempDir dir;
    writeBytes(dir / "Receive_Frame.xml", GetParam().file);
    // Root and row element names are not checked, and missing attributes read as empty strings.
    // Only the first list element is used. In the comment case, the row and the comment give one
    // frame each, the comment's with all fields empty, while the comment after the root adds
    // nothing.
    EXPECT_EQ(readReceiveFramesRequiringList(dir / "Receive_Frame.xml"), GetParam().frames);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, ReadReceiveFile, ::testing::Values(
    ReadCase{"AnyRootNameAnyRowName", "<Other><Receive_Frames><frame Cob_Id=\"1\" Type=\"t\" Dimension=\"2\" TimeOut=\"3\" Mnemonic=\"m\"/><row Cob_Id=\"4\"/></Receive_Frames></Other>", {{"1", "t", "2", "3", "m"}, {"4", "", "", "", ""}}},
    ReadCase{"FirstListElementOnly", "<R><Receive_Frames><row Cob_Id=\"1\"/></Receive_Frames><Receive_Frames><row Cob_Id=\"2\"/></Receive_Frames></R>", {{"1", "", "", "", ""}}},
    ReadCase{"CommentAndTextInsideTheListAreFramesToo", "<R><Receive_Frames>\n  <row Cob_Id=\"1\"/>\n  <!-- note -->\n</Receive_Frames></R><!--c-->", {{"1", "", "", "", ""}, {}}},
    ReadCase{"EmptyList", "<R><Receive_Frames/></R>", {}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// What the compilation refuses is found by the reader, in reading order, with the
// compilation's own words, so that the list's window, the byte maps and the check
// tell it as the compilation would.
TEST(FrameListProblems, EveryAttributeTheDeviceNeedsIsAnIntegerOrAProblem) {
    // clang-format off
    struct Case {
        const char* name;
        bool send;
        // Only the list's content; the loop wraps it in a root named R and the list element.
        std::string list;  // content of the list element
        // Expected messages with the leading `File "F.xml", ` removed.
        std::vector<std::string> problems;
        std::size_t frames;
    } cases[] = {
        {"GoodRows", false, "<row Cob_Id=\"$181\" Type=\"x\" Dimension=\"300\" TimeOut=\"-1\"/><row Cob_Id=\"1\" Dimension=\"0\" TimeOut=\"0\"/>", {}, 2},
        {"CommentIsARowWithoutAttributes", false, "<row Cob_Id=\"1\" Dimension=\"1\" TimeOut=\"0\"/><!--x-->", {"row 2: attribute \"Cob_Id\" is missing", "row 2: attribute \"Dimension\" is missing", "row 2: attribute \"TimeOut\" is missing"}, 2},
        {"NotIntegers", false, "<row Cob_Id=\"12a\" Dimension=\" 8 \" TimeOut=\"\"/>", {"row 1: attribute \"Cob_Id\" is not an integer: \"12a\"", "row 1: attribute \"Dimension\" is not an integer: \" 8 \"", "row 1: attribute \"TimeOut\" is not an integer: \"\""}, 1},
        // The period is needed even for a frame sent on data change.
        {"SendNeedsTheTimer", true, "<row Cob_Id=\"1\" Dimension=\"0\" Send_Type=\"On Data Change\"/>", {"row 1: attribute \"Timer_Send\" is missing"}, 1},
        {"SendDoesNotNeedTheTimeOut", true, "<row Cob_Id=\"1\" Dimension=\"0\" Timer_Send=\"5\"/>", {}, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        const char* listName = c.send ? "Send_Frames" : "Receive_Frames";
        pugi::xml_document document;
        // The third argument gives a name to the loaded text; "F.xml" in the reader calls is the
        // name put into the messages.
        loadXmlText(document, std::string("<R><") + listName + ">" + c.list + "</" + listName + "></R>", "F");
        // Each reader is called twice, once for the problems and once for the frame count, on the
        // same document.
        const std::vector<FileProblem> problems =
            c.send ? sendFramesAndProblemsOfDocument(document, "F.xml").problems
                   : receiveFramesAndProblemsOfDocument(document, "F.xml").problems;
        const std::size_t frames = c.send
                                       ? sendFramesAndProblemsOfDocument(document, "F.xml").frames.size()
                                       : receiveFramesAndProblemsOfDocument(document, "F.xml").frames.size();
        const std::string prefix = "File \"F.xml\", ";
        std::vector<std::string> told;
        for (const FileProblem& problem : problems) {
            EXPECT_EQ(problem.file, "F.xml") << c.name;
            // Attribute problems carry byte number 0; only their row and attribute locate them.
            EXPECT_EQ(problem.byteNumber, 0) << c.name;
            // The message must start with the file, the problem's own `row` field and its
            // `attribute` field, so the structured fields and the text agree.
            EXPECT_TRUE(problem.message.starts_with(prefix + "row " + std::to_string(problem.row) +
                                                    ": attribute \"" + problem.attribute + "\""))
                << problem.message;
            // Only the part after the file prefix is compared with the expected list.
            told.push_back(problem.message.substr(prefix.size()));
        }
        EXPECT_EQ(told, c.problems) << c.name;
        EXPECT_EQ(frames, c.frames) << c.name;
    }
}

TEST(FrameListProblems, AListElementIsNeverAnInstructionOfItsName) {
    pugi::xml_document document;
    // The processing instruction named Send_Frames comes first but is skipped; the real element's
    // single row is read.
    loadXmlText(document, "<R><?Send_Frames?><Send_Frames><row Cob_Id=\"1\"/></Send_Frames></R>", "F");
    EXPECT_EQ(sendFramesAndProblemsOfDocument(document, "F.xml").frames.size(), 1u);
    // Reloading into the same document replaces its content; now only the instruction is present.
    loadXmlText(document, "<R><?Send_Frames?></R>", "F");
    const SendFrameList list = sendFramesAndProblemsOfDocument(document, "F.xml");
    ASSERT_EQ(list.problems.size(), 1u);
    // A missing list is reported once, with row 0, since it belongs to no row.
    EXPECT_EQ(list.problems.front().row, 0u);
    EXPECT_EQ(list.problems.front().message, "File \"F.xml\" has no \"Send_Frames\" element");
}

TEST(ReadReceiveFile, MissingFileIsAnEmptyList) {
    TempDir dir;
    // A missing file is read as an empty list, not an error, unlike the broken files below, which
    // throw.
    EXPECT_TRUE(readReceiveFramesRequiringList(dir / "Receive_Frame.xml").empty());
}

struct BrokenFileCase {
    const char* name;
    std::string file;
    // Matched with `find`, so only this fragment of the error text must appear.
    std::string problem;  // part of the error's text
};

class BrokenFrameFile : public ::testing::TestWithParam<BrokenFileCase> {};

TEST_P(BrokenFrameFile, IsReportedNamingTheFile) {
    TempDir dir;
    writeBytes(dir / "Send_Frame.xml", GetParam().file);
    try {
        readSendFramesRequiringList(dir / "Send_Frame.xml");
        FAIL() << "no error";
    } catch (const FileError& error) {
        const std::string text = error.what();
        // The error must name the file, and the fragment says which fault was found.
        EXPECT_NE(text.find("Send_Frame.xml"), std::string::npos) << text;
        EXPECT_NE(text.find(GetParam().problem), std::string::npos) << text;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, BrokenFrameFile, ::testing::Values(
    BrokenFileCase{"NotWellFormed", "<R><Send_Frames><row Cob_Id=\"1\"></R>", "not well-formed"},
    BrokenFileCase{"Empty", "", "not well-formed"},
    BrokenFileCase{"CommentFirst", "<!--x--><R><Send_Frames><row/></Send_Frames></R>", "no \"Send_Frames\" element"},
    BrokenFileCase{"NoListElement", "<R><Receive_Frames/></R>", "no \"Send_Frames\" element"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ReadSendFile, ThousandsOfFramesAndMegabyteValuesAreReadWhole) {
    std::string file = "<R><Send_Frames>";
    // A 2 MiB value (2 * 1024 * 1024 bytes) checks that attribute texts are not cut short.
    const std::string big(2 * 1024 * 1024, 'x');
    file += "<row Cob_Id=\"1\" Mnemonic=\"" + big + "\"/>";
    for (int i = 0; i < 3000; ++i)
        file += "<row Cob_Id=\"" + std::to_string(i) + "\" Send_Type=\"On Timer\"/>";
    file += "</Send_Frames></R>";
    pugi::xml_document document;
    loadXmlText(document, file, "Send_Frame.xml");
    // `sendFramesOfDocument` returns only the frames, without the problem list, so rows missing
    // attributes still count.
    const std::vector<SendFrame> frames = sendFramesOfDocument(document);
    // The big row plus 3000 numbered rows give 3001 frames.
    ASSERT_EQ(frames.size(), 3001u);
    EXPECT_EQ(frames.front().Mnemonic.size(), big.size());
    // The last row is "2999", and every attribute it lacks reads as "".
    EXPECT_EQ(frames.back(), (SendFrame{"2999", "", "", "On Timer", "", ""}));
}

// ---- Table rows and frames -------------------------------------------------------

TEST(FrameRows, TheListEndsAtTheFirstEmptyCobId) {
    // Row 3 has an empty Cob-Id, so the run ends there and the filled row 4 is dropped.
    const FrameRows rows{{"1", k11, "8", "0", "a"},
                         {"2", k11, "8", "0", "b"},
                         {"", "", "", "", ""},
                         {"4", k11, "8", "0", "d"}};
    const std::vector<ReceiveFrame> frames = receiveFramesOfRows(rows);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], (ReceiveFrame{"2", k11, "8", "0", "b"}));
    // `cellsOf` turns a frame back into the same cells it came from.
    EXPECT_EQ(cellsOf(frames[1]), rows[1]);
}

TEST(FrameRows, AtMost500RowsFormTheList) {
    // Six cells per row make these send rows; of 600, only the first 500 become frames.
    const FrameRows rows(600, {"1", k11, "8", "On Timer", "0", ""});
    EXPECT_EQ(sendFramesOfRows(rows).size(), 500u);
}

struct DataBelowCase {
    const char* name;
    FrameRows rows;
    bool dataBelow;
};

class DataBelowTheList : public ::testing::TestWithParam<DataBelowCase> {};

TEST_P(DataBelowTheList, IsNoticedBeforeItIsDropped) {
    // True when any cell that is not just blanks (spaces or tab) lies in or below the first row
    // whose Cob-Id is empty. Cells beside that empty Cob-Id count, and so does a note in a table
    // with no frames at all.
    EXPECT_EQ(holdsDataBelowFrameRun(GetParam().rows), GetParam().dataBelow);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DataBelowTheList, ::testing::Values(
    DataBelowCase{"NothingBelow", {{"1", "t", "", "", ""}, {"", "", "", "", ""}, {"", "", "", "", ""}}, false},
    DataBelowCase{"OnlyBlanksBelow", {{"1", "", "", "", ""}, {"", " ", "", "", ""}, {"", "", "\t", "", ""}}, false},
    DataBelowCase{"FrameAfterTheGap", {{"1", "", "", "", ""}, {"", "", "", "", ""}, {"5", "", "", "", ""}}, true},
    DataBelowCase{"CellsBesideTheEmptyCobId", {{"1", "", "", "", ""}, {"", k11, "8", "", ""}}, true},
    DataBelowCase{"NoFramesButData", {{"", "", "", "", "note"}}, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace velmora
