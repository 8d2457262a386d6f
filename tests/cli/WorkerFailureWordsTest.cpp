// What tarvex-cli says about a worker's failure: its own words on one line, every name quoted,
// the system's reason after the file, never the framework's sentences.

#include "cli/CliOutput.h"
#include "res/Resource.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

// Turns UTF-8 bytes into a CString, so that the tables below can write names as plain narrow
// literals.
CString Cs(const char* psz)
{
    return CString::FromUtf8(psz);
}

TEST(WorkerFailureWords, OneLineInTheProgramsOwnWords)
{
    // The reason comes from one of three places. FromOsError rows end in the system's own text for
    // the errno. The inUse and alreadyExists rows carry an errno too, yet get the program's words:
    // EEXIST reads "already exists". With errno 0 only the cause is left to go by, so diskFull
    // reads "no space left".
    const struct {
        const char* name;
        // File takes the action as an optional argument. The noErrno row leaves it out and gets
        // the neutral verb, "cannot access".
        WORKERFAILURE failure;
        // Compared byte for byte, so the rows with a system reason need the system's messages to
        // be in English.
        const char* said;
    } cases[] = {
        {"diskFull", WORKERFAILURE::File(CFileException::FromOsError(ENOSPC, u"/x/a b.D02"), FileAction::write),
         "cannot write '/x/a b.D02': No space left on device"},
        {"readError", WORKERFAILURE::File(CFileException::FromOsError(EIO, u"/x/it's"), FileAction::read),
         "cannot read '/x/it'\\''s': Input/output error"},
        {"anotherRun", WORKERFAILURE::File(CFileException(CFileException::inUse, EWOULDBLOCK, u"/set/f"), FileAction::create),
         "cannot create '/set/f': in use by another run"},
        {"notOursToReplace",
         WORKERFAILURE::File(CFileException(CFileException::alreadyExists, EEXIST, u"/out/f"), FileAction::rename),
         "cannot rename to '/out/f': already exists"},
        {"noErrno", WORKERFAILURE::File(CFileException(CFileException::diskFull, 0, u"/x/f")),
         "cannot access '/x/f': no space left"},
        {"noInsert", WORKERFAILURE::Message(IDP_NO_COPY_BUFFER), "not enough memory for the copy buffer"},
        {"sourceChanged", WORKERFAILURE::Message(IDP_SOURCE_CHANGED, {Cs("/x/film.avi")}),
         "'/x/film.avi' changed while it was being split"},
        {"nameWithALineBreak", WORKERFAILURE::Message(IDP_CHIP_CHANGED, {Cs("/x/a\nb.D01")}),
         "'/x/a'$'\\n''b.D01' changed while it was being merged"},
        {"twoNames", WORKERFAILURE::Message(IDP_CHIP_DOES_NOT_MATCH, {Cs("/x/f.D02"), Cs("/x/f.sha256")}),
         "'/x/f.D02' does not match its checksum in '/x/f.sha256'"},
        {"completeButNameUnsure",
         WORKERFAILURE::MessageFor(IDP_OUTPUT_NAME_NOT_DURABLE, {Cs("/out/f")}, CFileException::FromOsError(EIO, u"/out"),
                                   FileAction::write),
         "'/out/f' is the new, complete file, but its name may not be on the disk yet: cannot write '/out': Input/output error"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's name
    // tells which one failed.
    for (const auto& c : cases) EXPECT_EQ(DescribeWorkerFailure(c.failure).ToUtf8(), c.said) << c.name;
}

// No string table is registered here, so a message that has no words of the program's own would
// come out empty.
TEST(WorkerFailureWords, EveryMessageOfTheWorkersHasThem)
{
    // The list is kept by hand: a message id added elsewhere is checked here only once it is added
    // to this array.
    const UINT ids[] = {IDP_RUN_UNEXPECTED_ERROR, IDP_NO_COPY_BUFFER, IDP_NO_CHIPS_TO_MERGE, IDP_CHIP_CHANGED,
                        IDP_SOURCE_CHANGED, IDP_PLAN_DOES_NOT_FIT, IDP_CHIP_REPLACED, IDP_NO_RECOVERY_MEMORY,
                        IDP_NO_RECOVERY_THREAD, IDP_NO_SHA256, IDP_CHECKSUMS_NOT_FINISHED, IDP_CHECKSUM_LIBRARY_FAILED,
                        IDP_CHECKSUMS_UNEXPECTED_ERROR, IDP_CHIP_ENDED_EARLY, IDP_OUTPUT_NAME_NOT_DURABLE,
                        IDP_CHIP_DOES_NOT_MATCH, IDP_JOIN_DOES_NOT_MATCH, IDP_CHIP_DOES_NOT_MATCH_RECOVERY,
                        IDP_PIECES_SIZE_MISMATCH, IDP_PIECES_CRC_MISMATCH};
    for (UINT nID : ids) {
        // Every id gets two names, as many as the longest messages in the table above use. What a
        // text does with them is not looked at here.
        const CString strSaid = DescribeWorkerFailure(WORKERFAILURE::Message(nID, {Cs("a"), Cs("b")}));
        EXPECT_FALSE(strSaid.IsEmpty()) << nID;
        // Find gives -1 when there is no match, so this holds only for a text without a line
        // break.
        EXPECT_EQ(strSaid.Find(u"\n"), -1) << nID;
    }
}

}  // namespace
