/*
 * Fills the editor from the single working row and tells on request whether the user has changed
 * anything since. MobileEntryFormShow makes the form load, tests EditorLoadFailed and then shows
 * it modally; the load runs through Form_Load into loadEntry, which sets the controls and the
 * remembered Loaded values side by side. Check4Changes later compares those two sets. The shared
 * program state carries EntryEditorLoading, which stays -1 until the controls are filled, so that
 * handlers can tell the program's changes from the user's. Form_Unload empties the working table.
 */
#include "pelmora/caleditor/mobileentry.h"

#include "pelmora/caleditor/allgemein_editor.h"
#include "pelmora/caleditor/caleditor_links.h"
#include "pelmora/caleditor/mobileentry_save_p.h"
#include "pelmora/foundation/allgemein_time.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/logwindows/allgemein_window.h"
#include "pelmora/tables/vcal.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/pictures.h"
#include "platform/oledate/format.h"

#include <cmath>

using oledate::Date;

namespace MobileEntryText {
QString text(int id)
{
    return prog().LanguageTexts[id];
}
// The text's change event uses this one test both to enable the phone call kind and to strip
// characters once that kind is chosen. A space or hyphen fails, so "030 123" does not count as a
// number.
bool isDialChar(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('*') || c == QLatin1Char('#') ||
           c == QLatin1Char('?') || c == QLatin1Char('+');
}
} // namespace MobileEntryText

// The focus handlers pass typed times through here, so the boxes show the same format that
// Check4Changes uses for its comparison by time of day.
QString MobileEntrySave::timeText(double timeOfDay)
{
    return oledate::Format(timeOfDay, prog().TimeFormatName);
}

using MobileEntryText::text;

MobileEntry::MobileEntry() : Form(QStringLiteral("MobileEntry"))
{
    ActiveBar21.ToolClick = [this](forms::Tool& t) { ActiveBar21_ToolClick(t); };
    ActiveBar21.QueryUnload = [this](int16_t& c) { ActiveBar21_QueryUnload(c); };
    ActiveBar21.ComboDrop = [this](forms::Tool& t) { ActiveBar21_ComboDrop(t); };
    ActiveBar21.TextChange = [this](forms::Tool& t) { ActiveBar21_TextChange(t); };
    // Picking a period from the list runs the same handler as a change of its text, so both ways
    // update the weekday boxes.
    ActiveBar21.ComboSelChange = [this](forms::Tool& t) { ActiveBar21_TextChange(t); };
    DTPickerDatum.Change = [this] { DTPickerDatum_Change(); };
    EndDatePicker.Change = [this] { EndDatePicker_Change(); };
    for (forms::DateControl* d : {&DTPickerDatum, &EndDatePicker}) {
        const bool start = d == &DTPickerDatum;
        // The flag marks the next date change as the user's own: DTPickerDatum_Change shifts the
        // weekday mask and accepts the new start date only while it is -1. The lambda copies the
        // bool, as the loop's variables are gone when the event comes.
        d->Click = [start] {
            trappedVoid("MobileEntry", start ? "DTPickerDatum_Click" : "EndDatePicker_Click",
                        [] { prog().DatePickedByMouse = -1; });
        };
        d->MouseDown = [start](int16_t, int16_t, float, float) {
            trappedVoid("MobileEntry", start ? "DTPickerDatum_MouseDown" : "EndDatePicker_MouseDown",
                        [] { prog().DatePickedByMouse = -1; });
        };
        d->LostFocus = [this] { DatePicker_LostFocus(); };
    }
    EndTime.DropDown = [this] { EndTime_DropDown(); };
    EndTime.GotFocus = [this] { EndTime_GotFocus(); };
    EndTime.LostFocus = [this] { EndTime_LostFocus(); };
    StartTime.DropDown = [this] { StartTime_DropDown(); };
    StartTime.GotFocus = [this] { StartTime_GotFocus(); };
    StartTime.LostFocus = [this] { StartTime_LostFocus(); };
    // Same order as weekdayBox, Sunday first. The names go to the error trap only, so a wrong
    // order would misreport errors but not change which box is handled.
    static const char* const procs[7] = {"CheckSo_Click", "CheckMo_Click", "CheckDi_Click", "CheckMi_Click",
                                         "CheckDo_Click", "CheckFr_Click", "CheckSa_Click"};
    for (int k = 0; k < 7; ++k)
        weekdayBox(k).Click = [this, k] { Weekday_Click(procs[k]); };
    CheckMobile.Click = [this] { CheckMobile_Click(); };
    CheckPIM.Click = [this] { CheckPIM_Click(); };
    EntryDescriptionText.Change = [this] { EntryDescriptionText_Change(); };
    EntryDescriptionText.GotFocus = [this] {
        trappedVoid("MobileEntry", "EntryDescriptionText_GotFocus",
                    [this] { SavedDescriptionText = EntryDescriptionText.Text(); });
    };
    EntryDescriptionText.KeyDown = [this](int16_t& k, int16_t s) { EntryDescriptionText_KeyDown(k, s); };
    // Swallows carriage return and line feed as they are typed, which keeps the text on one line.
    EntryDescriptionText.KeyPress = [](int16_t& a) {
        if (a == 13 || a == 10)
            a = 0;
    };
    EntryDescriptionText.LostFocus = [this] { EntryDescriptionText_LostFocus(); };
    EntryOptions.Click = [this](int16_t i) { EntryOptions_Click(i); };
    EntryOptionImages.Click = [this](int16_t i) { EntryOptionImages_Click(i); };
    EntryFormTimer.Tick = [this] { EntryFormTimer_Timer(); };
    for (int i = 0; i < 6; ++i) {
        EntryOptionImages(i).setContainer(&EntryFrame);
        EntryOptions(i).setContainer(&EntryFrame);
    }
    DTPickerDatum.setContainer(&StartFrame);
    StartTime.setContainer(&StartFrame);
    EndDatePicker.setContainer(&EndFrame);
    EndTime.setContainer(&EndFrame);
    for (int k = 0; k < 7; ++k)
        weekdayBox(k).setContainer(&Wochentage);
    // The series procedures of the tables read the weekday boxes while the editor is open.
    vCal::setEditorWeekdayMask([] { return Allgemein::CheckBoxToBinär(); });
}

