/*
 * Makes a SHA-256 with OpenSSL and gives it as lower-case hex. Reset starts a digest and sets
 * m_bValid; a failed step clears it, and Update and Finish then refuse, so an empty text from
 * Finish also reports an earlier failure.
 */
#include "cli/CSha256.h"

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

std::string CSha256::Finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nLength = 0;
    if (!m_bValid || EVP_DigestFinal_ex(m_pContext, digest, &nLength) != 1) {
        m_bValid = FALSE;
        return {};
    }
    // A finished context takes no more data until Reset.
    m_bValid = FALSE;
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < nLength; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}
