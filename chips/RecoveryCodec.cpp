/*
 * Picks coefficient rows over GF(2^8) and turns them into tables that run over whole pieces. The
 * constructor builds the generator once; Encoder copies its rows, Decoder inverts the survivors'
 * rows and copies rows of the inverse, and both end in MakeMap. The returned map owns its tables,
 * so it can outlive the codec.
 */
#include "chips/RecoveryCodec.h"

#include "framework/core/ErasureCode.h"

#include <algorithm>

void CCodeMap::Apply(UINT nLength, BYTE* const* in, BYTE* const* out) const
{
    // A map with no outputs is legal: a repair with no bad data chip, or no bad recovery chip,
    // still applies both maps.
    if (m_nOutputs == 0 || nLength == 0) return;
    EcEncode(nLength, m_nInputs, m_nOutputs, m_tables.data(), in, out);
}

CRecoveryCodec::CRecoveryCodec(UINT nData, UINT nRecovery)
    : m_nData(nData), m_nRecovery(nRecovery), m_generator(size_t(nData + nRecovery) * nData)
{
    GfCauchyMatrix(m_generator.data(), nData + nRecovery, nData);
}

CCodeMap CRecoveryCodec::MakeMap(UINT nInputs, const std::vector<BYTE>& coefficients, UINT nOutputs)
{
    CCodeMap map;
    map.m_nInputs = nInputs;
    map.m_nOutputs = nOutputs;
    // The tables take 32 bytes a coefficient.
    map.m_tables.assign(size_t(32) * nInputs * std::max(nOutputs, 1u), 0);
    if (nOutputs) EcInitTables(nInputs, nOutputs, coefficients.data(), map.m_tables.data());
    return map;
}

CCodeMap CRecoveryCodec::Encoder(const std::vector<UINT>& vecRecovery) const
{
    std::vector<BYTE> coefficients;
    for (UINT r : vecRecovery) {
        // With n = 4, recovery chip 1 is row 4 and starts at byte 16.
        const BYTE* pRow = &m_generator[size_t(m_nData + r - 1) * m_nData];
        coefficients.insert(coefficients.end(), pRow, pRow + m_nData);
    }
    return MakeMap(m_nData, coefficients, UINT(vecRecovery.size()));
}

BOOL CRecoveryCodec::Decoder(const std::vector<UINT>& vecSurvivorRows, const std::vector<UINT>& vecWanted,
                             CCodeMap& map) const
{
    const UINT n = m_nData;
    if (vecSurvivorRows.size() != n) return FALSE;
    std::vector<BYTE> square(size_t(n) * n), inverse(size_t(n) * n);
    for (UINT i = 0; i < n; ++i) {
        const UINT nRow = vecSurvivorRows[i];
        if (nRow >= n + m_nRecovery) return FALSE;
        std::copy_n(&m_generator[size_t(nRow) * n], n, &square[size_t(i) * n]);
    }
    // Repeated rows make the square singular, which the inversion reports.
    if (!GfInvertMatrix(square.data(), inverse.data(), n)) return FALSE;
    std::vector<BYTE> coefficients;
    for (UINT w : vecWanted) {
        if (w < 1 || w > n) return FALSE;
        // Row w - 1 weighs the survivors in the order of vecSurvivorRows, so Apply needs its
        // inputs in that same order.
        const BYTE* pRow = &inverse[size_t(w - 1) * n];
        coefficients.insert(coefficients.end(), pRow, pRow + n);
    }
    map = MakeMap(n, coefficients, UINT(vecWanted.size()));
    return TRUE;
}
