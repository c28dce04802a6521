#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/settings.h"
#include "base/xml_file.h"
#include "comm/par_gen.h"
#include "device/update_job.h"
#include "frames/byte_maps.h"
#include "frames/frame_lists.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;
using testing::runProgram;
using testing::shellQuoted;
using testing::TempDir;
using testing::writeBytes;

using namespace std::string_literals;

// A NUL byte is no character of XML: wherever it stands the file is not well-formed,
// even where the parser would stop reading at it and see a complete document.
struct NulCase {
    const char* name;
    std::string text;
    const char* position;
};

void PrintTo(const NulCase& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const NulCase kNulCases[] = {
    {"AfterTheRoot", "<Par_Gen><Eth_IP1>10</Eth_IP1></Par_Gen>\0<<junk"s, "line 1, column 41"},
    {"AtTheEnd", "<Par_Gen/>\0"s, "line 1, column 11"},
    {"InAText", "<Par_Gen>\n<Eth_IP1>1\0" "0</Eth_IP1></Par_Gen>"s, "line 2, column 11"},
    {"InAnAttribute", "<Receive_Frames_Info><row B1=\"1\0\"/></Receive_Frames_Info>"s, "line 1, column 32"},
};
// clang-format on

class NulByte : public ::testing::TestWithParam<NulCase> {};

TEST_P(NulByte, MakesTheFileNotWellFormed) {
    TempDir dir;
    writeBytes(dir / "ParGen.xml", GetParam().text);
    pugi::xml_document document;
    try {
        loadXmlFile(document, dir / "ParGen.xml");
        FAIL() << "read as well-formed";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "File \"" + (dir / "ParGen.xml").string() +
                                                 "\" is not well-formed XML: NUL character at " +
                                                 GetParam().position);
    }
    EXPECT_FALSE(document.first_child());
}

