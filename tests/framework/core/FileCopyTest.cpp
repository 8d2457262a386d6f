// CopyFileData on both of its paths: the kernel's copy between files of one file system, and the
// 64 KiB buffer loop where the kernel refuses the pair (one file system to another). Faults are
// real: a full tmpfs, a link to /dev/full, and kernel answers injected with strace. The kernel's
// slices after the first depend on how fast the medium is, so only their bounds are checked.

#include "support/TempDir.h"

#include "framework/core/FileCopy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kBlock = FILECOPY_BLOCK;
constexpr uint64_t kSlice = FILECOPY_FIRST_SLICE;
constexpr uint64_t kMiB = 1 << 20;
constexpr ULONGLONG kAll = ~0ull;

// A tmpfs of its own, mounted on a new folder for the object's lifetime.
class CTmpfs {
public:
    CTmpfs(const std::string& path, const char* pszSize) : m_path(path)
    {
        fs::create_directories(path);
        m_bMounted = Shell("mount -t tmpfs -o size=" + std::string(pszSize) + " tmpfs '" + path + "' 2>/dev/null") == 0;
    }
    ~CTmpfs()
    {
        if (m_bMounted && Shell("umount '" + m_path + "' 2>/dev/null") != 0) Shell("umount -l '" + m_path + "'");
    }
    bool IsMounted() const { return m_bMounted; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
    bool m_bMounted = false;
};

dev_t DeviceOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_dev;
}

off_t PositionOf(const CFile& file)
{
    return ::lseek(file.m_hFile, 0, SEEK_CUR);
}

// One copy between two named files, with every slice it told.
struct CopyRecord {
    BOOL bOk = FALSE;
    CFileException error;
    std::vector<UINT> slices;
    off_t nFromPosition = -1, nToPosition = -1;
    uint64_t Total() const
    {
        uint64_t n = 0;
        for (UINT s : slices) n += s;
        return n;
    }
};

CopyRecord Copy(const std::string& from, const std::string& to, ULONGLONG nCount, size_t nStopAfter = 0)
{
    CopyRecord r;
    CFile fileFrom, fileTo;
    CFileException e;
    if (!fileFrom.Open(CString::FromUtf8(from), CFile::modeRead, &e) ||
        !fileTo.Open(CString::FromUtf8(to), CFile::modeCreate | CFile::modeReadWrite, &e)) {
        ADD_FAILURE() << "cannot open " << from << " or " << to;
        return r;
    }
    std::vector<BYTE> buffer(FILECOPY_BLOCK);
    CCopyPace pace;
    r.bOk = CopyFileData(fileFrom, fileTo, nCount, buffer.data(), pace, [&](UINT n) {
        r.slices.push_back(n);
        return nStopAfter == 0 || r.slices.size() < nStopAfter;
    }, &r.error);
    r.nFromPosition = PositionOf(fileFrom);
    r.nToPosition = PositionOf(fileTo);
    return r;
}

enum class Path { kernel, buffer };

// Every slice but the last is whole blocks. The buffer loop's are one block each; the kernel's
// start at the first slice's length and at most double from one to the next.
void ExpectSlices(const CopyRecord& r, Path path, uint64_t nBytes)
{
    EXPECT_EQ(r.Total(), nBytes);
    if (path == Path::buffer) {
        EXPECT_EQ(r.slices.size(), (nBytes + kBlock - 1) / kBlock) << "slices of one block";
    }
    if (path == Path::kernel && nBytes > 0) {
        ASSERT_FALSE(r.slices.empty());
        EXPECT_EQ(r.slices[0], std::min(nBytes, kSlice)) << "the first slice";
    }
    for (size_t i = 0; i < r.slices.size(); ++i) {
        EXPECT_LE(r.slices[i], path == Path::kernel ? uint64_t(FILECOPY_LARGEST_SLICE) : kBlock) << "slice " << i;
        if (i > 0) {
            EXPECT_LE(r.slices[i], 2 * uint64_t(r.slices[i - 1])) << "slice " << i;
        }
        if (i + 1 < r.slices.size()) {
            EXPECT_EQ(r.slices[i] % kBlock, 0u) << "slice " << i;
        }
    }
}

