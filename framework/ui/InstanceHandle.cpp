#include "framework/ui/InstanceHandle.h"

HINSTANCE AfxGetInstanceHandle()
{
    // There is one module; any fixed non-null token will do.
    static char module;
    return &module;
}