// Built at the first call and kept until the program ends. Members therefore keep their values
// from one opening to the next unless loadEntry sets them again.
MobileEntry& MobileEntry::instance()
{
    static MobileEntry form;
    return form;
}

// The index must be 0 to 6 and is not tested. It equals oledate::Weekday minus 1, since that
// function counts Sunday as 1.
forms::CheckBox& MobileEntry::weekdayBox(int k)
{
    forms::CheckBox* boxes[7] = {&CheckSo, &CheckMo, &CheckDi, &CheckMi, &CheckDo, &CheckFr, &CheckSa};
    return *boxes[k];
}

// The stored type decides the path: a double such as 45000.0 goes back as a date number, so it
// takes no detour through a date text and its format, while anything else goes back as text.
void MobileEntry::restoreValue(forms::DateControl& control, const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        control.setValue(oledate::Date(value.toDouble()));
    else
        control.setValue(value.toString());
}

forms::Tool& MobileEntry::entryTool(const QString& key)
{
    return ActiveBar21.Bands(QStringLiteral("EntryTools")).Tools(key);
}

void MobileEntry::design()
{
    setFixedBorder(true);
    setMinMaxButtons(false, false);
    // Esc leaves the editor as its close box does, asking what that asks.
    setEscapeCloses(true);
    Move(0, 0, 9000, 5200);
    for (int i = 0; i < 6; ++i) {
        EntryOptionImages(i).Move(200, 200, 240, 240);
        EntryOptions(i).Move(540, 200, 1500, 255);
    }
    DTPickerDatum.Move(150, 200, 1500, 315);
    EndDatePicker.Move(150, 200, 1500, 315);
    StartTime.Move(1550, 200, 1000, 315);
    EndTime.Move(1550, 200, 1000, 315);
    Wochentage.setVisible(false);
    // (k + 6) % 7 turns Sunday-first into Monday-first: Monday, k = 1, gives row 0 at 200, and
    // Sunday, k = 0, gives row 6 at 200 + 6 * 255 = 1730.
    for (int k = 0; k < 7; ++k) {
        // Monday first, down the frame.
        weekdayBox(k).Move(150, 200 + ((k + 6) % 7) * 255, 1500, 255);
    }
    Wochentage.Move(0, 0, 1800, 2400);
    EntryDescriptionText.Move(200, 1500, 3300, 550);
    EntrySummaryText.Move(200, 2200, 3300, 300);
    EntryAlarm.Move(600, 2600, 1850, 255);
    CheckPIM.Move(600, 3000, 1200, 255);
    CheckMobile.Move(600, 3400, 1300, 255);
    buildBar();
}

