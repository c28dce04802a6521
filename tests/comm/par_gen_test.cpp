/*
 * Tests the Par_Gen parameter file from reading through checking to writing. readParGen takes the
 * stored texts out of a loaded XML document, and loadParGenFile and saveParGenFile wrap it with
 * file access that reports failures as FileError. Controllo_Dati checks the values against a text
 * table, and parGenDocument turns them back into a single line of XML. The reading cases fix which
 * element counts for each field and when a field keeps its defaultParGenValues() value. The
 * writing tests compare against kDefaultFile byte for byte and then parse the written text again,
 * so reading and writing must agree.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>

#include <filesystem>
#include <functional>
#include <string>

#include "base/file_io.h"
#include "base/xml_file.h"
#include "comm/par_gen.h"
#include "support/english_texts.h"
#include "support/temp_dir.h"

namespace velmora {

// Shows the values in failure messages.
void PrintTo(const ParGenValues& v, std::ostream* stream) {
    // Every part is written into the one stream, so a failing comparison prints all fields on a
    // single line.
    std::ostream& out = *stream;
    // Brackets and bars show each octet as its own slot, so an empty text stays visible: {"", "1",
    // "2", "3"} prints "[|1|2|3] ".
    auto octets = [&](const std::array<std::string, 4>& o) {
        out << "[" << o[0] << "|" << o[1] << "|" << o[2] << "|" << o[3] << "] ";
    };
    octets(v.ip);
    octets(v.mask);
    octets(v.gateway);
    // The bool prints as 0 or 1 and the baud index as a plain number.
    out << v.gatewayEnabled << " [" << v.port << "] [" << v.bytesIn << "] [" << v.bytesOut << "] "
        << v.canBaudIndex;
}

namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Both AsWritten and DefaultsGiveTheExactFile use this text, so it must be exactly what
// parGenDocument writes for the defaults: no declaration, no line breaks, and the trailing comment
// after the root.
const std::string kDefaultFile =
    "<Par_Gen><Eth_IP1>192</Eth_IP1><Eth_IP2>168</Eth_IP2><Eth_IP3>0</Eth_IP3><Eth_IP4>5</Eth_IP4>"
    "<Eth_SM1>255</Eth_SM1><Eth_SM2>255</Eth_SM2><Eth_SM3>255</Eth_SM3><Eth_SM4>0</Eth_SM4>"
    "<Eth_GAT1>192</Eth_GAT1><Eth_GAT2>168</Eth_GAT2><Eth_GAT3>0</Eth_GAT3><Eth_GAT4>1</Eth_GAT4>"
    "<Eth_EN_GAT>0</Eth_EN_GAT><Eth_PORT>44818</Eth_PORT><Eth_NumByte_IN>496</Eth_NumByte_IN>"
    "<Eth_NumByte_OUT>496</Eth_NumByte_OUT><Can_Baud>9</Can_Baud></Par_Gen><!--SW_VERSION = 1.001-->";

// Defaults changed by one edit.
ParGenValues defaultsWith(const std::function<void(ParGenValues&)>& edit) {
    // Each case starts from a fresh copy of the defaults, so an expected value only has to name
    // the fields that the case changes.
    ParGenValues values = defaultParGenValues();
    edit(values);
    return values;
}

// The label becomes the test name suffix, and the document is the raw XML text that the test
// loads.
struct ReadCase {
    const char* label;
    std::string document;
    ParGenValues expected;
};

// Has no members of its own; all data comes from GetParam().
class ParGenReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ParGenReading, ReadsEachValueOnItsOwn) {
    pugi::xml_document document;
    // The document is loaded under the name "ParGen.xml", which is the name an error would report.
    loadXmlText(document, GetParam().document, "ParGen.xml");
    // The comparison uses ParGenValues equality, and PrintTo above shows both sides when they
    // differ.
    EXPECT_EQ(readParGen(document), GetParam().expected);
}

// Every field here differs from the defaults, and several texts are not valid numbers ("0x1",
// "abc", "999", " 8"). Reading therefore stores texts unchanged and converts only Eth_EN_GAT and
// Can_Baud. When a declaration or comment is placed before this text, the cases expect the
// defaults, so nothing is found.
const std::string kEdited =
    "<Par_Gen><Eth_IP1>10</Eth_IP1><Eth_IP2>0</Eth_IP2><Eth_IP3>0x1</Eth_IP3><Eth_IP4>abc</Eth_IP4>"
    "<Eth_SM1>255</Eth_SM1><Eth_SM2>254</Eth_SM2><Eth_SM3>0</Eth_SM3><Eth_SM4>0</Eth_SM4>"
    "<Eth_GAT1>10</Eth_GAT1><Eth_GAT2>0</Eth_GAT2><Eth_GAT3>0</Eth_GAT3><Eth_GAT4>999</Eth_GAT4>"
    "<Eth_EN_GAT>1</Eth_EN_GAT><Eth_PORT>2222</Eth_PORT><Eth_NumByte_IN>12</Eth_NumByte_IN>"
    "<Eth_NumByte_OUT> 8</Eth_NumByte_OUT><Can_Baud>3</Can_Baud></Par_Gen><!--SW_VERSION = 1.001-->";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, ParGenReading, ::testing::Values(
    ReadCase{"AsWritten", kDefaultFile, defaultParGenValues()},
    ReadCase{"EditedTextsKeptAsStored", kEdited, ParGenValues{{"10", "0", "0x1", "abc"}, {"255", "254", "0", "0"}, {"10", "0", "0", "999"}, true, "2222", "12", " 8", 3}},
    ReadCase{"RootNameNotCompared", "<Other><Eth_IP4>7</Eth_IP4></Other>", defaultsWith([](ParGenValues& v) { v.ip[3] = "7"; })},
    ReadCase{"DeclarationFirstHidesEverything", "<?xml version=\"1.0\"?>" + kEdited, defaultParGenValues()},
    ReadCase{"CommentFirstHidesEverything", "<!--x-->" + kEdited, defaultParGenValues()},
    ReadCase{"EmptyElementsGiveEmptyText", "<Par_Gen><Eth_IP1></Eth_IP1><Eth_SM4/><Eth_PORT>  </Eth_PORT><Eth_NumByte_OUT/></Par_Gen>", defaultsWith([](ParGenValues& v) { v.ip[0] = ""; v.mask[3] = ""; v.port = ""; v.bytesOut = ""; })},
    ReadCase{"NestedOrMixedContentGivesThatDefault", "<Par_Gen><Eth_IP1><b>1</b></Eth_IP1><Eth_IP2>1<!--c-->2</Eth_IP2><Eth_IP3>3</Eth_IP3><Eth_PORT><!--c--></Eth_PORT></Par_Gen>", defaultsWith([](ParGenValues& v) { v.ip[2] = "3"; })},
    // A processing instruction carries a name but is no element.
    ReadCase{"InstructionsOfTheSameNameAreNoElements", "<Par_Gen><?Eth_IP1 x?><Eth_IP1>12</Eth_IP1><?Eth_SM1?><?Eth_EN_GAT 1?><?Can_Baud 3?><Can_Baud>4</Can_Baud></Par_Gen>", defaultsWith([](ParGenValues& v) { v.ip[0] = "12"; v.canBaudIndex = 4; })},
    ReadCase{"FirstOfTwoElementsWins", "<Par_Gen><Eth_SM1>1</Eth_SM1><Eth_SM1>2</Eth_SM1></Par_Gen>", defaultsWith([](ParGenValues& v) { v.mask[0] = "1"; })},
    ReadCase{"NamesAreCaseSensitive", "<Par_Gen><eth_ip1>1</eth_ip1><ETH_PORT>1</ETH_PORT></Par_Gen>", defaultParGenValues()},
    ReadCase{"ExtraElementsAndAttributesIgnored", "<Par_Gen a=\"1\"><Extra>x</Extra><Eth_NumByte_IN k=\"v\">500</Eth_NumByte_IN></Par_Gen>", defaultsWith([](ParGenValues& v) { v.bytesIn = "500"; })},
    ReadCase{"OnlyExactlyOneEnablesTheGateway", "<Par_Gen><Eth_EN_GAT> 1</Eth_EN_GAT></Par_Gen>", defaultParGenValues()},
    ReadCase{"GatewayTrueIsNotOne", "<Par_Gen><Eth_EN_GAT>true</Eth_EN_GAT></Par_Gen>", defaultParGenValues()},
    ReadCase{"GatewayZeroOneIsNotOne", "<Par_Gen><Eth_EN_GAT>01</Eth_EN_GAT></Par_Gen>", defaultParGenValues()},
    ReadCase{"RateNotANumber", "<Par_Gen><Can_Baud>abc</Can_Baud></Par_Gen>", defaultParGenValues()},
    ReadCase{"RateInHexadecimal", "<Par_Gen><Can_Baud>$2</Can_Baud></Par_Gen>", defaultsWith([](ParGenValues& v) { v.canBaudIndex = 2; })},
    ReadCase{"RateZero", "<Par_Gen><Can_Baud>0</Can_Baud></Par_Gen>", defaultsWith([](ParGenValues& v) { v.canBaudIndex = 0; })},
    // An index outside the list selects 1000K rather than leaving the list empty.
    ReadCase{"RateAboveTheList", "<Par_Gen><Can_Baud>10</Can_Baud></Par_Gen>", defaultParGenValues()},
    ReadCase{"RateNegative", "<Par_Gen><Can_Baud>-1</Can_Baud></Par_Gen>", defaultParGenValues()},
    ReadCase{"RateEmpty", "<Par_Gen><Can_Baud/></Par_Gen>", defaultParGenValues()},
    ReadCase{"HugeText", "<Par_Gen><Eth_IP1>" + std::string(100000, '9') + "</Eth_IP1></Par_Gen>", defaultsWith([](ParGenValues& v) { v.ip[0] = std::string(100000, '9'); })}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST(ParGenFile, MissingFileGivesTheDefaults) {
    // TempDir starts empty, so the file is missing, and that gives the defaults rather than an
    // error.
    TempDir dir;
    EXPECT_EQ(loadParGenFile(dir / "ParGen.xml"), defaultParGenValues());
}

TEST(ParGenFile, BrokenFilesAreErrorsNamingTheFile) {
    TempDir dir;
    // Covers an empty file, a root that is never closed, and text that is no XML; each one must
    // throw.
    for (const std::string text : {"", "<Par_Gen><Eth_IP1>1</Eth_IP1>", "not xml"}) {
        writeBytes(dir / "ParGen.xml", text);
        try {
            loadParGenFile(dir / "ParGen.xml");
            // ADD_FAILURE records the failure without leaving the loop, so the remaining texts are
            // still tried.
            ADD_FAILURE() << "no error for \"" << text << "\"";
        } catch (const FileError& error) {
            // The message must contain the file name so that a user can tell which file is broken.
            EXPECT_NE(std::string(error.what()).find("ParGen.xml"), std::string::npos) << error.what();
        }
    }
    // A directory with the file's name makes the path exist but unreadable as a file. Only a truly
    // missing path falls back to the defaults, so this case must throw instead.
    fs::remove(dir / "ParGen.xml");
    fs::create_directory(dir / "ParGen.xml");
    EXPECT_THROW(loadParGenFile(dir / "ParGen.xml"), FileError);
}

// A message of std::nullopt means the edited values pass every check.
struct CheckCase {
    const char* label;
    std::function<void(ParGenValues&)> edit;
    std::optional<std::string> message;
};

class ParGenCheck : public ::testing::TestWithParam<CheckCase> {
protected:
    // Holds a reference to the shared English table, so the expected messages below are in
    // English.
    const TextTable& texts = testing::englishTexts();
};

TEST_P(ParGenCheck, ReportsTheFirstFailureOnly) {
    // Only the first failing check is reported. The cases that break two fields expect the address
    // octets first, then mask, gateway, port, input size and output size.
    EXPECT_EQ(Controllo_Dati(defaultsWith(GetParam().edit), texts), GetParam().message);
}

// Every expected EtherNet/IP message starts with this prefix.
const std::string kPrefix = "Error EtherNet/IP!! ";
// n is the 1-based octet position: octetMessage("IP Address", 3) gives "Error EtherNet/IP!! IP
// Address 3 must be between 0 and 255".
std::optional<std::string> octetMessage(const std::string& what, int n) {
    return kPrefix + what + " " + std::to_string(n) + " must be between 0 and 255";
}
// The cases accept the port only when its value equals 44818, so "0xAF12" passes because it is
// that number in hexadecimal, while "" and "2222" fail.
const std::optional<std::string> kPortMessage = kPrefix + "PORT must be equal to 44818";
// The input limit of 500 is inclusive: "500" and "0" pass, while "501" and "-1" fail.
const std::optional<std::string> kInMessage = kPrefix + "Number Byte Input must be between 0 and 500";
// The output limit of 496 is inclusive, and an empty text fails like any other non-number.
const std::optional<std::string> kOutMessage = kPrefix + "Number Byte Output must be between 0 and 496";
// The octet cases show that leading blanks, a sign, leading zeros and the "$", "0x" and "X" hex
// forms are accepted, but a trailing blank is not.
const std::optional<std::string> kPasses = std::nullopt;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, ParGenCheck, ::testing::Values(
    CheckCase{"DefaultsPass", [](ParGenValues&) {}, kPasses},
    CheckCase{"Ip1Negative", [](ParGenValues& v) { v.ip[0] = "-1"; }, octetMessage("IP Address", 1)},
    CheckCase{"Ip2Above", [](ParGenValues& v) { v.ip[1] = "256"; }, octetMessage("IP Address", 2)},
    CheckCase{"Ip3Empty", [](ParGenValues& v) { v.ip[2] = ""; }, octetMessage("IP Address", 3)},
    CheckCase{"Ip4NotANumber", [](ParGenValues& v) { v.ip[3] = "12a"; }, octetMessage("IP Address", 4)},
    CheckCase{"OctetBoundsAndNumberForms", [](ParGenValues& v) { v.ip = {"0", "255", "$FF", " +7"}; v.mask = {"0x0", "X10", "00", "-0"}; }, kPasses},
    CheckCase{"TrailingBlankIsNotANumber", [](ParGenValues& v) { v.mask[0] = "255 "; }, octetMessage("SUBNET Mask", 1)},
    CheckCase{"Mask2", [](ParGenValues& v) { v.mask[1] = "1000"; }, octetMessage("SUBNET Mask", 2)},
    CheckCase{"Mask3", [](ParGenValues& v) { v.mask[2] = "x"; }, octetMessage("SUBNET Mask", 3)},
    CheckCase{"Mask4", [](ParGenValues& v) { v.mask[3] = "-5"; }, octetMessage("SUBNET Mask", 4)},
    CheckCase{"GatewayOffIsNotChecked", [](ParGenValues& v) { v.gateway = {"999", "", "abc", "-1"}; }, kPasses},
    CheckCase{"Gateway1", [](ParGenValues& v) { v.gatewayEnabled = true; v.gateway = {"999", "", "abc", "-1"}; }, octetMessage("GATEWAY IP", 1)},
    CheckCase{"Gateway2", [](ParGenValues& v) { v.gatewayEnabled = true; v.gateway[1] = ""; }, octetMessage("GATEWAY IP", 2)},
    CheckCase{"Gateway3", [](ParGenValues& v) { v.gatewayEnabled = true; v.gateway[2] = "300"; }, octetMessage("GATEWAY IP", 3)},
    CheckCase{"Gateway4", [](ParGenValues& v) { v.gatewayEnabled = true; v.gateway[3] = "4."; }, octetMessage("GATEWAY IP", 4)},
    CheckCase{"PortOther", [](ParGenValues& v) { v.port = "2222"; }, kPortMessage},
    CheckCase{"PortEmpty", [](ParGenValues& v) { v.port = ""; }, kPortMessage},
    CheckCase{"PortInHexadecimal", [](ParGenValues& v) { v.port = "0xAF12"; }, kPasses},
    CheckCase{"InputSize500Accepted", [](ParGenValues& v) { v.bytesIn = "500"; }, kPasses},
    CheckCase{"InputSize501", [](ParGenValues& v) { v.bytesIn = "501"; }, kInMessage},
    CheckCase{"InputSizeNegative", [](ParGenValues& v) { v.bytesIn = "-1"; }, kInMessage},
    CheckCase{"InputSizeZero", [](ParGenValues& v) { v.bytesIn = "0"; }, kPasses},
    CheckCase{"OutputSize496Accepted", [](ParGenValues& v) { v.bytesOut = "496"; }, kPasses},
    CheckCase{"OutputSize500", [](ParGenValues& v) { v.bytesOut = "500"; }, kOutMessage},
    CheckCase{"OutputSizeEmpty", [](ParGenValues& v) { v.bytesOut = ""; }, kOutMessage},
    CheckCase{"RateIsNotChecked", [](ParGenValues& v) { v.canBaudIndex = -1; }, kPasses},
    CheckCase{"AddressBeforeMask", [](ParGenValues& v) { v.mask[0] = "x"; v.ip[3] = "x"; }, octetMessage("IP Address", 4)},
    CheckCase{"MaskBeforeGateway", [](ParGenValues& v) { v.gatewayEnabled = true; v.gateway[0] = "x"; v.mask[3] = "x"; }, octetMessage("SUBNET Mask", 4)},
    CheckCase{"GatewayBeforePort", [](ParGenValues& v) { v.gatewayEnabled = true; v.gateway[3] = "x"; v.port = "1"; }, octetMessage("GATEWAY IP", 4)},
    CheckCase{"PortBeforeSizes", [](ParGenValues& v) { v.port = "1"; v.bytesIn = "x"; v.bytesOut = "x"; }, kPortMessage},
    CheckCase{"InputBeforeOutput", [](ParGenValues& v) { v.bytesIn = "x"; v.bytesOut = "x"; }, kInMessage}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST(ParGenCheckTexts, MessagesComeFromTheTextTable) {
    // Starts from a table of its own with defaults loaded, so replacing an entry leaves the shared
    // English table untouched.
    TextTable texts;
    texts.Set_Default_Texts();
    texts.set(458, "Ingresso fra 0 e ");
    // The expected text has neither the prefix nor the English wording, so the whole input-size
    // message before the number comes from entry 458, with the limit 500 appended.
    EXPECT_EQ(Controllo_Dati(defaultsWith([](ParGenValues& v) { v.bytesIn = "600"; }), texts),
              std::optional<std::string>("Ingresso fra 0 e 500"));
}

TEST(ParGenWriting, DefaultsGiveTheExactFile) {
    // The exact string shows element order, the missing declaration and the trailing comment.
    EXPECT_EQ(parGenDocument(defaultParGenValues()), kDefaultFile);
}

TEST(ParGenWriting, TextsAreStoredAsTypedAndEmptyValuesAsEmptyElements) {
    ParGenValues values = defaultParGenValues();
    // The texts cover an empty value, a leading blank, hexadecimal, and the markup characters <
    // and &.
    values.ip = {"", " 10", "0x0A", "a<b&c"};
    values.gateway[3] = "999";
    values.gatewayEnabled = true;
    // A non-ASCII text must be written as is, not escaped.
    values.bytesOut = "Größe";
    values.canBaudIndex = 3;
    const std::string text = parGenDocument(values);
    const std::string start =
        "<Par_Gen><Eth_IP1></Eth_IP1><Eth_IP2> "
        "10</Eth_IP2><Eth_IP3>0x0A</Eth_IP3><Eth_IP4>a&lt;b&amp;c</Eth_IP4>";
    // Only the start of the text is compared here; the later checks look for their fragments
    // anywhere in it.
    EXPECT_EQ(text.substr(0, start.size()), start);
    EXPECT_NE(text.find("<Eth_GAT4>999</Eth_GAT4><Eth_EN_GAT>1</Eth_EN_GAT>"), std::string::npos);
    EXPECT_NE(text.find("<Eth_NumByte_OUT>Größe</Eth_NumByte_OUT><Can_Baud>3</Can_Baud></Par_Gen>"),
              std::string::npos);
    pugi::xml_document document;
    // Parsing the written text again must give back every value exactly, including the blank in "
    // 10" and the escaped characters.
    loadXmlText(document, text, "ParGen.xml");
    EXPECT_EQ(readParGen(document), values);
}

TEST(ParGenWriting, SavingDropsWhatTheOldFileHeldBeyondTheValues) {
    TempDir dir;
    // The old file has a declaration, a root attribute and an extra element, none of which appear
    // in kDefaultFile.
    writeBytes(dir / "ParGen.xml", "<?xml version=\"1.0\"?><Par_Gen x=\"1\"><Extra/></Par_Gen>");
    saveParGenFile(defaultParGenValues(), dir / "ParGen.xml");
    // The file is replaced as a whole, not merged with what was there.
    EXPECT_EQ(readBytes(dir / "ParGen.xml"), kDefaultFile);
}

// A write that fails half-way (here: the file-size limit of a full disk) keeps
// the old file and names the file in the error.
TEST(ParGenWriting, FailedSaveKeepsTheOldFileAndNamesIt) {
    TempDir dir;
    writeBytes(dir / "ParGen.xml", "old");
    // The current limit is saved so it can be restored before any assertion runs.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Ignoring SIGXFSZ makes an oversized write fail with an error instead of ending the test
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Sixteen bytes is shorter than kDefaultFile, so the save fails part-way. The limit is capped
    // at the hard maximum because the soft limit may not exceed it.
    limit.rlim_cur = std::min<rlim_t>(16, saved.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string problem;
    try {
        // Any FileError is caught so that the limit is restored even when saving throws.
        saveParGenFile(defaultParGenValues(), dir / "ParGen.xml");
    } catch (const FileError& error) {
        problem = error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // An empty problem text means no FileError was thrown, so this expectation also fails when the
    // save succeeds.
    EXPECT_NE(problem.find("ParGen.xml"), std::string::npos) << problem;
    // The old content must be intact after the failed save.
    EXPECT_EQ(readBytes(dir / "ParGen.xml"), "old");
    // A missing parent directory is also reported as FileError; saving does not create it.
    EXPECT_THROW(saveParGenFile(defaultParGenValues(), dir / "gone" / "ParGen.xml"), FileError);
}

}  // namespace
}  // namespace velmora
