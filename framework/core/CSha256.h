#pragma once
// SHA-256 of a byte stream, fed in pieces, through OpenSSL's libcrypto (which uses the CPU's SHA
// instructions where there are any). libcrypto is loaded when the first digest is made, not at
// the program's start.

#include "framework/core/Types.h"

#include <string>

constexpr UINT SHA256_SIZE = 32;

struct evp_md_ctx_st;

// A digest's 32 bytes as 64 lower-case hex digits, the form lists and checks compare.
std::string AfxDigestHex(const BYTE* pDigest);

class CSha256 {
public:
    // Never throws: IsValid tells whether libcrypto could be loaded and gave a context.
    CSha256();
    ~CSha256();
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    BOOL IsValid() const { return m_bValid; }
    // Starts a new digest; the bytes fed so far are forgotten.
    BOOL Reset();
    BOOL Update(const void* pData, size_t nCount);
    // The digest as 64 lower-case hex digits, or an empty string when libcrypto failed. The
    // stream must be Reset before it is fed again.
    std::string Finish();
    // The digest as its 32 bytes; FALSE when libcrypto failed. Reset before feeding it again.
    BOOL FinishDigest(BYTE (&digest)[SHA256_SIZE]);

private:
    evp_md_ctx_st* m_pContext;
    BOOL m_bValid;
};