// A failed load cannot be returned from an event, so it is left in EditorLoadFailed for
// MobileEntryFormShow. Both other flags are raised before loadEntry touches a control. On failure
// they are lowered here, and with EntryEditorLoaded at 0 Form_QueryUnload no longer holds the form
// open.
void MobileEntry::Form_Load()
{
    auto& p = prog();
    p.EntryEditorLoaded = -1;
    p.EntryEditorLoading = -1;
    p.EditorLoadFailed = 0;
    const bool ok = trappedVoid("MobileEntry", "Form_Load", [this] { loadEntry(); });
    if (!ok) {
        p.EditorLoadFailed = -1;
        p.EntryEditorLoading = 0;
        p.EntryEditorLoaded = 0;
    }
}

int16_t MobileEntry::kindIndexOfControls()
{
    for (int16_t i = 0; i < 6; ++i)
        if (EntryOptions(i).Value())
            return i;
    // No button is chosen. 6 lies outside the six kinds, so it differs from a loaded kind of 0 to
    // 5 and Check4Changes reports a change.
    return 6;
}

int MobileEntry::periodIndex()
{
    return entryTool(QStringLiteral("EntryPeriode")).ListIndex();
}

// Turns the list position into a stored code, so the period list and RecurrenceCodes must keep the
// same order. With nothing selected the index is below 0 and error 9, subscript out of range, is
// raised.
QString MobileEntry::periodCode()
{
    const int i = periodIndex();
    if (i < 0 || i > 3)
        vb::Raise(9);
    return prog().RecurrenceCodes[std::size_t(i)];
}

void MobileEntry::setDeleteTools()
{
    // The result depends on both target boxes, so it has to be worked out again after either
    // changes; both click handlers end with this call. The delete command sits on two bands, and
    // the two copies are switched together.
    const bool on = (CheckPIM.Value() == 1 || CheckMobile.Value() == 1) && prog().NewEntryFlags[0] == 0;
    ActiveBar21.Bands(QStringLiteral("Entry")).Tools(QStringLiteral("EntryDelete")).setEnabled(on);
    entryTool(QStringLiteral("EntryDelete")).setEnabled(on);
}

namespace {
// The position in the status list plus 1 is the index of the kind's option button, so the two
// orders must match: PhoneCallStatus at position 2 gives kind 3. The first flag set wins, and a
// row with none is kind 0.
int16_t kindOfRow(const adodb::Recordset& rs)
{
    static const char* const status[5] = {"MeetingStatus", "AnniversaryStatus", "PhoneCallStatus", "CelebrateStatus",
                                          "ValentineStatus"};
    for (int16_t i = 0; i < 5; ++i)
        if (rs.Fields(status[i]).Value().toBool())
            return int16_t(i + 1);
    return 0;
}

// Width of a text in the window's font, the size rounded to a whole number.
int16_t widthInFont(forms::Form& form, const QString& sample)
{
    const forms::Font f = form.Font();
    // With the usual rounding mode a half goes to the even number: 8.5 becomes 8 and 9.5 becomes
    // 10.
    return Allgemein::GetStringSize(sample, f.Name, int16_t(std::nearbyint(f.Size)));
}
} // namespace