// Where the two files of a copy live, and so which path it takes.
enum class Place { sameDisk, tmpfsToDisk, diskToTmpfs };

struct PlaceCase {
    const char* name;
    Place place;
    Path path;
};

const PlaceCase kPlaces[] = {
    {"sameDisk", Place::sameDisk, Path::kernel},
    {"tmpfsToDisk", Place::tmpfsToDisk, Path::buffer},
    {"diskToTmpfs", Place::diskToTmpfs, Path::buffer},
};

// The source and target folders of a place; skips the test when no second file system can be had.
class CPlaces {
public:
    explicit CPlaces(Place place) : m_tmpfs(m_dir.file("tmpfs"), "64m")
    {
        m_from = m_to = m_dir.path();
        if (place == Place::sameDisk) return;
        if (!m_tmpfs.IsMounted() || DeviceOf(m_dir.file("tmpfs")) == DeviceOf(m_dir.path())) return;
        (place == Place::tmpfsToDisk ? m_from : m_to) = m_dir.file("tmpfs");
    }
    bool Apart() const { return m_from != m_to; }
    std::string From(const std::string& name) const { return m_from + "/" + name; }
    std::string To(const std::string& name) const { return m_to + "/" + name; }

private:
    TempDir m_dir;
    CTmpfs m_tmpfs;
    std::string m_from, m_to;
};

struct SizeCase {
    const char* name;
    uint64_t nSize;    // of the source
    ULONGLONG nCount;  // asked for
};

const SizeCase kSizes[] = {
    {"empty", 0, kAll},
    {"oneByte", 1, kAll},
    {"blockLessOne", kBlock - 1, kAll},
    {"oneBlock", kBlock, kAll},
    {"blockPlusOne", kBlock + 1, kAll},
    {"oneSlice", kSlice, kAll},
    {"slicePlusOne", kSlice + 1, kAll},
    {"nineMiBAndABit", 9 * kMiB + 100000, kAll},
    {"countBelowSize", 10 * kMiB, 5 * kMiB},
    {"countOfWholeBlocksBeyondTheEnd", 100000, 16 * kBlock},
    {"countZero", kMiB, 0},
};

// Failures print the case's name, not its bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class FileCopyPaths : public testing::TestWithParam<std::tuple<PlaceCase, SizeCase>> {};

TEST_P(FileCopyPaths, CopiesTheBytesInSlicesOfTheirPath)
{
    const PlaceCase& p = std::get<0>(GetParam());
    const SizeCase& s = std::get<1>(GetParam());
    CPlaces places(p.place);
    if (p.place != Place::sameDisk && !places.Apart()) GTEST_SKIP() << "no second file system here";
    WritePatternFile(places.From("source"), s.nSize, 3);

    const CopyRecord r = Copy(places.From("source"), places.To("target"), s.nCount);
    ASSERT_TRUE(r.bOk) << r.error.GetErrorMessage().ToUtf8();
    const uint64_t nExpected = std::min<uint64_t>(s.nSize, s.nCount);
    const auto source = ReadFile(places.From("source"));
    const auto target = ReadFile(places.To("target"));
    EXPECT_EQ(target.size(), nExpected);
    EXPECT_TRUE(std::equal(target.begin(), target.end(), source.begin())) << "the target is the start of the source";
    ExpectSlices(r, p.path, nExpected);
    EXPECT_EQ(r.nFromPosition, off_t(nExpected)) << "the source's position is after the bytes copied";
    EXPECT_EQ(r.nToPosition, off_t(nExpected)) << "the target's position is after the bytes copied";
}

INSTANTIATE_TEST_SUITE_P(All, FileCopyPaths, testing::Combine(testing::ValuesIn(kPlaces), testing::ValuesIn(kSizes)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
                         });

class FileCopyOnEachPath : public testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override
    {
        places.emplace(GetParam().place);
        if (GetParam().place != Place::sameDisk && !places->Apart()) GTEST_SKIP() << "no second file system here";
    }
    std::optional<CPlaces> places;
};

