// The editor's bar, pictures and the places of its controls.
#include "pelmora/caleditor/mobileentry.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "platform/forms/pictures.h"

#include <algorithm>
#include <cmath>

using MobileEntryText::text;
using forms::BandRole;

// Tools are registered with the bar first and then placed in bands by key, so a tool needs its
// tool() call before a band() list names it. InitEntryActiveBar and SetImages_MobileEntry look
// tools up by these same keys, so a renamed key must change there too.
void MobileEntry::buildBar()
{
    // Ids count up in the order of the tool() calls: mnuEntry gets 1, mnuHelp 2, EntrySave 3.
    // Inserting a tool in the middle shifts the ids after it.
    int id = 1;
    auto tool = [&](const char* key, int type = forms::ToolTypeButton) -> forms::Tool& {
        forms::Tool& t = ActiveBar21.AddTool(id++, QString::fromLatin1(key));
        t.setType(type);
        return t;
    };
    // The sub-band is named before it exists; the name must match the key of the menu band added
    // further down.
    tool("mnuEntry").setSubBand(QStringLiteral("Entry"));
    tool("mnuHelp").setSubBand(QStringLiteral("Help"));
    tool("EntrySave");
    tool("EntryDelete");
    tool("EntrySerie", forms::ToolTypeToggle);
    tool("EntryPeriode", forms::ToolTypeCombo);
    tool("EntryStart", forms::ToolTypeCombo);
    tool("EntryTime", forms::ToolTypeCombo);
    tool("EntryTimeEnd", forms::ToolTypeCombo);
    tool("EntryHelp");
    tool("EntryAbout");
    auto band = [&](const char* key, BandRole role, std::initializer_list<const char*> keys) {
        forms::Band& b = ActiveBar21.AddBand(QString::fromLatin1(key), role);
        for (const char* k : keys)
            b.InsertTool(-1, ActiveBar21.Tools(QString::fromLatin1(k)));
    };
    band("MainMenu", BandRole::MenuBar, {"mnuEntry", "mnuHelp"});
    band("Entry", BandRole::Menu, {"EntryDelete", "EntrySave", "EntrySerie"});
    band("Help", BandRole::Menu, {"EntryHelp", "EntryAbout"});
    band("EntryTools", BandRole::ToolBar,
         {"EntrySave", "EntryDelete", "EntrySerie", "EntryPeriode", "EntryStart", "EntryTime", "EntryTimeEnd"});
}

// The position of an entry carries its meaning: the save reads RecurrenceCodes at the combo's
// ListIndex, and position 1 is the weekly choice that shows the weekday boxes. Both branches leave
// positions 0 and 1 alike. The save accepts indexes 0 to 3, so a fifth entry would make it raise
// error 9.
void MobileEntry::fillPeriodList()
{
    forms::Tool& period = entryTool(QStringLiteral("EntryPeriode"));
    // Clearing first lets the list be filled again without doubling its entries.
    period.ClearList();
    period.AddItem(text(528));
    period.AddItem(text(759));
    if (prog().MobileModel.contains(QLatin1String("K18"))) {
        period.AddItem(text(842));
    } else {
        period.AddItem(text(841));
        period.AddItem(text(842));
    }
}

void MobileEntry::InitEntryToolbar()
{
    trappedVoid("MobileEntry", "InitEntryToolbar", [this] { ActiveBar21.RecalcLayout(); });
}

