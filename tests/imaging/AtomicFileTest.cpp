/*
 * Writes files through WriteFileAtomically and WriteFilesAtomically in a fresh temporary folder,
 * then inspects the disk: contents, mode, inode, owner and the names left behind. Each test ends
 * by listing a folder, which is what exposes a forgotten temporary file. Tests that need a file
 * size limit, a changed signal action or another user run the write in RunInChild, because those
 * settings belong to a whole process; the child hands back a text, a signal or an exit code, and
 * the parent checks that first and the files after it.
 */
#include "imaging/AtomicFile.h"
#include "imaging/BmpTestFiles.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel {
namespace {

using test::BmpTempFolder;

// The sizes matter as well as the words: OldText is 13 bytes and NewText 38, so under the 16-byte
// limit of the full-disk case the old contents fit and the new ones do not, while both fit under
// the 4096-byte limit of the group tests.
const std::string OldText = "old contents\n";
const std::string NewText = "the new contents, longer than the old\n";

std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = test::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

// Uses lstat so that a symbolic link is described itself, not its target; the link test depends on
// this. EXPECT_EQ is used since ASSERT_EQ cannot stand in a function that returns a value.
struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The mask can only be read by setting another one, so it is 0 for a moment and then put back. It
// belongs to the whole process: a file created by another thread in between would get unmasked
// permissions.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

TEST(AtomicFile, CreatesANewFileWithTheUsualPermissions) {
    BmpTempFolder folder;
    WriteFileAtomically(folder.File("grid.csv"), NewText);
    EXPECT_EQ(ReadText(folder.File("grid.csv")), NewText);
    // With a umask of 022 this expects 0666 & ~022 = 0644, as fopen would give, and not the 0600
    // that mkstemp gives its files.
    EXPECT_EQ(StatOf(folder.File("grid.csv")).st_mode & 0777, 0666u & ~CurrentUmask());
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"grid.csv"});
}

TEST(AtomicFile, ReplacesAFileWholeKeepingItsPermissionBits) {
    BmpTempFolder folder;
    const std::string path = folder.File("grid.csv");
    WriteText(path, OldText);
    // Set by chmod because the umask has a say only at creation. Under a umask of 022 a new file
    // would get 0644, so 0640 afterwards shows that the old bits were carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    WriteFileAtomically(path, NewText);
    EXPECT_EQ(ReadText(path), NewText);
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"grid.csv"});
}

struct LinkCase {
    const char* Name;
    bool TargetExists;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.Name; }

class AtomicFileLink : public testing::TestWithParam<LinkCase> {};

TEST_P(AtomicFileLink, WritesThroughASymbolicLinkAndKeepsTheLink) {
    BmpTempFolder folder;
    ASSERT_EQ(::mkdir(folder.File("art").c_str(), 0755), 0);
    if (GetParam().TargetExists)
        WriteText(folder.File("art/map.bmp"), OldText);
    // The link text is relative, so the system resolves it from the folder holding the link, not
    // from the working directory. In the ToAMissingFile case the link dangles at this point and
    // the write has to create art/map.bmp.
    ASSERT_EQ(::symlink("art/map.bmp", folder.File("link.bmp").c_str()), 0);

    WriteFileAtomically(folder.File("link.bmp"), NewText);

    EXPECT_TRUE(S_ISLNK(StatOf(folder.File("link.bmp")).st_mode));
    EXPECT_EQ(ReadText(folder.File("art/map.bmp")), NewText);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"art", "link.bmp"}));
}

INSTANTIATE_TEST_SUITE_P(Targets, AtomicFileLink,
                         testing::Values(LinkCase{"ToAnExistingFile", true}, LinkCase{"ToAMissingFile", false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(AtomicFile, KeepsTheOtherHardLinksOfTheFile) {
    BmpTempFolder folder;
    WriteText(folder.File("map.bmp"), OldText);
    ASSERT_EQ(::link(folder.File("map.bmp").c_str(), folder.File("backup.bmp").c_str()), 0);
    // Renaming a new file over map.bmp would give that name a new inode and leave backup.bmp with
    // the old contents. An unchanged inode with a link count of 2 shows that the write went into
    // the existing file.
    const ino_t inode = StatOf(folder.File("map.bmp")).st_ino;

    WriteFileAtomically(folder.File("map.bmp"), NewText);

    EXPECT_EQ(StatOf(folder.File("map.bmp")).st_ino, inode);
    EXPECT_EQ(StatOf(folder.File("map.bmp")).st_nlink, 2u);
    EXPECT_EQ(ReadText(folder.File("backup.bmp")), NewText);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"backup.bmp", "map.bmp"}));
}

