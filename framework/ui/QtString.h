#pragma once
// Framework-internal: CString and Qt strings, both UTF-16, into each other.

#include "framework/core/CString.h"

#include <QString>

QString AfxToQString(LPCWSTR psz);
QString AfxToQString(const CString& s);
CString AfxFromQString(const QString& s);
