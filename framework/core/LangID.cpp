/*
 * Turns the process locale into a language identifier: the locale string is cut into language and
 * territory, and the first matching row of a fixed table decides.
 */
#include "framework/core/LangID.h"

#include <cstdlib>
#include <string>

namespace {

struct LocaleLangID {
    const char* pszLanguage;
    const char* pszTerritory;  // null: any territory not listed before this row
    LANGID lgid;
};

// Rows of one language stay together, territories before the row that catches the rest.
const LocaleLangID g_table[] = {
    {"zh", "TW", 0x0404}, {"zh", "CN", 0x0804}, {"zh", "HK", 0x0C04}, {"zh", "SG", 0x1004},
    {"zh", "MO", 0x1404}, {"zh", nullptr, 0x0804},
    {"ja", nullptr, 0x0411},
    {"ko", nullptr, 0x0412},
    {"en", "GB", 0x0809}, {"en", "AU", 0x0C09}, {"en", "CA", 0x1009}, {"en", "NZ", 0x1409},
    {"en", "IE", 0x1809}, {"en", nullptr, 0x0409},
    {"de", "CH", 0x0807}, {"de", "AT", 0x0C07}, {"de", nullptr, 0x0407},
    {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C}, {"fr", "CH", 0x100C}, {"fr", nullptr, 0x040C},
    {"es", "MX", 0x080A}, {"es", nullptr, 0x0C0A},
    {"it", nullptr, 0x0410},
    {"nl", "BE", 0x0813}, {"nl", nullptr, 0x0413},
    {"pt", "BR", 0x0416}, {"pt", nullptr, 0x0816},
    {"ru", nullptr, 0x0419},
    {"pl", nullptr, 0x0415},
    {"sv", nullptr, 0x041D},
};

constexpr LANGID kDefault = 0x0409;

std::string ProcessLocale()
{
    for (const char* pszName : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* pszValue = std::getenv(pszName); pszValue && *pszValue) return pszValue;
    return std::string();
}

}  // namespace

LANGID GetSystemDefaultLangID()
{
    std::string strLocale = ProcessLocale();
    // "de_AT.UTF-8@euro" becomes "de_AT"; with neither mark the whole string stays.
    strLocale = strLocale.substr(0, strLocale.find_first_of(".@"));
    size_t nSep = strLocale.find('_');
    std::string strLanguage = strLocale.substr(0, nSep);
    // Without '_' the territory must be set empty here, because npos + 1 wraps to 0 and would copy
    // the language into it.
    std::string strTerritory = nSep == std::string::npos ? std::string() : strLocale.substr(nSep + 1);
    // The first match wins, so row order matters: "zh_HK" stops at 0x0C04, while "zh_XX" falls
    // through to the null row's 0x0804.
    for (const LocaleLangID& row : g_table)
        if (strLanguage == row.pszLanguage && (!row.pszTerritory || strTerritory == row.pszTerritory)) return row.lgid;
    return kDefault;
}