struct NotRegularCase {
    const char* Name;
    std::function<void(const std::string&)> Make;
};

void PrintTo(const NotRegularCase& c, std::ostream* out) { *out << c.Name; }

class AtomicFileNotRegular : public testing::TestWithParam<NotRegularCase> {};

// A FIFO must not block the writer waiting for a reader, nor be replaced.
TEST_P(AtomicFileNotRegular, IsRefusedAndLeftAlone) {
    BmpTempFolder folder;
    const std::string path = folder.File("out.bmp");
    GetParam().Make(path);
    const struct stat before = StatOf(path);
    try {
        WriteFileAtomically(path, NewText);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), FileErrorCause::CannotCreate);
        EXPECT_NE(std::string(error.what()).find("\"" + path + "\" cannot be created"), std::string::npos)
            << error.what();
    }
    // The same inode shows that the folder or FIFO was not removed and replaced by a regular file
    // of the same name.
    EXPECT_EQ(StatOf(path).st_ino, before.st_ino);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.bmp"});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AtomicFileNotRegular,
    testing::Values(NotRegularCase{"Folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); }},
                    NotRegularCase{"Fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// The child is ended by SIGXFSZ in the middle of writing, as a kill would end
// it: the old file stays whole and no temporary file is left behind.
TEST(AtomicFile, AKilledWriteLeavesTheOldFileAndNoTemporaryFile) {
    BmpTempFolder folder;
    const std::string path = folder.File("map.bmp");
    WriteText(path, OldText);
    const test::ChildOutcome outcome = test::RunInChild([&path] {
        // The default action of SIGXFSZ also dumps core; a core limit of 0 keeps a dump file from
        // being written.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // An ignored signal stays ignored in a forked child, and the write would then fail with an
        // error instead of ending the process, so the default action is set explicitly.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        WriteFileAtomically(path, std::vector<uint8_t>(1 << 20, 7));
        return std::string("the write was not stopped");
    });
    EXPECT_EQ(outcome.Signal, SIGXFSZ) << outcome.Text;
    EXPECT_EQ(ReadText(path), OldText);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"map.bmp"});
}

TEST(AtomicFileGroup, PutsEveryNewFileInPlaceAndCreatesTheMissingOne) {
    BmpTempFolder folder;
    WriteText(folder.File("level.tmx"), OldText);
    const std::string tileset(5000, 't');

    WriteFilesAtomically({{folder.File("level-tileset.png"), tileset.data(), tileset.size()},
                          {folder.File("level.tmx"), NewText.data(), NewText.size()}});

    EXPECT_EQ(ReadText(folder.File("level-tileset.png")), tileset);
    EXPECT_EQ(ReadText(folder.File("level.tmx")), NewText);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"level-tileset.png", "level.tmx"}));
}

// Writes past 4096 bytes fail (EFBIG) in the child that tries the group write.
struct GroupFailureCase {
    const char* Name;
    std::function<void(const BmpTempFolder&)> Prepare;  // besides the old "a" and "b"
    std::vector<std::string> Entries;                  // afterwards
};

void PrintTo(const GroupFailureCase& c, std::ostream* out) { *out << c.Name; }

class AtomicFileGroupFailure : public testing::TestWithParam<GroupFailureCase> {};