// A FALSE from the caller ends the copy right after the slice it was told of.
TEST_P(FileCopyOnEachPath, StopsAfterTheSliceTheCallerRefused)
{
    WritePatternFile(places->From("source"), 3 * kSlice, 4);
    const CopyRecord r = Copy(places->From("source"), places->To("target"), kAll, 2);
    ASSERT_TRUE(r.bOk);
    ASSERT_EQ(r.slices.size(), 2u);
    EXPECT_EQ(r.slices[0], GetParam().path == Path::kernel ? kSlice : kBlock);
    ExpectSlices(r, GetParam().path, r.Total());
    EXPECT_EQ(FileSize(places->To("target")), r.Total());
}

// The split cuts one source into chips with one copy each: every copy starts where the last ended.
TEST_P(FileCopyOnEachPath, GoesOnFromWhereTheLastCopyEnded)
{
    const uint64_t nChip = kSlice + 16 * kBlock;
    const uint64_t nSize = 2 * nChip + 5000;
    WritePatternFile(places->From("source"), nSize, 5);
    const auto source = ReadFile(places->From("source"));
    CFile fileFrom;
    ASSERT_TRUE(fileFrom.Open(CString::FromUtf8(places->From("source")), CFile::modeRead));
    std::vector<BYTE> buffer(FILECOPY_BLOCK);
    CCopyPace pace;
    for (int i = 0; i < 4; ++i) {
        const std::string name = places->To("chip" + std::to_string(i));
        CFile fileTo;
        ASSERT_TRUE(fileTo.Open(CString::FromUtf8(name), CFile::modeCreate | CFile::modeReadWrite));
        ASSERT_TRUE(CopyFileData(fileFrom, fileTo, nChip, buffer.data(), pace, [](UINT) { return TRUE; }));
        fileTo.Close();
        const uint64_t nStart = std::min<uint64_t>(nSize, i * nChip);
        const uint64_t nLength = std::min<uint64_t>(nSize - nStart, nChip);
        const auto chip = ReadFile(name);
        ASSERT_EQ(chip.size(), nLength) << "chip " << i;
        EXPECT_TRUE(std::equal(chip.begin(), chip.end(), source.begin() + long(nStart))) << "chip " << i;
    }
}

// The merge appends every chip to one output: the copy writes at the target's position.
TEST_P(FileCopyOnEachPath, AppendsAtTheTargetsPosition)
{
    const std::vector<uint64_t> sizes{kSlice, 3 * kBlock + 7, 0, 70000};
    std::vector<unsigned char> whole;
    CFile fileTo;
    ASSERT_TRUE(fileTo.Open(CString::FromUtf8(places->To("output")), CFile::modeCreate | CFile::modeReadWrite));
    std::vector<BYTE> buffer(FILECOPY_BLOCK);
    CCopyPace pace;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string name = places->From("chip" + std::to_string(i));
        WritePatternFile(name, sizes[i], 10 + i);
        const auto chip = ReadFile(name);
        whole.insert(whole.end(), chip.begin(), chip.end());
        CFile fileFrom;
        ASSERT_TRUE(fileFrom.Open(CString::FromUtf8(name), CFile::modeRead));
        ASSERT_TRUE(CopyFileData(fileFrom, fileTo, kAll, buffer.data(), pace, [](UINT) { return TRUE; }));
    }
    fileTo.Close();
    EXPECT_TRUE(ReadFile(places->To("output")) == whole);
}

INSTANTIATE_TEST_SUITE_P(Paths, FileCopyOnEachPath, testing::ValuesIn(kPlaces),
                         [](const auto& test) { return std::string(test.param.name); });

// The pace's rule, told durations rather than timed: a slice fast enough doubles, up to the
// largest; a slow one shrinks to what fits the target time, whole blocks, never below one block.
struct PaceCase {
    const char* name;
    UINT nSliceBefore;     // reached by doubling from the first slice
    UINT nBytes;           // moved by the observed slice
    long long nMicros;     // how long it took
    UINT nSliceAfter;
};

