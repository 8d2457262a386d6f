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
        symbolicLink,    // a link where the file itself was expected; links are not followed there
        alreadyExists,   // a name that is not ours to replace
        inUse,           // another run is writing the same set
        nameTooLong,     // a name the run would derive does not fit the file system
    };

    // The string ID whose text, when the program has one, replaces the sentence of cause nCause:
    // AFX_IDP_FILE_FIRST + nCause, with %1 for the file.
    static constexpr UINT AFX_IDP_FILE_FIRST = 61260;

    CFileException() = default;
    CFileException(int cause, LONG lOsError, LPCWSTR pszFileName = nullptr)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(pszFileName) {}

    // The cause that an errno value stands for.
    static int OsErrorToException(LONG lOsError);
    // The exception for an errno value and a file: the one mapping from the system's errors.
    static CFileException FromOsError(LONG lOsError, LPCWSTR pszFileName = nullptr);
    // Stores that exception in *pError when given; for the non-throwing opens.
    static void SetOsError(CFileException* pError, LONG lOsError, LPCWSTR pszFileName = nullptr);

    // The framework's sentence for the cause, with the file name in place of %1.
    CString GetErrorMessage() const;
    // The operating system's own words for m_lOsError ("No space left on device").
    CString GetOsErrorText() const;

    int m_cause = none;
    LONG m_lOsError = 0;
    CString m_strFileName;
};
