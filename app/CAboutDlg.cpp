#include "app/CAboutDlg.h"

#include "framework/ui/Cursor.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CIniReader* pTexts) : CDialog(IDD), m_lnkContact(nullptr, FALSE), m_pTexts(pTexts)
{
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DESCRIPTION, m_stcDescription);
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // Stored even when the system has no hand cursor: the link then finds one of its own.
    g_hLinkCursor = ::LoadCursorW(nullptr, IDC_HAND);
    // The address that control 1030 shows.
    m_lnkContact.m_strLink = u"mailto:tarvex@example.org";
    m_lnkContact.SubclassDlgItem(IDC_CONTACT_LINK, this);

    if (!m_pTexts) return TRUE;
    CIniReader& texts = *m_pTexts;
    const CString strSection(u"About Dialog");
    CString strText2 = texts.GetValue(strSection, u"AD Text2");
    CString strText1 = texts.GetValue(strSection, u"AD Text1");
    CString strText = texts.GetValue(strSection, u"AD Text");
    m_stcDescription.SetWindowText(u"\r\n" + strText + u"\r\n\r\n" + strText1 + u"\r\n\r\n" + strText2);
    return TRUE;
}
