#pragma once
// Test support: while one of these lives, beeps (MessageBeep) are silent and counted here.

#include "framework/ui/UserDefs.h"

#include <vector>

class CBeepCounter {
public:
    CBeepCounter();
    ~CBeepCounter();
    CBeepCounter(const CBeepCounter&) = delete;
    CBeepCounter& operator=(const CBeepCounter&) = delete;

    int Count() const { return int(m_types.size()); }
    // The type of each beep, in order.
    const std::vector<UINT>& Types() const { return m_types; }

private:
    std::vector<UINT> m_types;
};