// Needs the bands and tools from buildBar, since it finds them by key. An error inside is caught
// by trappedVoid and skips the remaining texts; the return value is 0 either way, so it tells the
// caller nothing about success.
int16_t MobileEntry::InitEntryActiveBar()
{
    trappedVoid("MobileEntry", "InitEntryActiveBar", [this] {
        forms::Band& menu = ActiveBar21.Bands(QStringLiteral("MainMenu"));
        menu.Tools(QStringLiteral("mnuEntry")).setCaption(text(849));
        menu.Tools(QStringLiteral("mnuHelp")).setCaption(text(454));
        forms::Band& entry = ActiveBar21.Bands(QStringLiteral("Entry"));
        entry.Tools(QStringLiteral("EntryDelete")).setCaption(text(862));
        entry.Tools(QStringLiteral("EntrySave")).setCaption(text(922));
        entry.Tools(QStringLiteral("EntrySerie")).setCaption(text(921));
        forms::Band& help = ActiveBar21.Bands(QStringLiteral("Help"));
        help.Tools(QStringLiteral("EntryHelp")).setCaption(text(464));
        help.Tools(QStringLiteral("EntryAbout")).setCaption(text(455));
        entryTool(QStringLiteral("EntrySave")).setToolTipText(text(912));
        entryTool(QStringLiteral("EntryDelete")).setToolTipText(text(461));
        entryTool(QStringLiteral("EntryPeriode")).setToolTipText(text(914));
        entryTool(QStringLiteral("EntrySerie")).setToolTipText(text(920));
        StartTime.setToolTipText(text(918));
        EndTime.setToolTipText(text(919));
        // InitFrame gives both pickers the height of StartTime when it runs, which replaces this
        // value.
        DTPickerDatum.setHeight(250);
        EndDatePicker.setHeight(250);
        ActiveBar21.setTitleText(text(876));
    });
    return 0;
}

void MobileEntry::SetImages_MobileEntry()
{
    trappedVoid("MobileEntry", "SetImages_MobileEntry", [this] {
        auto pic = [](const char* name) { return forms::pictures::LoadResPicture(QString::fromLatin1(name)); };
        struct Slot {
            const char *band, *tool, *picture;
        };
        // Pictures are set per band, so a tool that stands in both the toolbar and the Entry menu
        // has two rows here.
        static const Slot pictureSlots[] = {{"EntryTools", "EntrySave", "Save"},   {"EntryTools", "EntryDelete", "loeschen"},
                                     {"EntryTools", "EntrySerie", "serie"}, {"Entry", "EntryDelete", "loeschen"},
                                     {"Entry", "EntrySave", "save"},        {"Entry", "EntrySerie", "serie"},
                                     {"Help", "EntryHelp", "Help"},         {"Help", "EntryAbout", "Ueber"}};
        // A picture that is not in the resources is skipped, and the tool keeps what it had
        // instead of ending the whole run with a load error.
        for (const Slot& s : pictureSlots)
            if (forms::pictures::has(QString::fromLatin1(s.picture)))
                ActiveBar21.Bands(QString::fromLatin1(s.band))
                    .Tools(QString::fromLatin1(s.tool))
                    .setPicture(0, pic(s.picture));
        // The kinds' pictures as the calendar grid shows them, the alarm's and
        // Outlook's beside their boxes.
        static const char* const kindPictures[6] = {"Memo",      "Meeting",   "Anniversary",
                                                    "Phonecall", "Celebrate", "Valentine"};
        using forms::pictures::Kind;
        // The index ties picture and option together: kindPictures[i] belongs to EntryOptions(i),
        // in the same order as StatusFields in the save. Reordering one list alone would show the
        // wrong picture for a kind.
        for (int i = 0; i < 6; ++i) {
            const QString name = QString::fromLatin1(kindPictures[i]);
            if (forms::pictures::has(name, Kind::Icon))
                EntryOptionImages(i).setPicture(forms::pictures::LoadResPicture(name, Kind::Icon));
        }
        if (forms::pictures::has(QStringLiteral("Alarm")))
            EntryAlarmImage.setPicture(pic("Alarm"));
        if (forms::pictures::has(QStringLiteral("PC")))
            ImagePIM.setPicture(pic("PC"));
    });
}

