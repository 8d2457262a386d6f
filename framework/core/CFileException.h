#pragma once
// A file failure: its cause, the file it concerns and the operating system's error number.

#include "framework/core/CString.h"

class CFileException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
        notRegularFile,  // a folder, FIFO, device or socket where a file was expected
    };

    CFileException() = default;
    CFileException(int cause, LONG lOsError, LPCWSTR pszFileName = nullptr)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(pszFileName) {}

    // The cause that an errno value stands for.
    static int OsErrorToException(LONG lOsError);
    // Throws a CFileException for an errno value and a file.
    [[noreturn]] static void ThrowOsError(LONG lOsError, LPCWSTR pszFileName = nullptr);

    // The framework's sentence for the cause, with the file name in place of %1.
    CString GetErrorMessage() const;
    // The operating system's own words for m_lOsError ("No space left on device").
    CString GetOsErrorText() const;

    int m_cause = none;
    LONG m_lOsError = 0;
    CString m_strFileName;
};
