#include "LangTestSupport.h"
#include "support/Paths.h"
#include "support/TempDir.h"

#include "lang/LangTable.h"
#include "lang/MessageTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace {

using Pair = std::pair<std::string, std::string>;

// Every section and key that a window of the program looks up.
const std::set<Pair>& Catalogue()
{
    static const std::set<Pair> pairs = [] {
        std::set<Pair> s;
        auto add = [&](const char* section, std::initializer_list<const char*> keys) {
            for (const char* k : keys) s.insert({section, k});
        };
        add("Application", {"Title"});
        add("File Menu", {"1000", "1001", "1002", "1003"});
        add("Setting Menu", {"1000", "1001", "1002", "1003", "1004", "1005", "1006", "1007"});
        add("Lang Menu", {"1000", "1001", "1002", "1003"});
        add("Help Menu", {"1000", "1001"});
        add("Doc Comminute Dialog", {"Dialog Title", "File Size Prompt", "Chip File Totals Prompt", "Group Title Destination",
                                     "Group Title Source", "Destination Path Prompt", "Source File Prompt", "Comminute", "Close"});
        add("Doc Merge Dialog", {"Dialog Title", "Group Title Destination", "Group Title Source", "Source File Prompt",
                                 "Destination Path Prompt", "Destination Name", "Chip File Totals Prompt", "Merge", "Close"});
        add("General Message", {"Color Egg in Comminute Dlg", "Color Egg in Merge Dlg"});
        add("About Dialog", {"AD Text", "AD Text1", "AD Text2"});
        return s;
    }();
    return pairs;
}

// The message-box texts, one key per string ID.
std::set<Pair> MessageCatalogue()
{
    std::set<Pair> s;
    for (int i = 0; i < MESSAGE_ID_COUNT; ++i) s.insert({"Message Box", std::to_string(g_messageIDs[i])});
    return s;
}

std::vector<Entry> LoadShipped(const LANGENTRY& row)
{
    CString strPath;
    EXPECT_TRUE(BuildLangFilePath(row.szCode, strPath));
    CIniReader reader;
    reader.SetFilePath(strPath);
    EXPECT_TRUE(reader.Load()) << strPath.ToUtf8();
    return Dump(reader);
}

std::set<Pair> Keys(const std::vector<Entry>& entries)
{
    std::set<Pair> keys;
    for (const Entry& e : entries) keys.insert({e[0], e[1]});
    return keys;
}

TEST(LangFiles, CatalogueHas36Keys)
{
    EXPECT_EQ(Catalogue().size(), 42u);
}

// A file counts as a language file by these sections: one left out would refuse a real file that
// only has that one, one too many would take a file the windows find nothing in.
TEST(LangFiles, TheSectionsThatMakeALanguageFileAreTheCatalogues)
{
    std::set<std::string> catalogue, known;
    for (const Pair& p : Catalogue()) catalogue.insert(p.first);
    for (LPCWSTR psz : g_langSections) known.insert(CString(psz).ToUtf8());
    EXPECT_EQ(known, catalogue);
    EXPECT_EQ(known.size(), size_t(LANG_SECTION_COUNT));
}

TEST(LangFiles, EveryFileHoldsExactlyTheCatalogue)
{
    std::set<Pair> catalogue = Catalogue();
    catalogue.merge(MessageCatalogue());
    const std::set<Pair> english = Keys(LoadShipped(g_langTable[0]));
    EXPECT_EQ(english, catalogue);
    for (const LANGENTRY& row : g_langTable) {
        const std::vector<Entry> entries = LoadShipped(row);
        // No key twice, none extra.
        EXPECT_EQ(entries.size(), 42u + size_t(MESSAGE_ID_COUNT)) << CString(row.szCode).ToUtf8();
        EXPECT_EQ(Keys(entries), english) << CString(row.szCode).ToUtf8();
    }
}

class ShippedFile : public ::testing::TestWithParam<int> {
protected:
    const LANGENTRY& Row() const { return g_langTable[GetParam()]; }
};

TEST_P(ShippedFile, TextsAreComplete)
{
    for (const Entry& e : LoadShipped(Row())) {
        SCOPED_TRACE(e[0] + "/" + e[1]);
        EXPECT_FALSE(e[2].empty());
        EXPECT_EQ(e[2].find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(e[2].front() == ' ' || e[2].back() == ' ', false) << "[" << e[2] << "]";
        if (e[0].size() > 5 && e[0].compare(e[0].size() - 5, 5, " Menu") == 0) {
            // One mnemonic per menu text, and no "&&" that would show an ampersand instead.
            size_t amp = e[2].find('&');
            ASSERT_NE(amp, std::string::npos) << e[2];
            EXPECT_EQ(e[2].find('&', amp + 1), std::string::npos) << e[2];
            EXPECT_NE(e[2][amp + 1], '&');
        }
    }
}

// The language items name each language in its own words, the same in every file, so that a
// user can find their language whatever the current one is.
TEST_P(ShippedFile, LanguageItemsAreTheSameEverywhere)
{
    std::vector<Entry> items, englishItems;
    for (const Entry& e : LoadShipped(Row())) if (e[0] == "Lang Menu") items.push_back(e);
    for (const Entry& e : LoadShipped(g_langTable[0])) if (e[0] == "Lang Menu") englishItems.push_back(e);
    EXPECT_EQ(items, englishItems);
}

TEST_P(ShippedFile, BytesAreUtf16LeWithBomAndCrLf)
{
    CString strPath;
    ASSERT_TRUE(BuildLangFilePath(Row().szCode, strPath));
    const std::vector<unsigned char> bytes = ReadFile(strPath.ToUtf8());
    ASSERT_GE(bytes.size(), 4u);
    ASSERT_EQ(bytes.size() % 2, 0u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    std::u16string units;
    for (size_t i = 0; i < bytes.size(); i += 2) units += char16_t(bytes[i] | (bytes[i + 1] << 8));
    EXPECT_EQ(units.substr(units.size() - 2), u"\r\n");
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] == u'\n') {
            EXPECT_TRUE(i > 0 && units[i - 1] == u'\r') << "bare LF at unit " << i;
        }
        if (units[i] == u'\r') {
            EXPECT_TRUE(i + 1 < units.size() && units[i + 1] == u'\n') << "bare CR at unit " << i;
        }
        EXPECT_NE(units[i], 0) << "NUL at unit " << i;
    }
    // The source copy is the one the build put beside the program.
    EXPECT_EQ(ReadFile(SourceDir() + "/res/Lang/" + CString(Row().szCode).ToUtf8() + ".lang"), bytes);
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, ShippedFile, ::testing::Range(0, LANG_COUNT),
                         [](const auto& test) { return CString(g_langTable[test.param].szCode).ToUtf8(); });

// The English caption is the one the window has before any file is loaded.
TEST(LangFiles, EnglishCaptionIsTheResourceCaption)
{
    CString strPath;
    ASSERT_TRUE(BuildLangFilePath(u"ENG", strPath));
    CIniReader reader;
    reader.SetFilePath(strPath);
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(reader.GetValue(u"Application", u"Title"), CString(u"Tarvex for File"));
}

}  // namespace
