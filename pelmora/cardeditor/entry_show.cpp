/*
 * Shows the phone and Outlook versions of a contact side by side in a modal window and returns
 * which one the user wants. compareContacts loads the one shared form, fills its grid through
 * WriteGrid and waits for it to close; Form_Unload then leaves the choice in the program state.
 * Differing rows are noted there as well, and EntryShowFilled tells Form_Resize when they may be
 * marked. Loading must come before filling, because Form_Load resets that state.
 */
#include "pelmora/cardeditor/entry_show.h"

#include "pelmora/cardeditor/contact_editor_links.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "platform/forms/pictures.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

using CardEditor::text;

namespace {

const QString Found = QStringLiteral("Found");
// Sizes are in twips, 1440 to the inch, so 15 to a pixel corresponds to 96 pixels per inch.
constexpr int TwipsPerPixel = 15;
// Red is the lowest byte and green the next, which gives 119 + 768 = 887.
constexpr int32_t FoundColour = 119 + 3 * 256; // RGB(119, 3, 0)

struct Property {
    const char* field;
    int label;
};
// The compared fields, in the schema's order after PIM and Mobile.
constexpr Property kProperties[] = {
    {"LastName", 566}, {"FirstName", 567},   {"Company", 568}, {"Phone", 574},  {"Street", 569},
    {"ZipCode", 571},  {"City", 570},        {"Categories", 579}, {"PhoneWork", 573}, {"PhoneMobile", 576},
    {"Fax", 575},      {"eMail", 577},       {"Country", 572}, {"URL", 578},
};

// Categories holds a yes/no flag, so it is shown as one of two language texts and not as its raw
// value.
QString shown(adodb::Recordset& row, const Property& p)
{
    if (QLatin1String(p.field) == QLatin1String("Categories"))
        return text(rowaccess::flag(row, p.field) ? 802 : 801);
    return row.Fields(QString::fromLatin1(p.field)).Value().toString();
}

} // namespace

EntryShow::EntryShow() : Form(QStringLiteral("EntryShow"))
{
    Bu_OK.Click = [this] { Unload(); };
    // Cancelling the start of an edit in whichever column makes the grid read-only.
    ShowGrid.BeforeColEdit = [](int16_t, int16_t& Cancel) { Cancel = 1; };
    for (forms::Control* c : {static_cast<forms::Control*>(&ch_MobandPIM), static_cast<forms::Control*>(&ch_MobileoverPIM),
                              static_cast<forms::Control*>(&ch_PIMoverMobile)})
        c->setContainer(&SelectFrame);
}

// The one form is used again for later comparisons, so what a run leaves behind has to be reset in
// Form_Load or replaced in WriteGrid.
EntryShow& EntryShow::instance()
{
    static EntryShow form;
    return form;
}

void EntryShow::design()
{
    Move(Left(), Top(), 7635, 3510);
    Bu_OK.setCaption(QStringLiteral("OK"));
    Bu_OK.Move(0, 0, 1200, 375);
}

// The order counts: InitForm sets the captions, SetFont the font, and fitChoices measures the
// captions in that font. EntryShowFilled is cleared first so that a resize during loading marks no
// rows.
void EntryShow::Form_Load()
{
    auto& p = prog();
    p.EntryShowFilled = 0;
    setIcon(forms::pictures::LoadResPicture(QStringLiteral("CVN62_16"), forms::pictures::Kind::Icon));
    setCaption(text(449));
    InitForm();
    p.EntryShowChoice = 0;
    Allgemein::SetFont(*this, p.UserSizeFont, p.UserFont);
    fitChoices();
}

