#pragma once
// What ended a worker's run on a file error, for its dialog to show after the done message. The
// worker writes it and the dialog reads it on another thread, so it is kept under a lock.

#include "framework/core/CFileException.h"
#include "framework/core/CString.h"

#include <mutex>

class CFailureNote {
public:
    void Clear();
    void Set(const CString& strText);
    // The framework's sentence for the failure, naming the file, and the system's reason:
    // "Disk full while accessing /x/film.avi.D02. (No space left on device)".
    void Set(const CFileException& e);
    CString Get() const;

private:
    mutable std::mutex m_lock;
    CString m_strText;
};
