#pragma once
// What a worker's run left for its dialog to show after the done message: which file failed and
// why, and where an incomplete output was kept. The worker writes it and the dialog reads it on
// another thread, so it is kept under a lock.

#include "framework/core/CFileException.h"
#include "framework/core/CString.h"

#include <mutex>

class CFailureNote {
public:
    // Forgets both texts; a run starts with this.
    void Clear();
    void Set(const CString& strText);
    // The framework's sentence for the failure, naming the file, and the system's reason:
    // "Disk full while accessing /x/film.avi.D02. (No space left on device)".
    void Set(const CFileException& e);
    CString Get() const;
    // The run did its job (the output has its name, whole) but a later step failed; strText says
    // which. Front ends report it as that, not as a failed run.
    void SetOutputComplete(const CString& strText);
    BOOL IsOutputComplete() const;

    // The path of the incomplete output that a cancelled or failed run kept; empty when none.
    void SetPartialPath(const CString& strPath);
    CString GetPartialPath() const;

private:
    mutable std::mutex m_lock;
    CString m_strText;
    CString m_strPartialPath;
    BOOL m_bOutputComplete = FALSE;
};
