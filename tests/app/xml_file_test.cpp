#include <gtest/gtest.h>

#include <string>

#include "app/file_io.h"
#include "app/xml_file.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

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

}  // namespace
}  // namespace velmora
