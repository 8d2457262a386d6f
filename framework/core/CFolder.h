#pragma once
// A folder opened once and held: the files of a run are created, named, renamed and removed
// relative to it, so a folder swapped for a link while the run goes on cannot redirect the rest
// of it. It also holds the run's claim on one NAME in the folder, the lock that keeps a second
// writer of the same set out, and it knows the hidden names that its new files pass through.

#include "framework/core/CFileException.h"
#include "framework/core/CString.h"

#include <string>

using HFOLDER = int;

// Who an entry is: the file a name led to at one moment, and what it held then.
struct FILEIDENTITY {
    ULONGLONG nDevice = 0;
    ULONGLONG nInode = 0;
    ULONGLONG nSize = 0;
    LONGLONG nChangeTime = 0;  // status change time, in nanoseconds
    UINT nMode = 0;            // permission bits

    // Same file and nothing written to it or its status changed since.
    BOOL IsUnchanged(const FILEIDENTITY& other) const
    {
        return nDevice == other.nDevice && nInode == other.nInode && nSize == other.nSize &&
               nChangeTime == other.nChangeTime;
    }
    BOOL IsSameFile(const FILEIDENTITY& other) const { return nDevice == other.nDevice && nInode == other.nInode; }
};

// The kinds of entry a name in a folder can be, the name itself not followed.
enum class EntryKind {
    missing,
    regular,
    link,
    folder,
    special,  // FIFO, socket, device
};

class CFolder {
public:
    CFolder() = default;
    ~CFolder();
    CFolder(const CFolder&) = delete;
    CFolder& operator=(const CFolder&) = delete;

    // Opens the folder pszPath (a link chosen as the path is followed, once). FALSE with the
    // reason when it is no folder or will not open.
    BOOL Open(LPCTSTR pszPath, CFileException* pError = nullptr);
    // Opens the folder that holds pszFilePath: the part before its last "/" ("/" for a name in
    // the root, the current folder for a bare name).
    BOOL OpenFolderOf(LPCTSTR pszFilePath, CFileException* pError = nullptr);
    // Gives up the claim, if any, and the folder.
    void Close();
    BOOL IsOpen() const { return m_hFolder >= 0; }
    HFOLDER GetHandle() const { return m_hFolder; }
    // The path of strName in this folder, for messages.
    CString PathOf(const CString& strName) const;

    // Claims NAME for this run: a lock beside the set that a second run of the same NAME in
    // this folder cannot take while this one holds it. FALSE with sharingViolation when another
    // run holds it. Hidden names that dead runs of this NAME left are then removed; those of a
    // live run are locked and stay.
    BOOL Claim(const CString& strSetName, CFileException* pError = nullptr);
    BOOL HasClaim() const { return m_hClaim >= 0; }

    // The hidden name prefix of the claimed set's temporary files (".tvx-" and a 16-digit key).
    const std::string& GetTempPrefix() const { return m_strTempPrefix; }

    // The kind of the entry strName, without following a link at that name; *pIdentity gets
    // its identity when given and the entry exists.
    EntryKind GetEntryKind(const CString& strName, FILEIDENTITY* pIdentity = nullptr) const;
    // Removes the entry strName (a link, never what it points to). TRUE when it is gone.
    BOOL Remove(const CString& strName, CFileException* pError = nullptr);
    // Renames strOld to strNew in this folder. Without bReplace a taken strNew fails with EEXIST.
    BOOL Rename(const CString& strOld, const CString& strNew, BOOL bReplace, CFileException* pError = nullptr);
    // Puts the folder's names on the disk.
    BOOL Flush(CFileException* pError = nullptr);

private:
    void Unclaim();
    void RemoveDeadTemporaries() const;

    HFOLDER m_hFolder = -1;
    CString m_strPath;
    int m_hClaim = -1;
    std::string m_strClaimName;
    std::string m_strTempPrefix;
};

// The 64-bit key of a set name that its lock and temporary names carry, as 16 hex digits.
std::string AfxSetNameKey(const CString& strSetName);

// The process's file-creation mask, read without changing it.
UINT AfxGetUmask();

// The identity of an open file.
BOOL AfxGetFileIdentity(int hFile, FILEIDENTITY& identity);