TEST_P(AtomicFileGroupFailure, LeavesEveryOldFileAndNoTemporaryFile) {
    BmpTempFolder folder;
    WriteText(folder.File("a"), OldText);
    WriteText(folder.File("b"), OldText);
    GetParam().Prepare(folder);
    const std::string small = NewText;
    // At 8192 bytes only "b" goes past the limit of 4096; the 38 bytes for "a" fit. The failure
    // belongs to the second file, and the first must come out unchanged all the same.
    const std::string large(8192, 'n');

    const test::ChildOutcome outcome = test::RunInChild([&] {
        // With the signal ignored, a write past the limit returns EFBIG and the process lives on,
        // so the error handling can clean up. The killed-write test needs the opposite and keeps
        // the default action.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        WriteFilesAtomically({{folder.File("a"), small.data(), small.size()},
                              {folder.File("b"), large.data(), large.size()}});
        return std::string("written");
    });

    // The lambda catches nothing: the exception leaves it, and the child's text is expected to
    // carry its message, which must name "b" as the file that failed.
    EXPECT_NE(outcome.Text.find("exception: "), std::string::npos) << outcome.Text;
    EXPECT_NE(outcome.Text.find(folder.File("b")), std::string::npos) << outcome.Text;
    EXPECT_EQ(ReadText(folder.File("a")), OldText);
    // In the LaterTargetIsAFolder case "b" is a folder with no text to read; the listing below
    // still checks that it is there.
    if (std::filesystem::is_regular_file(folder.File("b"))) {
        EXPECT_EQ(ReadText(folder.File("b")), OldText);
    }
    EXPECT_EQ(folder.Entries(), GetParam().Entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicFileGroupFailure,
    testing::Values(
        // Fails while the new files are written beside their targets.
        GroupFailureCase{"LaterFileTooLarge", [](const BmpTempFolder&) {}, {"a", "b"}},
        // "b" must be written in place to keep its other link, after "a" has
        // taken its name: "a" is put back.
        GroupFailureCase{"LaterFileWrittenInPlaceTooLarge",
                          [](const BmpTempFolder& folder) {
                              ASSERT_EQ(::link(folder.File("b").c_str(), folder.File("b2").c_str()), 0);
                          },
                          {"a", "b", "b2"}},
        GroupFailureCase{"LaterTargetIsAFolder",
                          [](const BmpTempFolder& folder) {
                              // Prepare runs after the test has written both old files, so "b" has
                              // to be removed before a folder can take its name.
                              ASSERT_EQ(::unlink(folder.File("b").c_str()), 0);
                              ASSERT_EQ(::mkdir(folder.File("b").c_str(), 0755), 0);
                          },
                          {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(AtomicFile, RootKeepsTheOwnerOfAnotherUsersFile) {
    const std::optional<test::UnprivilegedUser> other = test::UserToDropTo();
    if (!other)
        GTEST_SKIP() << "needs root to give a file another owner";
    BmpTempFolder folder;
    const std::string path = folder.File("map.bmp");
    WriteText(path, OldText);
    // A file newly created by root would belong to root, so finding this owner and the unusual
    // mode 0604 afterwards shows that both were kept.
    ASSERT_EQ(::chown(path.c_str(), other->Uid, other->Gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);

    WriteFileAtomically(path, NewText);

    const struct stat after = StatOf(path);
    EXPECT_EQ(after.st_uid, other->Uid);
    EXPECT_EQ(after.st_gid, other->Gid);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(ReadText(path), NewText);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"map.bmp"});
}

// What happens when an unprivileged user writes over a file in each of the
// situations where permissions matter. Run in a child process as "nobody"
// when the tests run as root, since root passes every permission check.
enum class ExpectedOutcome { Refused, WrittenInPlace, FailsLeavingTheFile };

struct PermissionCase {
    const char* Name;
    bool TargetExists;
    bool TargetIsTheUsers;  // otherwise root's (a case that needs root to set up)
    mode_t TargetMode;
    mode_t FolderMode;  // of the user's own folder holding the target
    bool DiskFull;      // the child may not grow a file beyond 16 bytes
    ExpectedOutcome Expected;
};

void PrintTo(const PermissionCase& c, std::ostream* out) { *out << c.Name; }

class AtomicFilePermissions : public testing::TestWithParam<PermissionCase> {};

TEST_P(AtomicFilePermissions, RespectTheFileAndItsFolder) {
    const PermissionCase& c = GetParam();
    const std::string why = test::WhyPermissionsCannotBeTested();
    if (!why.empty())
        GTEST_SKIP() << why;
    const std::optional<test::UnprivilegedUser> user = test::UserToDropTo();
    if (!c.TargetIsTheUsers && !user)
        GTEST_SKIP() << "needs root to give the file another owner";

    BmpTempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const std::string work = folder.File("work");
    const std::string path = work + "/map.bmp";
    ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
    if (user) {
        ASSERT_EQ(::chown(work.c_str(), user->Uid, user->Gid), 0);
    }
    if (c.TargetExists) {
        WriteText(path, OldText);
        // A file just written by root belongs to root, so leaving out this chown is what sets up
        // the cases with another owner.
        if (user && c.TargetIsTheUsers) {
            ASSERT_EQ(::chown(path.c_str(), user->Uid, user->Gid), 0);
        }
        ASSERT_EQ(::chmod(path.c_str(), c.TargetMode), 0);
    }
    // Modes are set last: a folder at 0555 or a file at 0444 would stop the setup itself when it
    // does not run as root.
    ASSERT_EQ(::chmod(work.c_str(), c.FolderMode), 0);
    struct stat before {};
    if (c.TargetExists)
        before = StatOf(path);

    const test::ChildOutcome outcome = test::RunInChild(
        [&] {
            if (c.DiskFull) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit small{16, 16};
                ::setrlimit(RLIMIT_FSIZE, &small);
            }
            // FileError is caught in the child and turned into text, so the exit code is 0 for a
            // refused write too and the prefix tells the parent which cause was given.
            try {
                WriteFileAtomically(path, NewText);
                return std::string("written");
            } catch (const FileError& error) {
                return std::string(error.Cause() == FileErrorCause::CannotCreate ? "cannot create: " : "write error: ") +
                       error.what();
            }
        },
        user);
    ::chmod(work.c_str(), 0755);

    ASSERT_EQ(outcome.ExitCode, 0) << outcome.Text;
    switch (c.Expected) {
    case ExpectedOutcome::Refused:
        EXPECT_EQ(outcome.Text, "cannot create: \"" + path + "\" cannot be created: permission denied.");
        break;
    case ExpectedOutcome::WrittenInPlace:
        EXPECT_EQ(outcome.Text, "written");
        EXPECT_EQ(ReadText(path), NewText);
        // The earlier state is filled in here, as both WrittenInPlace rows have an existing
        // target. For OtherOwnersWritableFile the unchanged owner matters: the user could create a
        // replacement in their own folder, but it would belong to them.
        EXPECT_EQ(StatOf(path).st_ino, before.st_ino);
        EXPECT_EQ(StatOf(path).st_uid, before.st_uid);
        break;
    case ExpectedOutcome::FailsLeavingTheFile:
        EXPECT_EQ(outcome.Text.rfind("write error: Write error on \"" + path + "\"", 0), 0u) << outcome.Text;
        break;
    }
    if (c.Expected != ExpectedOutcome::WrittenInPlace && c.TargetExists) {
        EXPECT_EQ(ReadText(path), OldText);
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(work))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, c.TargetExists ? std::vector<std::string>{"map.bmp"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicFilePermissions,
    testing::Values(
        PermissionCase{"ReadOnlyFile", true, true, 0444, 0755, false, ExpectedOutcome::Refused},
        PermissionCase{"OtherOwnersFileWithoutWriteAccess", true, false, 0644, 0755, false, ExpectedOutcome::Refused},
        PermissionCase{"NewFileInAFolderWithoutWriteAccess", false, true, 0, 0555, false, ExpectedOutcome::Refused},
        PermissionCase{"WritableFileInAFolderWithoutWriteAccess", true, true, 0644, 0555, false,
                        ExpectedOutcome::WrittenInPlace},
        PermissionCase{"OtherOwnersWritableFile", true, false, 0666, 0755, false, ExpectedOutcome::WrittenInPlace},
        PermissionCase{"WritableFileInAFolderWithoutWriteAccessOnAFullDisk", true, true, 0644, 0555, true,
                        ExpectedOutcome::FailsLeavingTheFile}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quarvel
