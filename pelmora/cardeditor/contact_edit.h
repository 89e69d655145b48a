#pragma once
// ContactEdit: the modal editor of one contact (names, address, numbers,
// e-mail and web address, the VIP mark and the two target boxes phone and
// Outlook). It edits the one row of ContactWorkRecordset and stores the
// result on its sides and in ContactGridRecordset.
//
// Split by topic: contact_edit.cpp (window, layout, display),
// contact_edit_commands.cpp (bar, commands, reset, close box, target boxes,
// change test), contact_edit_save.cpp (saving).

#include "platform/adodb/recordset.h"
#include "platform/forms/bar.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

#include <QString>

#include <array>
#include <cstdint>

class ContactEdit : public forms::Form {
public:
    static ContactEdit& instance();

    forms::Bar ActiveBar21{this, QStringLiteral("ActiveBar21")};

    forms::Frame NameFrame{this, QStringLiteral("NameFrame")};
    forms::Frame AdressenFrame{this, QStringLiteral("AdressenFrame")};
    forms::Frame NummernFrame{this, QStringLiteral("NummernFrame")};
    forms::Frame WebFrame{this, QStringLiteral("WebFrame")};
    forms::Frame vipFrame{this, QStringLiteral("vipFrame")};
    forms::Frame EintragsartFrame{this, QStringLiteral("EintragsartFrame")};

    forms::Label LastNameLabel{this, QStringLiteral("LastNameLabel")};
    forms::Label FirstNameLabel{this, QStringLiteral("FirstNameLabel")};
    forms::Label CompanyLabel{this, QStringLiteral("CompanyLabel")};
    forms::Label StreetLabel{this, QStringLiteral("StreetLabel")};
    forms::Label CityLabel{this, QStringLiteral("CityLabel")};
    forms::Label PLZLabel{this, QStringLiteral("PLZLabel")};
    forms::Label CountryLabel{this, QStringLiteral("CountryLabel")};
    forms::Label PhoneWorkLabel{this, QStringLiteral("PhoneWorkLabel")};
    forms::Label PhonePrivateLabel{this, QStringLiteral("PhonePrivateLabel")};
    forms::Label FaxLabel{this, QStringLiteral("FaxLabel")};
    forms::Label PhoneMobileLabel{this, QStringLiteral("PhoneMobileLabel")};
    forms::Label MailLabel{this, QStringLiteral("MailLabel")};
    forms::Label URLLabel{this, QStringLiteral("URLLabel")};

    forms::TextBox LastNameText{this, QStringLiteral("LastNameText")};
    forms::TextBox FirstNameText{this, QStringLiteral("FirstNameText")};
    forms::TextBox CompanyText{this, QStringLiteral("CompanyText")};
    forms::TextBox StreetText{this, QStringLiteral("StreetText")};
    forms::TextBox CityText{this, QStringLiteral("CityText")};
    forms::TextBox PLZText{this, QStringLiteral("PLZText")};
    forms::TextBox CountryText{this, QStringLiteral("CountryText")};
    forms::TextBox PhoneWorkText{this, QStringLiteral("PhoneWorkText")};
    forms::TextBox PhonePrivateText{this, QStringLiteral("PhonePrivateText")};
    forms::TextBox FaxText{this, QStringLiteral("FaxText")};
    forms::TextBox MobileText{this, QStringLiteral("MobileText")};
    forms::TextBox MailText{this, QStringLiteral("MailText")};
    forms::TextBox URLText{this, QStringLiteral("URLText")};

    forms::CheckBox vipCheck{this, QStringLiteral("vipCheck")};
    forms::CheckBox MobileEintragCheck{this, QStringLiteral("MobileEintragCheck")};
    forms::CheckBox PIMEintragCheck{this, QStringLiteral("PIMEintragCheck")};

    forms::Image ImageVIP{this, QStringLiteral("ImageVIP")};
    forms::Image ImageMobile{this, QStringLiteral("ImageMobile")};
    forms::Image ImagePIM{this, QStringLiteral("ImagePIM")};
    forms::Image GesichtImage{this, QStringLiteral("GesichtImage")};
    forms::Image HausImage{this, QStringLiteral("HausImage")};
    forms::Image PhoneImage{this, QStringLiteral("PhoneImage")};
    forms::Image WebImage{this, QStringLiteral("WebImage")};

    // The thirteen text fields in the order of the save's field table.
    enum TextField {
        fFirstName, fLastName, fCompany, fStreet, fZipCode, fCity, fCountry,
        fPhone, fPhoneWork, fPhoneMobile, fFax, feMail, fURL, kTextFields
    };
    // The values shown when the contact was loaded (ContactLoadedValues).
    struct LoadedValues {
        std::array<QString, kTextFields> texts;
        int16_t PIM = 0;
        int16_t Mobile = 0;
        int16_t VIP = 0;
        int16_t EntryType = 0;
    };
    const LoadedValues& loadedValues() const { return m_loaded; }
    forms::TextBox& textBox(TextField field);

    // Opening and showing.
    static void vCardOpenEntry(adodb::Recordset& grid, adodb::Recordset& work);
    static void ContactEditFormShow();
    void InitForm();
    void ContactZuweisung(adodb::Recordset& work);

    // Bar and commands.
    void InitActiveBar();
    void SetImages_ContactEdit();
    void ActiveBar21_ToolClick(forms::Tool& tool);
    void vCardNeuBearbeitung(adodb::Recordset& work);
    void ResetContactEdit();
    // -1 when the editor holds a change worth the question, else 0.
    int16_t vCardEditChangedControl(adodb::Recordset& work);

    // Saving.
    bool vCardEntrySave(adodb::Recordset& grid, adodb::Recordset& work);

    // Target boxes and closing.
    void MobileEintragCheck_Click();
    void PIMEintragCheck_Click();
    void Form_Load() override;
    void Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode) override;

private:
    ContactEdit();
    void design() override;
    void layoutFrames();
    void layoutContents();
    void setDeleteTools();
    void targetBoxChanged(forms::CheckBox& box, bool phoneBox);
    void saveAndClose();
    void deleteCommand();
    void saveAfterQuestion();
    // Asks whether to close a contact without a name, its changes lost.
    bool discardWithoutName();
    void setTargetsFromRow(adodb::Recordset& work);
    bool bothNamesEmpty();
    bool anyText();

    LoadedValues m_loaded;
    // The target boxes show the row's sides (false while a display that
    // failed before reaching them left them unknown).
    bool m_targetsShown = true;
};

namespace CardEditor {
// The Outlook category list with the VIP mark set or taken away; the mark is
// an entry of its own ("a; VIP"), matched exactly.
QString withVipCategory(const QString& list, bool vip);
} // namespace CardEditor