const PaceCase kPaces[] = {
    {"fastDoubles", FILECOPY_FIRST_SLICE, FILECOPY_FIRST_SLICE, 1000, 2 * FILECOPY_FIRST_SLICE},
    {"fastPartialDoubles", FILECOPY_FIRST_SLICE, FILECOPY_FIRST_SLICE / 4, 2000, 2 * FILECOPY_FIRST_SLICE},
    {"partialAtAWholeSliceSlowStays", FILECOPY_FIRST_SLICE, FILECOPY_FIRST_SLICE / 4, 5000, FILECOPY_FIRST_SLICE},
    {"inTheBandStays", FILECOPY_FIRST_SLICE, FILECOPY_FIRST_SLICE, 30000, FILECOPY_FIRST_SLICE},
    {"slowHalvesAtTwiceTheTarget", FILECOPY_FIRST_SLICE, FILECOPY_FIRST_SLICE, 40001, FILECOPY_FIRST_SLICE / 2 - kBlock},
    {"verySlowFitsTheTarget", FILECOPY_FIRST_SLICE, FILECOPY_FIRST_SLICE, 320000, FILECOPY_FIRST_SLICE / 16},
    {"stalledKeepsOneBlock", FILECOPY_FIRST_SLICE, FILECOPY_FIRST_SLICE, 60000000, FILECOPY_BLOCK},
    {"largestStays", FILECOPY_LARGEST_SLICE, FILECOPY_LARGEST_SLICE, 100, FILECOPY_LARGEST_SLICE},
    {"nothingMovedStays", FILECOPY_FIRST_SLICE, 0, 900000, FILECOPY_FIRST_SLICE},
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class FileCopyPace : public testing::TestWithParam<PaceCase> {};

TEST_P(FileCopyPace, FollowsHowLongTheLastSliceTook)
{
    const PaceCase& c = GetParam();
    CCopyPace pace;
    EXPECT_EQ(pace.GetSlice(), FILECOPY_FIRST_SLICE);
    while (pace.GetSlice() < c.nSliceBefore) pace.Observe(pace.GetSlice(), std::chrono::microseconds(1));
    ASSERT_EQ(pace.GetSlice(), c.nSliceBefore);
    pace.Observe(c.nBytes, std::chrono::microseconds(c.nMicros));
    EXPECT_EQ(pace.GetSlice(), c.nSliceAfter);
    EXPECT_EQ(pace.GetSlice() % FILECOPY_BLOCK, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rule, FileCopyPace, testing::ValuesIn(kPaces),
                         [](const auto& test) { return std::string(test.param.name); });

// A full file system ends the copy with the target's name and ENOSPC, after a prefix of the
// source; the blocks told are those that arrived whole.
struct FullCase {
    const char* name;
    bool bSourceOnTheFullTmpfs;  // the kernel copies within one tmpfs; else from the disk
};

void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

class FileCopyDiskFull : public testing::TestWithParam<FullCase> {};

TEST_P(FileCopyDiskFull, FailsNamingTheTarget)
{
    TempDir dir;
    CTmpfs tmpfs(dir.file("small"), "1m");
    if (!tmpfs.IsMounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const std::string source = GetParam().bSourceOnTheFullTmpfs ? tmpfs.file("source") : dir.file("source");
    const std::string target = tmpfs.file("target");
    WritePatternFile(source, GetParam().bSourceOnTheFullTmpfs ? 700000 : 2 * kMiB, 6);

    const CopyRecord r = Copy(source, target, kAll);
    EXPECT_FALSE(r.bOk);
    EXPECT_EQ(r.error.m_lOsError, ENOSPC);
    EXPECT_EQ(r.error.m_cause, CFileException::diskFull);
    EXPECT_EQ(r.error.m_strFileName.ToUtf8(), target);
    const auto bytes = ReadFile(target);
    const auto whole = ReadFile(source);
    EXPECT_GT(bytes.size(), 0u);
    EXPECT_LT(bytes.size(), whole.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), whole.begin()));
    EXPECT_LE(r.Total(), bytes.size());
    EXPECT_EQ(r.Total() % kBlock, 0u);
}

INSTANTIATE_TEST_SUITE_P(Places, FileCopyDiskFull,
                         testing::Values(FullCase{"withinTheFullTmpfs", true}, FullCase{"fromTheDisk", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// The kernel declines a device; the buffer loop's write then meets the device's own error. The
// program opens only regular files, so the link is opened here as any program would open it.
TEST(FileCopy, ToALinkToDevFullFailsWithDiskFull)
{
    TempDir dir;
    WritePatternFile(dir.file("source"), 3 * kBlock, 7);
    fs::create_symlink("/dev/full", dir.file("target"));
    CFile fileFrom, fileTo;
    ASSERT_TRUE(fileFrom.Open(dir.cfile("source"), CFile::modeRead));
    fileTo.m_hFile = ::open(dir.file("target").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_NE(fileTo.m_hFile, HFILE_INVALID);
    std::vector<BYTE> buffer(FILECOPY_BLOCK);
    std::vector<UINT> slices;
    CFileException e;
    CCopyPace pace;
    EXPECT_FALSE(CopyFileData(fileFrom, fileTo, kAll, buffer.data(), pace, [&](UINT n) {
        slices.push_back(n);
        return TRUE;
    }, &e));
    EXPECT_EQ(e.m_lOsError, ENOSPC);
    EXPECT_EQ(e.m_cause, CFileException::diskFull);
    EXPECT_TRUE(slices.empty());
}

// Kernel answers injected with strace into a copy of 9 MiB and a bit within one file system.
struct InjectCase {
    const char* name;
    const char* pszInject;   // strace -e inject=... (more than one separated by a space)
    bool bOk;
    int nErrno;              // of the failure
    bool bNamesTarget;       // the failure names the target (else the source)
    Path path;               // of the slices told
    uint64_t nTold;          // bytes told through the slices
    bool bKernelThenBuffer = false;  // one kernel slice, then the buffer loop's
};

constexpr uint64_t kInjectSize = 9 * kMiB + 100000;

const InjectCase kInjects[] = {
    {"interruptedThenGoesOn", "copy_file_range:error=EINTR:when=1", true, 0, false, Path::kernel, kInjectSize},
    {"refusedAcrossFileSystems", "copy_file_range:error=EXDEV", true, 0, false, Path::buffer, kInjectSize},
    {"refusedAsInvalid", "copy_file_range:error=EINVAL", true, 0, false, Path::buffer, kInjectSize},
    {"refusedAsMissing", "copy_file_range:error=ENOSYS", true, 0, false, Path::buffer, kInjectSize},
    {"refusedAsUnsupported", "copy_file_range:error=EOPNOTSUPP", true, 0, false, Path::buffer, kInjectSize},
    {"refusedAsBadHandle", "copy_file_range:error=EBADF", true, 0, false, Path::buffer, kInjectSize},
    {"refusedByAFilter", "copy_file_range:error=EPERM", true, 0, false, Path::buffer, kInjectSize},
    {"refusedAsDenied", "copy_file_range:error=EACCES", true, 0, false, Path::buffer, kInjectSize},
    {"refusedAsNotServed", "copy_file_range:error=ENOTTY", true, 0, false, Path::buffer, kInjectSize},
    {"refusedAsSwapFile", "copy_file_range:error=ETXTBSY", true, 0, false, Path::buffer, kInjectSize},
    {"deniedAfterAByteMovedFails", "copy_file_range:error=EPERM:when=2", false, EPERM, false, Path::kernel, kSlice},
    {"refusedLaterInTheCopy", "copy_file_range:error=EXDEV:when=2+", true, 0, false, Path::buffer, kInjectSize - kSlice,
     true},
    {"nothingFromTheKernel", "copy_file_range:retval=0", true, 0, false, Path::buffer, kInjectSize},
    {"ioErrorInTheSecondSlice", "copy_file_range:error=EIO:when=2", false, EIO, false, Path::kernel, kSlice},
    {"diskFullAtOnce", "copy_file_range:error=ENOSPC:when=1", false, ENOSPC, true, Path::kernel, 0},
    {"fileTooLargeInTheSecondSlice", "copy_file_range:error=EFBIG:when=2", false, EFBIG, true, Path::kernel, kSlice},
    {"readErrorAfterARefusal", "copy_file_range:error=EXDEV read:error=EIO:when=3", false, EIO, false, Path::buffer,
     2 * kBlock},
};

bool StraceWorks()
{
    return Shell("strace -qq -o /dev/null true >/dev/null 2>&1") == 0;
}

void PrintTo(const InjectCase& c, std::ostream* os) { *os << c.name; }

class FileCopyInjected : public testing::TestWithParam<InjectCase> {};

TEST_P(FileCopyInjected, EndsAsTheKernelAnswered)
{
    const InjectCase& c = GetParam();
    if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
    TempDir dir;
    const std::string source = dir.file("source"), target = dir.file("target"), report = dir.file("report");
    WritePatternFile(source, kInjectSize, 8);

    std::string injects;
    std::string rest = c.pszInject;
    while (!rest.empty()) {
        const size_t nSpace = rest.find(' ');
        injects += " -e inject=" + rest.substr(0, nSpace);
        rest = nSpace == std::string::npos ? std::string() : rest.substr(nSpace + 1);
    }
    ::setenv("TARVEX_COPY_CHILD", (source + "\n" + target + "\n" + report).c_str(), 1);
    // LeakSanitizer stops the process with ptrace at its exit, which fails under strace.
    const char* pszAsan = std::getenv("ASAN_OPTIONS");
    const std::string asanWas = pszAsan ? pszAsan : "";
    ::setenv("ASAN_OPTIONS", (asanWas + (asanWas.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    const int nStatus = Shell("strace -f -qq -o /dev/null -e trace=read,copy_file_range" + injects + " -P '" + source +
                              "' '" + exe + "' --gtest_filter=FileCopyChild.DISABLED_Run --gtest_also_run_disabled_tests"
                              " >/dev/null 2>&1");
    ::unsetenv("TARVEX_COPY_CHILD");
    if (pszAsan) ::setenv("ASAN_OPTIONS", asanWas.c_str(), 1);
    else ::unsetenv("ASAN_OPTIONS");
    ASSERT_EQ(nStatus, 0);

    std::ifstream in(report);
    int nOk = -1, nErrno = -1;
    std::string strName;
    CopyRecord r;
    ASSERT_TRUE(in >> nOk >> nErrno >> strName);
    for (UINT n; in >> n;) r.slices.push_back(n);
    EXPECT_EQ(nOk, c.bOk ? 1 : 0);
    const auto whole = ReadFile(source);
    const auto bytes = ReadFile(target);
    if (c.bOk) {
        EXPECT_TRUE(bytes == whole);
        if (c.bKernelThenBuffer) {
            ASSERT_FALSE(r.slices.empty());
            EXPECT_EQ(r.slices.front(), kSlice);
            r.slices.erase(r.slices.begin());
        }
        ExpectSlices(r, c.path, c.nTold);
    } else {
        EXPECT_EQ(nErrno, c.nErrno);
        EXPECT_EQ(strName, c.bNamesTarget ? target : source);
        ExpectSlices(r, c.path, c.nTold);
        EXPECT_EQ(bytes.size(), c.nTold) << "nothing moved after the failure";
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), whole.begin()));
    }
    EXPECT_TRUE(ReadFile(source) == whole) << "the source is only read";
}

INSTANTIATE_TEST_SUITE_P(Answers, FileCopyInjected, testing::ValuesIn(kInjects),
                         [](const auto& test) { return std::string(test.param.name); });

// The copy of FileCopyInjected, in the traced child; does nothing in an ordinary run.
TEST(FileCopyChild, DISABLED_Run)
{
    const char* pszArgs = std::getenv("TARVEX_COPY_CHILD");
    if (!pszArgs) GTEST_SKIP() << "runs only as the child of FileCopyInjected";
    std::istringstream args(pszArgs);
    std::string source, target, report;
    std::getline(args, source);
    std::getline(args, target);
    std::getline(args, report);
    const CopyRecord r = Copy(source, target, kAll);
    std::ofstream out(report);
    out << (r.bOk ? 1 : 0) << ' ' << r.error.m_lOsError << ' '
        << (r.error.m_strFileName.IsEmpty() ? std::string("-") : r.error.m_strFileName.ToUtf8()) << '\n';
    for (UINT n : r.slices) out << n << '\n';
}

}  // namespace
