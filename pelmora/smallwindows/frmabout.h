#pragma once
// The about box: product, purpose, version, the maker's notice, the web
// address as a link, OK and System-Info.

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <cstdint>

class frmAbout : public forms::Form {
public:
    static frmAbout& instance();

    forms::Label lblTitle{this, QStringLiteral("lblTitle")};
    forms::Label lblDescription{this, QStringLiteral("lblDescription")};
    forms::Label lblVersion{this, QStringLiteral("lblVersion")};
    forms::Image Image1{this, QStringLiteral("Image1")};
    forms::Label LabelURL{this, QStringLiteral("LabelURL")};
    forms::Label lblDisclaimer{this, QStringLiteral("lblDisclaimer")};
    forms::CommandButton cmdOK{this, QStringLiteral("cmdOK")};
    forms::CommandButton cmdSysInfo{this, QStringLiteral("cmdSysInfo")};

    // Starts the system information program or says it is not available.
    void StartSysInfo();
    // Reads a value of a key opened for reading only: a text cut to its
    // length, a number as decimal text, other types leave `value` as it was.
    static bool GetKeyValue(uint32_t root, const QString& keyName, const QString& valueName, QString& value);

    void Form_Load() override;
    void Form_MouseMove(int16_t Button, int16_t Shift, float X, float Y);

private:
    frmAbout();
    void design() override;
    void cmdOK_Click();
    void cmdSysInfo_Click();
    void LabelURL_Click();
};
