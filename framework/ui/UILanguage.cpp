#include "framework/ui/UILanguage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace {

constexpr LANGID kEnglish = 0x0409;

std::unique_ptr<QTranslator> g_pTranslator;
LANGID g_nLanguage = kEnglish;

// The name Qt's own translation files carry for a language, or nothing for English.
QString TranslationName(LANGID LangId)
{
    switch (LangId) {
    case 0x0404: return QStringLiteral("qtbase_zh_TW");
    case 0x0804: return QStringLiteral("qtbase_zh_CN");
    case 0x0411: return QStringLiteral("qtbase_ja");
    default: return QString();
    }
}

// The face of the CJK fonts that the set-up installs, for one language; nothing for the others.
QString HanFace(LANGID LangId)
{
    switch (LangId) {
    case 0x0404: return QStringLiteral("Noto Sans CJK TC");
    case 0x0804: return QStringLiteral("Noto Sans CJK SC");
    case 0x0411: return QStringLiteral("Noto Sans CJK JP");
    default: return QString();
    }
}

// The desktop's font with the language's Han face next after its own faces: characters the
// desktop's faces lack come from that face before any other.
void PreferHanFace(LANGID LangId)
{
    if (!qApp) return;
    static const QFont s_desktopFont = QApplication::font();
    QFont font = s_desktopFont;
    const QString strFace = HanFace(LangId);
    if (!strFace.isEmpty()) font.setFamilies(font.families() << strFace);
    if (QApplication::font() != font) QApplication::setFont(font);
}

}  // namespace

LANGID SetThreadUILanguage(LANGID LangId)
{
    PreferHanFace(LangId);
    auto pNew = std::make_unique<QTranslator>();
    const QString strName = TranslationName(LangId);
    if (strName.isEmpty() || !pNew->load(strName, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) pNew.reset();
    if (g_pTranslator) QCoreApplication::removeTranslator(g_pTranslator.get());
    g_pTranslator = std::move(pNew);
    if (g_pTranslator) QCoreApplication::installTranslator(g_pTranslator.get());
    g_nLanguage = g_pTranslator ? LangId : kEnglish;
    return g_nLanguage;
}

LANGID GetThreadUILanguage()
{
    return g_nLanguage;
}