// Needs the working recordset to stand on the entry's row, since fields are read without a test
// for an empty table. Errors are left to Form_Load, which treats the whole load as failed.
void MobileEntry::loadEntry()
{
    auto& p = prog();
    adodb::Recordset& work = *p.CalendarWorkRecordset;
    SetImages_MobileEntry();
    Allgemein::SetFont(*this, p.UserSizeFont, p.UserFont);
    setKeyPreview(true);

    // The K18 models have no monthly period, so yearly is position 2 there and position 3
    // elsewhere. EntryOptions_Click makes the same distinction when it forces the yearly period,
    // and the two must stay in step. Daily and weekly are 0 and 1 in both cases.
    const bool k18 = p.MobileModel.contains(QLatin1String("K18"));
    p.EntryKindCodes = {QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                        QStringLiteral("5")};
    p.RecurrenceCodes[0] = QStringLiteral("D");
    p.RecurrenceCodes[1] = QStringLiteral("W");
    if (k18) {
        p.RecurrenceCodes[2] = QStringLiteral("Y");
    } else {
        p.RecurrenceCodes[2] = QStringLiteral("M");
        p.RecurrenceCodes[3] = QStringLiteral("Y");
    }
    InitEntryToolbar();

    EntryAlarm.setCaption(text(469));
    EntryAlarm.setToolTipText(text(903));
    CheckPIM.setCaption(text(942));
    CheckPIM.setToolTipText(text(915));
    CheckMobile.setCaption(text(943));
    CheckMobile.setToolTipText(text(916));

    forms::Tool& period = entryTool(QStringLiteral("EntryPeriode"));
    fillPeriodList();
    period.setWidth(widthInFont(*this, text(759)));
    period.setListIndex(0);
    period.setText(period.ListItem(0));

    const int16_t w = widthInFont(*this, oledate::Format(oledate::Now(), p.TimeFormatNoSec));
    // A sample width above 32467 raises error 6, overflow, and so ends as a failed load.
    if (int32_t(w) + 300 > 32767)
        vb::Raise(6);
    // Room for the text beside the box's drop-down button.
    StartTime.setWidth(w + 600);
    EndTime.setWidth(StartTime.Width());

    entryTool(QStringLiteral("EntryStart")).setVisible(false);
    entryTool(QStringLiteral("EntryStart")).setEnabled(false);
    period.setWidth(1100);
    InitEntryActiveBar();
    InitFrame();
    setIcon(forms::pictures::LoadResPicture(QStringLiteral("CVN62_16"), forms::pictures::Kind::Icon));
    setCaption(text(449) + QLatin1Char(' ') + text(923));

    if (p.NewEntryFlags[0] != 0) {
        EntryOptions(0).setValue(true);
        // Called directly, so that SelectedKindIndex, the series tools and the text box's width
        // follow the kind whether or not setting the button raises a click.
        EntryOptions_Click(0);
        LoadedKindIndex = 0;
        EntryAlarm.setValue(1);
        LoadedAlarm = EntryAlarm.Value();
        // One moment for start and end: the end is the start plus 30 minutes,
        // on the next day when that passes midnight.
        const Date now = oledate::Now();
        const Date start = oledate::DatePart(now) + oledate::TimePart(now);
        // Opened at 23:45 on the 5th, the editor shows 23:45 on the 5th to 00:15 on the 6th. The
        // date and time parts go to separate controls, so the end date has to come from this sum
        // and not from the start date.
        const Date end = oledate::DateAdd(QStringLiteral("n"), 30, start);
        StartTime.setText(MobileEntrySave::timeText(oledate::TimePart(start)));
        EndTime.setText(MobileEntrySave::timeText(oledate::TimePart(end)));
        EntryDescriptionText.setText(QString());
        LoadedText.clear();
        DTPickerDatum.setValue(oledate::DatePart(start));
        StartDateValue = DTPickerDatum.DateValue();
        p.EntryStartDateText = DTPickerDatum.Text();
        EndDatePicker.setValue(oledate::DatePart(end));
        EndDateValue = EndDatePicker.DateValue();
        LoadedStart = start;
        LoadedEnd = end;
        LoadedIsRecurring = 0;
        LoadedStartDate = work.Fields("StartDate").Value().toDate();
        // The phone can be a target only if its calendar was read and the entry limit is not
        // reached. LoadedMobile is set along with the box, since Check4Changes pairs a ticked box
        // with a nonzero flag.
        if (p.MobileEntryCount < p.GlobalMaxMobileEntries && p.MobileCalendarRead != 0) {
            CheckMobile.setEnabled(true);
            CheckMobile.setValue(1);
            LoadedMobile = -1;
        } else {
            CheckMobile.setEnabled(false);
            LoadedMobile = 0;
        }
        CheckPIM.setValue(1);
        LoadedPIM = -1;
    } else {
        const int16_t kind = kindOfRow(work);
        EntryOptions(kind).setValue(true);
        EntryOptions_Click(kind);
        LoadedKindIndex = kind;
        // The date controls take the dates themselves, so no century is lost.
        DTPickerDatum.setValue(oledate::DatePart(work.Fields("StartDate").Value().toDate()));
        EndDatePicker.setValue(oledate::DatePart(work.Fields("EndDate").Value().toDate()));
        StartTime.setText(work.Fields("StartTime").Value().toString());
        EndTime.setText(MobileEntrySave::timeText(work.Fields("EndTime").Value().toDate()));
        StartDateValue = DTPickerDatum.DateValue();
        p.EntryStartDateText = DTPickerDatum.Text();
        EndDateValue = EndDatePicker.DateValue();
        EntryDescriptionText.setText(work.Fields("Description").Value().toString());
        LoadedText = EntryDescriptionText.Text();
        const bool alarm =
            work.Fields("AAlarmFlag").Value().toBool() || work.Fields("DAlarmFlag").Value().toBool();
        EntryAlarm.setValue(alarm ? 1 : 0);
        LoadedAlarm = EntryAlarm.Value();
        const int16_t type = work.Fields("EntryType").Value().toInt16();
        LoadedEntryType = QString::number(type);
        LoadedMobile = work.Fields("Mobile").Value().toBool() ? -1 : 0;
        LoadedPIM = work.Fields("PIM").Value().toBool() ? -1 : 0;
        // The type works like two bits: 1 ticks CheckPIM, 2 ticks CheckMobile and 3 ticks both.
        // The remembered flags come from the Mobile and PIM fields instead, so the row's type and
        // flags must agree, or an untouched entry counts as changed.
        CheckMobile.setValue(type == 2 || type == 3 ? 1 : 0);
        CheckPIM.setValue(type == 1 || type == 3 ? 1 : 0);
        CheckMobile.setEnabled(p.MobileCalendarRead != 0);
        // At the limit a box that is not ticked is locked, while a ticked one stays usable so that
        // the entry can still be taken off the phone.
        if (CheckMobile.Value() == 0 && p.MobileEntryCount >= p.GlobalMaxMobileEntries)
            CheckMobile.setEnabled(false);
        LoadedIsRecurring = work.Fields("ISRecurring").Value().toBool() ? -1 : 0;
        LoadedRecurrenceType = work.Fields("RecurrenceType").Value().toString();
        LoadedWeekdayMask = QString::number(MobileEntrySave::maskOf(work));
        LoadedStart = work.Fields("DTStart").Value().toDate();
        // Date and time of day add up to one moment: date 45000 and time 0.75 give 45000.75, that
        // day at 18:00. Check4Changes builds the other side from the controls in the same way.
        LoadedEnd = work.Fields("EndDate").Value().toDate() + work.Fields("EndTime").Value().toDate();
        LoadedStartDate = work.Fields("StartDate").Value().toDate();
    }

    const bool recurring = work.Fields("ISRecurring").Value().toBool();
    // The stored mask, read before the period list's change rewrites it.
    const int16_t storedMask = MobileEntrySave::maskOf(work);
    forms::Tool& serie = entryTool(QStringLiteral("EntrySerie"));
    serie.setChecked(recurring);
    period.setVisible(recurring);
    // A series whose kind lets the user change it can change its period too.
    period.setEnabled(recurring && serie.Enabled());
    const QString recurrenceType = work.Fields("RecurrenceType").Value().toString();
    if (recurring) {
        // The list position doubles as the index into RecurrenceCodes. If no code matches the
        // row's, the selection stays as it was.
        for (int i = 0; i < period.ListCount(); ++i)
            if (p.RecurrenceCodes[std::size_t(i)] == recurrenceType) {
                period.setListIndex(i);
                break;
            }
        period.setText(period.ListItem(period.ListIndex()));
        LoadedRecurrenceType = recurrenceType;
        LoadedWeekdayMask = QString::number(storedMask);
        LoadedIsRecurring = -1;
    }

    EntryDescriptionText.setTabIndex(0);
    EntryAlarm.setTabIndex(1);
    EntryFrame.setTabIndex(2);

    const int width = EntryFrame.Left() + EntryFrame.Width() + 1400;
    const int height = EntryFrame.Top() + EntryFrame.Height() + 700;
    if (auto* link = MobileEntryLinks::mainWindow()) {
        forms::Form& main = link->mainForm();
        // Centred over the main window: a main window at 1000 with width 12000 and an editor 8000
        // wide give a left edge of 1000 + 4000 / 2 = 3000.
        Move(main.Left() + (main.Width() - width) / 2, main.Top() + (main.Height() - height) / 2, width, height);
    } else {
        Move(Left(), Top(), width, height);
    }

    if (recurring && recurrenceType == QLatin1String("W")) {
        Wochentage.Move(EntryFrame.Left() + EntryFrame.Width() + 50, EntryFrame.Top(), EntryFrame.Width(),
                        EntryFrame.Height());
        Wochentage.setVisible(true);
        setWidth(Wochentage.Left() + Wochentage.Width() + 600);
        // Uses the mask read earlier, because a change to the weekly period clears the boxes and
        // ticks a single weekday. Reading the row here could return that reduced mask.
        Allgemein::BinärtoCheckbox(storedMask);
    } else {
        setWidth(EntryFrame.Left() + EntryFrame.Width() + 1000);
        Wochentage.setVisible(false);
    }
    // Decided by the text shown, so language text 759 must be the one the period list uses for
    // weekly.
    const bool weekly = period.Text() == text(759);
    for (int k = 0; k < 7; ++k)
        weekdayBox(k).setEnabled(weekly);

    // Taken once more, because the period handling above can move both dates to those of the row's
    // recurrence pattern.
    StartDateValue = DTPickerDatum.DateValue();
    EndDateValue = EndDatePicker.DateValue();
    CheckForChanges = -1;
    // Runs while EntryEditorLoading is still -1, so clearing the box here does not make
    // CheckPIM_Click ask about deleting the entry.
    if (p.OutlookAvailable != 0) {
        CheckPIM.setEnabled(true);
    } else {
        CheckPIM.setEnabled(false);
        CheckPIM.setValue(0);
    }

    const QString dateFormat = p.ShortDateFormat.toLower();
    for (forms::DateControl* d : {&DTPickerDatum, &EndDatePicker}) {
        d->setFormat(dateFormat);
        d->setDisplayFormat(dateFormat);
        d->setWeekTitles(Allgemein::SetShortDate());
        d->setAppearance(0);
    }
    ActiveBar21.RecalcLayout();
    setDeleteTools();
    EnableTabStops();
    entryTool(QStringLiteral("EntryTimeEnd")).setVisible(false);
    entryTool(QStringLiteral("EntryTime")).setVisible(false);
    ActiveBar21.RecalcLayout();
    EntryFormTimer.setEnabled(false);
    EntryFormTimer.setInterval(10);
    EntryFormTimer.setEnabled(true);
    p.EntryGridPosition = int16_t(p.CalendarGridRecordset ? p.CalendarGridRecordset->AbsolutePosition() : 0);
    // Lowered only after the controls hold their values. From here on, unticking a target box of a
    // stored entry counts as the user's wish and brings up the delete question.
    p.EntryEditorLoading = 0;
    if (auto* link = MobileEntryLinks::mainWindow())
        ImageMobile.setPicture(link->phonePicture());
}

