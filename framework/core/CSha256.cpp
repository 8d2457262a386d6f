#include "framework/core/CSha256.h"

#include <openssl/evp.h>

CSha256::CSha256() : m_pContext(EVP_MD_CTX_new()), m_bValid(FALSE)
{
    Reset();
}

CSha256::~CSha256()
{
    EVP_MD_CTX_free(m_pContext);
}

BOOL CSha256::Reset()
{
    m_bValid = m_pContext != nullptr && EVP_DigestInit_ex(m_pContext, EVP_sha256(), nullptr) == 1;
    return m_bValid;
}

BOOL CSha256::Update(const void* pData, size_t nCount)
{
    if (m_bValid && EVP_DigestUpdate(m_pContext, pData, nCount) != 1) m_bValid = FALSE;
    return m_bValid;
}

BOOL CSha256::FinishDigest(BYTE (&digest)[SHA256_SIZE])
{
    unsigned int nLength = 0;
    const BOOL bDone = m_bValid && EVP_DigestFinal_ex(m_pContext, digest, &nLength) == 1 && nLength == SHA256_SIZE;
    m_bValid = FALSE;
    return bDone;
}

std::string CSha256::Finish()
{
    BYTE digest[SHA256_SIZE];
    if (!FinishDigest(digest)) return {};
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (BYTE b : digest) {
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return text;
}