// The choice buttons widened to their captions in the font shown, so that
// no caption is cut; the frame follows.
void EntryShow::fitChoices()
{
    int width = ch_MobandPIM.Width();
    for (forms::OptionButton* b : {&ch_MobandPIM, &ch_MobileoverPIM, &ch_PIMoverMobile}) {
        const QFontMetrics metrics(b->widget()->font());
        // A caption 150 pixels wide needs (150 + 30) * 15 = 2700 twips and widens the buttons from
        // 1800; one of 80 pixels needs 1650 and leaves them as they are.
        width = std::max(width, (metrics.horizontalAdvance(b->Caption()) + 30) * TwipsPerPixel);
    }
    for (forms::OptionButton* b : {&ch_MobandPIM, &ch_MobileoverPIM, &ch_PIMoverMobile})
        b->Move(b->Left(), b->Top(), width, b->Height());
    SelectFrame.Move(SelectFrame.Left(), SelectFrame.Top(), width + 200, SelectFrame.Height());
}

// A third of what the grid shows beside its row selectors and scroll bar.
int EntryShow::columnWidth()
{
    QTableView* view = ShowGrid.view();
    // With a row header of 20 pixels and a scroll bar of 16, (20 + 16 + 4) * 15 = 600 twips are
    // set aside, so a grid 6000 wide gives columns of 1800.
    const int reserved = view ? (view->verticalHeader()->width() + view->verticalScrollBar()->sizeHint().width() + 4) *
                                    TwipsPerPixel
                              : 0;
    return (ShowGrid.Width() - reserved) / 3;
}

void EntryShow::InitForm()
{
    ch_MobandPIM.setCaption(text(950));
    ch_MobileoverPIM.setCaption(text(952));
    ch_PIMoverMobile.setCaption(text(632));
    const int height = 400;
    const int width = 1800;
    for (forms::OptionButton* b : {&ch_MobandPIM, &ch_MobileoverPIM, &ch_PIMoverMobile})
        b->Move(50, b->Top(), width, height);
    SelectFrame.Move(SelectFrame.Left(), SelectFrame.Top(), width + 200, 3 * height + 600);
    // The buttons start at 200, 700 and 1200, and the last ends at 1600, inside the frame height
    // of 3 * 400 + 600 = 1800.
    ch_MobandPIM.Move(50, 200);
    ch_MobileoverPIM.Move(50, ch_MobandPIM.Top() + ch_MobandPIM.Height() + 100);
    ch_PIMoverMobile.Move(50, ch_MobileoverPIM.Top() + ch_MobileoverPIM.Height() + 100);
    // The preset choice, so closing the window without touching the buttons returns 3.
    ch_MobandPIM.setValue(true);
}

void EntryShow::WriteGrid(adodb::Recordset& phone, adodb::Recordset& outlook)
{
    auto table = std::make_unique<adodb::Recordset>();
    for (const char* name : {"Typ", "Mobile", "PIM"})
        table->Fields().Append(QString::fromLatin1(name), adodb::adBSTR, 0, adodb::adFldUpdatable);
    // The columns are appended first, since a recordset takes new fields only while it is closed.
    table->Open();
    for (const Property& p : kProperties) {
        const QString mobile = shown(phone, p);
        const QString pim = shown(outlook, p);
        // A value held on one side only is a difference worth showing too.
        if (mobile.isEmpty() && pim.isEmpty())
            continue;
        table->AddNew();
        table->Fields(0).setValue(vb::Variant(text(p.label)));
        table->Fields(1).setValue(vb::Variant(mobile));
        table->Fields(2).setValue(vb::Variant(pim));
        table->Update();
    }
    if (table->RecordCount() > 0)
        table->MoveFirst();
    // The grid lets go of the old table before the assignment below destroys it; otherwise it
    // would point to a freed object for a moment.
    ShowGrid.setDataSource(nullptr);
    m_table = std::move(table);
    ShowGrid.setDataSource(m_table.get());
    InitGrid();
    QCoreApplication::processEvents();
    // Set only after the pending events have run: a resize among them must not mark rows, as
    // FoundRowPositions may still hold those of the previous comparison.
    prog().EntryShowFilled = -1;
    setGridBackColor();
}