void MobileEntry::Form_KeyDown(int16_t& KeyCode, int16_t Shift)
{
    // With Shift, Ctrl or Alt held, Tab and Enter are dropped for the whole form; Tab alone
    // passes. The form sees keys before its controls because loadEntry turns key preview on.
    trappedVoid("MobileEntry", "Form_KeyDown", [&] {
        if (Shift != 0 && (KeyCode == 9 || KeyCode == 13))
            KeyCode = 0;
    });
}

// Returns -1 when nothing has changed and 0 when something has. A trapped error also gives 0, so a
// failed comparison counts as a change. With an argument of 0 nothing is compared and the answer
// is unchanged.
int16_t MobileEntry::Check4Changes(int16_t checkForChanges)
{
    if (checkForChanges == 0)
        return -1;
    return trapped("MobileEntry", "Check4Changes", int16_t(0), [&]() -> int16_t {
        auto& p = prog();
        auto agree = [](int16_t box, int16_t flag) { return (box == 1 && flag != 0) || (box == 0 && flag == 0); };
        if (!agree(CheckMobile.Value(), LoadedMobile) || !agree(CheckPIM.Value(), LoadedPIM))
            return 0;
        if (kindIndexOfControls() != LoadedKindIndex)
            return 0;
        const bool serie = entryTool(QStringLiteral("EntrySerie")).Checked();
        // Compares formatted texts instead of date numbers, so tiny rounding differences do not
        // count as a move. In a weekly series an equal time of day is enough: an entry loaded as
        // Monday 09:00 and now standing at Tuesday 09:00 is not moved here, and its weekdays are
        // compared further down by mask.
        auto moved = [&](forms::ComboBox& box, Date dateValue, Date loaded, const QString& code) {
            QString t = box.Text();
            Date tod = 0;
            Allgemein::CreateTimeFromString(t, tod);
            const QString a = oledate::Format(tod + dateValue, p.DateTimeFormat);
            const QString b = oledate::Format(loaded, p.DateTimeFormat);
            const QString c = oledate::Format(box.Text(), p.TimeFormatName);
            const QString d = oledate::Format(loaded - oledate::DatePart(loaded), p.TimeFormatName);
            return !(a == b || (code == QLatin1String("W") && c == d && serie));
        };
        // Read for single entries too, so the period list needs a selection even without a series.
        // Otherwise the error raised by periodCode makes the answer changed.
        const QString code = periodCode();
        const bool startMoved = moved(StartTime, StartDateValue, LoadedStart, code);
        const bool endMoved = moved(EndTime, EndDateValue, LoadedEnd, code);
        if (startMoved || endMoved)
            return 0;
        if (EntryAlarm.Value() != LoadedAlarm)
            return 0;
        if (EntryDescriptionText.Text() != LoadedText)
            return 0;
        if (int16_t(serie ? -1 : 0) != LoadedIsRecurring)
            return 0;
        // Period and weekdays matter only for a series, so a single entry that got this far is
        // unchanged.
        if (!serie)
            return -1;
        if (periodCode() != LoadedRecurrenceType)
            return 0;
        bool ok = false;
        const int loadedMask = LoadedWeekdayMask.toInt(&ok);
        // A remembered mask that is no number raises error 13, type mismatch, which the trap turns
        // into changed.
        if (!ok)
            vb::Raise(13);
        return Allgemein::CheckBoxToBinär() == loadedMask ? -1 : 0;
    });
}

