// CFile against what can sit at a path: only regular files open, nothing blocks, and a created
// file is a new entry that replaces the name only when it is closed.

#include "framework/core/CFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Another process that holds flock -x on a file until this object goes.
class CLockHolder {
public:
    explicit CLockHolder(const std::string& path)
    {
        std::string cmd = "flock -x '" + path + "' sh -c 'echo $$; exec sleep 30'";
        m_pPipe = ::popen(cmd.c_str(), "r");
        char line[32] = {};
        if (m_pPipe && std::fgets(line, sizeof line, m_pPipe)) m_nPid = std::atoi(line);
    }
    ~CLockHolder()
    {
        if (m_nPid > 0) ::kill(m_nPid, SIGKILL);
        if (m_pPipe) ::pclose(m_pPipe);
    }
    bool IsHeld() const { return m_nPid > 0; }

private:
    FILE* m_pPipe = nullptr;
    int m_nPid = 0;
};

enum class Entry {
    none,
    regular,
    symlinkToRegular,  // points at "elsewhere", a regular file outside the name
    hardLinkToRegular, // a second name of "elsewhere"
    danglingSymlink,
    symlinkToDevice,   // /dev/full
    fifo,              // an open for reading or writing would wait for the other end
    socket,
    folder,
    heldRegular,       // flock -x by another process
};

// Puts e at path; "elsewhere" is a regular file the links may point at.
void Plant(Entry e, const std::string& path, const std::string& elsewhere, std::optional<CLockHolder>& holder,
           std::optional<int>& socketFd)
{
    switch (e) {
    case Entry::none: break;
    case Entry::regular: WriteFile(path, PatternBytes(2000, 3)); break;
    case Entry::symlinkToRegular: fs::create_symlink(elsewhere, path); break;
    case Entry::hardLinkToRegular: fs::create_hard_link(elsewhere, path); break;
    case Entry::danglingSymlink: fs::create_symlink(path + ".nowhere/x", path); break;
    case Entry::symlinkToDevice: fs::create_symlink("/dev/full", path); break;
    case Entry::fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Entry::socket: {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof addr.sun_path);
        std::copy(path.begin(), path.end(), addr.sun_path);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        socketFd = fd;
        break;
    }
    case Entry::folder: fs::create_directory(path); break;
    case Entry::heldRegular:
        WriteFile(path, PatternBytes(2000, 3));
        holder.emplace(path);
        break;
    }
}

struct ReadCase {
    const char* name;
    Entry entry;
    int nCause;  // CFileException cause of the failed open; none when it opens
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class OpenForReading : public testing::TestWithParam<ReadCase> {};

// Only a regular file (also through a link) opens for reading; anything else is refused at once,
// and a FIFO does not hold the open up waiting for a writer.
TEST_P(OpenForReading, TakesOnlyRegularFiles)
{
    const ReadCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("input"), elsewhere = dir.file("elsewhere");
    WriteFile(elsewhere, PatternBytes(3000, 5));
    std::optional<CLockHolder> holder;
    std::optional<int> socketFd;
    Plant(c.entry, path, elsewhere, holder, socketFd);
    if (holder && !holder->IsHeld()) GTEST_SKIP() << "flock(1) could not hold the file";

    CFile file;
    CFileException e;
    const BOOL bOpened = file.Open(CString::FromUtf8(path), CFile::modeRead, &e);
    EXPECT_EQ(bOpened, c.nCause == CFileException::none);
    if (bOpened) {
        std::vector<unsigned char> bytes(5000);
        const UINT n = file.Read(bytes.data(), UINT(bytes.size()), &e);
        EXPECT_EQ(n, FileSize(path));
        EXPECT_TRUE(file.Close(&e));
    } else {
        EXPECT_EQ(e.m_cause, c.nCause);
        EXPECT_NE(e.GetErrorMessage().Find(CString::FromUtf8(path)), -1) << e.GetErrorMessage().ToUtf8();
    }
    if (c.entry == Entry::folder) {
        EXPECT_EQ(e.m_lOsError, EISDIR);
    }
    if (socketFd) ::close(*socketFd);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OpenForReading,
    testing::Values(ReadCase{"regular", Entry::regular, CFileException::none},
                    ReadCase{"symlinkToRegular", Entry::symlinkToRegular, CFileException::none},
                    ReadCase{"missing", Entry::none, CFileException::fileNotFound},
                    ReadCase{"danglingSymlink", Entry::danglingSymlink, CFileException::fileNotFound},
                    ReadCase{"symlinkToDevice", Entry::symlinkToDevice, CFileException::notRegularFile},
                    ReadCase{"fifo", Entry::fifo, CFileException::notRegularFile},
                    ReadCase{"socket", Entry::socket, CFileException::notRegularFile},
                    ReadCase{"folder", Entry::folder, CFileException::notRegularFile},
                    ReadCase{"held", Entry::heldRegular, CFileException::sharingViolation}),
    [](const auto& test) { return std::string(test.param.name); });

struct CreateCase {
    const char* name;
    Entry entry;
    int nCause;  // cause of the refused create; none when it goes through
};
void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }

