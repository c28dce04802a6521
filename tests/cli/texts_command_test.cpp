/*
 * Runs the texts command of the built program and checks that it prints every built-in text as a
 * language-file line, optionally with a given language file applied over them. One test writes the
 * printed output back as a .lng file and loads it again, so the printed format must be one that
 * Load_Lng_File reads. Error messages are looked for in run.out, and status 1 marks a file that
 * cannot be read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "language/builtin_texts.h"
#include "language/text_table.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

using testing::TempDir;
using testing::writeBytes;

using testing::ProgramRun;
using testing::shellQuoted;

// The arguments are appended as a single unquoted string, so callers quote paths themselves with
// shellQuoted.
ProgramRun runCli(const std::string& arguments) {
    return testing::runProgram(std::string(VELMORA_BIN_DIR) + "/velmora-cli " + arguments);
}

TEST(CliTexts, PrintsEveryBuiltInEntryAsALanguageFileLine) {
    const ProgramRun run = runCli("texts");
    ASSERT_EQ(run.status, 0) << run.out;
    std::string expected;
    for (const BuiltinText& entry : builtinTexts()) {
        // The expected output is built from the same table and the same line function, so it
        // matches whatever the table holds; the checks that follow pin two concrete lines.
        expected += languageFileLine(entry.number, std::string(entry.text)) + "\n";
    }
    EXPECT_EQ(run.out, expected);
    // Non-ASCII bytes in a text pass through unchanged.
    EXPECT_NE(run.out.find("STR404 = \xC2\xB6 EtherNet/IP \xC2\xB6\n"), std::string::npos);
    EXPECT_NE(run.out.find("STR18 = Error! Project not Valid\n"), std::string::npos);
}

TEST(CliTexts, OutputReadBackGivesTheSameTable) {
    TempDir dir;
    const ProgramRun builtIn = runCli("texts");
    ASSERT_EQ(builtIn.status, 0);
    writeBytes(dir / "Template.lng", builtIn.out);

    TextTable reference;
    reference.Set_Default_Texts();
    TextTable readBack;
    readBack.Set_Default_Texts();
    // Every entry is first set to "changed", so an entry the file fails to set shows up as a
    // mismatch.
    for (int n = 0; n < readBack.TextCount(); ++n)
        readBack.set(n, "changed");
    Load_Lng_File(readBack, dir / "Template.lng");
    for (int n = 0; n < reference.TextCount(); ++n) {
        // Reference entries that are a single space are left out of the comparison.
        if (reference[n] != " ") {
            EXPECT_EQ(readBack[n], reference[n]) << "entry " << n;
        }
    }
}

TEST(CliTexts, AppliesALanguageFileOverTheBuiltInTexts) {
    TempDir dir;
    // The file starts with a byte order mark and uses CRLF line ends, while the printed lines end
    // in LF only.
    writeBytes(dir / "Italiano.lng",
               "\xEF\xBB\xBFSTR0 = Inizio\r\nSTR9 = \xC2\xB6Nessuna configurazione \xC2\xB6\r\n");
    const ProgramRun run = runCli("texts " + shellQuoted((dir / "Italiano.lng").string()));
    ASSERT_EQ(run.status, 0) << run.out;
    // Entries the file does not set keep their built-in text: STR0 is replaced, STR1 stays "Step
    // 1".
    EXPECT_EQ(run.out.rfind("STR0 = Inizio\nSTR1 = Step 1\n", 0), 0u) << run.out.substr(0, 80);
    EXPECT_NE(run.out.find("STR9 = \xC2\xB6Nessuna configurazione \xC2\xB6\n"), std::string::npos);
}

TEST(CliTexts, UnreadableFileIsAnError) {
    TempDir dir;
    const ProgramRun run = runCli("texts " + shellQuoted((dir / "Missing.lng").string()));
    EXPECT_EQ(run.status, 1);
    // The error names the file that could not be read.
    EXPECT_NE(run.out.find("Missing.lng"), std::string::npos) << run.out;
}

// A named pipe is no language file: refused at once, not read until a writer comes.
TEST(CliTexts, NamedPipeIsRefusedWithoutWaiting) {
    TempDir dir;
    // Opening a FIFO for reading would block until a writer appears, so the test fails by hanging
    // if the command opens it before checking the file type.
    ASSERT_EQ(::mkfifo((dir / "Italiano.lng").c_str(), 0644), 0);
    const ProgramRun run = runCli("texts " + shellQuoted((dir / "Italiano.lng").string()));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "Cannot read file \"" + (dir / "Italiano.lng").string() + "\": it is not a regular file\n");
}

}  // namespace
}  // namespace velmora
