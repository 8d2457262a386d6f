/*
 * Records beeps through a hook that captures this object, so the destructor must clear it.
 */
#include "framework/testing/CBeepCounter.h"

#include "framework/ui/TestHooks.h"

CBeepCounter::CBeepCounter()
{
    AfxSetBeepHook([this](UINT uType) { m_types.push_back(uType); });
}

CBeepCounter::~CBeepCounter()
{
    AfxSetBeepHook(nullptr);
}
