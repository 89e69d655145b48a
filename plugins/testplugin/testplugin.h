#pragma once
// The test plug-in: a plug-in of the suite's host that follows the host
// contract and nothing more, until the real plug-ins carry it. It holds one
// phone connection, shows the phone's name the host passes, reads the
// phone's own name through its connection, and asks before the host closes
// when it was started with unsaved work (PLM_TESTPLUGIN_DIRTY=1). It prints
// what the host does with it on the standard output, one line each,
// beginning "testplugin: ".

#include "phoneclient/dravick/dravick.h"
#include "platform/host/dialog.h"
#include "platform/host/plugin.h"
#include "plugins/common/languageresource.h"
#include "plugins/common/sxbutton.h"

class CTestPluginDlg : public host::PluginDialog {
public:
    // Throws CConnectMobileException when the phone server cannot be reached.
    explicit CTestPluginDlg(host::Window* parent = nullptr);
    ~CTestPluginDlg() override;

    void NewPhone(const QString& name) override;
    int CloseOK() override;

protected:
    bool OnInitDialog() override;
    void OnPaint(host::DC& dc) override;
    void OnNewPhone(const std::optional<QString>& name) override;

private:
    void OnButtonRead();
    void showPhone();

    CSXButton m_read;
    CDravick m_dravick;
    CLanguageResource m_strings;
    QString m_hostTitle;
    QString m_noPhone;
    QString m_phone;
    bool m_dirty = false;
};
