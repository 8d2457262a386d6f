#pragma once
// Where the tests find the source tree and the built programs (with their Lang/ folder).

#include <cstdlib>
#include <string>

inline std::string SourceDir()
{
    const char* env = std::getenv("TARVEX_SOURCE_DIR");
    return env && *env ? env : TARVEX_SOURCE_DIR;
}

inline std::string BinDir()
{
    const char* env = std::getenv("TARVEX_BIN_DIR");
    return env && *env ? env : TARVEX_BIN_DIR;
}