class CreateOver : public testing::TestWithParam<CreateCase> {};

// A created file replaces whatever entry has its name, and only at Close: the old file stays
// whole until then, a file a link points at is never written, a FIFO does not block. A folder
// or a file held by another opener is refused before anything is created. Either way no
// temporary file is left in the folder.
TEST_P(CreateOver, ReplacesTheEntryAtClose)
{
    const CreateCase& c = GetParam();
    TempDir dir;
    fs::create_directories(dir.file("out"));
    const std::string path = dir.file("out/chip"), elsewhere = dir.file("elsewhere");
    const auto elsewhereBytes = PatternBytes(3000, 5);
    WriteFile(elsewhere, elsewhereBytes);
    std::optional<CLockHolder> holder;
    std::optional<int> socketFd;
    Plant(c.entry, path, elsewhere, holder, socketFd);
    if (holder && !holder->IsHeld()) GTEST_SKIP() << "flock(1) could not hold the file";
    const bool bOldRegular = c.entry == Entry::regular || c.entry == Entry::heldRegular;
    const auto oldBytes = bOldRegular ? ReadFile(path) : std::vector<unsigned char>{};

    CFile file;
    CFileException e;
    const BOOL bOpened = file.Open(CString::FromUtf8(path), CFile::modeCreate | CFile::modeReadWrite, &e);
    ASSERT_EQ(bOpened, c.nCause == CFileException::none) << e.GetErrorMessage().ToUtf8();
    const auto newBytes = PatternBytes(70000, 9);
    if (bOpened) {
        ASSERT_TRUE(file.Write(newBytes.data(), UINT(newBytes.size()), &e));
        ASSERT_TRUE(file.Flush(&e));
        if (bOldRegular) {
            EXPECT_EQ(ReadFile(path), oldBytes) << "the old file changed before Close";
        }
        ASSERT_TRUE(file.Close(&e)) << e.GetErrorMessage().ToUtf8();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(ReadFile(path), newBytes);
    } else {
        EXPECT_EQ(e.m_cause, c.nCause);
        if (bOldRegular) {
            EXPECT_EQ(ReadFile(path), oldBytes);
        }
        if (c.entry == Entry::folder) {
            EXPECT_TRUE(fs::is_directory(path) && fs::is_empty(path));
        }
    }
    holder.reset();
    EXPECT_EQ(ReadFile(elsewhere), elsewhereBytes) << "a file outside the name was written";
    EXPECT_FALSE(fs::exists(path + ".nowhere"));
    size_t nEntries = 0;
    for (const auto& entry : fs::directory_iterator(dir.file("out"))) nEntries += entry.path() != path;
    EXPECT_EQ(nEntries, 0u) << "a temporary file was left behind";
    if (socketFd) ::close(*socketFd);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CreateOver,
    testing::Values(CreateCase{"nothing", Entry::none, CFileException::none},
                    CreateCase{"regular", Entry::regular, CFileException::none},
                    CreateCase{"symlinkToRegular", Entry::symlinkToRegular, CFileException::none},
                    CreateCase{"hardLinkToRegular", Entry::hardLinkToRegular, CFileException::none},
                    CreateCase{"danglingSymlink", Entry::danglingSymlink, CFileException::none},
                    CreateCase{"symlinkToDevice", Entry::symlinkToDevice, CFileException::none},
                    CreateCase{"fifo", Entry::fifo, CFileException::none},
                    CreateCase{"socket", Entry::socket, CFileException::none},
                    CreateCase{"folder", Entry::folder, CFileException::notRegularFile},
                    CreateCase{"held", Entry::heldRegular, CFileException::sharingViolation}),
    [](const auto& test) { return std::string(test.param.name); });

