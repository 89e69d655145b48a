#include "plugins/sonaris/sonaris.h"

#include "platform/host/dc.h"
#include "platform/host/plugin.h"
#include "platform/host/services.h"
#include "platform/msgbox/msgbox.h"
#include "plugins/common/dialogtitle.h"
#include "platform/registry/key.h"
#include "plugins/sonaris/sonaris_ids.h"
#include "phoneclient/common/tracefile.h"

using namespace sonaris;

namespace {

host::DialogTemplate sonarisTemplate()
{
    return host::DialogTemplate{IDD_SONARIS, QSize(370, 300), QStringLiteral("MS Sans Serif"), 8, {}};
}

} // namespace

// Access of the pages -------------------------------------------------------

rlx::IATC* PhoneOf(CDravick& connection)
{
    if (!connection.m_ptrIAtc)
        CComError::ThrowCurrent(com::E_POINTER);
    return connection.m_ptrIAtc.get();
}

CSonarisAccess::~CSonarisAccess() = default;

long CSonarisAccess::FirstUsedIndexRt() const { return m_pParent ? m_pParent->FirstUsedIndexRt() : 0; }
long CSonarisAccess::NumberFixRt() const { return m_pParent ? m_pParent->GetNumberFixRt() : 0; }
long CSonarisAccess::NumberUserdefRt() const { return m_pParent ? m_pParent->GetNumberUserdefRt() : 0; }
long CSonarisAccess::NumberRt() const { return m_pParent ? m_pParent->GetNumberRt() : 0; }
long CSonarisAccess::RtIndex() const { return m_pParent ? m_pParent->GetRtIndex() : 0; }
int CSonarisAccess::IsConnected() const { return m_pParent ? m_pParent->IsConnected() : 0; }
int CSonarisAccess::WasRead() const { return m_pParent ? m_pParent->WasRead() : 0; }

void CSonarisAccess::UpdateRtIndex(long index, int toTonesList)
{
    if (m_pParent)
        m_pParent->UpdateRtIndex(index, toTonesList);
}

void CSonarisAccess::SetUserdefRtActive(long k)
{
    if (m_pParent)
        m_pParent->SetUserdefRtActive(k);
}

int CSonarisAccess::WriteSelectedSonaris()
{
    host::WaitCursor wait;
    if (!m_pParent)
        return 0;
    try {
        CheckCall(PhoneOf(*this)->SetRingTone(static_cast<int32_t>(RtIndex()),
                                              static_cast<int32_t>(m_pParent->GetVolume())));
        m_pParent->AddSoundModeNormal();
        return 1;
    } catch (com::_com_error& error) {
        CComError::TraceComError(error);
        return 0;
    }
}

// The dialog ----------------------------------------------------------------

CSonarisDlg::CSonarisDlg(host::Window*)
    : host::PluginDialog(sonarisTemplate()), m_strings(PluginLanguageResource(kModuleName))
{
    renewLibraryTrace();
    libraryTrace().Trace(3, "Entering CSonarisDlg::CSonarisDlg");
    bindControl(IDC_READ, &m_read);
    const CLanguageResource hostStrings = PluginLanguageResource(host::kHostModuleName);
    m_strNoPhone = hostStrings.LoadString(host::IDS_HOST_NO_PHONE);
    m_strPhoneName = m_strNoPhone;
    m_strLastReceived = m_strNoPhone;
    SetRtDefaults();
    onCommand(IDC_READ, [this] { OnButtonRead(); });
    onNotify(host::TCN_SELCHANGE, IDC_TAB, [this](host::NMHDR*) {
        OnSelchangePropertySheet();
        return host::LRESULT(0);
    });
    onMessage(host::WM_SHOWWINDOW, [this](host::WPARAM w, host::LPARAM) {
        Default();
        OnShowWindow(w != 0);
        return host::LRESULT(0);
    });
    libraryTrace().Trace(3, "Leaving CSonarisDlg::CSonarisDlg");
}