// Places the controls from one another's measured sizes, so the order of the steps matters:
// captions give the option width, the sample text gives the description width, and the frames are
// then set from the description box and the bar's heights. Moving a step up would make it read a
// position not yet set.
void MobileEntry::InitFrame()
{
    trappedVoid("MobileEntry", "InitFrame", [this] {
        static const int captions[6] = {899, 900, 901, 902, 965, 964};
        const forms::Font f = Font();
        const auto size = int16_t(std::nearbyint(f.Size));
        int w = 0;
        // The first pass finds the widest caption plus 400 for the option button itself, so that
        // the second pass can give the six options one common width.
        for (int i = 0; i < 6; ++i) {
            EntryOptions(i).setCaption(text(captions[i]));
            w = std::max(w, Allgemein::GetStringSize(EntryOptions(i).Caption(), f.Name, size) + 400);
        }
        for (int j = 0; j < 6; ++j) {
            forms::Image& pic = EntryOptionImages(j);
            forms::OptionButton& opt = EntryOptions(j);
            // With pictures 500 high the tops are 200, 750, 1300 and so on. An option 300 high is
            // then centred by starting 100 below its picture's top.
            pic.Move(200, (pic.Height() + 50) * j + 200);
            opt.Move(pic.Left() + pic.Width() + 100, pic.Top() + (pic.Height() - opt.Height()) / 2, w);
        }
        // The sample of 22 digits and five wide letters sets the width of the description box,
        // which thus follows the form's font.
        const int textWidth = Allgemein::GetStringSize(QStringLiteral("1234567890123456789012WWWWW"), f.Name, size);
        EntryDescriptionText.setHeight(550);
        EntryDescriptionText.setWidth(textWidth);
        EntryDescriptionText.setToolTipText(text(917));
        EntryDescriptionText.setLeft(200);
        const int frameTop = ActiveBar21.Bands(QStringLiteral("MainMenu")).Height() +
                             ActiveBar21.Bands(QStringLiteral("EntryTools")).Height() + 750;
        // Six rows of picture height plus 100 hold the pictures with room below: at height 500 the
        // frame is 3600 high, and the last picture ends at 3450.
        EntryFrame.Move(EntryDescriptionText.Left() + EntryDescriptionText.Width() + 200, frameTop,
                        EntryDescriptionText.Width(), (EntryOptionImages(0).Height() + 100) * 6);
        // Option positions are relative to EntryFrame, hence the added frameTop. Subtracting 200
        // takes out the margin above the first picture.
        EntryDescriptionText.setTop(frameTop + EntryOptions(0).Top() - 200);
        // The alarm, Outlook and phone rows line up with option rows 2, 3 and 4 of the frame
        // beside them.
        EntryAlarmImage.Move(EntryDescriptionText.Left() + 200, frameTop + EntryOptionImages(2).Top() + 50,
                             EntryOptionImages(0).Width(), EntryOptionImages(0).Height());
        EntryAlarm.Move(EntryAlarmImage.Left() + EntryAlarmImage.Width() + 100, EntryAlarmImage.Top(), 1850);
        CheckPIM.Move(EntryAlarm.Left(), frameTop + EntryOptions(3).Top() + 50, 1200);
        CheckMobile.Move(CheckPIM.Left(), frameTop + EntryOptions(4).Top() + 50, 1300);
        ImagePIM.Move(EntryAlarmImage.Left(), CheckPIM.Top(), EntryAlarmImage.Width(), EntryAlarmImage.Height());
        ImageMobile.Move(EntryAlarmImage.Left(), CheckMobile.Top(), EntryAlarmImage.Width(),
                         EntryAlarmImage.Height());
        EntrySummaryText.setVisible(false);
        // The array is in the order of the boxes, not of the text numbers: box 0 takes text 910,
        // boxes 1 to 6 take 904 to 909.
        static const int days[7] = {910, 904, 905, 906, 907, 908, 909};
        for (int k = 0; k < 7; ++k)
            weekdayBox(k).setCaption(text(days[k]));
        DTPickerDatum.setToolTipText(text(911));
        EndDatePicker.setToolTipText(text(924));
        // The controls inside start at 200, so the extra 300 leaves 100 below them: a StartTime
        // 300 high gives a frame of 600 with the picker from 200 to 500.
        const int frameHeight = StartTime.Height() + 300;
        StartFrame.Move(EntryDescriptionText.Left(), EntryDescriptionText.Top() - frameHeight - 100,
                        EntryDescriptionText.Width(), frameHeight);
        DTPickerDatum.Move(150, 200, DTPickerDatum.Width(), StartTime.Height());
        DTPickerDatum.setVisible(true);
        DTPickerDatum.setAppearance(1);
        StartTime.Move(DTPickerDatum.Left() + DTPickerDatum.Width() + 100, DTPickerDatum.Top());
        // Copies its top and size from StartFrame, which therefore has to be placed first.
        EndFrame.Move(EntryFrame.Left(), StartFrame.Top(), StartFrame.Width(), StartFrame.Height());
        EndDatePicker.Move(150, 200, EndDatePicker.Width(), StartTime.Height());
        EndDatePicker.setAppearance(1);
        EndDatePicker.setBorderStyle(1);
        EndTime.Move(EndDatePicker.Left() + EndDatePicker.Width() + 100, DTPickerDatum.Top());
    });
}

