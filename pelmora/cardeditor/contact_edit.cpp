/*
 * Opens, fills and lays out the modal editor of one contact. The chosen grid row is copied to a
 * work table, Form_Load shows that row and keeps the shown values in m_loaded for later
 * comparison, and only then are captions and positions set and the window shown. Each step traps
 * its own errors, so a failed load is passed on through EditorLoadFailed in the program state,
 * while m_targetsShown tells whether the two target ticks can be relied on. Frames are placed
 * before their contents, which are measured against them.
 */
#include "pelmora/cardeditor/contact_edit.h"

#include "pelmora/cardeditor/contact_editor_links.h"
#include "pelmora/foundation/allgemein_weekdays.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/forms/pictures.h"

#include <algorithm>

using CardEditor::text;

namespace {

// Colours here hold red in the lowest byte, so 128 is half red with no green or blue.
constexpr int32_t DarkRed = 128;

// The fields ContactZuweisung shows, in its order.
const std::array<ContactEdit::TextField, ContactEdit::kTextFields> kShowOrder{
    ContactEdit::fLastName, ContactEdit::fFirstName, ContactEdit::fCompany,     ContactEdit::fPhone,
    ContactEdit::fPhoneWork, ContactEdit::fPhoneMobile, ContactEdit::fFax,      ContactEdit::feMail,
    ContactEdit::fStreet,   ContactEdit::fZipCode,    ContactEdit::fCountry,   ContactEdit::fURL,
    ContactEdit::fCity};

// Indexed by TextField, so the order must follow that enum: fPhone is 7 and finds "Phone". A field
// added to the enum needs its name at the same place here.
const char* const kFieldNames[ContactEdit::kTextFields] = {
    "FirstName", "LastName", "Company", "Street", "ZipCode", "City", "Country",
    "Phone",     "PhoneWork", "PhoneMobile", "Fax", "eMail", "URL"};

bool flagOf(adodb::Recordset& row, const char* field)
{
    return rowaccess::flag(row, field);
}

} // namespace

// Connects the events and puts each control into its frame. The positions set later count from
// that frame's corner, and layoutContents asks for the container to limit the width of the text
// boxes.
ContactEdit::ContactEdit() : Form(QStringLiteral("ContactEdit"))
{
    ActiveBar21.ToolClick = [this](forms::Tool& t) { ActiveBar21_ToolClick(t); };
    MobileEintragCheck.Click = [this] { MobileEintragCheck_Click(); };
    PIMEintragCheck.Click = [this] { PIMEintragCheck_Click(); };
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &LastNameLabel, &FirstNameLabel, &CompanyLabel, &LastNameText, &FirstNameText, &CompanyText,
             &GesichtImage})
        c->setContainer(&NameFrame);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &StreetLabel, &CityLabel, &PLZLabel, &CountryLabel, &StreetText, &CityText, &PLZText,
             &CountryText, &HausImage})
        c->setContainer(&AdressenFrame);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &PhoneWorkLabel, &PhonePrivateLabel, &FaxLabel, &PhoneMobileLabel, &PhoneWorkText,
             &PhonePrivateText, &FaxText, &MobileText, &PhoneImage})
        c->setContainer(&NummernFrame);
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&MailLabel, &URLLabel, &MailText, &URLText, &WebImage})
        c->setContainer(&WebFrame);
    vipCheck.setContainer(&vipFrame);
    ImageVIP.setContainer(&vipFrame);
    for (forms::Control* c : std::initializer_list<forms::Control*>{&MobileEintragCheck, &PIMEintragCheck,
                                                                    &ImageMobile, &ImagePIM})
        c->setContainer(&EintragsartFrame);
}

// The one editor is built at the first call and lives until the program ends. Its members outlast
// a closed window, so Form_Load has to set them anew for each contact.
ContactEdit& ContactEdit::instance()
{
    static ContactEdit form;
    return form;
}