CSonarisDlg::~CSonarisDlg()
{
    // A tone still playing on the phone stops before the pages go, while
    // every panel and the melodies page are still whole.
    if (CPlayOnMobileSubDlg::m_bIsPlaying)
        m_tones.playPanel().Stop();
    // So does a play on the PC: no end of it comes after the window.
    m_melodies.StopPreview();
    DestroyWindow();
}

int CSonarisDlg::CloseOK()
{
    return CloseSonarisOK();
}

void CSonarisDlg::OnNewPhone(const std::optional<QString>& name)
{
    m_strLastReceived = name.value_or(QString());
    if (m_bShown)
        NewPhone(m_strLastReceived);
}

bool CSonarisDlg::OnInitDialog()
{
    const QRect client = GetClientRect();
    m_read.Create(m_strings.LoadString(IDS_READ), host::BS_OWNERDRAW, QRect(15, 50, 90, 24), this, IDC_READ);
    m_read.SetIcon(IDI_READ, 16, 16);
    m_tab.Create(QRect(10, 84, client.width() - 20, client.height() - 94), this, IDC_TAB);
    m_tab.InsertItem(0, m_strings.LoadString(IDS_TAB_TONES));
    m_tab.InsertItem(1, m_strings.LoadString(IDS_TAB_MELODIES));

    QRect page = m_tab.GetClientRect();
    page.setTop(page.top() + 30);
    page.setBottom(page.bottom() - 3);
    page.setLeft(page.left() + 3);
    page.setRight(page.right() - 3);
    m_tones.Create(&m_tab);
    m_tones.MoveWindow(page);
    m_melodies.Create(&m_tab);
    m_melodies.MoveWindow(page);

    m_read.EnableWindow(false);
    UpdateControls();
    m_tones.ShowWindow(host::SW_SHOW);
    m_melodies.ShowWindow(host::SW_HIDE);
    m_tab.SetCurSel(0);
    return true;
}

void CSonarisDlg::OnSelchangePropertySheet()
{
    const bool tones = m_tab.GetCurSel() == 0;
    m_tones.ShowWindow(tones ? host::SW_SHOW : host::SW_HIDE);
    m_melodies.ShowWindow(tones ? host::SW_HIDE : host::SW_SHOW);
}

void CSonarisDlg::OnPaint(host::DC& dc)
{
    DrawPluginTitle(dc, m_strings.LoadString(IDS_TITLE));
}

void CSonarisDlg::OnShowWindow(bool show)
{
    m_bShown = show ? 1 : 0;
    if (show)
        NewPhone(m_strLastReceived);
}

void CSonarisDlg::NewPhone(const QString& name)
{
    if (name != m_strPhoneName)
        m_bWasRead = 0;
    m_strPhoneName = name;
    ReadRtRange(0);
    UpdateControls();
}

void CSonarisDlg::UpdateRtIndex(long index, int toTonesList)
{
    m_lRtIndex = index;
    if (toTonesList)
        m_tones.UpdateTonesList(0);
    else
        m_melodies.UpdateComboTone();
}

void CSonarisDlg::AddSoundModeNormal()
{
    // The page shows its data at once, on whichever tab.
    m_tones.AddSoundModeNormal(0);
}

void CSonarisDlg::SetUserdefRtActive(long k)
{
    m_melodies.SetUserdefRtActive(k);
}

void CSonarisDlg::UpdateControls()
{
    if (!IsWindow())
        return;
    m_read.EnableWindow(m_bConnected != 0);
    m_tones.UpdateControls();
    m_melodies.UpdateControls();
}

void CSonarisDlg::SetRtDefaults()
{
    m_lNumberFixRt = 40;
    m_lNumberUserdefRt = 2;
    m_lNumberRt = 0;
    m_lFirstUsedIndexRt = 0;
    m_lRtIndex = -1;
}

