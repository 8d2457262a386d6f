// The recovery code's encode rate alone, on one core: n data pieces of 1 MiB in memory give K
// parity pieces, over and over; prints a markdown table of the data rate for each K.

#include "chips/RecoveryCodec.h"

#include <chrono>
#include <cstdio>
#include <vector>

int main()
{
    const UINT n = 10, nPiece = 1u << 20, nRounds = 200;
    std::printf("| Data chips | Recovery chips | Piece | Data encoded | Rate (data) |\n|---|---|---|---|---|\n");
    for (UINT k : {1u, 2u, 4u}) {
        std::vector<BYTE> memory(size_t(n + k) * nPiece);
        for (size_t i = 0; i < memory.size(); ++i) memory[i] = BYTE(i * 2654435761u >> 13);
        std::vector<BYTE*> data, parity;
        for (UINT i = 0; i < n; ++i) data.push_back(&memory[size_t(i) * nPiece]);
        for (UINT r = 0; r < k; ++r) parity.push_back(&memory[size_t(n + r) * nPiece]);
        std::vector<UINT> rows;
        for (UINT r = 1; r <= k; ++r) rows.push_back(r);
        const CCodeMap encoder = CRecoveryCodec(n, k).Encoder(rows);
        encoder.Apply(nPiece, data.data(), parity.data());
        const auto start = std::chrono::steady_clock::now();
        for (UINT round = 0; round < nRounds; ++round) encoder.Apply(nPiece, data.data(), parity.data());
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double gib = double(n) * nPiece * nRounds / double(1u << 30);
        std::printf("| %u | %u | 1 MiB | %.1f GiB | %.1f GiB/s |\n", n, k, gib, gib / s);
    }
    return 0;
}
