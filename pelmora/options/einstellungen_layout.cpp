// The options dialog's layout: fixed sizes and places of every tab page,
// tool tips, the silent-run restrictions and the final reduced General tab.
// The places are computed in twips (fractions kept) and then given to the
// controls, which show them on the pixel grid.

#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/options/einstellungen.h"
#include "pelmora/options/options_languages.h"
#include "platform/errors/numbers.h"
#include "platform/forms/app_style.h"

#include <algorithm>
#include <cmath>

namespace {

// The tab strip of the tab control takes this much of a page frame's Top;
// the pages of the window's tab control begin below their strip.
constexpr float TabStrip = 550;

} // namespace

void Einstellungen::InitEinstellungen()
{
    // Sizes and places are collected in m_layout under the controls' names and reach the controls
    // only in applyLayout at the end. Later sections overwrite earlier ones, and most places are
    // computed from rectangles already in the table, so a control must be sized and placed before
    // another one is placed from it. Captions, visibility and tool tips, by contrast, are set on
    // the controls at once.
    ProgramState& p = prog();
    const auto& t = p.LanguageTexts;
    OptionsLayout& g = m_layout;
    // Emptied first, so a repeated call starts from the controls again and not from the results of
    // the last run.
    g.clear();
    const auto r = [&g](const forms::Control& c) -> TwipsRect& { return g[c.Name()]; };
    // Changes width and height only; the left and top already in the table stay. The place helper
    // further down does the opposite.
    const auto size = [&](const forms::Control& c, float width, float height) {
        r(c).Width = width;
        r(c).Height = height;
    };

    // Every control starts from its design place and size.
    for (forms::Control* c : controls())
        r(*c) = {float(c->Left()), float(c->Top()), float(c->Width()), float(c->Height())};
    // Design sizes the layout keeps.
    r(cmdok) = {0, 0, 1335, 375};
    r(cmdcancel) = {0, 0, 1335, 375};
    for (forms::Image& image : languageImages)
        r(image) = {0, 0, 480, 480};
    r(Alarm_Label).Width = 615;
    r(port_label).Width = 735;
    r(termin_loeschen_label).Width = 1095;

    // 1. Dialog and tab control.
    TwipsRect& dialog = g[Name()];
    // The dialog has its own entry under the form's name, which is where applyLayout looks up the
    // window size.
    dialog = {0, 0, 7200, 6700};
    // With a dialog of 7200 by 6700 the tab control becomes 7000 by 5800, which leaves the strip
    // at the bottom for OK and Cancel.
    r(SSTab1) = {50, 50, dialog.Width - 100 - 100, dialog.Height - 50 - 850};
    size(Sync_Frame, r(SSTab1).Width - 400, r(SSTab1).Height - 900);
    // The other pages copy the Sync page's size of 6600 by 4900 at this point. The widening of
    // Sync_Frame for long dates comes later and does not reach them.
    for (forms::Frame* page : {&Allgemein_Frame, &Autodelete_Frame, &Sprachen_Frame}) {
        r(*page).Width = r(Sync_Frame).Width;
        r(*page).Height = r(Sync_Frame).Height;
    }

    // 2. Defaults by kind.
    const QString dateFormat = p.ShortDateFormat.toLower();
    const QString weekTitles = Allgemein::SetShortDate();
    // One default per kind of control, replacing the design sizes. Sections 5 and 6 then set the
    // exceptions, so a size changed only here may be overwritten further down.
    for (forms::Control* c : controls()) {
        TwipsRect& rect = r(*c);
        if (dynamic_cast<forms::Label*>(c) || dynamic_cast<forms::OptionButton*>(c) || dynamic_cast<forms::CheckBox*>(c)) {
            rect.Height = 230;
        } else if (auto* date = dynamic_cast<forms::DateControl*>(c)) {
            rect.Height = 315;
            rect.Width = 1215;
            date->setFormat(dateFormat);
            date->setDisplayFormat(dateFormat);
            date->setWeekTitles(weekTitles);
            date->setDropDownWidth(197);
        } else if (auto* box = dynamic_cast<forms::TextBox*>(c)) {
            rect.Height = 285;
            rect.Width = 490;
            box->setAlignment(forms::vbRightJustify);
        } else if (dynamic_cast<forms::ComboBox*>(c)) {
            rect.Width = c == &FontSize_Auswahl ? 735 : 1215;
            rect.Height = 315;
        }
    }

    // A date field is as wide as the widest date of the user's format needs
    // in the user's font it shows, at least its design width.
    const float dateWidth = float(std::max(1215, von_date.widthForDates(Allgemein::toFormsFont(p.UserFont))));

    // 3. OK and Cancel.
    r(cmdok).Left = dialog.Width - 3 * r(cmdok).Width;
    r(cmdok).Top = dialog.Height - 2 * r(cmdok).Height - 50;
    // In numbers: OK starts at 7200 - 4005 = 3195 and Cancel at 3195 + 2002.5 = 5197.5. The gap
    // between them and the margin right of Cancel are then both 667.5, half a button.
    r(cmdcancel).Left = r(cmdok).Left + 1.5f * r(cmdok).Width;
    r(cmdcancel).Top = r(cmdok).Top;
    cmdcancel.setCaption(t[453]);
    cmdok.setCaption(t[691]);

    // 4. Silent-run restrictions.
    FolderComboBox.setEnabled(true);
    // The folder list stays enabled in a silent run as well, because cmdOK_Click takes over the
    // folder in both modes.
    const bool silent = p.GlobalCommandSilent != 0;
    if (silent) {
        for (int tab : {1, 2, 3})
            SSTab1.setTabVisible(tab, false);
    } else {
        SSTab1.setTabVisible(1, true);
        SSTab1.setTabVisible(3, true);
    }
    // In a silent run cmdOK_Click skips the start, sync and font settings, so their controls
    // cannot be changed. The two save buttons are still read there, and being disabled they give
    // back what they were set to.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&ReadOnStart, &ReadonStartvCard, &autodel_check, &sync_check,
                                                                    &saveNow, &saveLater, &Font_auswahl, &FontSize_Auswahl})
        c->setEnabled(!silent);

    // 5. Sizes. General page.
    size(ReadOnStart, 2830, 520);
    size(ReadonStartvCard, r(ReadOnStart).Width, 500);
    size(autodel_check, r(ReadOnStart).Width, 400);
    size(sync_check, r(ReadOnStart).Width, 400);
    size(saveFrame, 3000, 1470);
    size(saveNow, 2800, 400);
    size(saveLater, r(saveNow).Width, 400);
    // Half of saveFrame's height less 50 is 685. Two such frames and the gap of 100 between them
    // add up to 685 + 100 + 685 = 1470, so the pair ends level with saveFrame.
    size(comport_Frame, 2920, r(saveFrame).Height / 2 - 50);
    size(port_label, 735, 230);
    size(cboPort, 1215, 315);
    size(Puffer_Frame, r(comport_Frame).Width, r(saveFrame).Height / 2 - 50);
    size(Puffer_Label, 1800, 230);
    // As wide as four digits in the user's font, whose size is rounded to a whole number for the
    // measurement.
    size(Puffer_Anzahl, Allgemein::GetStringSize(QStringLiteral("9999"), p.UserFont.Name,
                                                      vb::CInt(vb::roundHalfEven(p.UserFont.Size))), 285);
    Puffer_Frame.setVisible(true);
    size(Font_Frame, dialog.Width - 900, 650);
    size(Font_Label, 1335, 230);
    r(Font_auswahl).Height = 315;
    size(FontSize_Label, 735, 230);
    size(FontSize_Auswahl, 735, 315);
    // Only the height is set here; the width follows from Folder_Frame, which gets its size
    // further down.
    r(FolderComboBox).Height = 315;

    // Autodelete page.
    size(autodelete_zeit_frame, 5800, 1995);
    size(loeschen_vor_option, 3055, 230);
    // dateWidth replaces the 1215 given to date fields in section 2, so a long date format or a
    // large font still fits.
    size(DTPicker1, dateWidth, 315);
    size(loeschen_letzten_option, r(loeschen_vor_option).Width, 230);
    size(loeschen_letzten_anzahl, 490, 285);
    size(termin_loeschen_label, 1095, 500);
    size(vergangene_option, r(loeschen_vor_option).Width, 400);
    size(serie_delete_check, 2055, 450);
    size(delete_terminrypen_frame, 5800, 2650);
    size(delete_all_option, 3855, 230);
    for (forms::CheckBox* box : deleteKindBoxes()) {
        r(*box).Width = r(delete_all_option).Width;
        r(*box).Height = 230;
    }

    // Language page.
    const auto& rows = OptionsLanguages::all();
    r(languageOption(rows[0].option)).Width = 1800;
    // The first row's button sets the width for the other rows that have a flag. Rows without an
    // image keep the width they already had.
    for (const OptionsLanguage& row : rows)
        if (!row.image.isEmpty())
            r(languageOption(row.option)).Width = r(languageOption(rows[0].option)).Width;

    // Sync page.
    size(typ_frame, 5950, 1855);
    size(ueberschreibt_Option, 2500, 400);
    size(fuellt_Option, r(ueberschreibt_Option).Width, 230);
    size(uebernimmt_Option, r(ueberschreibt_Option).Width, 400);
    size(abgleich_Option, r(ueberschreibt_Option).Width, 230);
    size(termintypen_frame, 2400, 2800);
    size(all_check, 2010, 230);
    for (forms::CheckBox* box : syncKindBoxes()) {
        r(*box).Width = r(all_check).Width;
        r(*box).Height = 230;
    }
    // The taller box moves the boxes under it down by 245, since each is placed from the one
    // above. The last one then ends at 2800, exactly the height of termintypen_frame, so nothing
    // more fits in that case; otherwise it ends at 2555.
    r(treffen_check).Height = p.Sprache == QLatin1String("0C0A") ? 500 : 255;
    size(zeitraum_frame, 3500, 2800);
    size(Alarm_Option, 1320, 400);
    size(Alarm_Anzahl, 490, 285);
    size(Alarm_Label, 615, 230);
    // Spans the option and number columns of the row above: 1320 + 490 = 1810. From a left of 200
    // it ends at 2010, clear of the date column at 2250.
    size(ab_heute_Option, r(Alarm_Option).Width + r(Alarm_Anzahl).Width, 400);
    size(ab_kalender_auswahl, dateWidth, 315);
    size(Einträge_von_bis_Option, r(Alarm_Option).Width + r(Alarm_Anzahl).Width, 400);
    size(von_date, dateWidth, 315);
    size(bis_label, r(Alarm_Option).Width + r(Alarm_Anzahl).Width, 230);
    // Right-justified, so the word ends next to the date field it belongs to.
    bis_label.setAlignment(forms::vbRightJustify);
    size(bis_date, dateWidth, 315);
    size(nächsten_Option, r(Alarm_Option).Width, 230);
    size(nächsten_anzahl, 490, 285);
    size(auswahl, 1215, 315);

    // 6. Places. General page.
    const auto place = [&](const forms::Control& c, float left, float top) {
        r(c).Left = left;
        r(c).Top = top;
    };
    // The 550 equals TabStrip, which applyLayout takes off again: the page stands at 600 in the
    // table and at 50 on the tab. The other pages do the same, so the two values must change
    // together. Controls placed from a page's Top undo it themselves, here 600 - 500 = 100.
    place(Allgemein_Frame, r(SSTab1).Left, r(SSTab1).Top + 550);
    place(ReadOnStart, r(Allgemein_Frame).Left + 300, r(Allgemein_Frame).Top - 500);
    place(ReadonStartvCard, r(ReadOnStart).Left, r(ReadOnStart).Top + r(ReadOnStart).Height + 200);
    place(autodel_check, r(ReadonStartvCard).Left + r(ReadonStartvCard).Width + 200, r(ReadOnStart).Top + 50);
    place(sync_check, r(autodel_check).Left, r(autodel_check).Top + r(autodel_check).Height + 320);
    place(saveFrame, r(Allgemein_Frame).Left + 200, r(sync_check).Top + r(sync_check).Height + 1700);
    // Inside the frame the two buttons lie around its middle: the first at 735 - 400 = 335, the
    // second at 335 + 400 + 50 = 785.
    place(saveNow, r(saveFrame).Left - 200, r(saveFrame).Height / 2 - r(saveNow).Height);
    place(saveLater, r(saveNow).Left, r(saveNow).Top + r(saveNow).Height + 50);
    place(comport_Frame, r(saveFrame).Left + r(saveFrame).Width + 100, r(saveFrame).Top);
    place(port_label, 100, r(comport_Frame).Height / 2 - 30);
    place(cboPort, r(port_label).Left + r(port_label).Width + 100, r(port_label).Top);
    // Placed from comport_Frame, although that frame is hidden at the end; section 8 then gives
    // Puffer_Frame the top and height of saveFrame.
    place(Puffer_Frame, r(comport_Frame).Left, r(comport_Frame).Top + r(comport_Frame).Height + 100);
    place(Puffer_Label, 100, r(Puffer_Frame).Height / 2 - 30);
    place(Puffer_Anzahl, r(Puffer_Label).Left + r(Puffer_Label).Width + 300, r(Puffer_Label).Top);

    // Autodelete page.
    place(Autodelete_Frame, r(SSTab1).Left, r(SSTab1).Top + 550);
    place(autodelete_zeit_frame, r(Autodelete_Frame).Left + 300, r(Autodelete_Frame).Top - 600);
    place(loeschen_vor_option, r(autodelete_zeit_frame).Left, r(autodelete_zeit_frame).Top + 370);
    place(DTPicker1, r(loeschen_vor_option).Left + r(loeschen_vor_option).Width + 300, r(loeschen_vor_option).Top);
    // Each option follows the one above with a gap of 300: tops of 370, 900 and 1430. Making one
    // taller moves those below it.
    place(loeschen_letzten_option, r(loeschen_vor_option).Left, r(loeschen_vor_option).Top + r(loeschen_vor_option).Height + 300);
    place(loeschen_letzten_anzahl, r(DTPicker1).Left, r(loeschen_letzten_option).Top);
    place(termin_loeschen_label, r(loeschen_letzten_anzahl).Left + r(loeschen_letzten_anzahl).Width + 50, r(loeschen_letzten_anzahl).Top);
    place(vergangene_option, r(loeschen_vor_option).Left, r(loeschen_letzten_option).Top + r(loeschen_letzten_option).Height + 300);
    // Counted back from the frame's lower right corner: left 5800 - 2055 - 50 = 3695, top 1995 -
    // 450 - 200 = 1345.
    place(serie_delete_check, r(autodelete_zeit_frame).Width - r(serie_delete_check).Width - 50,
          r(autodelete_zeit_frame).Height - r(serie_delete_check).Height - 200);
    place(delete_terminrypen_frame, r(autodelete_zeit_frame).Left,
          r(autodelete_zeit_frame).Top + r(autodelete_zeit_frame).Height + 200);
    place(delete_all_option, 300, 360);
    {
        // A chain in which each box hangs from the previous one, 330 lower: the first at 690, the
        // sixth at 2340. It ends at 2570, inside the frame's height of 2650.
        const forms::Control* above = &delete_all_option;
        for (forms::CheckBox* box : {&delete_notiz_option, &delete_treffen_option, &delete_geburtstage_option,
                                     &delete_nummer_option, &delete_anniversy_option, &delete_important_option}) {
            place(*box, r(delete_all_option).Left, r(*above).Top + r(*above).Height + 100);
            above = box;
        }
    }

    // Language page: two columns of flag and option.
    place(Sprachen_Frame, r(SSTab1).Left, r(SSTab1).Top + 550);
    forms::OptionButton& firstOption = languageOption(rows[0].option);
    // The order of the table is the order on the page. Row 0 must come first, because its option,
    // placed at the end of its own pass, gives the second column its left edge.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].image.isEmpty())
            continue;
        forms::Image& image = languageImage(rows[i].image);
        if (i == 0) {
            place(image, r(Sprachen_Frame).Left + 200, r(Sprachen_Frame).Top - 400);
        } else if (rows[i].image == QLatin1String("hol_image")) {
            // This row opens the second column: 830 + 1800 + 1000 = 3630. The rows after it
            // continue below it.
            place(image, r(firstOption).Left + r(firstOption).Width + 1000, r(Sprachen_Frame).Top - 150);
        } else {
            // The row before must have an image, already placed in an earlier pass. Flags in a
            // column are then 480 + 100 = 580 apart.
            const TwipsRect above = r(languageImage(rows[i - 1].image));
            place(image, above.Left, above.Top + above.Height + 100);
        }
        place(languageOption(rows[i].option), r(image).Left + r(image).Width + 100, r(image).Top + r(image).Height / 4);
    }

    // Sync page.
    place(Sync_Frame, r(SSTab1).Left, r(SSTab1).Top + 550);
    place(typ_frame, r(Sync_Frame).Left + 200, r(Sync_Frame).Top - 500);
    place(ueberschreibt_Option, r(typ_frame).Left + 50, r(typ_frame).Top + 50);
    place(fuellt_Option, r(ueberschreibt_Option).Left, r(ueberschreibt_Option).Top + r(ueberschreibt_Option).Height + 100);
    place(uebernimmt_Option, r(ueberschreibt_Option).Left, r(fuellt_Option).Top + r(fuellt_Option).Height + 100);
    place(abgleich_Option, r(ueberschreibt_Option).Left, r(uebernimmt_Option).Top + r(uebernimmt_Option).Height + 100);
    place(termintypen_frame, r(typ_frame).Left, r(typ_frame).Top + r(typ_frame).Height + 150);
    place(all_check, 250, 320);
    {
        // Same chain as on the Autodelete page, starting from all_check at 320, so a change of one
        // box's height carries on to those below.
        const forms::Control* above = &all_check;
        for (forms::CheckBox* box : {&notiz_check, &treffen_check, &geburtstage_check, &nummer_check, &aniversity_check, &important_check}) {
            place(*box, r(all_check).Left, r(*above).Top + r(*above).Height + 100);
            above = box;
        }
    }
    place(zeitraum_frame, r(termintypen_frame).Left + r(termintypen_frame).Width + 100, r(termintypen_frame).Top);
    place(Alarm_Option, 200, 190);
    place(Alarm_Anzahl, r(Alarm_Option).Left + r(Alarm_Option).Width + 140, r(Alarm_Option).Top + 40);
    // Its left edge, 200 + 1320 + 140 + 490 + 100 = 2250, is also the column of the date fields
    // and the unit list below. Moving this label moves them all and can widen the frame.
    place(Alarm_Label, r(Alarm_Anzahl).Left + r(Alarm_Anzahl).Width + 100, r(Alarm_Option).Top + 100);
    place(ab_heute_Option, r(Alarm_Option).Left, r(Alarm_Option).Top + r(Alarm_Option).Height + 100);
    place(ab_kalender_auswahl, r(Alarm_Label).Left, r(ab_heute_Option).Top);
    place(Einträge_von_bis_Option, 200, r(ab_heute_Option).Top + r(ab_heute_Option).Height + 100);
    place(von_date, r(Alarm_Label).Left, r(Einträge_von_bis_Option).Top);
    place(bis_label, 200, r(Einträge_von_bis_Option).Top + r(Einträge_von_bis_Option).Height + 100);
    place(bis_date, r(Alarm_Label).Left, r(bis_label).Top);
    place(nächsten_Option, 200, r(bis_label).Top + r(bis_label).Height + 150);
    place(nächsten_anzahl, r(Alarm_Anzahl).Left, r(nächsten_Option).Top);
    place(auswahl, r(Alarm_Label).Left, r(nächsten_Option).Top);
    // The range frame, and the page that holds it, grow with its date fields;
    // beyond the fields' margin stands the frame's etched line, two pixels at
    // its edge, which must not touch the drop-down buttons.
    r(zeitraum_frame).Width =
        std::max(r(zeitraum_frame).Width, r(von_date).Left + dateWidth + 35 + float(forms::toTwips(forms::kFrameLinePixels)));
    // The sync type frame above ends where the range frame ends, to the
    // pixel the window shows.
    const auto pixels = [](float twips) { return forms::toPixels(int(std::lround(twips))); };
    // Left and width are turned into pixels one by one, as applyLayout does with its own rounding.
    // Adding them up in twips and rounding once could put the two right edges a pixel apart.
    r(typ_frame).Width = float(forms::toTwips(pixels(r(zeitraum_frame).Left) + pixels(r(zeitraum_frame).Width) -
                                              pixels(r(typ_frame).Left)));
    // The page stays at 6600 until the range frame, starting at 2750, is wider than 3800.
    r(Sync_Frame).Width = std::max(r(Sync_Frame).Width, r(zeitraum_frame).Left + r(zeitraum_frame).Width + 50);

    // Folder and font groups of the General page (sizes set here).
    size(Folder_Frame, dialog.Width - 900, 800);
    // ReadOnStart still has its section 6 place here; section 8 moves it, so this line cannot go
    // after that.
    place(Folder_Frame, r(ReadOnStart).Left - 100, r(sync_check).Top + 1160);
    Folder_Frame.setCaption(t[702]);
    r(FolderComboBox).Width = r(Folder_Frame).Width - 200;
    place(FolderComboBox, 100, 300);
    // Without an Outlook link the pointer test ends the expression, and the list is hidden.
    FolderComboBox.setVisible(p.OptionsOutlook && p.OptionsOutlook->available());
    place(Font_Frame, r(Folder_Frame).Left, r(ReadonStartvCard).Top + r(ReadonStartvCard).Height + 50);
    place(Font_Label, 100, 250);
    r(Font_auswahl).Width = 2000;
    place(Font_auswahl, r(Font_Label).Left + r(Font_Label).Width, r(Font_Label).Top);
    place(FontSize_Label, r(Font_auswahl).Left + r(Font_auswahl).Width + 400, r(Font_Label).Top);
    place(FontSize_Auswahl, r(FontSize_Label).Left + r(FontSize_Label).Width + 100, r(Font_Label).Top);
    // Sized from the English option with some extra, so this has to follow the language page's
    // widths. Both are hidden, whatever the language table holds.
    for (const char* name : {"chinsimp_option", "chintra_option"}) {
        forms::OptionButton& chinese = languageOption(QString::fromLatin1(name));
        r(chinese).Height = r(languageOption(QStringLiteral("englisch_option"))).Height + 100;
        r(chinese).Width = r(languageOption(QStringLiteral("englisch_option"))).Width + 200;
        chinese.setVisible(false);
    }

    // 7. Tool tips.
    const struct {
        // Pairs a control with the index of its text in LanguageTexts; several controls share one
        // text, such as 666 for all the date fields.
        forms::Control* control;
        int text;
    } tips[] = {
        {&ReadOnStart, 705},          {&ReadonStartvCard, 706},       {&autodel_check, 651},
        {&sync_check, 652},           {&Font_auswahl, 653},           {&FontSize_Auswahl, 654},
        {&cboPort, 655},              {&saveNow, 656},                {&saveLater, 657},
        {&FolderComboBox, 701},       {&Puffer_Anzahl, 690},          {&loeschen_vor_option, 658},
        {&loeschen_letzten_option, 659}, {&vergangene_option, 660},   {&DTPicker1, 666},
        {&ab_kalender_auswahl, 666},  {&von_date, 666},               {&bis_date, 666},
        {&loeschen_letzten_anzahl, 667}, {&nächsten_anzahl, 667},     {&serie_delete_check, 643},
        {&delete_all_option, 661},    {&delete_notiz_option, 662},    {&delete_treffen_option, 663},
        {&delete_geburtstage_option, 664}, {&delete_nummer_option, 665}, {&delete_important_option, 970},
        {&ueberschreibt_Option, 632}, {&fuellt_Option, 633},          {&uebernimmt_Option, 634},
        {&abgleich_Option, 635},      {&all_check, 682},              {&notiz_check, 683},
        {&treffen_check, 684},        {&geburtstage_check, 685},      {&nummer_check, 686},
        {&aniversity_check, 967},     {&important_check, 968},        {&Alarm_Option, 700},
        {&Alarm_Anzahl, 698},         {&ab_heute_Option, 687},        {&Einträge_von_bis_Option, 688},
        {&nächsten_Option, 689},      {&auswahl, 699},
    };
    for (const auto& tip : tips)
        tip.control->setToolTipText(t[tip.text]);
    // Flag and option of a row show the same tip. Rows without a flag get none from this loop.
    for (const OptionsLanguage& row : rows) {
        if (row.image.isEmpty())
            continue;
        languageImage(row.image).setToolTipText(t[row.toolTip]);
        languageOption(row.option).setToolTipText(t[row.toolTip]);
    }

    // 8. Final adjustments.
    SSTab1.setTab(0);
    // These are hidden only now and stay in the table, because other places were computed from
    // them. cmdOK_Click goes on reading controls among and inside them, so they must keep showing
    // the stored settings.
    for (forms::Control* c : std::initializer_list<forms::Control*>{&ReadonStartvCard, &Folder_Frame, &comport_Frame, &Font_Frame})
        c->setVisible(false);
    // Centred in the dialog: 3600 - 1415 = 2185. The two boxes below it take the same left edge,
    // so this line comes first.
    r(autodel_check).Left = dialog.Width / 2 - r(autodel_check).Width / 2;
    r(sync_check).Left = r(autodel_check).Left;
    r(ReadOnStart).Left = r(autodel_check).Left;
    // The start option moves from the top of the page to below sync_check: 870 + 700 = 1570.
    r(ReadOnStart).Top = r(sync_check).Top + 700;
    r(Puffer_Frame).Top = r(saveFrame).Top;
    r(Puffer_Frame).Height = r(saveFrame).Height;
    r(Puffer_Label).Top = r(Puffer_Frame).Height / 2;
    r(Puffer_Anzahl).Top = r(Puffer_Label).Top;
    for (forms::Control* c : std::initializer_list<forms::Control*>{&Puffer_Frame, &Puffer_Label, &Puffer_Anzahl})
        c->setVisible(false);
    // Takes the rest of the page's width: 6600 - 250 = 6350.
    r(saveFrame).Width = r(Allgemein_Frame).Width - r(saveFrame).Left;
    // Overrides section 4, which shows this tab in a normal run.
    SSTab1.setTabVisible(3, false);
    Puffer_Anzahl.setEnabled(p.MobileEntriesKnown != 0);

    // Must stay last: a change made to the table after this call would not be seen on screen.
    applyLayout();
}

// Gives every control of the table its place and size. Page frames lose the
// tab strip from their Top: the window's tab pages begin below the strip.
void Einstellungen::applyLayout()
{
    // The one place where fractions are dropped, halves going away from zero: Cancel's left of
    // 5197.5 becomes 5198.
    const auto round = [](float twips) { return int(std::lround(twips)); };
    for (forms::Control* c : controls()) {
        // A control without an entry keeps the place and size it has.
        if (!m_layout.has(c->Name()))
            continue;
        const TwipsRect rect = m_layout.at(c->Name());
        // Only the four page frames are shifted. The controls on them were already placed for the
        // area below the strip, and shifting them too would push them up out of view.
        const bool page = c == &Allgemein_Frame || c == &Autodelete_Frame || c == &Sprachen_Frame || c == &Sync_Frame;
        c->Move(round(rect.Left), round(page ? rect.Top - TabStrip : rect.Top), round(rect.Width), round(rect.Height));
    }
    const TwipsRect dialog = m_layout.at(Name());
    // The window keeps its position on the screen; only its size comes from the table.
    Move(Left(), Top(), round(dialog.Width), round(dialog.Height));
}