// The column names and the box names differ in places: Phone is the private number, and ZipCode
// goes to PLZText.
forms::TextBox& ContactEdit::textBox(TextField field)
{
    switch (field) {
    case fFirstName: return FirstNameText;
    case fLastName: return LastNameText;
    case fCompany: return CompanyText;
    case fStreet: return StreetText;
    case fZipCode: return PLZText;
    case fCity: return CityText;
    case fCountry: return CountryText;
    case fPhone: return PhonePrivateText;
    case fPhoneWork: return PhoneWorkText;
    case fPhoneMobile: return MobileText;
    case fFax: return FaxText;
    case feMail: return MailText;
    // The count is no field, but it is listed so that the switch covers the whole enum without a
    // default; a compiler can then warn about a new field left out.
    case fURL:
    case kTextFields: break;
    }
    return URLText;
}

void ContactEdit::design()
{
    setFixedBorder(true);
    setMinMaxButtons(false, false);
    // Esc leaves the editor as its close box does, asking what that asks.
    setEscapeCloses(true);
    Move(0, 0, 10000, 6400);
    // This label gets its size here because layoutContents moves it without one, yet uses its
    // height to stack the rows.
    URLLabel.Move(240, 0, 1200, 255);

    using forms::BandRole;
    int id = 1;
    QStringList made;
    // Makes a tool at the first mention of its key and hands back the same one afterwards, without
    // using up another id. "neu" is made for the menu and only fetched for the toolbar.
    auto tool = [&](const char* key) -> forms::Tool& {
        const QString k = QString::fromLatin1(key);
        const bool separator = k.startsWith(QLatin1String("Sep"));
        if (made.contains(k))
            return ActiveBar21.Tools(k);
        made << k;
        forms::Tool& t = ActiveBar21.AddTool(id++, k);
        if (separator)
            t.setType(forms::ToolTypeSeparator);
        return t;
    };
    forms::Band& main = ActiveBar21.AddBand(QStringLiteral("ContactMain_Menu"), BandRole::MenuBar);
    // Sub-bands are linked by name, so they may be named here before they are added below.
    main.InsertTool(-1, tool("Kontakt")).setSubBand(QStringLiteral("Menu"));
    main.InsertTool(-1, tool("Hilfe")).setSubBand(QStringLiteral("Hilfe"));
    forms::Band& menu = ActiveBar21.AddBand(QStringLiteral("Menu"), BandRole::Menu);
    for (const char* k : {"neu", "loeschen", "Sep1", "speichern_schliessen", "schliessen"})
        menu.InsertTool(-1, tool(k));
    forms::Band& bar = ActiveBar21.AddBand(QStringLiteral("Toolbar"), BandRole::ToolBar);
    for (const char* k : {"speichern_schliessen", "Sep2", "neu", "loeschen"})
        bar.InsertTool(-1, tool(k));
    forms::Band& help = ActiveBar21.AddBand(QStringLiteral("Hilfe"), BandRole::Menu);
    help.InsertTool(-1, tool("Hilfe"));
    help.InsertTool(-1, tool("Ueber"));
}

void ContactEdit::vCardOpenEntry(adodb::Recordset& grid, adodb::Recordset& work)
{
    trappedVoid("ContactEdit", "vCardOpenEntry", [&] {
        // The row is noted first because the editor can change the grid while it is open.
        const int row = CardEditor::mainWindow().contactGridRow();
        PLMADODB::vCardCreateNewRecord(work);
        PLMADODB::CopyFromRecordset(work, grid);
        // The editor is modal, so this returns only after it has closed; the work table must stay
        // filled until then.
        ContactEditFormShow();
        PLMADODB::ClearRecordSet(work);
        // The row is selected again only if it still exists. With row 5 of 5 deleted the count is
        // 4 and the selection is left alone; a row of 0 or less means there was none.
        if (grid.RecordCount() >= row && row > 0)
            CardEditor::mainWindow().setContactGridRow(row);
    });
}

void ContactEdit::ContactEditFormShow()
{
    trappedVoid("ContactEdit", "ContactEditFormShow", [] {
        forms::Form& main = CardEditor::mainWindow().mainForm();
        Allgemein::SwitchMousCursor(main);
        ContactEdit& editor = instance();
        editor.Load();
        // Form_Load traps its errors, so this flag is the only sign here that it failed. A window
        // filled halfway is unloaded without being shown, and the flag is cleared for the next
        // opening.
        if (prog().EditorLoadFailed != 0) {
            editor.Unload();
            prog().EditorLoadFailed = 0;
        } else {
            editor.InitForm();
            editor.Show(forms::vbModal, &main);
        }
        Allgemein::ResetMousCursor(main);
    });
}

