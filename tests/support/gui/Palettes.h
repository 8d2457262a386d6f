#pragma once
// Desktop palettes for the colour tests, and the contrast that a reader sees.
//   classic: light, with a dark highlight, so the classic fixed colours all read well;
//   light:   the light palette of Qt's own style, whose highlight is too pale for text on white;
//   dark:    a dark palette that keeps Qt's default link colours, as many dark themes do.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>
#include <memory>

inline QPalette LightPalette()
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

inline QPalette ClassicPalette()
{
    QPalette pal = LightPalette();
    pal.setColor(QPalette::Highlight, QColor(0, 0, 128));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    return pal;
}

inline QPalette DarkPalette()
{
    QPalette pal = LightPalette();
    const QColor text(0xee, 0xee, 0xee), face(0x35, 0x35, 0x35), base(0x2a, 0x2a, 0x2a);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText})
        pal.setColor(role, text);
    pal.setColor(QPalette::Window, face);
    pal.setColor(QPalette::Button, face);
    pal.setColor(QPalette::Base, base);
    pal.setColor(QPalette::AlternateBase, face);
    pal.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Link, QColor(0, 0, 255));
    pal.setColor(QPalette::LinkVisited, QColor(255, 0, 255));
    return pal;
}

struct CNamedPalette {
    const char* name;
    QPalette (*make)();
};

inline const CNamedPalette kTestPalettes[] = {{"classic", ClassicPalette}, {"light", LightPalette}, {"dark", DarkPalette}};

// The application's palette for one scope.
class CScopedPalette {
public:
    explicit CScopedPalette(const QPalette& pal) : m_old(QApplication::palette()) { QApplication::setPalette(pal); }
    ~CScopedPalette() { QApplication::setPalette(m_old); }
    CScopedPalette(const CScopedPalette&) = delete;
    CScopedPalette& operator=(const CScopedPalette&) = delete;

private:
    QPalette m_old;
};

// The contrast ratio of the web's accessibility guidelines, 1 to 21.
inline double ContrastRatio(const QColor& a, const QColor& b)
{
    auto linear = [](int v) {
        double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    auto luminance = [&](const QColor& c) {
        return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
    };
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixel in rc that stands out most from background: the colour of the text's core, where
// the glyphs cover whole pixels. background itself when rc holds nothing else.
inline QColor InkOf(const QImage& img, const QRect& rc, const QColor& background)
{
    QColor ink = background;
    double best = 1.0;
    for (int y = rc.top(); y <= rc.bottom(); ++y)
        for (int x = rc.left(); x <= rc.right(); ++x) {
            QColor c = img.pixelColor(x, y);
            double r = ContrastRatio(c, background);
            if (r > best) {
                best = r;
                ink = c;
            }
        }
    return ink;
}