// Tells whether the alarm setting can be accepted. A series or an entry without alarm passes at
// once; a single entry must start later than now, so a start at this very moment fails, and so
// does a start time that cannot be read.
bool MobileEntry::CheckEntryAlarm()
{
    DTPickerDatum.setVisible(true);
    if (entryTool(QStringLiteral("EntrySerie")).Checked() || EntryAlarm.Value() == 0)
        return true;
    QString t = StartTime.Text();
    Date tod = 0;
    if (!Allgemein::CreateTimeFromString(t, tod))
        return false;
    return StartDateValue + tod > oledate::Now();
}

// Does not blank the remembered values but sets them from the working row, with the text taken
// from its box, so that a later Check4Changes measures from this state. With no current row they
// stay as they are.
void MobileEntry::ClearSaveArray()
{
    adodb::Recordset& work = *prog().CalendarWorkRecordset;
    if (work.isEOF() || work.RecordCount() == 0)
        return;
    LoadedAlarm = work.Fields("Alarm").Value().toBool() ? 1 : 0;
    LoadedStart = work.Fields("Start").Value().toDate();
    LoadedText = EntryDescriptionText.Text();
    LoadedMobile = work.Fields("Mobile").Value().toBool() ? -1 : 0;
    LoadedPIM = work.Fields("PIM").Value().toBool() ? -1 : 0;
    LoadedEntryType = QString::number(work.Fields("EntryType").Value().toInt16());
    LoadedIsRecurring = MobileEntrySave::flagOf(work, "ISRecurring") ? -1 : 0;
    LoadedWeekdayMask = QString::number(MobileEntrySave::maskOf(work));
    LoadedRecurrenceType = work.Fields("RecurrenceType").Value().toString();
    LoadedKindIndex = kindOfRow(work);
}