// With toggle true the series button flips and the period combo follows it; with false only the
// weekday panel and the form's width are fitted to the period now chosen.
void MobileEntry::ActiveBarEntrySerie_Click(bool toggle)
{
    trappedVoid("MobileEntry", "ActiveBarEntrySerie_Click", [&] {
        forms::Tool& serie = entryTool(QStringLiteral("EntrySerie"));
        forms::Tool& period = entryTool(QStringLiteral("EntryPeriode"));
        if (toggle) {
            serie.setChecked(!serie.Checked());
            period.setVisible(serie.Checked());
            period.setEnabled(period.Visible());
        }
        // With EntryFrame ending at 6400 and 3000 wide, the weekly panel runs from 6450 to 9450
        // and the form becomes 10050 wide; for another period it is 7400.
        if (period.ListIndex() == 1) {
            Wochentage.Move(EntryFrame.Left() + EntryFrame.Width() + 50, EntryFrame.Top(), EntryFrame.Width(),
                            EntryFrame.Height());
            Wochentage.setVisible(true);
            setWidth(Wochentage.Left() + Wochentage.Width() + 600);
        } else {
            setWidth(EntryFrame.Left() + EntryFrame.Width() + 1000);
            Wochentage.setVisible(false);
        }
        ActiveBar21.RecalcLayout();
    });
}

void MobileEntry::EnableTabStops()
{
    trappedVoid("MobileEntry", "EnableTabStops", [this] {
        // The weekday boxes count only for a weekly series, so Tab passes over them for other
        // periods.
        const bool weekly = periodIndex() == 1;
        for (int k = 0; k < 7; ++k)
            weekdayBox(k).setTabStop(weekly);
    });
}

// Flips each control's state instead of setting a given one, so calls must come in pairs: the
// first locks an enabled editor, the second opens it again. A control that already differed from
// the rest still differs afterwards.
void MobileEntry::OnOffActiveBarEntry()
{
    trappedVoid("MobileEntry", "OnOffActiveBarEntry", [this] {
        forms::Band& menu = ActiveBar21.Bands(QStringLiteral("MainMenu"));
        for (const char* key : {"mnuEntry", "mnuHelp"}) {
            forms::Tool& t = menu.Tools(QString::fromLatin1(key));
            t.setEnabled(!t.Enabled());
        }
        for (forms::Control* c : std::initializer_list<forms::Control*>{
                 &EndTime, &StartTime, &DTPickerDatum, &EndDatePicker, &EntryDescriptionText, &EntrySummaryText,
                 &EntryAlarm})
            c->setEnabled(!c->Enabled());
        bool values[6];
        // Each value is read before its own option is flipped, and the marked option is set again
        // at the end, so the chosen kind survives the change of state. With none marked nothing is
        // set.
        for (int i = 5; i >= 0; --i) {
            values[i] = EntryOptions(i).Value();
            EntryOptions(i).setEnabled(!EntryOptions(i).Enabled());
        }
        for (int i = 0; i < 6; ++i)
            if (values[i])
                EntryOptions(i).setValue(true);
    });
}