void ContactEdit::Form_Load()
{
    prog().EditorLoadFailed = 0;
    const bool ok = trappedVoid("ContactEdit", "Form_Load", [&] {
        InitActiveBar();
        // A new contact never passes through ContactZuweisung, so the flag is set here; for an
        // existing one that method clears it and sets it again.
        m_targetsShown = true;
        if (prog().NewEntryFlags[1] != 0) {
            ResetContactEdit();
        } else {
            // A missing work table is raised as an error, which ends in a failed load instead of a
            // null pointer being used.
            if (!prog().ContactWorkRecordset)
                vb::Raise(vb::err::ObjectNotSet, QStringLiteral("ContactEdit"));
            ContactZuweisung(*prog().ContactWorkRecordset);
        }
        setIcon(forms::pictures::LoadResPicture(QStringLiteral("CVN62_16"), forms::pictures::Kind::Icon));
        setCaption(text(559));
        SetImages_ContactEdit();
        Allgemein::SetFont(*this, prog().UserSizeFont, prog().UserFont);
        // Comes after the contact is shown, when the target boxes have their values.
        setDeleteTools();
    });
    // An error inside ContactZuweisung is trapped there and does not get this far, so the editor
    // still opens with what could be shown.
    if (!ok)
        prog().EditorLoadFailed = -1;
}

void ContactEdit::ContactZuweisung(adodb::Recordset& work)
{
    const bool ok = trappedVoid("ContactEdit", "ContactZuweisung", [&] {
        // Stays false until setTargetsFromRow has run to its end, so an error in any of the texts
        // is noticed below.
        m_targetsShown = false;
        for (TextField f : kShowOrder) {
            const QString value = rowaccess::text(work, kFieldNames[f]);
            textBox(f).setText(value);
            // Keeps exactly what the box was given, so that an edit can be told from the loaded
            // state.
            m_loaded.texts[std::size_t(f)] = value;
        }
        vipCheck.setValue(flagOf(work, "Categories") ? 1 : 0);
        m_loaded.VIP = vipCheck.Value();
        setTargetsFromRow(work);
        m_loaded.EntryType = int16_t(rowaccess::number(work, "EntryType"));
    });
    // A display that stopped early must not leave the targets unticked: the
    // save would take that for "stored nowhere" and delete the contact.
    if (!ok && !m_targetsShown)
        trappedVoid("ContactEdit", "ContactZuweisung", [&] {
            // Only the sides and the type are read again, not the texts. If this fails too,
            // m_targetsShown stays false and the ticks count as unknown.
            setTargetsFromRow(work);
            m_loaded.EntryType = int16_t(rowaccess::number(work, "EntryType"));
        });
}

void ContactEdit::setTargetsFromRow(adodb::Recordset& work)
{
    const auto& p = prog();
    const bool pim = flagOf(work, "PIM");
    PIMEintragCheck.setValue(pim ? 1 : 0);
    m_loaded.PIM = pim ? 1 : 0;
    // Outlook must be there with at least one contact folder. A disabled box still shows its tick,
    // so the contact's side remains visible.
    PIMEintragCheck.setEnabled(p.ContactFolderCount > 0 && p.OutlookAvailable != 0);
    const bool mobile = flagOf(work, "Mobile");
    MobileEintragCheck.setValue(mobile ? 1 : 0);
    m_loaded.Mobile = mobile ? 1 : 0;
    // A contact already on the phone can always be unticked, even when the phone is full. One that
    // is not there needs room and a phone whose contacts were read: with a capacity of 500, a
    // count of 499 enables the box and 500 disables it.
    MobileEintragCheck.setEnabled(mobile ||
                                  (p.MobileContactCount < p.MobileContactCapacity && p.MobileContactsRead != 0));
    // Must stay the last statement, since it vouches for everything above it.
    m_targetsShown = true;
}

