#pragma once
// What a worker's run left for its front end to word after the done message: what failed, kept as
// facts rather than a sentence, so that each front end says it in its own words and language; and
// where an incomplete output was kept. The worker writes it and the front end reads it on another
// thread, so it is kept under a lock.

#include "framework/core/CFileException.h"
#include "framework/core/CString.h"

#include <initializer_list>
#include <mutex>
#include <vector>

// What was being done to the file when a file failure happened.
enum class FileAction { access, open, create, read, write, rename, remove };

// One failure: a file failure (cause, errno, file, action) alone, or a string of the string table
// (res/Resource.h) with the texts for its %s in order, followed, when bFileError, by the file
// failure that caused it as the message's last %s.
struct WORKERFAILURE {
    UINT nIDMessage = 0;  // 0: the file failure alone
    std::vector<CString> inserts;
    BOOL bFileError = FALSE;
    CFileException error;
    FileAction action = FileAction::access;

    static WORKERFAILURE File(const CFileException& e, FileAction action = FileAction::access);
    static WORKERFAILURE Message(UINT nID, std::initializer_list<CString> inserts = {});
    // Message nID whose last %s is the file failure e.
    static WORKERFAILURE MessageFor(UINT nID, std::initializer_list<CString> inserts, const CFileException& e,
                                    FileAction action = FileAction::access);
    BOOL IsEmpty() const { return nIDMessage == 0 && !bFileError; }
};

// strFormat, a message of the string table, with each %s replaced by the next of inserts (an empty
// text once they run out) and each %% by one %.
CString FormatInserts(const CString& strFormat, const std::vector<CString>& inserts);

class CFailureNote {
public:
    // Forgets everything; a run starts with this.
    void Clear();
    void Set(const WORKERFAILURE& failure);
    void Set(const CFileException& e, FileAction action = FileAction::access);
    // Empty when the run left no failure.
    WORKERFAILURE Get() const;
    // The run did its job (the output has its name, whole) but a later step failed; failure says
    // which. Front ends report it as that, not as a failed run.
    void SetOutputComplete(const WORKERFAILURE& failure);
    BOOL IsOutputComplete() const;

    // The path of the incomplete output that a cancelled or failed run kept; empty when none.
    void SetPartialPath(const CString& strPath);
    CString GetPartialPath() const;

private:
    mutable std::mutex m_lock;
    WORKERFAILURE m_failure;
    CString m_strPartialPath;
    BOOL m_bOutputComplete = FALSE;
};
