/*
 * Checks SaveFile, which collects written bytes and replaces its target only on commit, and also
 * writeFileAtomically and commitTogether, which replaces two files as one unit. Each SaveFile can
 * take a FailingSaveSteps built from rules that pair a step (creating the temporary, writing,
 * syncing, linking, renaming) and a text with an errno. This drives every failure path without a
 * faulty disk. After each test the whole folder listing is compared, so a temporary or a file kept
 * aside that stays behind makes the test fail. The expected errors are FileError texts that quote
 * the target's path and end in the system's reason. For a pair, a failure must leave both earlier
 * files, or, where there were none, neither file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/save_file.h"
#include "support/failing_save_steps.h"
#include "support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::FailingSaveSteps;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;
using Step = FailingSaveSteps::Step;

// Sorted file names of the folder, so a comparison with a fixed list catches any extra entry
// whatever order the directory gives.
std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SaveFile, CommitReplacesTheTargetWhole) {
    TempDir dir;
    // 5000 bytes of old content against 3 new ones: the committed file must be exactly "new", with
    // no tail of the old content.
    writeBytes(dir / "ParGen.xml", std::string(5000, 'o'));
    SaveFile save(dir / "ParGen.xml");
    // Writes append: "ne" then "w" give "new" at the commit.
    save.write("ne");
    save.write("w");
    EXPECT_EQ(readBytes(dir / "ParGen.xml"), std::string(5000, 'o')) << "replaced before the commit";
    save.commit();
    EXPECT_EQ(readBytes(dir / "ParGen.xml"), "new");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"ParGen.xml"});
}

TEST(SaveFile, WithoutACommitLeavesTheFolderAsItWas) {
    TempDir dir;
    writeBytes(dir / "ParGen.xml", "old");
    {
        // Destroying a SaveFile without a commit must leave no temporary; the second save has no
        // earlier target, so no Send_Info.xml may appear either.
        SaveFile save(dir / "ParGen.xml");
        save.write("new");
    }
    {
        SaveFile save(dir / "Send_Info.xml");
        save.write("new");
    }
    EXPECT_EQ(readBytes(dir / "ParGen.xml"), "old");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"ParGen.xml"});
}

TEST(SaveFile, FailedWriteNamesTheTargetAndLeavesItAlone) {
    TempDir dir;
    writeBytes(dir / "ParGen.xml", "old");
    // Makes the write step fail with ENOSPC, whose system text the expected message ends with.
    const FailingSaveSteps noSpace({{Step::Write, "", ENOSPC}});
    SaveFile save(dir / "ParGen.xml", noSpace);
    try {
        save.write("new");
        FAIL() << "the write went through";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot save file \"" + (dir / "ParGen.xml").string() + "\": No space left on device");
    }
    // After a failed write the SaveFile stays failed: commit throws rather than installing partial
    // content.
    EXPECT_THROW(save.commit(), FileError);
    EXPECT_EQ(readBytes(dir / "ParGen.xml"), "old");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"ParGen.xml"});
}

// A file whose permission bits give the user no write access (the owner's bits when the
// user owns it) is read-only: a save refuses it with the system's reason and leaves it
// as it was, even where the super-user's override would let the rename through.
class ReadOnlyFile : public ::testing::TestWithParam<fs::perms> {};

TEST_P(ReadOnlyFile, IsRefusedAndLeftAlone) {
    TempDir dir;
    const fs::path file = dir / "ParGen.xml";
    writeBytes(file, "old");
    // Every mode takes the owner's write bit away; 0466 still lets group and others write, so the
    // refusal must come from the owner's bits alone.
    fs::permissions(file, GetParam());
    try {
        writeFileAtomically(file, "new");
        FAIL() << "a read-only file was replaced";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot save file \"" + file.string() + "\": Permission denied");
    }
    // The refused save must leave the mode as it was.
    EXPECT_EQ(fs::status(file).permissions(), GetParam());
    fs::permissions(file, fs::perms::owner_read, fs::perm_options::add);  // to look inside
    EXPECT_EQ(readBytes(file), "old");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"ParGen.xml"});
}

INSTANTIATE_TEST_SUITE_P(Modes, ReadOnlyFile,
                         ::testing::Values(fs::perms(0444), fs::perms(0400), fs::perms(0000),
                                           fs::perms(0466)),
                         [](const auto& info) {
                             std::ostringstream name;
                             // Names each instance after the octal mode, e.g. Mode0444, or Mode00
                             // for 0000.
                             name << "Mode0" << std::oct << int(info.param);
                             return name.str();
                         });

TEST(SaveFile, ReplacedFileKeepsItsPermissionBits) {
    TempDir dir;
    // Modes where the owner can write, including execute bits in 0755; after each replacement the
    // mode must be exactly the earlier one.
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0604), fs::perms(0755)}) {
        writeBytes(dir / "Velmora.xml", "old");
        fs::permissions(dir / "Velmora.xml", mode);
        writeFileAtomically(dir / "Velmora.xml", "new");
        EXPECT_EQ(readBytes(dir / "Velmora.xml"), "new");
        EXPECT_EQ(fs::status(dir / "Velmora.xml").permissions(), mode) << std::oct << int(mode);
    }
}

// The super-user saving another user's file (one the bits let all write) keeps its owner.
TEST(SaveFile, ReplacedFileKeepsItsOwnerWhereTheSystemAllows) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the super-user may give a file to another user";
    TempDir dir;
    const fs::path file = dir / "Send_Frame.xml";
    writeBytes(file, "old");
    fs::permissions(file, fs::perms(0666));
    // Gives the file to a user and group other than the super-user, so an owner that is kept
    // cannot match by accident.
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    writeFileAtomically(file, "new");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
    // Masks st_mode to the permission and special bits, leaving out the file-type bits.
    EXPECT_EQ(status.st_mode & 07777, 0666u);
}

// Two files committed as one unit, with one step of the way failing.
struct PairFailure {
    // Used as the instance name and, through PrintTo, in failure output.
    const char* name;
    // Rules applied to both files of the pair.
    std::vector<FailingSaveSteps::Rule> failures;
    // The file whose quoted path the error must carry, e.g. bank2.bin when its temporary cannot be
    // created.
    const char* namedFile;
};

// Prints only the case name in gtest output instead of the struct's bytes.
void PrintTo(const PairFailure& c, std::ostream* out) {
    *out << c.name;
}

// clang-format off
const PairFailure kPairFailures[] = {
    {"FirstTemporaryCannotBeCreated", {{Step::CreateTemporary, "bank1.bin", ENOSPC}}, "bank1.bin"},
    {"SecondTemporaryCannotBeCreated", {{Step::CreateTemporary, "bank2.bin", ENOSPC}}, "bank2.bin"},
    {"WritingFails", {{Step::Write, "", EIO}}, "bank1.bin"},
    {"SyncFails", {{Step::Sync, "", EIO}}, "bank1.bin"},
    {"FirstRenameFails", {{Step::Rename, ".bank1.bin.tmp-", EBUSY}}, "bank1.bin"},
    {"SecondRenameFails", {{Step::Rename, ".bank2.bin.tmp-", EBUSY}}, "bank2.bin"},
    // Without hard links the earlier first file is moved aside instead, and back.
    {"NoHardLinksAndFirstRenameFails", {{Step::Link, "", EPERM}, {Step::Rename, ".bank1.bin.tmp-", EBUSY}}, "bank1.bin"},
    {"NoHardLinksAndSecondRenameFails", {{Step::Link, "", EPERM}, {Step::Rename, ".bank2.bin.tmp-", EBUSY}}, "bank2.bin"},
    {"NowhereToKeepTheEarlierFirst", {{Step::Link, "", EPERM}, {Step::Rename, "-> .bank1.bin.old-", EPERM}}, "bank1.bin"},
};
// clang-format on

class CommitTogether : public ::testing::TestWithParam<PairFailure> {
protected:
    // Saves both files with the case's failures; the error's text, or "" when it went through.
    std::string savePair() {
        // Both files share these steps, so one set of rules covers the whole pair.
        const FailingSaveSteps steps(GetParam().failures);
        try {
            // The SaveFiles live inside the try, so on a throw both are destroyed before the test
            // reads the folder, and any uncommitted temporary must be gone by then.
            SaveFile first(dir / "bank1.bin", steps);
            SaveFile second(dir / "bank2.bin", steps);
            first.write("NEW1");
            second.write("NEW2");
            commitTogether(first, second);
            return "";
        } catch (const FileError& error) {
            // what() carries the quoted path of the failing file, which the tests find by the "\":
            // " that follows it.
            return error.what();
        }
    }
    TempDir dir;
};

TEST_P(CommitTogether, AfterAFailureBothAreTheEarlierPair) {
    writeBytes(dir / "bank1.bin", "OLD1");
    writeBytes(dir / "bank2.bin", "OLD2");
    const std::string error = savePair();
    // The path followed by "\": " shows the file is the quoted target of the message, not one
    // named elsewhere in it.
    EXPECT_TRUE(contains(error, (dir / GetParam().namedFile).string() + "\": ")) << error;
    EXPECT_EQ(readBytes(dir / "bank1.bin"), "OLD1");
    EXPECT_EQ(readBytes(dir / "bank2.bin"), "OLD2");
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
}

TEST_P(CommitTogether, WhereThereWasNoPairEitherBothAreNewOrNeitherIsThere) {
    // Some rules act only on an earlier file, such as NowhereToKeepTheEarlierFirst failing the
    // move of the earlier first file aside, so with no earlier pair the save may go through; both
    // outcomes are accepted, but never a folder with just one file.
    const std::string error = savePair();
    if (error.empty()) {
        EXPECT_EQ(readBytes(dir / "bank1.bin"), "NEW1");
        EXPECT_EQ(readBytes(dir / "bank2.bin"), "NEW2");
        EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
    } else {
        EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{}) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, CommitTogether, ::testing::ValuesIn(kPairFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommitTogether, ReplacesBothAndLeavesNothingElseWithOrWithoutHardLinks) {
    for (const FailingSaveSteps& steps :
         {FailingSaveSteps({}), FailingSaveSteps({{Step::Link, "", EPERM}})}) {
        TempDir dir;
        writeBytes(dir / "bank1.bin", "OLD1");
        writeBytes(dir / "bank2.bin", "OLD2");
        SaveFile first(dir / "bank1.bin", steps);
        SaveFile second(dir / "bank2.bin", steps);
        first.write("NEW1");
        second.write("NEW2");
        commitTogether(first, second);
        EXPECT_EQ(readBytes(dir / "bank1.bin"), "NEW1");
        EXPECT_EQ(readBytes(dir / "bank2.bin"), "NEW2");
        EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"bank1.bin", "bank2.bin"}));
    }
}

// Should even putting the earlier first file back fail, the error says so and where its
// content is kept, rather than leaving a mixed pair unannounced.
TEST(CommitTogether, EarlierFirstThatCannotBePutBackIsKeptAndNamed) {
    TempDir dir;
    writeBytes(dir / "bank1.bin", "OLD1");
    writeBytes(dir / "bank2.bin", "OLD2");
    const FailingSaveSteps steps(
        {{Step::Rename, ".bank2.bin.tmp-", EBUSY}, {Step::Rename, ".bank1.bin.old-", EACCES}});
    SaveFile first(dir / "bank1.bin", steps);
    SaveFile second(dir / "bank2.bin", steps);
    first.write("NEW1");
    second.write("NEW2");
    try {
        commitTogether(first, second);
        FAIL() << "the commit went through";
    } catch (const FileError& error) {
        const std::string text = error.what();
        // The kept file's name goes on past ".old-", so only the start of the message is compared.
        EXPECT_TRUE(text.starts_with("Cannot save file \"" + (dir / "bank2.bin").string() +
                                     "\": Device or resource busy, and \"" + (dir / "bank1.bin").string() +
                                     "\" could not be put back as it was: Permission denied; its earlier "
                                     "content is kept as \"" +
                                     (dir / ".bank1.bin.old-").string()))
            << text;
    }
    const std::vector<std::string> entries = folderEntries(dir.path());
    // bank1.bin, bank2.bin and the kept file; the kept name begins with a dot, which sorts before
    // "b", so entries[0] is the kept file.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(readBytes(dir / entries[0]), "OLD1") << entries[0];
    // The second file was never replaced, so it still holds its earlier content.
    EXPECT_EQ(readBytes(dir / "bank2.bin"), "OLD2");
}

}  // namespace
}  // namespace velmora