void ContactEdit::InitForm()
{
    trappedVoid("ContactEdit", "initForm", [&] {
        // Frames come first: the contents take their widths and centres from the frames' sizes.
        layoutFrames();
        layoutContents();
        struct Caption {
            forms::Label* label;
            int id;
        };
        for (const Caption& c : {Caption{&LastNameLabel, 566}, {&FirstNameLabel, 567}, {&CompanyLabel, 568},
                                 {&StreetLabel, 569}, {&CityLabel, 570}, {&PLZLabel, 571}, {&CountryLabel, 572},
                                 {&PhoneWorkLabel, 573}, {&PhonePrivateLabel, 574}, {&FaxLabel, 575},
                                 {&PhoneMobileLabel, 576}, {&MailLabel, 577}, {&URLLabel, 578}})
            c.label->setCaption(text(c.id));
        vipCheck.setCaption(text(579));
        MobileEintragCheck.setCaption(text(943));
        PIMEintragCheck.setCaption(text(942));
        struct Tip {
            forms::Control* control;
            int id;
        };
        for (const Tip& t : {Tip{&LastNameText, 584}, {&FirstNameText, 585}, {&CompanyText, 586},
                             {&StreetText, 587}, {&CityText, 588}, {&PLZText, 589}, {&CountryText, 590},
                             {&PhoneWorkText, 597}, {&PhonePrivateText, 598}, {&FaxText, 599},
                             {&MobileText, 600}, {&MailText, 591}, {&URLText, 592}, {&vipCheck, 582},
                             {&MobileEintragCheck, 580}, {&PIMEintragCheck, 581}})
            t.control->setToolTipText(text(t.id));
    });
}

// Each frame is placed from the ones before it, so the order of the calls matters. The left column
// starts at 100 and the right one at 100 + 4800 + 100 = 5000.
void ContactEdit::layoutFrames()
{
    Move(Left(), Top(), 10000, 6400);
    NameFrame.Move(100, 750, 4800, 1900);
    AdressenFrame.Move(100, NameFrame.Top() + NameFrame.Height() + 50, 4800, 1900);
    NummernFrame.Move(NameFrame.Left() + NameFrame.Width() + 100, NameFrame.Top(), 4600, NameFrame.Height());
    // This frame and the VIP frame share the height of the address frame: 1900 / 1.5 gives 1266,
    // then a gap of 50, then 1900 / 3 - 50 = 583. They end at 4599, level with the address frame's
    // 4600 but for the rounding.
    EintragsartFrame.Move(NummernFrame.Left(), AdressenFrame.Top(), NummernFrame.Width(),
                          int(AdressenFrame.Height() / 1.5));
    vipFrame.Move(NummernFrame.Left(), EintragsartFrame.Top() + EintragsartFrame.Height() + 50,
                  NummernFrame.Width(), AdressenFrame.Height() / 3 - 50);
    // The width of 10000 - 500 = 9500 spans both columns and the gap between them, 4800 + 100 +
    // 4600.
    WebFrame.Move(NameFrame.Left(), AdressenFrame.Top() + AdressenFrame.Height() + 50, Width() - 500, 1200);
}

