// The program's dialogs under each installed style that matters here (Qt's own, Adwaita's light
// and dark when installed) and with a large font: no control is smaller than its text needs, no
// two controls overlap, and the read-only fields look read-only.

#include "framework/ui/CDialog.h"
#include "res/Resource.h"
#include "support/gui/GuiDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens the split, merge and about dialogs modally and measures their live Qt widgets under each
// style and font size on offer. Cases() works out the combinations when the suite is instantiated.
// For each one the fixture puts the style and font on the whole application before the test body
// builds its dialog, and restores both afterwards. The body then walks the peer widget's direct
// children, compares each control's size with what its text or size hint needs, and finally
// compares the collected controls pairwise.
struct FitCase {
    std::string name;
    QString style;
    int nPointSize;  // 0: the desktop's
    UINT nIDD;
};

void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<FitCase> Cases()
{
    std::vector<FitCase> cases;
    const QStringList installed = QStyleFactory::keys();
    for (const QString& style : {QStringLiteral("Fusion"), QStringLiteral("Adwaita"), QStringLiteral("Adwaita-Dark")}) {
        // A style that is not installed adds no cases, so its absence neither fails nor shows up
        // as a skipped test. The lookup ignores case, as style keys may differ in it.
        if (!installed.contains(style, Qt::CaseInsensitive)) continue;
        for (int nPoints : {0, 20})
            for (auto [nIDD, pszDialog] : {std::pair{UINT(IDD_COMMINUTE), "split"}, std::pair{UINT(IDD_MERGE), "merge"},
                                           std::pair{UINT(IDD_ABOUTBOX), "about"}}) {
                // For Adwaita-Dark at 20 points with the merge dialog this gives
                // "Adwaita-DarkLarge_merge", and the loop below turns it into
                // "Adwaita_DarkLarge_merge". GoogleTest accepts only letters, digits and
                // underscores in a parameter name.
                std::string name = style.toStdString() + (nPoints ? "Large" : "") + "_" + pszDialog;
                for (char& ch : name)
                    if (ch == '-') ch = '_';
                cases.push_back({name, style, nPoints, nIDD});
            }
    }
    return cases;
}

class DialogFit : public ::testing::TestWithParam<FitCase> {
protected:
    void SetUp() override
    {
        // The name is kept, not the pointer: setStyle deletes the style object it replaces, so
        // TearDown has to create the old style afresh from its name.
        m_strOldStyle = QApplication::style()->name();
        m_oldFont = QApplication::font();
        QApplication::setStyle(GetParam().style);
        if (GetParam().nPointSize) {
            QFont f = m_oldFont;
            f.setPointSize(GetParam().nPointSize);
            QApplication::setFont(f);
        }
    }
    void TearDown() override
    {
        QApplication::setFont(m_oldFont);
        QApplication::setStyle(m_strOldStyle);
    }

private:
    QString m_strOldStyle;
    QFont m_oldFont;
};

TEST_P(DialogFit, EveryControlHoldsItsTextAndNoneOverlaps)
{
    CDialog dlg(GetParam().nIDD);
    RunModal(dlg, [&] {
        QWidget* pDialog = dlg.GetPeerWidget();
        std::vector<QWidget*> controls;
        for (QObject* o : pDialog->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // A group box encloses other controls and would count as overlapping them. Hidden
            // children and child windows take no room in the layout.
            if (!w || w->isWindow() || !w->isVisible() || qobject_cast<QGroupBox*>(w)) continue;
            // QLabel derives from QFrame, hence the second cast: labels stay in the check while
            // bare frames drop out.
            if (qobject_cast<QFrame*>(w) && !qobject_cast<QLabel*>(w)) continue;  // a border
            controls.push_back(w);
            const QFontMetrics fm(w->font());
            const std::string what = w->metaObject()->className();
            EXPECT_TRUE(pDialog->rect().contains(w->geometry())) << what;
            if (auto* e = qobject_cast<QLineEdit*>(w)) {
                EXPECT_GE(e->height(), e->sizeHint().height()) << what;
                // A field only the program fills shows the dialog's face, not an input's ground.
                if (e->isReadOnly()) EXPECT_EQ(e->palette().color(QPalette::Base), pDialog->palette().color(QPalette::Window));
                else EXPECT_NE(e->palette().color(QPalette::Base), pDialog->palette().color(QPalette::Window));
            } else if (auto* c = qobject_cast<QComboBox*>(w)) {
                EXPECT_GE(c->width(), c->sizeHint().width()) << what;
                EXPECT_GE(c->height(), c->sizeHint().height()) << what;
            } else if (auto* b = qobject_cast<QPushButton*>(w)) {
                EXPECT_GE(b->width(), fm.horizontalAdvance(b->text())) << b->text().toStdString();
                EXPECT_GE(b->height(), b->sizeHint().height()) << b->text().toStdString();
            } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
                // A wrapping label may be narrower than its text, so its height is checked for the
                // lines needed at the present width. One that does not wrap must hold the text in
                // a single line.
                if (l->wordWrap()) EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->text().toStdString();
                else EXPECT_GE(l->width(), fm.horizontalAdvance(l->text())) << l->text().toStdString();
            }
        }
        // Each pair is compared once. Controls that merely touch pass: one at x 0 with width 10
        // and its neighbour at x 10 share no pixel.
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                    << controls[i]->metaObject()->className() << " and " << controls[j]->metaObject()->className();
        dlg.EndDialog(IDOK);
    });
}

INSTANTIATE_TEST_SUITE_P(, DialogFit, ::testing::ValuesIn(Cases()), [](const auto& test) { return test.param.name; });

}  // namespace