INSTANTIATE_TEST_SUITE_P(Cases, NulByte, ::testing::ValuesIn(kNulCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The zero bytes of a UTF-16 file are halves of its characters, not NUL characters.
TEST(NulByte, OfAUtf16DocumentIsNoNulCharacter) {
    pugi::xml_document document;
    loadXmlText(document,
                "\xFF\xFE<\0a\0>\0"
                "1\0<\0/\0a\0>\0"s,
                "Velmora.xml");
    EXPECT_STREQ(document.first_child().child_value(), "1");
    EXPECT_THROW(loadXmlText(document, "\xFF\xFE<\0a\0>\0\0\0<\0/\0a\0>\0"s, "Velmora.xml"), FileError);
    // A NUL byte first reads as the start of a UTF-16 text, which is then not well-formed.
    EXPECT_THROW(loadXmlText(document, "\0<Par_Gen/>"s, "ParGen.xml"), FileError);
}

// Loading a file in place keeps every rule and message of loading it from a copy,
// which is the oracle here, though the parser changes the bytes it reads.
struct InPlaceCase {
    const char* name;
    std::string text;
};

void PrintTo(const InPlaceCase& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const InPlaceCase kInPlaceCases[] = {
    {"AsTheProgramWrites", R"(<R><L><row A="1" B="x &amp; y"/></L></R><!--SW_VERSION = 1.001-->)"},
    {"EveryKindOfNode", "<?xml version=\"1.0\"?><!DOCTYPE R><!--c--><R><?p x?>t<![CDATA[<c>]]><e/></R>"},
    {"LineBreaksAndTabs", "<R>\r\n<row\tA='a\tb\r\nc'\n/>\n  text\r\n</R>\n"},
    {"ByteOrderMark", "\xEF\xBB\xBF<R A=\"\xC3\xA9\"/>"},
    {"Latin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R A=\"\xE9\"/>"},
    {"Utf16", "\xFF\xFE<\0R\0 \0A\0=\0'\0\xE9\0'\0/\0>\0"s},
    {"Empty", ""},
    {"NulByte", "<R>\n<L/>\n</R>\0<x>"s},
    {"FaultAfterChangedBytes", "<R>\n<L\n>\n<row A=\"a\nb\" B='\r\n'/>\n<!--\r\n-->\n<row>\n</L></R>"},
    {"FaultInAValue", "<R>\n<row\nA=\"a\r\n&bad;\"/></R>"},
    {"UnfinishedComment", "<R/>\n<!-- open\n"},
};
// clang-format on

// The whole document as text, every node kept.
std::string shownDocument(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

// The document as text, or the refusal.
std::string outcomeOf(const std::function<void(pugi::xml_document&)>& load) {
    pugi::xml_document document;
    try {
        load(document);
    } catch (const FileError& error) {
        return std::string("refused: ") + error.what();
    }
    return shownDocument(document);
}

class LoadInPlace : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(LoadInPlace, ReadsAndRefusesAsTheCopyingLoad) {
    TempDir dir;
    const fs::path file = dir / "F.xml";
    writeBytes(file, GetParam().text);
    FileBytes bytes;
    EXPECT_EQ(outcomeOf([&](pugi::xml_document& document) { loadXmlFileInPlace(document, bytes, file); }),
              outcomeOf([&](pugi::xml_document& document) { loadXmlFile(document, file); }));
}

INSTANTIATE_TEST_SUITE_P(Texts, LoadInPlace, ::testing::ValuesIn(kInPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The point of loading in place: the values are where the file's bytes were read.
TEST(LoadInPlace, LeavesTheValuesInTheBytesRead) {
    TempDir dir;
    writeBytes(dir / "F.xml", R"(<R A="1"/>)");
    FileBytes bytes;
    pugi::xml_document document;
    loadXmlFileInPlace(document, bytes, dir / "F.xml");
    const char* value = document.first_child().attribute("A").value();
    EXPECT_STREQ(value, "1");
    EXPECT_GE(value, bytes.data());
    EXPECT_LT(value, bytes.data() + bytes.size());
}

// Every XML file written must be well-formed XML 1.0. A text holding a character XML
// 1.0 cannot carry (a control character other than tab, line feed and carriage return,
// U+FFFE, U+FFFF, or bytes that are not UTF-8) is refused with a clear message instead
// of being written as a character reference no strict reader accepts, or being changed
// without a word. xmllint, a strict parser of its own, is the judge of what is written.
struct Text {
    const char* name;
    std::string text;
    const char* problem;  // what the refusal says; nullptr for a text that is written
};

void PrintTo(const Text& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const Text kTexts[] = {
    {"ControlCharacter", "A\x01" "B", "holds the character U+0001, which an XML file cannot hold"},
    {"Escape", "\x1B[31mred", "holds the character U+001B, which an XML file cannot hold"},
    {"NonCharacter", "\xEF\xBF\xBE", "holds the character U+FFFE, which an XML file cannot hold"},
    {"Latin1Byte", "D\xFC" "se", "holds the byte 0xFC, which is not UTF-8"},
    {"CutSequence", "A\xC3", "holds the byte 0xC3, which is not UTF-8"},
    {"OverlongSlash", "\xC0\xAF", "holds the byte 0xC0, which is not UTF-8"},
    {"Surrogate", "\xED\xA0\x80", "holds the byte 0xED, which is not UTF-8"},
    {"BeyondUnicode", "\xF4\x90\x80\x80", "holds the byte 0xF4, which is not UTF-8"},
    {"Markup", "<a href=\"x\">&amp;</a> 'q' ]]> --", nullptr},
    {"TabAndLineFeed", "a\tb\nc", nullptr},
    {"EdgesOfTheRanges", "\x7F\xC2\x85\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", nullptr},
    {"Blanks", "  ", nullptr},
    {"Empty", "", nullptr},
};
// clang-format on

// One writer of the system, putting the text wherever it puts texts of the user's.
struct Writer {
    const char* fileName;
    std::function<void(const fs::path& folder, const std::string& text)> write;
};

void PrintTo(const Writer& c, std::ostream* out) {
    *out << c.fileName;
}

const Writer kWriters[] = {
    {"Velmora.xml",
     [](const fs::path& folder, const std::string& text) {
         Workspace workspace;
         workspace.setProgramDir(folder);
         workspace.ProjectName = text;
         workspace.DeviceIpAddress = text;
         workspace.LanguageName = text;
         Save_Setting(workspace);
     }},
    {"ParGen.xml",
     [](const fs::path& folder, const std::string& text) {
         ParGenValues values = defaultParGenValues();
         values.ip[0] = text;
         values.gateway[3] = text;
         values.bytesOut = text;
         saveParGenFile(values, folder / "ParGen.xml");
     }},
    {"Receive_Frame.xml",
     [](const fs::path& folder, const std::string& text) {
         saveReceiveFrames(folder / "Receive_Frame.xml",
                           {ReceiveFrame{"0x1", "2.0A (11 bits)", "1", "0", "a"},
                            ReceiveFrame{text, text, text, text, text}});
     }},
    {"Send_Frame.xml",
     [](const fs::path& folder, const std::string& text) {
         saveSendFrames(folder / "Send_Frame.xml", {SendFrame{text, text, text, text, text, text}});
     }},
    {"Ethernet_Update.xml",
     [](const fs::path& folder, const std::string& text) {
         writeUpdateJob(folder, UpdateJob{text, folder / "MASTER", folder / "PROJECTS" / text, {}});
     }},
};

// xmllint's verdict on a file: "" when it is well-formed, else what it says.
std::string xmllintProblems(const fs::path& file) {
    const testing::ProgramRun run = runProgram("xmllint --noout " + shellQuoted(file.string()));
    return run.status == 0 ? "" : run.out.empty() ? "xmllint did not run" : run.out;
}

class EveryWriter : public ::testing::TestWithParam<std::tuple<Writer, Text>> {};

TEST_P(EveryWriter, WritesWellFormedXmlOrRefusesTheText) {
    const auto& [writer, text] = GetParam();
    TempDir dir;
    const fs::path file = dir / writer.fileName;
    writeBytes(file, "old");
    if (text.problem == nullptr) {
        writer.write(dir.path(), text.text);
        EXPECT_EQ(xmllintProblems(file), "");
        return;
    }
    try {
        writer.write(dir.path(), text.text);
        FAIL() << "written: " << readBytes(file);
    } catch (const FileError& error) {
        const std::string message = error.what();
        EXPECT_TRUE(message.starts_with("Cannot save file \"" + file.string() + "\": ")) << message;
        EXPECT_NE(message.find(text.problem), std::string::npos) << message;
    }
    EXPECT_EQ(readBytes(file), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Texts, EveryWriter,
                         ::testing::Combine(::testing::ValuesIn(kWriters), ::testing::ValuesIn(kTexts)),
                         [](const auto& info) {
                             const std::string file = std::get<0>(info.param).fileName;
                             return file.substr(0, file.find('.')) + "_" + std::get<1>(info.param).name;
                         });

// The byte maps hold only numbers; what they write is well-formed all the same.
TEST(EveryWriter, ByteMapsAreWellFormed) {
    TempDir dir;
    TRecInfo record;
    record.Dim = 8;
    record.PosB = {0, 1, 495, 499, kNotMapped, kNotMapped, 7, 65534};
    saveByteMap(kReceiveByteMap, {record, TRecInfo{}}, dir / "Receive_Info.xml");
    saveByteMap(kSendByteMap, {record}, dir / "Send_Info.xml");
    EXPECT_EQ(xmllintProblems(dir / "Receive_Info.xml"), "");
    EXPECT_EQ(xmllintProblems(dir / "Send_Info.xml"), "");
}

// Written texts read back as they were given: nothing is dropped or changed on the way.
// (An element holding only blanks reads as empty, as every reader of the system wants.)
TEST(XmlToString, WrittenTextsReadBackUnchanged) {
    for (const Text& text : kTexts) {
        if (text.problem != nullptr)
            continue;
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("Conf_Settings");
        root.append_child("projectname").text().set(text.text.c_str());
        root.append_attribute("name").set_value(text.text.c_str());
        pugi::xml_document readBack;
        loadXmlText(readBack, xmlToString(document), "Velmora.xml");
        const bool blanksOnly = text.text.find_first_not_of(' ') == std::string::npos;
        EXPECT_EQ(readBack.first_child().child_value("projectname"), blanksOnly ? "" : text.text)
            << text.name;
        EXPECT_EQ(readBack.first_child().attribute("name").value(), text.text) << text.name;
    }
}

// The message says where the text stands, and shows it with what cannot be shown marked.
TEST(XmlToString, RefusalSaysWhereTheTextStands) {
    pugi::xml_document document;
    pugi::xml_node row = document.append_child("Receive_Frames").append_child("row");
    row.append_attribute("Cob_Id").set_value("0x1");
    row.append_attribute("Mnemonic")
        .set_value(
            "Pump\x01"
            "1");
    try {
        xmlToString(document);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the attribute \"Mnemonic\" of <row> \"Pump<U+0001>1\" holds the character U+0001, "
                  "which an XML file cannot hold");
    }
    document.first_child().append_child("name").text().set(
        "D\xFC"
        "se");
    row.remove_attribute("Mnemonic");
    try {
        xmlToString(document);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the text of <name> \"D<0xFC>se\" holds the byte 0xFC, which is not UTF-8");
    }
}

}  // namespace
}  // namespace velmora