void ContactEdit::layoutContents()
{
    for (forms::Label* l : {&LastNameLabel, &FirstNameLabel, &CompanyLabel, &StreetLabel, &CityLabel, &PLZLabel,
                            &CountryLabel, &PhoneWorkLabel, &PhonePrivateLabel, &FaxLabel, &PhoneMobileLabel,
                            &MailLabel, &URLLabel}) {
        if (l != &URLLabel)
            l->Move(240, l->Top(), 1200, 255);
        else
            l->Move(240, l->Top());
        // Back style 0 is transparent, so the frame shows through behind the label.
        l->setBackStyle(0);
        l->setForeColor(DarkRed);
    }
    ImageMobile.Move(ImageMobile.Left(), ImageMobile.Top(), 240, 240);
    ImagePIM.Move(ImagePIM.Left(), ImagePIM.Top(), 240, 240);
    for (forms::Image* i : {&ImageVIP, &GesichtImage, &HausImage, &PhoneImage, &WebImage})
        i->Move(1200, i->Top());
    for (forms::Image* i : {&GesichtImage, &HausImage, &PhoneImage, &WebImage}) {
        // Stretching fits the picture to the 360 by 360 set next, whatever its own size.
        i->setStretch(true);
        i->Move(i->Left(), i->Top(), 360, 360);
    }
    for (forms::CheckBox* c : {&vipCheck, &MobileEintragCheck, &PIMEintragCheck}) {
        // Only the size lasts: the top of 480 is replaced at the end of this method, and the VIP
        // box also gets a new width there.
        c->Move(c->Left(), 480, 1300, 255);
        c->setForeColor(DarkRed);
    }

    // Widths measured on "w" letters in the classic dialog font, whatever the
    // user's font, so that the boxes keep their size.
    const QString face = QStringLiteral("MS Sans Serif");
    auto measured = [&](int16_t letters, double factor) {
        return int(Allgemein::GetStringSize(Allgemein::setString(letters), face, 8) * factor);
    };
    const int lastWidth = measured(24, 1.0);
    const int phoneWidth = 2700;
    struct Box {
        forms::TextBox* box;
        int width;
    };
    for (const Box& b : {Box{&LastNameText, lastWidth}, {&FirstNameText, measured(16, 1.3)},
                         {&CompanyText, measured(16, 1.3)}, {&StreetText, lastWidth}, {&CityText, measured(16, 1.0)},
                         {&PLZText, measured(8, 1.3)}, {&CountryText, measured(16, 1.3)},
                         {&PhoneWorkText, phoneWidth}, {&PhonePrivateText, phoneWidth}, {&FaxText, phoneWidth},
                         {&MobileText, phoneWidth}, {&MailText, 7550}, {&URLText, 7550}})
    {
        // A measured width never reaches past its frame: where the dialog
        // font is substituted by a wider one, 24 letters would not fit.
        auto* frame = static_cast<forms::Frame*>(b.box->container());
        // The room is what remains right of the box's left edge, 1650, less a margin of 120. In
        // the name frame that is 4800 - 1770 = 3030, so a wider measured text box is cut to 3030.
        // The cast holds because the constructor puts all these boxes into frames.
        const int room = frame ? frame->Width() - 1650 - 120 : b.width;
        b.box->Move(1650, b.box->Top(), std::min(b.width, room), 280);
    }

    // Labels stack from the top of their frame; each box takes its label's top.
    auto stack = [](std::initializer_list<std::pair<forms::Label*, forms::TextBox*>> rows, int top, int gap) {
        // Each row starts one label height and one gap below the last. With labels 255 high, a top
        // of 300 and a gap of 200, the names stand at 300, 755 and 1210.
        for (const auto& [label, box] : rows) {
            label->Move(label->Left(), top);
            box->Move(box->Left(), top);
            top += label->Height() + gap;
        }
    };
    stack({{&LastNameLabel, &LastNameText}, {&FirstNameLabel, &FirstNameText}, {&CompanyLabel, &CompanyText}}, 300,
          200);
    // Four rows need a smaller gap to fit: they stand at 350, 705, 1060 and 1415, and the last
    // ends at 1670 in a frame 1900 high.
    stack({{&StreetLabel, &StreetText}, {&CityLabel, &CityText}, {&PLZLabel, &PLZText}, {&CountryLabel, &CountryText}},
          350, 100);
    stack({{&PhoneWorkLabel, &PhoneWorkText}, {&PhonePrivateLabel, &PhonePrivateText}, {&FaxLabel, &FaxText},
           {&PhoneMobileLabel, &MobileText}},
          300, 100);
    stack({{&MailLabel, &MailText}, {&URLLabel, &URLText}}, 300, 100);

    ImageMobile.Move(600, 360);
    ImagePIM.Move(600, ImageMobile.Top() + 400);
    // The box starts 250 right of its picture, at 600 + 240 + 250 = 1090, which relies on the
    // picture size set above.
    MobileEintragCheck.Move(ImageMobile.Left() + ImageMobile.Width() + 250, ImageMobile.Top());
    PIMEintragCheck.Move(ImagePIM.Left() + ImagePIM.Width() + 250, ImagePIM.Top());
    // Takes its left edge from the Outlook box, so it must come after it. The two frames share the
    // same left edge, so the boxes line up in the window.
    vipCheck.Move(PIMEintragCheck.Left(), 250, 1500, vipCheck.Height());
    ImageVIP.Move(600, vipCheck.Top());
    // Centres each picture in its frame's height, which needs both sizes to be final: 950 - 180 =
    // 770 in the name frame, 600 - 180 = 420 in the web frame.
    for (auto [image, frame] : {std::pair{&GesichtImage, &NameFrame}, {&HausImage, &AdressenFrame},
                                {&PhoneImage, &NummernFrame}, {&WebImage, &WebFrame}})
        image->Move(image->Left(), frame->Height() / 2 - image->Height() / 2);
}
