#include "framework/core/CSha256.h"

#include <dlfcn.h>
#include <openssl/evp.h>

namespace {
// The few entry points of libcrypto a digest needs. The library is loaded on the first digest
// only, so that a run that makes no checksum does not pay for loading and relocating it.
struct CRYPTOLIB {
    decltype(&EVP_MD_CTX_new) pfnNew = nullptr;
    decltype(&EVP_MD_CTX_free) pfnFree = nullptr;
    decltype(&EVP_sha256) pfnSha256 = nullptr;
    decltype(&EVP_DigestInit_ex) pfnInit = nullptr;
    decltype(&EVP_DigestUpdate) pfnUpdate = nullptr;
    decltype(&EVP_DigestFinal_ex) pfnFinal = nullptr;
    BOOL bLoaded = FALSE;
};

template <class T>
BOOL Find(void* pLib, const char* pszName, T& pfn)
{
    pfn = reinterpret_cast<T>(::dlsym(pLib, pszName));
    return pfn != nullptr;
}

CRYPTOLIB LoadCrypto()
{
    CRYPTOLIB lib;
    // Kept loaded for the rest of the process: the digests' contexts live in it.
    void* pLib = ::dlopen(TARVEX_LIBCRYPTO, RTLD_NOW | RTLD_LOCAL);
    if (!pLib) return lib;
    lib.bLoaded = Find(pLib, "EVP_MD_CTX_new", lib.pfnNew) && Find(pLib, "EVP_MD_CTX_free", lib.pfnFree) &&
                  Find(pLib, "EVP_sha256", lib.pfnSha256) && Find(pLib, "EVP_DigestInit_ex", lib.pfnInit) &&
                  Find(pLib, "EVP_DigestUpdate", lib.pfnUpdate) && Find(pLib, "EVP_DigestFinal_ex", lib.pfnFinal);
    return lib;
}

// Loaded once, also when threads start their digests together.
const CRYPTOLIB& Crypto()
{
    static const CRYPTOLIB lib = LoadCrypto();
    return lib;
}
}

CSha256::CSha256() : m_pContext(Crypto().bLoaded ? Crypto().pfnNew() : nullptr), m_bValid(FALSE)
{
    Reset();
}

CSha256::~CSha256()
{
    if (m_pContext) Crypto().pfnFree(m_pContext);
}

BOOL CSha256::Reset()
{
    m_bValid = m_pContext != nullptr && Crypto().pfnInit(m_pContext, Crypto().pfnSha256(), nullptr) == 1;
    return m_bValid;
}

BOOL CSha256::Update(const void* pData, size_t nCount)
{
    if (m_bValid && Crypto().pfnUpdate(m_pContext, pData, nCount) != 1) m_bValid = FALSE;
    return m_bValid;
}

BOOL CSha256::FinishDigest(BYTE (&digest)[SHA256_SIZE])
{
    unsigned int nLength = 0;
    const BOOL bDone = m_bValid && Crypto().pfnFinal(m_pContext, digest, &nLength) == 1 && nLength == SHA256_SIZE;
    m_bValid = FALSE;
    return bDone;
}

std::string CSha256::Finish()
{
    BYTE digest[SHA256_SIZE];
    if (!FinishDigest(digest)) return {};
    return AfxDigestHex(digest);
}

std::string AfxDigestHex(const BYTE* pDigest)
{
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (UINT i = 0; i < SHA256_SIZE; ++i) {
        text += hex[pDigest[i] >> 4];
        text += hex[pDigest[i] & 15];
    }
    return text;
}
