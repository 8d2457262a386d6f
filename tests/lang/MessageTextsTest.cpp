// The message-box texts of the language files: every one in all four languages, with the same
// blanks to fill as the English string table's, and the fallback to English of what a file lacks.

#include "LangTestSupport.h"
#include "support/TempDir.h"

#include "lang/LangTable.h"
#include "lang/MessageTexts.h"
#include "res/Resource.h"
#include "res/ResourceParts.h"

#include "framework/core/CFileException.h"
#include "framework/core/StringTable.h"

#include <gtest/gtest.h>

namespace {

CString Loaded(UINT nID)
{
    CString str;
    str.LoadString(nID);
    return str;
}

// What a text leaves to fill: its %s and %1, in order.
std::string Blanks(const CString& strText)
{
    std::string blanks;
    const std::u16string& s = strText.Str();
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == u'%' && (s[i + 1] == u's' || s[i + 1] == u'1')) blanks += char(s[i + 1]);
    return blanks;
}

class MessageTexts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterStringTable(); }
    void TearDown() override { UseEnglishMessageTexts(); }

    // A language file with these lines, under a fresh temporary folder.
    CString WriteLang(const std::u16string& text)
    {
        const std::string path = m_dir.file("X" + std::to_string(++m_nFiles) + ".lang");
        std::u16string crlf;
        for (char16_t u : text) {
            if (u == u'\n') crlf += u'\r';
            crlf += u;
        }
        WriteFile(path, Utf16Le(std::u16string(1, BOM) + crlf));
        return CString::FromUtf8(path);
    }

    TempDir m_dir;
    int m_nFiles = 0;
};

class ShippedMessages : public MessageTexts, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedMessages, EveryTextIsThereWithTheEnglishBlanks)
{
    std::vector<CString> english;
    for (int i = 0; i < MESSAGE_ID_COUNT; ++i) {
        const UINT nID = g_messageIDs[i];
        // The file errors' English sentences are built into the framework.
        english.push_back(AfxFindStringResource(nID)
                              ? Loaded(nID)
                              : CFileException(int(nID - CFileException::AFX_IDP_FILE_FIRST), 0, u"%1").GetErrorMessage());
    }
    CString strPath;
    ASSERT_TRUE(BuildLangFilePath(g_langTable[GetParam()].szCode, strPath));
    ASSERT_TRUE(UseMessageTexts(strPath));
    for (int i = 0; i < MESSAGE_ID_COUNT; ++i) {
        const UINT nID = g_messageIDs[i];
        SCOPED_TRACE(nID);
        const CString& strEnglish = english[size_t(i)];
        const CString strLocal = Loaded(nID);
        EXPECT_FALSE(strLocal.IsEmpty());
        EXPECT_EQ(Blanks(strLocal), Blanks(strEnglish)) << strLocal.ToUtf8();
        EXPECT_EQ(strLocal.Find(u"\\n"), -1) << "an unconverted line break: " << strLocal.ToUtf8();
        if (GetParam() == 0) EXPECT_EQ(strLocal, strEnglish);
        else EXPECT_NE(strLocal, strEnglish);
    }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, ShippedMessages, ::testing::Range(0, LANG_COUNT),
                         [](const auto& test) { return CString(g_langTable[test.param].szCode).ToUtf8(); });

TEST_F(MessageTexts, WhatAFileLacksIsEnglish)
{
    const CString strEnglishSelect = Loaded(IDP_SELECT_SOURCE);
    const CString strEnglishFolder = Loaded(IDP_SELECT_FOLDER);
    const CString strEnglishSize = Loaded(IDP_INVALID_CHIP_SIZE);

    ASSERT_TRUE(UseMessageTexts(WriteLang(u"[Message Box]\n61207=Quelle?\n61208=\n61260=Aucune\n32771=Status\n")));
    EXPECT_EQ(Loaded(IDP_SELECT_SOURCE), CString(u"Quelle?"));
    EXPECT_EQ(Loaded(IDP_SELECT_FOLDER), strEnglishFolder);  // empty value
    EXPECT_EQ(Loaded(IDP_INVALID_CHIP_SIZE), strEnglishSize);  // no key
    // Only the catalogue's IDs: a status prompt stays English whatever the file says.
    EXPECT_EQ(Loaded(ID_FILE_COMMINUTE), CString(u"Comminute a big file into several chip ones"));

    // The next file's texts alone: a key it lacks is English, not the earlier file's.
    ASSERT_TRUE(UseMessageTexts(WriteLang(u"[Message Box]\n61209=Taille?\n")));
    EXPECT_EQ(Loaded(IDP_SELECT_SOURCE), strEnglishSelect);
    EXPECT_EQ(Loaded(IDP_INVALID_CHIP_SIZE), CString(u"Taille?"));

    // No section at all.
    ASSERT_TRUE(UseMessageTexts(WriteLang(u"[Application]\nTitle=T\n")));
    EXPECT_EQ(Loaded(IDP_INVALID_CHIP_SIZE), strEnglishSize);
}

TEST_F(MessageTexts, AFileThatCannotBeReadChangesNothing)
{
    ASSERT_TRUE(UseMessageTexts(WriteLang(u"[Message Box]\n61207=Quelle?\n")));
    EXPECT_FALSE(UseMessageTexts(CString::FromUtf8(m_dir.file("missing.lang"))));
    EXPECT_EQ(Loaded(IDP_SELECT_SOURCE), CString(u"Quelle?"));
    UseEnglishMessageTexts();
    EXPECT_EQ(Loaded(IDP_SELECT_SOURCE), CString(u"Please select the source file!"));
}

TEST_F(MessageTexts, LineBreaksAndTheFileErrorsSentences)
{
    ASSERT_TRUE(UseMessageTexts(WriteLang(u"[Message Box]\n61233=Fusion ratée :\\n%s\n61262=%1 introuvable.\n")));
    EXPECT_EQ(Loaded(IDP_MERGE_IO_FAILED), CString(u"Fusion ratée :\n%s"));
    EXPECT_EQ(CFileException(CFileException::fileNotFound, 2, u"/x/film.avi.D03").GetErrorMessage(),
              CString(u"/x/film.avi.D03 introuvable."));
    // A cause the file leaves out keeps the framework's sentence.
    EXPECT_EQ(CFileException(CFileException::diskFull, 28, u"/x/f").GetErrorMessage(), CString(u"Disk full while accessing /x/f."));
}

}  // namespace
