#pragma once
// The Reed-Solomon code of a set of n data chips and K recovery chips over GF(2^8). Rows 0 … n-1
// of the generator are the data chips (the identity), row n + r - 1 is recovery chip r, with
// coefficient 1 / ((n + r - 1) XOR j) for data chip j + 1 (docs/FORMAT.md). Byte x of every
// chip, the short last data chip padded with zeros, is one code word: any n of the n + K chips
// give back the others.

#include "framework/core/Types.h"

#include <vector>

// One linear map from nInputs pieces to nOutputs pieces, ready to run.
class CCodeMap {
public:
    UINT GetInputCount() const { return m_nInputs; }
    UINT GetOutputCount() const { return m_nOutputs; }
    // out[o][x] for every output o and x < nLength from in[0 … nInputs-1].
    void Apply(UINT nLength, BYTE* const* in, BYTE* const* out) const;

private:
    friend class CRecoveryCodec;
    UINT m_nInputs = 0;
    UINT m_nOutputs = 0;
    std::vector<BYTE> m_tables;
};

class CRecoveryCodec {
public:
    // nData + nRecovery must not exceed 256.
    CRecoveryCodec(UINT nData, UINT nRecovery);

    // The map from the n data pieces to the recovery pieces vecRecovery (numbers 1 … K).
    CCodeMap Encoder(const std::vector<UINT>& vecRecovery) const;
    // The map from n surviving chips to the data chips vecWanted (numbers 1 … n). A survivor is
    // named by its row: data chip i is row i - 1, recovery chip r is row n + r - 1. FALSE when the
    // survivors are not n distinct rows of the code.
    BOOL Decoder(const std::vector<UINT>& vecSurvivorRows, const std::vector<UINT>& vecWanted, CCodeMap& map) const;

private:
    static CCodeMap MakeMap(UINT nInputs, const std::vector<BYTE>& coefficients, UINT nOutputs);

    UINT m_nData;
    UINT m_nRecovery;
    std::vector<BYTE> m_generator;  // (n + K) x n
};
