#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/file_io.h"
#include "frames/project_files.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::TempDir;
using testing::writeBytes;

// A plain file is read without building a document; the cells point into its text.
TEST(RowFile, PlainFileIsReadWithoutADocument) {
    TempDir dir;
    const std::filesystem::path file = dir / "F.xml";
    constexpr std::array<const char*, 2> names{"A", "B"};
    writeBytes(file, "<R><L><row A=\"1\" B=\"x\"/><row B=\"\"/></L></R><!--v-->");
    RowFile rows;
    readRowFile(rows, file, "L", names);
    EXPECT_FALSE(rows.document.first_child());
    ASSERT_EQ(rows.cells.rows, 2u);
    EXPECT_EQ(rows.cells.row(0)[0], "1");
    EXPECT_EQ(rows.cells.row(0)[1], "x");
    EXPECT_TRUE(isMissingCell(rows.cells.row(1)[0]));
    EXPECT_EQ(rows.cells.row(1)[1], "");
    EXPECT_FALSE(isMissingCell(rows.cells.row(1)[1]));
}

TEST(RowFile, FileTheScanLeavesIsReadAndRefusedByTheFullReader) {
    TempDir dir;
    const std::filesystem::path file = dir / "F.xml";
    constexpr std::array<const char*, 1> names{"A"};

    writeBytes(file, R"(<R><L><row A="a &amp; b"/></L></R>)");
    RowFile rows;
    readRowFile(rows, file, "L", names);
    EXPECT_EQ(rows.cells.rows, 1u);
    EXPECT_EQ(rows.cells.row(0)[0], "a & b");

    writeBytes(file, R"(<R><L><row A="1"></L></R>)");
    RowFile broken;
    try {
        readRowFile(broken, file, "L", names);
        FAIL() << "a file that is not well-formed was read";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "File \"" + displayName(file) +
                      "\" is not well-formed XML: Start-end tags mismatch at line 1, column 20");
    }
}

}  // namespace
}  // namespace velmora
