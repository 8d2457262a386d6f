/*
 * Passes matrix and encoding work on to ISA-L, whose counts are int. EcEncode needs tables that
 * EcInitTables filled for the same nCols and nRows.
 */
#include "framework/core/ErasureCode.h"

#include <isa-l/erasure_code.h>

#include <vector>

void GfCauchyMatrix(BYTE* a, UINT nRows, UINT nCols)
{
    gf_gen_cauchy1_matrix(a, int(nRows), int(nCols));
}

BOOL GfInvertMatrix(BYTE* in, BYTE* out, UINT n)
{
    // ISA-L answers 0 for success, the reverse of a BOOL.
    return gf_invert_matrix(in, out, int(n)) == 0;
}

BYTE GfMultiply(BYTE a, BYTE b)
{
    return gf_mul(a, b);
}

void EcInitTables(UINT nCols, UINT nRows, const BYTE* coefficients, BYTE* tables)
{
    ec_init_tables(int(nCols), int(nRows), const_cast<BYTE*>(coefficients), tables);
}

void EcEncode(UINT nLength, UINT nCols, UINT nRows, const BYTE* tables, BYTE* const* in, BYTE* const* out)
{
    ec_encode_data(int(nLength), int(nCols), int(nRows), const_cast<BYTE*>(tables), const_cast<BYTE**>(in),
                   const_cast<BYTE**>(out));
}
