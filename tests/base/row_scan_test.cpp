/*
 * Checks scanRows, a quick reader of row attributes straight from XML text, against the full
 * reader on a table of texts. Each case says whether the scan takes the text at all. Where it
 * does, its cells, rows and hasList must equal what loadXmlText and rowCellsOf make of the same
 * text. Where it declines, it returns no value and the text is left to the full reader. The table
 * accepts plain elements with quoted attributes, white space, and comments after the root. It
 * declines a declaration, a byte order mark, comments, text, processing instructions or CDATA
 * inside or before the root, references, tabs or line breaks in values, and malformed markup. A
 * last test feeds the scan the send-frame list that the program's own writer builds.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/row_scan.h"
#include "base/xml_file.h"
#include "frames/frame_lists.h"
#include "frames/project_files.h"

// The quick scan is checked against the full reader of the same text (loadXmlText,
// then rowCellsOf), its independent oracle.
namespace velmora {
namespace {

// Attribute names asked for; each row yields one cell per name in this order, so every expected
// cell list in the table is a multiple of three long.
constexpr std::array<const char*, 3> kNames{"A", "Bee", "A_rather_long_attribute_name"};

// Cells as texts, "<missing>" for a missing attribute, row after row.
std::vector<std::string> shown(const RowCells& rows) {
    std::vector<std::string> texts;
    // cells is flat, row after row; a missing attribute is told apart by isMissingCell rather than
    // by its text, so an empty value stays "" and only an absent one shows as <missing>.
    for (const std::string_view cell : rows.cells)
        texts.push_back(isMissingCell(cell) ? "<missing>" : std::string(cell));
    return texts;
}

// What the full XML reader makes of the text, when it reads it at all.
std::optional<RowCells> fullReading(pugi::xml_document& document, const std::string& text, const char* list) {
    try {
        // A text the full reader rejects becomes no value; the caller owns the document and keeps
        // it alive while the returned cells, read as string_views, are compared.
        loadXmlText(document, text, "F.xml");
    } catch (const FileError&) {
        return std::nullopt;
    }
    return rowCellsOf(document, list, kNames);
}

// A case of the table: a text, the element holding its rows, and what the scan must make of it.
struct ScanCase {
    const char* what;
    const char* list;  // null: the rows stand in the root (a byte-map file)
    std::string text;
    bool scanned;                    // the quick scan reads it (else it leaves it to the full reader)
    std::vector<std::string> cells;  // when scanned
};

// clang-format off
const ScanCase kScanCases[] = {
    {"rows in a list", "L", R"(<R><L><row A="1" Bee="2" A_rather_long_attribute_name="3"/></L></R>)", true, {"1", "2", "3"}},
    {"rows in the root", nullptr, R"(<R><row A="1"/><row Bee="x"/></R>)", true, {"1", "<missing>", "<missing>", "<missing>", "x", "<missing>"}},
    {"attributes in another order", "L", R"(<R><L><row Bee="2" A="1"/></L></R>)", true, {"1", "2", "<missing>"}},
    {"the first of two attributes of a name", "L", R"(<R><L><row A="1" A="2"/></L></R>)", true, {"1", "<missing>", "<missing>"}},
    {"empty and unknown attributes", "L", R"(<R><L><row C="c" A="" /></L></R>)", true, {"", "<missing>", "<missing>"}},
    {"white space and single quotes", "L", "<R>\r\n <L>\n\t<row\n A = '1'\tBee=\"2\"\r\n/>\n</L>\n</R>\n", true, {"1", "2", "<missing>"}},
    {"the other quote inside a value", "L", R"(<R><L><row A="it's" Bee='say "hi"'/></L></R>)", true, {"it's", "say \"hi\"", "<missing>"}},
    {"a value beyond ASCII", "L", "<R><L><row A=\"Moteur \xC3\xA9t\xC3\xA9\"/></L></R>", true, {"Moteur \xC3\xA9t\xC3\xA9", "<missing>", "<missing>"}},
    {"rows with end tags, any name", "L", R"(<R><L><row A="1"></row><x A="2">  </x ></L></R>)", true, {"1", "<missing>", "<missing>", "2", "<missing>", "<missing>"}},
    {"an empty list element", "L", R"(<R a="1"><L/></R>)", true, {}},
    {"a list with end tag, no rows", "L", "<R><L b='2'>\n</L></R>", true, {}},
    {"white space before, comments after", "L", " \n<R><L><row A=\"1\"/></L></R><!--one--> <!-- two -- -->\n", true, {"1", "<missing>", "<missing>"}},
    {"an attribute near the end of the text", nullptr, R"(<R><row A="1"/></R>)", true, {"1", "<missing>", "<missing>"}},

    {"a declaration", "L", R"(<?xml version="1.0"?><R><L><row A="1"/></L></R>)", false, {}},
    {"a byte order mark", "L", "\xEF\xBB\xBF<R><L><row A=\"1\"/></L></R>", false, {}},
    {"a comment before the root", "L", R"(<!--c--><R><L><row A="1"/></L></R>)", false, {}},
    {"a comment among the rows", "L", R"(<R><L><row A="1"/><!--c--></L></R>)", false, {}},
    {"text among the rows", "L", R"(<R><L>text<row A="1"/></L></R>)", false, {}},
    {"text inside a row", "L", R"(<R><L><row A="1">x</row></L></R>)", false, {}},
    {"a processing instruction among the rows", "L", R"(<R><L><?L x?><row A="1"/></L></R>)", false, {}},
    {"character data among the rows", "L", R"(<R><L><![CDATA[x]]></L></R>)", false, {}},
    {"an entity in a value", "L", R"(<R><L><row A="a &amp; b"/></L></R>)", false, {}},
    {"a character reference in a value", "L", R"(<R><L><row A="&#65;"/></L></R>)", false, {}},
    {"a tab in a value", "L", "<R><L><row A=\"a\tb\"/></L></R>", false, {}},
    {"a line break in a value", "L", "<R><L><row A=\"a\r\nb\"/></L></R>", false, {}},
    {"a NUL byte", "L", std::string("<R><L><row A=\"1\"/></L></R>\0<x>", 31), false, {}},
    {"another element before the list", "L", R"(<R><M/><L><row A="1"/></L></R>)", false, {}},
    {"another element after the list", "L", R"(<R><L><row A="1"/></L><L/></R>)", false, {}},
    {"no list element", "L", R"(<R><M/></R>)", false, {}},
    {"an empty root", "L", R"(<R/>)", false, {}},
    {"a second top-level element", "L", R"(<R><L/></R><S/>)", false, {}},
    {"a name beyond ASCII", "L", "<R><L><row A\xC3\xA9=\"1\"/></L></R>", false, {}},
    {"an unclosed row", "L", R"(<R><L><row A="1"></L></R>)", false, {}},
    {"an end tag of another name", "L", R"(<R><L><row A="1"></rowx></L></R>)", false, {}},
    {"attributes without space between", "L", R"(<R><L><row A="1"Bee="2"/></L></R>)", false, {}},
    {"a value without its end quote", "L", R"(<R><L><row A="1/></L></R>)", false, {}},
    {"an unquoted value", "L", R"(<R><L><row A=1/></L></R>)", false, {}},
    {"a slash apart from its >", "L", R"(<R><L><row A="1" / ></L></R>)", false, {}},
    {"an unfinished comment after the root", "L", R"(<R><L/></R><!-- open)", false, {}},
    {"the text ending inside the list", "L", R"(<R><L><row A="1"/>)", false, {}},
};
// clang-format on

class QuickScan : public ::testing::TestWithParam<ScanCase> {};

// Whatever the quick scan reads, the full reader reads the same way; what it is not
// sure of, it leaves to the full reader.
TEST_P(QuickScan, ReadsWhatItIsSureOfAsTheFullReaderDoes) {
    const ScanCase& c = GetParam();
    const std::optional<RowCells> scanned = scanRows(c.text, c.list, kNames);
    // The scan must decline exactly where the table says; with no value there is nothing more to
    // compare, and the full reader may accept or refuse such a text.
    ASSERT_EQ(scanned.has_value(), c.scanned);
    if (!scanned)
        return;
    EXPECT_EQ(shown(*scanned), c.cells);
    pugi::xml_document document;
    const std::optional<RowCells> full = fullReading(document, c.text, c.list);
    // A text the scan takes but the full reader refuses would make the two ways of reading
    // disagree, so it stops the test.
    ASSERT_TRUE(full.has_value()) << "the full reader refuses what the scan read";
    EXPECT_EQ(shown(*scanned), shown(*full));
    // The two readings must also agree on rows and hasList, which the cell texts alone do not
    // show, e.g. for an empty list element with no cells at all.
    EXPECT_EQ(scanned->rows, full->rows);
    EXPECT_EQ(scanned->hasList, full->hasList);
}

// Each entry of kScanCases becomes one test instance.
INSTANTIATE_TEST_SUITE_P(Table, QuickScan, ::testing::ValuesIn(kScanCases));

// The program's own frame lists take the quick way, so that the compilation of a large
// project never builds a document tree.
TEST(QuickScan, ReadsTheFrameListsTheProgramWrites) {
    pugi::xml_document document;
    // Builds the document through the program's own writer and serialises it, so the test follows
    // whatever layout that writer produces.
    buildSendFramesDocument(document, {{"0x18FF0010", "2.0B (29 bits)", "8", "On Timer", "250", "Pump 2"},
                                       {"0x100", "2.0A (11 bits)", "0", "On Data Change", "0", ""}});
    const std::string text = xmlToString(document);
    // Column names in the order of each row given to buildSendFramesDocument, so the cells come
    // back in the order of the input.
    constexpr std::array<const char*, 6> names{"Cob_Id",    "Type",       "Dimension",
                                               "Send_Type", "Timer_Send", "Mnemonic"};
    const std::optional<RowCells> scanned = scanRows(text, kSendFrameList, names);
    // Printing the text on failure shows which construct made the scan decline.
    ASSERT_TRUE(scanned.has_value()) << text;
    // Two frames of six columns give twelve cells; the second frame's empty mnemonic must come
    // back as "" and not as missing.
    EXPECT_EQ(shown(*scanned),
              (std::vector<std::string>{"0x18FF0010", "2.0B (29 bits)", "8", "On Timer", "250", "Pump 2",
                                        "0x100", "2.0A (11 bits)", "0", "On Data Change", "0", ""}));
}

}  // namespace
}  // namespace velmora
