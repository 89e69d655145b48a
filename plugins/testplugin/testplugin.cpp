/*
 * Shows the phone name the host passes in and asks the phone for its own name when the button is
 * pressed. The host creates the dialog through CorvinaCreatePlugin; each new name goes from
 * OnNewPhone to NewPhone into m_phone, and showPhone copies it to the controls. A name can come
 * before the window exists: showPhone then does nothing, and OnInitDialog calls it again.
 */
#include "plugins/testplugin/testplugin.h"

#include "platform/host/dc.h"
#include "plugins/common/dialogtitle.h"
#include "plugins/common/export.h"
#include "platform/host/plugin.h"
#include "platform/host/services.h"
#include "platform/msgbox/msgbox.h"

#include <cstdio>

namespace {

// Several ids serve twice, as the id of a control or the dialog and as the id of its text in
// m_strings, so changing one here means changing the string resource too.
enum Id {
    IDD_TESTPLUGIN = 9000,
    IDC_PHONE = 9001,
    IDC_READ = 9002,
    IDC_ANSWER = 9003,
    IDS_NO_ANSWER = 9004,
    IDS_CLOSE = 9005,
    IDI_PHONE = 9101,
};

host::DialogTemplate testPluginTemplate()
{
    using host::DialogControl;
    return host::DialogTemplate{
        IDD_TESTPLUGIN,
        QSize(300, 150),
        QStringLiteral("MS Sans Serif"),
        8,
        {{DialogControl::Kind::Static, IDC_PHONE, QRect(10, 40, 280, 10), {}, 0},
         {DialogControl::Kind::Button, IDC_READ, QRect(10, 56, 80, 16), {}, host::BS_OWNERDRAW},
         {DialogControl::Kind::Static, IDC_ANSWER, QRect(10, 80, 280, 10), {}, 0}}};
}

void report(const QString& line)
{
    std::printf("testplugin: %s\n", qPrintable(line));
    // Flushed line by line, so a process reading the output through a pipe gets each line at once.
    std::fflush(stdout);
}

} // namespace

CTestPluginDlg::CTestPluginDlg(host::Window*)
    : host::PluginDialog(testPluginTemplate()), m_strings(PluginLanguageResource(QStringLiteral("TestPlugin.dll")))
{
    const CLanguageResource hostStrings = PluginLanguageResource(host::kHostModuleName);
    m_hostTitle = hostStrings.LoadString(host::IDS_HOST_TITLE);
    m_noPhone = hostStrings.LoadString(host::IDS_HOST_NO_PHONE);
    m_phone = m_noPhone;
    m_dirty = qEnvironmentVariableIntValue("PLM_TESTPLUGIN_DIRTY") == 1;
    bindControl(IDC_READ, &m_read);
    onCommand(IDC_READ, [this] { OnButtonRead(); });
    report(QStringLiteral("constructed; host strings \"%1\" and \"%2\"").arg(m_hostTitle, m_noPhone));
}

CTestPluginDlg::~CTestPluginDlg()
{
    // The window goes first, while the members still exist; m_dravick is destroyed only after the
    // line below is printed.
    DestroyWindow();
    report(QStringLiteral("destroyed"));
}

void CTestPluginDlg::OnNewPhone(const std::optional<QString>& name)
{
    if (!name)
        return;
    report(QStringLiteral("WM_NEW_PHONE ") + *name);
    NewPhone(*name);
}

bool CTestPluginDlg::OnInitDialog()
{
    m_read.SetIcon(IDI_PHONE, 16, 16);
    m_read.SetImagePos(QPoint(2, -1));
    m_read.SetTextOffset(2);
    m_read.SetWindowText(m_strings.LoadString(IDC_READ));
    showPhone();
    return true;
}

void CTestPluginDlg::NewPhone(const QString& name)
{
    report(QStringLiteral("NewPhone ") + name);
    m_phone = name;
    showPhone();
}

void CTestPluginDlg::showPhone()
{
    if (!IsWindow())
        return;
    if (Window* label = GetDlgItem(IDC_PHONE))
        label->SetWindowText(m_strings.LoadString(IDC_PHONE).arg(m_phone));
    // An answer read from the previous phone no longer applies.
    if (Window* answer = GetDlgItem(IDC_ANSWER))
        answer->SetWindowText({});
    // A phone the host calls "no phone" cannot be read.
    m_read.EnableWindow(!m_phone.isEmpty() && m_phone != m_noPhone);
}

void CTestPluginDlg::OnButtonRead()
{
    host::WaitCursor wait;
    // Set in advance, so a com error leaves the no-answer text to be shown; it is replaced only
    // once the name has been read.
    QString text = m_strings.LoadString(IDS_NO_ANSWER);
    try {
        com::BSTR name;
        const com::HRESULT hr = m_dravick.m_ptrIAtc->GetPhoneName(&name);
        if (com::Failed(hr))
            CComError::ThrowCurrent(hr);
        text = m_strings.LoadString(IDC_ANSWER).arg(name);
    } catch (com::_com_error& error) {
        CComError::TraceComError(error);
    }
    if (Window* answer = GetDlgItem(IDC_ANSWER))
        answer->SetWindowText(text);
    report(QStringLiteral("read ") + text);
}

void CTestPluginDlg::OnPaint(host::DC& dc)
{
    DrawPluginTitle(dc, m_strings.LoadString(IDD_TESTPLUGIN));
}

// Returns 1 to let the host close and 0 to keep it open. Without unsaved work nobody is asked.
int CTestPluginDlg::CloseOK()
{
    int ok = 1;
    if (m_dirty) {
        const QString caption =
            m_hostTitle + QStringLiteral(" (") + m_strings.LoadString(IDD_TESTPLUGIN) + u')';
        ok = host::MessageBox(this, m_strings.LoadString(IDS_CLOSE).arg(m_hostTitle), caption,
                              msgbox::vbYesNo | msgbox::vbQuestion) == msgbox::vbYes;
    }
    report(QStringLiteral("CloseOK %1").arg(ok));
    return ok;
}

// The host's entry point of this library.
extern "C" PLUGIN_EXPORT host::PluginObject* CorvinaCreatePlugin(host::Window* parent)
{
    return host::makePlugin<CTestPluginDlg>(parent);
}
