#pragma once
// The About box: the product, its version and legal notice, the contact address as a mail link,
// and a paragraph in the interface language when a language file is loaded.

#include "res/Resource.h"

#include "controls/CStaticLink.h"
#include "lang/CIniReader.h"
#include "framework/ui/CDialog.h"
#include "framework/ui/CStatic.h"

class CAboutDlg : public CDialog {
public:
    // pTexts is the loaded language file, or null when none is loaded (the template's paragraph
    // stays).
    explicit CAboutDlg(CIniReader* pTexts);
    ~CAboutDlg() override;

    enum { IDD = IDD_ABOUTBOX };

    CStatic m_stcDescription;
    CStaticLink m_lnkContact;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    DECLARE_MESSAGE_MAP()

private:
    CIniReader* m_pTexts;
};
