#pragma once
// Framework-internal: what an icon or cursor handle stands for.

#include "framework/ui/UserDefs.h"

#include <QCursor>
#include <QIcon>

struct HICON__ {
    QIcon icon;
    QCursor cursor;
    bool bCursor = false;
    bool bShared = false;  // a resource icon, handed out to every caller: never destroyed
};
