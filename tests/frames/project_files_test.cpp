/*
 * Tests readRowFile by writing each case's bytes to a temporary file and reading it with the names
 * in kNames, for list element "L" or, with a null list, for rows directly under the root. A
 * readable file is checked by its cells as text, with kMissing marking an absent attribute, by the
 * cell count against rows times width, and by whether the list was found. A refused file must
 * throw FileError with the file's display name and the parser's message. The helpers reads,
 * readsWithoutList, hasNoList and refuses fill the RowCase fields that each kind of case needs.
 * Two plain tests cover an empty attribute against a missing one, and paths that are not regular
 * files.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "frames/project_files.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::TempDir;
using testing::writeBytes;
using namespace std::string_literals;

// "Bee" and "A" are also the beginnings of other names, which must not match them.
constexpr std::array<const char*, 3> kNames{"A", "Bee", "C"};
// The shown text for a cell that isMissingCell reports. No case uses it as a value, so "" (present
// but empty) and a missing cell compare differently.
constexpr const char* kMissing = "<missing>";

// What a row file may hold, and what its reader makes of it: the cells, row after row
// (kMissing for a missing attribute), or the exact refusal after the file's name.
struct RowCase {
    const char* what;
    const char* list;  // null: the rows stand in the root (a byte-map file)
    std::string text;
    std::vector<std::string> cells;
    // False only through hasNoList, where the file reads without error but no list element is
    // reported.
    bool hasList = true;
    // The message expected after "is not well-formed XML: ". Null means the file must read.
    const char* refusal = nullptr;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a parameter, so a
// failing case is named by its description instead of a dump of its fields.
void PrintTo(const RowCase& c, std::ostream* out) {
    *out << c.what;
}

RowCase reads(const char* what, std::string text, std::vector<std::string> cells) {
    // The list is "L"; hasList stays true and refusal stays null through the member defaults.
    return {what, "L", std::move(text), std::move(cells)};
}
RowCase readsWithoutList(const char* what, std::string text, std::vector<std::string> cells) {
    // A null list makes the reader take the rows from the root's children.
    return {what, nullptr, std::move(text), std::move(cells)};
}
RowCase hasNoList(const char* what, std::string text) {
    // The reader must succeed but yield no cells.
    return {what, "L", std::move(text), {}, false};
}
RowCase refuses(const char* what, std::string text, const char* refusal) {
    // Cells stay empty; they are never compared, because a refusal returns before the comparison.
    return {what, "L", std::move(text), {}, true, refusal};
}

// clang-format off
const RowCase kRowCases[] = {
    reads("rows in a list", R"(<R><L><row A="1" Bee="2" C="3"/></L></R>)", {"1", "2", "3"}),
    readsWithoutList("rows in the root", R"(<R><row A="1"/><row Bee="x"/></R>)", {"1", kMissing, kMissing, kMissing, "x", kMissing}),
    reads("attributes in another order", R"(<R><L><row C="3" Bee="2" A="1"/></L></R>)", {"1", "2", "3"}),
    reads("the first of two attributes of a name", R"(<R><L><row A="1" A="2"/></L></R>)", {"1", kMissing, kMissing}),
    reads("empty and unknown attributes", R"(<R><L><row D="d" A="" /></L></R>)", {"", kMissing, kMissing}),
    reads("names that begin with a name asked for", R"(<R><L><row Ax="1" Be="2" Beex="3" c="4"/></L></R>)", {kMissing, kMissing, kMissing}),
    reads("white space around = and single quotes", "<R>\r\n <L>\n\t<row\n A = '1'\tBee=\"2\"\r\n/>\n</L>\n</R>\n", {"1", "2", kMissing}),
    reads("the other quote inside a value", R"(<R><L><row A="it's" Bee='say "hi"'/></L></R>)", {"it's", "say \"hi\"", kMissing}),
    reads("a value beyond ASCII", "<R><L><row A=\"Moteur \xC3\xA9t\xC3\xA9\"/></L></R>", {"Moteur \xC3\xA9t\xC3\xA9", kMissing, kMissing}),
    reads("a name beyond ASCII", "<R><L><row A\xC3\xA9=\"1\" Bee=\"2\"/></L></R>", {kMissing, "2", kMissing}),
    reads("rows with end tags, of any name", R"(<R><L><row A="1"></row><x A="2">  </x ></L></R>)", {"1", kMissing, kMissing, "2", kMissing, kMissing}),
    reads("an empty list element", R"(<R a="1"><L/></R>)", {}),
    reads("a list with end tag and no rows", "<R><L b='2'>\n</L></R>", {}),
    reads("white space before, comments after", " \n<R><L><row A=\"1\"/></L></R><!--one--> <!-- two -->\n", {"1", kMissing, kMissing}),
    reads("a byte order mark", "\xEF\xBB\xBF<R><L><row A=\"1\"/></L></R>", {"1", kMissing, kMissing}),
    reads("a UTF-16 text", "\xFF\xFE<\0R\0>\0<\0L\0>\0<\0r\0 \0A\0=\0\"\0\xE9\0\"\0/\0>\0<\0/\0L\0>\0<\0/\0R\0>\0"s, {"\xC3\xA9", kMissing, kMissing}),
    reads("entities in a value", R"(<R><L><row A="a &amp; b &lt;&gt;&quot;&apos;" Bee="&#65;&#x42;"/></L></R>)", {"a & b <>\"'", "AB", kMissing}),
    reads("a tab and line feeds in a value, each a space", "<R><L><row A=\"a\tb\nc\r\nd\re\"/></L></R>", {"a b c d e", kMissing, kMissing}),
    reads("a comment among the rows, one row", R"(<R><L><row A="1"/><!--c--></L></R>)", {"1", kMissing, kMissing, kMissing, kMissing, kMissing}),
    reads("text among the rows, one row", R"(<R><L>text<row A="1"/></L></R>)", {kMissing, kMissing, kMissing, "1", kMissing, kMissing}),
    reads("white space alone among the rows, no row", "<R><L> <row A=\"1\"/>\n\t</L></R>", {"1", kMissing, kMissing}),
    reads("a processing instruction among the rows, one row", R"(<R><L><?L x?><row A="1"/></L></R>)", {kMissing, kMissing, kMissing, "1", kMissing, kMissing}),
    reads("character data among the rows, one row", R"(<R><L><![CDATA[x]]></L></R>)", {kMissing, kMissing, kMissing}),
    reads("text inside a row", R"(<R><L><row A="1">x<y Bee="2"/></row></L></R>)", {"1", kMissing, kMissing}),
    reads("another element before the list", R"(<R><M/><?L x?><L><row A="1"/></L></R>)", {"1", kMissing, kMissing}),
    reads("a second list element, unread", R"(<R><L><row A="1"/></L><L><row A="2"/></L></R>)", {"1", kMissing, kMissing}),
    reads("a second top-level element, unread", R"(<R><L><row A="1"/></L></R><S><L/></S>)", {"1", kMissing, kMissing}),

    hasNoList("no list element", R"(<R><M><L/></M></R>)"),
    hasNoList("an empty root", R"(<R/>)"),
    hasNoList("a declaration, which is the first node", R"(<?xml version="1.0"?><R><L><row A="1"/></L></R>)"),
    hasNoList("a comment before the root", R"(<!--c--><R><L><row A="1"/></L></R>)"),

    refuses("an empty file", "", "No document element found at line 1, column 1"),
    refuses("a NUL byte after the root", "<R><L><row A=\"1\"/></L></R>\0<x>"s, "NUL character at line 1, column 27"),
    refuses("a NUL byte in a value", "<R><L><row A=\"1\0\"/></L></R>"s, "NUL character at line 1, column 16"),
    refuses("an unclosed row", R"(<R><L><row A="1"></L></R>)", "Start-end tags mismatch at line 1, column 20"),
    refuses("an end tag of another name", R"(<R><L><row A="1"></rowx></L></R>)", "Start-end tags mismatch at line 1, column 20"),
    refuses("attributes without space between", R"(<R><L><row A="1"Bee="2"/></L></R>)", "Error parsing element attribute at line 1, column 17"),
    refuses("a value without its end quote", R"(<R><L><row A="1/></L></R>)", "Error parsing element attribute at line 1, column 15"),
    refuses("an unquoted value", R"(<R><L><row A=1/></L></R>)", "Error parsing element attribute at line 1, column 14"),
    refuses("a slash apart from its >", R"(<R><L><row A="1" / ></L></R>)", "Error parsing start element tag at line 1, column 19"),
    refuses("an unfinished comment after the root", R"(<R><L/></R><!-- open)", "Error parsing comment at line 1, column 16"),
    refuses("the text ending inside the list", R"(<R><L><row A="1"/>)", "Start-end tags mismatch at line 1, column 18"),
    // The place of a fault is told in the text as it was, although reading it changed it.
    refuses("a fault after line breaks in names and values", "<R>\n<L>\n<row\nA=\"a\nb\"\r\nBee='\r\n'/>\n<row A='1'>\n</L></R>", "Start-end tags mismatch at line 9, column 3"),
};
// clang-format on

std::vector<std::string> shown(const RowCells& rows) {
    std::vector<std::string> texts;
    // Each cell is a std::string_view into the reader's storage, so it is copied into a
    // std::string. Missing cells become kMissing so that they are not confused with empty ones.
    for (const std::string_view cell : rows.cells)
        texts.push_back(isMissingCell(cell) ? kMissing : std::string(cell));
    return texts;
}

class RowFileReader : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowFileReader, ReadsTheCellsOrRefusesTheFile) {
    const RowCase& c = GetParam();
    TempDir dir;
    // Each case writes its own file in a fresh TempDir, so no case reads another case's bytes.
    const std::filesystem::path file = dir / "F.xml";
    writeBytes(file, c.text);
    RowFile rows;
    try {
        // Any FileError counts as a refusal. A case expected to read fails at the ASSERT below and
        // prints the reader's message.
        readRowFile(rows, file, c.list, kNames);
    } catch (const FileError& error) {
        ASSERT_TRUE(c.refusal) << "refused: " << error.what();
        // The message is the fixed prefix with the quoted display name, then the case's refusal
        // text, which carries the line and column.
        EXPECT_EQ(std::string(error.what()),
                  "File \"" + displayName(file) + "\" is not well-formed XML: " + c.refusal);
        return;
    }
    // Reached only when readRowFile returned normally.
    ASSERT_FALSE(c.refusal) << "read what is refused";
    EXPECT_EQ(shown(rows.cells), c.cells);
    // The cells form a rectangle. For example, "rows in the root" gives 2 rows of 3 names, so 6
    // cells.
    EXPECT_EQ(rows.cells.rows * rows.cells.width, rows.cells.cells.size());
    EXPECT_EQ(rows.cells.hasList, c.hasList);
}

// ValuesIn takes the whole array, so a new case needs only a new line in kRowCases.
INSTANTIATE_TEST_SUITE_P(Table, RowFileReader, ::testing::ValuesIn(kRowCases));

// An attribute present but empty is a cell with data, unlike a missing one.
TEST(RowFile, TellsAnEmptyAttributeFromAMissingOne) {
    TempDir dir;
    const std::filesystem::path file = dir / "F.xml";
    writeBytes(file, R"(<R><row A="" /></R>)");
    RowFile rows;
    // A null list: the row is a direct child of the root.
    readRowFile(rows, file, nullptr, kNames);
    ASSERT_EQ(rows.cells.rows, 1u);
    // Index 0 is A, which is present with an empty value. Index 1 is Bee, which is absent.
    EXPECT_FALSE(isMissingCell(rows.cells.row(0)[0]));
    EXPECT_TRUE(isMissingCell(rows.cells.row(0)[1]));
}

TEST(RowFile, ReadsRegularFilesOnly) {
    TempDir dir;
    // A directory stands where the file would be. The second call names a path that does not
    // exist. Both must throw FileError.
    std::filesystem::create_directory(dir / "F.xml");
    RowFile rows;
    EXPECT_THROW(readRowFile(rows, dir / "F.xml", "L", kNames), FileError);
    EXPECT_THROW(readRowFile(rows, dir / "missing.xml", "L", kNames), FileError);
}

}  // namespace
}  // namespace velmora