// A created file that is aborted leaves the old file as it was and nothing else behind.
TEST(CreateThenAbort, LeavesTheOldFile)
{
    TempDir dir;
    const std::string path = dir.file("film.avi");
    const auto oldBytes = PatternBytes(5000, 1);
    WriteFile(path, oldBytes);
    CFile file;
    ASSERT_TRUE(file.Open(CString::FromUtf8(path), CFile::modeCreate | CFile::modeReadWrite));
    const auto newBytes = PatternBytes(100, 2);
    ASSERT_TRUE(file.Write(newBytes.data(), UINT(newBytes.size())));
    file.Abort();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadFile(path), oldBytes);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A create in a folder that does not exist fails and names the file.
TEST(CreateInMissingFolder, FailsNamingTheFile)
{
    TempDir dir;
    const std::string path = dir.file("gone/film.avi");
    CFile file;
    CFileException e;
    EXPECT_FALSE(file.Open(CString::FromUtf8(path), CFile::modeCreate | CFile::modeReadWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e.m_strFileName.ToUtf8(), path);
}

struct RenameCase {
    const char* name;
    Entry entry;  // at the new name
    int nCause;
};
void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

class RenameOnto : public testing::TestWithParam<RenameCase> {};

// A rename replaces the entry at the new name in one step, but neither a folder nor a file that
// another opener holds; a link there is replaced, not followed.
TEST_P(RenameOnto, ReplacesButNeverAHeldFileOrAFolder)
{
    const RenameCase& c = GetParam();
    TempDir dir;
    const std::string from = dir.file("film.avi.part"), to = dir.file("film.avi"), elsewhere = dir.file("elsewhere");
    const auto bytes = PatternBytes(4000, 6), elsewhereBytes = PatternBytes(300, 7);
    WriteFile(from, bytes);
    WriteFile(elsewhere, elsewhereBytes);
    std::optional<CLockHolder> holder;
    std::optional<int> socketFd;
    Plant(c.entry, to, elsewhere, holder, socketFd);
    if (holder && !holder->IsHeld()) GTEST_SKIP() << "flock(1) could not hold the file";
    CFileException e;
    const BOOL bCanReplace = AfxCanReplace(CString::FromUtf8(to), &e);
    const BOOL bRenamed = AfxRenameFile(CString::FromUtf8(from), CString::FromUtf8(to), &e);
    EXPECT_EQ(bCanReplace, bRenamed);
    EXPECT_EQ(bRenamed, c.nCause == CFileException::none);
    if (bRenamed) {
        EXPECT_EQ(ReadFile(to), bytes);
        EXPECT_FALSE(fs::exists(from));
    } else {
        EXPECT_EQ(e.m_cause, c.nCause);
        EXPECT_EQ(ReadFile(from), bytes);
    }
    EXPECT_EQ(ReadFile(elsewhere), elsewhereBytes);
    if (socketFd) ::close(*socketFd);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RenameOnto,
    testing::Values(RenameCase{"nothing", Entry::none, CFileException::none},
                    RenameCase{"regular", Entry::regular, CFileException::none},
                    RenameCase{"symlinkToRegular", Entry::symlinkToRegular, CFileException::none},
                    RenameCase{"fifo", Entry::fifo, CFileException::none},
                    RenameCase{"folder", Entry::folder, CFileException::notRegularFile},
                    RenameCase{"held", Entry::heldRegular, CFileException::sharingViolation}),
    [](const auto& test) { return std::string(test.param.name); });

// Removing takes the entry away, never what a link points at; a missing entry counts as removed.
TEST(RemoveFile, TakesTheEntryOnly)
{
    TempDir dir;
    const std::string link = dir.file("film.avi.DQK"), target = dir.file("target");
    WriteFile(target, {1, 2, 3, 4});
    fs::create_symlink(target, link);
    EXPECT_TRUE(AfxRemoveFile(CString::FromUtf8(link)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(ReadFile(target), (std::vector<unsigned char>{1, 2, 3, 4}));
    EXPECT_TRUE(AfxRemoveFile(CString::FromUtf8(link)));
    fs::create_directory(link);
    CFileException e;
    EXPECT_FALSE(AfxRemoveFile(CString::FromUtf8(link), &e));
    EXPECT_EQ(e.m_lOsError, EISDIR);
}

}  // namespace
