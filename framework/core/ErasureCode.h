#pragma once
// Reed-Solomon arithmetic over GF(2^8) (polynomial x^8 + x^4 + x^3 + x^2 + 1, 0x11D), through
// Intel's ISA-L, which picks the CPU's vector instructions at run time. Matrices are row-major
// arrays of bytes.

#include "framework/core/Types.h"

// Fills the nRows x nCols matrix a: the identity in rows 0 … nCols-1, and 1 / (i XOR j) in row i,
// column j below it (ISA-L's gf_gen_cauchy1_matrix). Any nCols of its rows are independent while
// nRows <= 256.
void GfCauchyMatrix(BYTE* a, UINT nRows, UINT nCols);

// Inverts the n x n matrix in into out; in is destroyed. FALSE when it is singular.
BOOL GfInvertMatrix(BYTE* in, BYTE* out, UINT n);

// The product of two field elements.
BYTE GfMultiply(BYTE a, BYTE b);

// The expanded tables for nRows output rows of nCols coefficients each (32 bytes per
// coefficient, so tables holds 32 * nCols * nRows bytes).
void EcInitTables(UINT nCols, UINT nRows, const BYTE* coefficients, BYTE* tables);

// For each output row r: out[r][x] = sum over c of coefficient(r, c) * in[c][x], for x < nLength.
void EcEncode(UINT nLength, UINT nCols, UINT nRows, const BYTE* tables, BYTE* const* in, BYTE* const* out);