void EntryShow::InitGrid()
{
    ShowGrid.Columns(1).setCaption(text(953));
    ShowGrid.Columns(2).setCaption(text(943));
    ShowGrid.Columns(3).setCaption(text(942));
    const int width = columnWidth();
    ShowGrid.Columns(1).setWidth(width);
    ShowGrid.Columns(2).setWidth(width - 50);
    ShowGrid.Columns(3).setWidth(width - 50);
    // The grid lives as long as the shared form, so from the second comparison on the style
    // already exists and is used again.
    forms::FormatStyle& style =
        ShowGrid.hasFormatStyle(Found) ? ShowGrid.FormatStyles(Found) : ShowGrid.AddFormatStyle(Found);
    style.ForeColor = FoundColour;
    style.BackColor = ShowGrid.BackColorHeader();
}

// Notes the rows whose two values differ, ignoring case, and has them marked. "Meier" against
// "meier" is no difference, "Bonn" against an empty value is one. The old positions are cleared
// before the empty-table return, so none remain from an earlier run.
void EntryShow::setGridBackColor()
{
    auto& found = prog().FoundRowPositions;
    found.clear();
    adodb::Recordset& t = *m_table;
    if (t.RecordCount() == 0)
        return;
    // Counts from 1 to match the row numbers setCellStyle is given.
    int position = 1;
    for (t.MoveFirst(); !t.isEOF(); t.MoveNext(), ++position)
        if (t.Fields(1).Value().toString().toLower() != t.Fields(2).Value().toString().toLower())
            found << QString::number(position);
    // The loop leaves the table past its last row, so it is put back on the first.
    t.MoveFirst();
    markFoundRows();
}

void EntryShow::markFoundRows()
{
    for (const QString& row : prog().FoundRowPositions)
        for (int col = 1; col <= 3; ++col)
            ShowGrid.setCellStyle(row.toInt(), col, Found);
}

// The steps run in this order because the frame is placed from the grid and the button from the
// frame. They are guarded one by one, so that a size refused in a very small window does not stop
// the others.
void EntryShow::Form_Resize()
{
    auto step = [](auto&& body) {
        try {
            body();
        } catch (...) {
        }
    };
    step([&] {
        // With a form width of 7635 and a frame of 2000 the grid gets 4955; the frame then ends at
        // 7395, which leaves the same margin of 240 on the right as on the left.
        ShowGrid.Move(240, 240, Width() - (SelectFrame.Width() + 480 + 200), Height() - 880);
    });
    step([&] { SelectFrame.Move(ShowGrid.Left() + ShowGrid.Width() + 200, ShowGrid.Top() - 100); });
    step([&] {
        Bu_OK.Move(SelectFrame.Left() + SelectFrame.Width() / 2 - Bu_OK.Width() / 2,
                   SelectFrame.Top() + SelectFrame.Height() + 200);
    });
    step([&] {
        if (ShowGrid.ColumnCount() >= 3)
            for (int c = 1; c <= 3; ++c)
                ShowGrid.Columns(c).setWidth(columnWidth());
    });
    step([&] {
        if (prog().EntryShowFilled != 0)
            markFoundRows();
    });
}

// Turns the chosen button into the code compareContacts returns. It also clears EntryShowFilled,
// so that later resizing marks nothing until the grid is filled again.
void EntryShow::Form_Unload(int16_t& /*Cancel*/)
{
    auto& p = prog();
    if (ch_MobandPIM.Value())
        p.EntryShowChoice = 3;
    else if (ch_MobileoverPIM.Value())
        p.EntryShowChoice = 1;
    else if (ch_PIMoverMobile.Value())
        p.EntryShowChoice = 2;
    p.EntryShowFilled = 0;
}

int16_t EntryShow::compareContacts(adodb::Recordset& phone, adodb::Recordset& outlook, forms::Form* owner)
{
    EntryShow& form = instance();
    form.Load();
    form.WriteGrid(phone, outlook);
    // The modal call comes back when the window has closed, so the choice read next is the one
    // Form_Unload stored.
    form.Show(forms::vbModal, owner);
    return prog().EntryShowChoice;
}