int CSonarisDlg::ReadRtRange(int ask)
{
    // The host names no phone with its own text or with the empty one.
    if (m_strPhoneName == m_strNoPhone || m_strPhoneName.isEmpty()) {
        m_bConnected = 0;
        return 0;
    }
    m_bConnected = 1;
    const int supported = IsSupportedPhone(m_strPhoneName);
    if (!supported && ask) {
        const int text = m_strPhoneName == QStringLiteral("QUINTHAZE") ? IDS_NOT_SUPPORTED : IDS_NO_OPTIMUM_SUPPORT;
        host::AfxMessageBox(m_strings.LoadString(text), msgbox::vbOKOnly);
    }
    SetRtDefaults();
    return supported ? GetNumberRtFromRegdb() : 0;
}

int CSonarisDlg::IsSupportedPhone(const QString& name) const
{
    return CRegistryHelper::HasSubKey(name, QString::fromLatin1(registry::kSuiteKey) +
                                                QStringLiteral("\\PhoneDependencies"));
}

int CSonarisDlg::GetNumberRtFromRegdb()
{
    const QByteArray key = QStringLiteral("%1%2\\%3")
                               .arg(QString::fromLatin1(registry::kSuiteKey), QStringLiteral("\\PhoneDependencies"),
                                    m_strPhoneName)
                               .toLocal8Bit();
    CRegistryHelper registry;
    // A count outside what a phone can have (negative, or more tones than the
    // list can number) is not taken: the defaults stay and the read fails.
    const auto readCount = [&](const char* name, long& out) {
        int32_t value = 0;
        if (!registry.ReadDword(value, QString::fromLatin1(name), registry::HKEY_LOCAL_MACHINE, key.constData()))
            return 0;
        if (value < 0 || value > kMaxToneCount) {
            libraryTrace().Trace(1, "%s %d of %s refused", name, static_cast<int>(value), key.constData());
            return 0;
        }
        out = value;
        return 1;
    };
    int ok = readCount("NumberFixRt", m_lNumberFixRt);
    if (ok)
        ok = readCount("NumberUserdefRt", m_lNumberUserdefRt);
    if (ok) {
        m_lNumberRt = m_lNumberFixRt + m_lNumberUserdefRt;
        int32_t first = 0;
        if (registry.ReadDword(first, QStringLiteral("FirstUsedIndexRt"), registry::HKEY_LOCAL_MACHINE,
                               key.constData()))
            m_lFirstUsedIndexRt = first;
    }
    if (!ok) {
        // Half a numbering is none: the defaults serve.
        const long first = m_lFirstUsedIndexRt;
        SetRtDefaults();
        m_lFirstUsedIndexRt = first;
    }
    return ok;
}

void CSonarisDlg::OnButtonRead()
{
    host::WaitCursor wait;
    m_bWasRead = 0;
    try {
        if (m_bConnected) {
            com::BSTR name;
            CheckCall(PhoneOf(m_dravick)->GetPhoneName(&name));
            m_strPhoneName = name.isEmpty() ? m_strNoPhone : QString(name);
        }
        if (ReadRtRange(1) && m_bConnected) {
            m_tones.Read();
            m_tones.InitTonesList();
            m_bWasRead = 1;
        }
    } catch (com::_com_error& error) {
        CComError::TraceComError(error);
    }
    UpdateControls();
}

int CSonarisDlg::CloseSonarisOK()
{
    if (m_melodies.CloseOk())
        return 1;
    const CLanguageResource hostStrings = PluginLanguageResource(host::kHostModuleName);
    const QString caption =
        hostStrings.LoadString(host::IDS_HOST_TITLE) + QStringLiteral(" (") + m_strings.LoadString(IDS_TITLE) + u')';
    return host::MessageBox(this, m_strings.LoadString(IDS_CLOSE), caption, msgbox::vbYesNo | msgbox::vbQuestion) ==
                   msgbox::vbYes
               ? 1
               : 0;
}