// Turns the main window's cursor back after MobileEntryFormShow switched it for the time of the
// load.
void MobileEntry::EntryFormTimer_Timer()
{
    trappedVoid("MobileEntry", "EntryFormTimer_Timer", [] {
        if (auto* link = MobileEntryLinks::mainWindow())
            Allgemein::ResetMousCursor(link->mainForm());
    });
}

void MobileEntry::Form_QueryUnload(int16_t& Cancel, int16_t UnloadMode)
{
    // The bar's close request runs for a close by the user (close box, system
    // menu, task manager) while the editor is still open.
    if (prog().EntryEditorLoaded != 0 && (UnloadMode == 0 || UnloadMode == 3))
        ActiveBar21_QueryUnload(Cancel);
    // A refusal by the bar's close request may be any nonzero value; it is passed on as 1.
    if (Cancel != 0) {
        Cancel = 1;
        return;
    }
    // While the editor still counts as open, only an unload by code (1), the end of Windows (2) or
    // the closing of the owner (5) goes through. A close by the user therefore succeeds only if
    // the bar's close request has cleared EntryEditorLoaded.
    if (prog().EntryEditorLoaded != 0 && UnloadMode != 1 && UnloadMode != 2 && UnloadMode != 5)
        Cancel = 1;
}

void MobileEntry::Form_Unload(int16_t& /*Cancel*/)
{
    EntryFormTimer.setEnabled(false);
    adodb::Recordset* work = prog().CalendarWorkRecordset.get();
    // Deletes from the front until the count is 0. MoveFirst is needed in each pass because a
    // deleted row is no longer a usable current row. A missing recordset ends the loop before it
    // starts.
    while (work && work->RecordCount() > 0) {
        work->MoveFirst();
        work->Delete();
        work->Update();
    }
}

void MobileEntry::MobileEntryFormShow()
{
    auto& p = prog();
    MobileEntry& e = instance();
    if (e.isLoaded())
        e.Unload();
    forms::Form* owner = nullptr;
    if (auto* link = MobileEntryLinks::mainWindow()) {
        owner = &link->mainForm();
        Allgemein::SwitchMousCursor(*owner);
    }
    e.EntryFormTimer.setInterval(10000); // loads the window
    e.EntryFormTimer.setEnabled(true);
    // Nothing is shown after a failed load. The flag is lowered again so that it does not stop the
    // next opening.
    if (p.EditorLoadFailed != 0) {
        e.Unload();
        p.EditorLoadFailed = 0;
        return;
    }
    e.InitFrame();
    // Modal, so the call returns only when the editor has closed; without a main window it is
    // shown with no owner.
    e.Show(forms::vbModal, owner);
}
