// fuzz_ini_reader: any bytes as a language file. Whatever the file holds, the reader must not
// crash or read out of bounds, and must answer exactly what it took: every held entry is found
// at its own position with its own value, a second load of the same file changes nothing, and a
// language load takes the file exactly when a plain load finds a catalogue section in it, leaving
// the reader as it was when it refuses.

#include "fuzz/FuzzScratch.h"
#include "lang/CIniReader.h"
#include "lang/LangTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// One file in the scratch folder, rewritten for every input.
const std::string& ScratchFile()
{
    static const std::string path = ScratchFolder("ini") + "/input.lang";
    return path;
}

struct Entry {
    std::u16string section, key, value;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Dump(const CIniReader& reader)
{
    std::vector<Entry> entries;
    for (int i = 0; i < reader.GetSectionCount(); ++i) {
        const CIniSection& section = reader.GetSection(i);
        Check(section.m_keys.size() == section.m_values.size(), "keys and values pair up");
        for (size_t j = 0; j < section.m_keys.size(); ++j)
            entries.push_back({reader.GetSectionName(i).Str(), section.m_keys[j].Str(), section.m_values[j].Str()});
    }
    return entries;
}

// Every section and key is found where it is stored (so none is held twice) with its value.
void CheckLookups(CIniReader& reader)
{
    for (int i = 0; i < reader.GetSectionCount(); ++i) {
        const CString strName = reader.GetSectionName(i);
        Check(reader.FindSection(strName) == i, "a section is found at its position");
        const CIniSection& section = reader.GetSection(i);
        for (size_t j = 0; j < section.m_keys.size(); ++j) {
            Check(reader.FindKey(i, section.m_keys[j]) == int(j), "a key is found at its position");
            Check(reader.GetValue(strName, section.m_keys[j]) == section.m_values[j], "a lookup answers the value held");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteScratchFile(ScratchFile(), data, size);
    const CString strPath = CString::FromUtf8(ScratchFile());

    CIniReader reader;
    reader.SetFilePath(strPath);
    Check(reader.Load(), "a regular file always loads");
    CheckLookups(reader);
    const std::vector<Entry> entries = Dump(reader);

    Check(reader.Load(), "a second load succeeds");
    Check(Dump(reader) == entries, "a second load of the same file changes nothing");

    bool bKnown = false;
    for (LPCWSTR pszSection : g_langSections) bKnown = bKnown || reader.FindSection(pszSection) >= 0;

    // A language load over texts already held: taken exactly when a catalogue section is there.
    CIniReader lang;
    lang.SetValue(u"Application", u"Title", u"held before");
    lang.SetValue(u"Other", u"k", u"held before");
    const std::vector<Entry> before = Dump(lang);
    lang.SetFilePath(strPath);
    const BOOL bTaken = lang.LoadWithAnyOf(g_langSections, LANG_SECTION_COUNT);
    Check(bool(bTaken) == bKnown, "a language load takes a file exactly when it has a catalogue section");
    if (!bTaken) {
        Check(Dump(lang) == before, "a refused file changes nothing");
    } else {
        CheckLookups(lang);
        for (const Entry& e : entries)
            Check(lang.GetValue(e.section, e.key).Str() == e.value, "a taken file's entries are answered");
    }

    // The lookups the windows make, on whatever was read.
    for (LPCWSTR pszSection : g_langSections)
        for (LPCWSTR pszKey : {u"Title", u"1000", u"1001", u"1003", u"Dialog Title", u"AD Text2"})
            lang.GetValue(pszSection, pszKey);
    return 0;
}
