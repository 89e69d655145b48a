// The options dialog's control rules: the OK check matrix, enabling by sync
// type, range mode and removal rule, the count limits, the date-range guard,
// the folder list's first drop-down and the hidden port tab.

#include "pelmora/options/tests/options_fixture.h"
#include "platform/forms/testing/driver.h"
#include "platform/oledate/format.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Drives the options dialog through its controls and compares enabling, texts and program state
// with tables of expected results. A table-driven test changes controls in a set order, because
// one control's change handler may alter another. Settings the load depends on go into prog()
// before dialog() is called, and Unload() ends a case so that the next one begins with a newly
// loaded dialog. Tests that keep one dialog across their rows let a row start from what the
// previous one left. The date entry test sends real mouse and key events, while the others set
// values or call the handlers directly.
class OptionsRules : public OptionsFixture {};

TEST_F(OptionsRules, OkCheckMatrix)
{
    struct Case {
        const char* name;
        int16_t autodel, sync;
        bool syncKind, deleteKind;
        // In the first eight rows okBefore is the opposite of okAfter, so a check that did nothing
        // would fail them. The two grayed rows have equal values, since there the button has to
        // stay as it was.
        bool okBefore, okAfter;
    };
    // Removal and sync are judged separately, and a ticked one needs a kind of its own. With both
    // ticked and sync kinds alone, the removal side is unmet and OK goes off; with neither ticked,
    // no kind is asked for and OK comes on.
    const Case cases[] = {
        {"removal only, no removal kind", 1, 0, true, false, true, false},
        {"removal only, a removal kind", 1, 0, false, true, false, true},
        {"sync only, no sync kind", 0, 1, false, true, true, false},
        {"sync only, a sync kind", 0, 1, true, false, false, true},
        {"neither, no kinds", 0, 0, false, false, false, true},
        {"both, sync kinds only", 1, 1, true, false, true, false},
        {"both, removal kinds only", 1, 1, false, true, true, false},
        {"both, both kinds", 1, 1, true, true, false, true},
        {"grayed removal box keeps OK enabled", 2, 1, false, false, true, true},
        {"grayed sync box keeps OK disabled", 1, 2, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Einstellungen& d = dialog();
        d.uebernimmt_Option.setValue(false);
        // Puts the dialog on a sync type that enables the kind boxes, so the rows don't depend on
        // the type that was loaded.
        d.fuellt_Option.setValue(true);
        for (forms::CheckBox* box : d.syncKindBoxes())
            box->setValue(0);
        for (forms::CheckBox* box : d.deleteKindBoxes())
            box->setValue(0);
        d.treffen_check.setValue(c.syncKind ? 1 : 0);
        d.delete_nummer_option.setValue(c.deleteKind ? 1 : 0);
        // Set after the kind boxes, because a click on one of them can switch OK by itself and
        // would overwrite the starting state.
        d.cmdok.setEnabled(c.okBefore);
        d.autodel_check.setValue(c.autodel);
        d.sync_check.setValue(c.sync);
        d.cmdOkCheck();
        EXPECT_EQ(d.cmdok.Enabled(), c.okAfter);
        d.Unload();
    }
}

TEST_F(OptionsRules, RemovalAndSyncBoxesEnableTheirTabs)
{
    Einstellungen& d = dialog();
    d.autodel_check.setValue(0);
    EXPECT_FALSE(d.SSTab1.TabEnabled(1));
    d.autodel_check.setValue(1);
    EXPECT_TRUE(d.SSTab1.TabEnabled(1));
    d.sync_check.setValue(0);
    EXPECT_FALSE(d.SSTab1.TabEnabled(4));
    d.sync_check.setValue(1);
    EXPECT_TRUE(d.SSTab1.TabEnabled(4));
    // A click on ReadOnStart enables OK whatever the kind boxes hold.
    for (forms::CheckBox* box : d.syncKindBoxes())
        box->setValue(0);
    // Both sides are ticked at this point and the sync side has no kind left, so OK is off before
    // the ReadOnStart click turns it on.
    EXPECT_FALSE(d.cmdok.Enabled());
    d.ReadOnStart.setValue(0);
    EXPECT_TRUE(d.cmdok.Enabled());
}

TEST_F(OptionsRules, SyncTypeAndRangeModeEnableTheirInputs)
{
    struct Case {
        const char* name;
        forms::OptionButton Einstellungen::*range;
        forms::OptionButton Einstellungen::*type;
        // Alarm_Option, kinds, Alarm_Anzahl, ab_kalender_auswahl, von/bis, nächsten_anzahl/auswahl
        bool alarmOption, kinds, alarmCount, fromDate, fromTo, next;
        // The range mode expected after the type was chosen. It differs from the starting mode in
        // one row: complete sync doesn't offer the next-entries mode, so the selection moves to
        // from-to.
        forms::OptionButton Einstellungen::*rangeAfter;
    };
    using E = Einstellungen;
    // The fifth row traced: with Alarm_Option selected, choosing abgleich_Option disables that
    // option and selects Einträge_von_bis_Option. Alarm_Anzahl is therefore off, von_date and
    // bis_date are on, and the kind boxes stay enabled.
    const Case cases[] = {
        {"loads mobile, next entries", &E::Alarm_Option, &E::fuellt_Option, true, true, true, false, false, false, &E::Alarm_Option},
        {"overwrites, from a date", &E::ab_heute_Option, &E::ueberschreibt_Option, true, true, false, true, false, false, &E::ab_heute_Option},
        {"loads mobile, from-to", &E::Einträge_von_bis_Option, &E::fuellt_Option, true, true, false, false, true, false, &E::Einträge_von_bis_Option},
        {"overwrites, next units", &E::nächsten_Option, &E::ueberschreibt_Option, true, true, false, false, false, true, &E::nächsten_Option},
        {"complete sync moves next entries to from-to", &E::Alarm_Option, &E::abgleich_Option, false, true, false, false, true, false, &E::Einträge_von_bis_Option},
        {"complete sync, next units", &E::nächsten_Option, &E::abgleich_Option, false, true, false, false, false, true, &E::nächsten_Option},
        {"transfers from mobile disables all", &E::Einträge_von_bis_Option, &E::uebernimmt_Option, false, false, false, false, false, false, &E::Einträge_von_bis_Option},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Einstellungen& d = dialog();
        d.fuellt_Option.setValue(true); // start from an enabling type
        (d.*c.range).setValue(true);
        (d.*c.type).setValue(true);
        EXPECT_EQ(d.Alarm_Option.Enabled(), c.alarmOption);
        // The from-date option shares its expectation with the kind boxes: both are off just for
        // the type that transfers from the mobile.
        EXPECT_EQ(d.ab_heute_Option.Enabled(), c.kinds);
        for (forms::CheckBox* box : d.syncKindBoxes())
            EXPECT_EQ(box->Enabled(), c.kinds) << box->Name().toStdString();
        EXPECT_EQ(d.Alarm_Anzahl.Enabled(), c.alarmCount);
        EXPECT_EQ(d.ab_kalender_auswahl.Enabled(), c.fromDate);
        EXPECT_EQ(d.von_date.Enabled(), c.fromTo);
        EXPECT_EQ(d.bis_date.Enabled(), c.fromTo);
        EXPECT_EQ(d.nächsten_anzahl.Enabled(), c.next);
        EXPECT_EQ(d.auswahl.Enabled(), c.next);
        EXPECT_TRUE((d.*c.rangeAfter).Value());
        d.Unload();
    }
}

// Selecting a range mode normally enables that mode's inputs. Because the type is applied first
// during the load, the later mode selection must respect the type and not switch them on again.
TEST_F(OptionsRules, LoadedTransfersFromMobileLeavesNoRangeInputEnabled)
{
    // The load selects the sync type before the range mode.
    for (int16_t range : {1, 2, 3, 4}) {
        SCOPED_TRACE(range);
        // Both settings have to be in place before dialog(), since the load turns them into the
        // selected options.
        prog().SyncTyp = 3;
        prog().SyncZeitraum = range;
        Einstellungen& d = dialog();
        for (forms::Control* c : std::initializer_list<forms::Control*>{&d.Alarm_Anzahl, &d.ab_kalender_auswahl, &d.von_date,
                                                                        &d.bis_date, &d.nächsten_anzahl, &d.auswahl})
            EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
        d.Unload();
    }
}

TEST_F(OptionsRules, TransfersFromMobileTicksAllAndLoadsMobileEnablesAgain)
{
    Einstellungen& d = dialog();
    d.fuellt_Option.setValue(true);
    d.all_check.setValue(0);
    // The mode is chosen while the type still allows it. It must outlast the disabled phase,
    // because the enabling at the end is expected to bring back this mode's count and unit list
    // and not the from-to dates.
    d.nächsten_Option.setValue(true);
    d.uebernimmt_Option.setValue(true);
    EXPECT_EQ(d.all_check.Value(), 1);
    EXPECT_EQ(d.notiz_check.Value(), 1); // the other boxes keep their values, disabled
    EXPECT_FALSE(d.notiz_check.Enabled());
    d.fuellt_Option.setValue(true);
    EXPECT_TRUE(d.notiz_check.Enabled());
    EXPECT_TRUE(d.nächsten_anzahl.Enabled());
    EXPECT_TRUE(d.auswahl.Enabled());
    EXPECT_FALSE(d.von_date.Enabled());
}

TEST_F(OptionsRules, RemovalRuleEnablesItsInput)
{
    struct Case {
        forms::OptionButton Einstellungen::*rule;
        bool count, date;
    };
    using E = Einstellungen;
    const Case cases[] = {{&E::loeschen_vor_option, false, true}, {&E::loeschen_letzten_option, true, false}, {&E::vergangene_option, false, false}};
    // One dialog serves all three rules, so a row also proves that the previous rule's input is
    // switched off: the date goes off when the count comes on, and the last rule leaves both off.
    Einstellungen& d = dialog();
    for (const Case& c : cases) {
        SCOPED_TRACE((d.*c.rule).Name().toStdString());
        (d.*c.rule).setValue(true);
        EXPECT_EQ(d.loeschen_letzten_anzahl.Enabled(), c.count);
        EXPECT_EQ(d.DTPicker1.Enabled(), c.date);
    }
}

TEST_F(OptionsRules, CountsStayWithinTheirLimits)
{
    struct Case {
        const char* name;
        forms::TextBox Einstellungen::*box;
        int16_t capacity;
        const char* typed;
        const char* after;
    };
    using E = Einstellungen;
    // Results are compared as exact text, including the leading blank in " 4" and " 100" where the
    // spare box is filled from a number. The removal count's limit of 96 equals the capacity of
    // 100 less the spare setting of 4, although the spare box itself was last left at 3.
    const Case cases[] = {
        {"entries: no phone read", &E::Alarm_Anzahl, 0, "5", "0"},
        {"entries: above capacity", &E::Alarm_Anzahl, 100, "150", "100"},
        {"entries: no number", &E::Alarm_Anzahl, 100, "abc", "0"},
        {"entries: negative", &E::Alarm_Anzahl, 100, "-2", "0"},
        {"entries: within", &E::Alarm_Anzahl, 100, "50", "50"},
        {"spare: no number gives the setting", &E::Puffer_Anzahl, 100, "x", " 4"},
        {"spare: no phone read", &E::Puffer_Anzahl, 0, "3", " 0"},
        {"spare: above capacity", &E::Puffer_Anzahl, 100, "150", " 100"},
        {"spare: negative", &E::Puffer_Anzahl, 100, "-1", "0"},
        {"spare: within", &E::Puffer_Anzahl, 100, "3", "3"},
        {"removal count: above the places", &E::loeschen_letzten_anzahl, 100, "100", "96"},
        {"removal count: no number", &E::loeschen_letzten_anzahl, 100, "x", "0"},
        {"removal count: within", &E::loeschen_letzten_anzahl, 100, "12", "12"},
    };
    Einstellungen& d = dialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prog().MobileCapacity = c.capacity;
        forms::TextBox& box = d.*c.box;
        box.setText(QString::fromLatin1(c.typed));
        // The expected texts are those after leaving the field, so the handler is called by hand;
        // setText alone moves no focus.
        box.LostFocus();
        EXPECT_EQ(box.Text(), QString::fromLatin1(c.after));
    }
}

TEST_F(OptionsRules, UnitCountTakesSingularOrPluralAndItsCap)
{
    struct Case {
        const char* name;
        int unit; // position chosen before typing, -1: keep
        const char* typed;
        const char* after;
        const char* firstUnit;
    };
    // Rows build on one another, and -1 keeps the unit of the row before. The caps are three years
    // in the chosen unit: 1095 days, 156 weeks, 36 months. The wording follows the typed text and
    // not its number, so "01" takes the plural although it equals one.
    const Case cases[] = {
        {"one", 1, "1", "1", "Day"},
        {"two keeps the unit", 1, "2", "2", "Days"},
        {"empty", -1, "", "0", "Days"},
        {"leading zero takes the plural", -1, "01", "01", "Days"},
        {"negative", -1, "-3", "0", "Days"},
        {"weeks cap", 1, "200", "156", "Days"},
        {"days cap", 0, "2000", "1095", "Days"},
        {"months cap", 2, "40", "36", "Days"},
    };
    Einstellungen& d = dialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit comes before the count, because the cap applied to the typed text depends on
        // the list position.
        if (c.unit >= 0)
            d.auswahl.setListIndex(c.unit);
        d.nächsten_anzahl.setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(d.nächsten_anzahl.Text(), QString::fromLatin1(c.after));
        EXPECT_EQ(d.auswahl.List(0), QString::fromLatin1(c.firstUnit));
        // The unit names are kept in the program state as well as in the list, and both have to
        // change together.
        EXPECT_EQ(prog().PeriodUnitNames[0], QString::fromLatin1(c.firstUnit));
        if (c.unit >= 0) {
            // Changing between singular and plural rewrites the list's entries, which must not
            // lose the user's selection.
            EXPECT_EQ(d.auswahl.ListIndex(), c.unit);
        }
    }
    // Choosing years afterwards caps the count at 3.
    d.auswahl.setListIndex(0);
    // 1000 is below the cap of 1095 days and stands, so the cut to 3 comes from the change of unit
    // alone.
    d.nächsten_anzahl.setText(QStringLiteral("1000"));
    d.auswahl.setListIndex(3);
    EXPECT_EQ(d.nächsten_anzahl.Text(), "3");
}

TEST_F(OptionsRules, DateGuardNeverKeepsAnInvertedRange)
{
    const oledate::Date d1 = oledate::DateSerial(2026, 12, 1);
    const oledate::Date d10 = oledate::DateSerial(2026, 12, 10);
    const oledate::Date d20 = oledate::DateSerial(2026, 12, 20);
    struct Case {
        const char* name;
        QString setting;
        oledate::Date rememberedTo; // 0: none yet
        oledate::Date from, to;     // shown before the change
        bool changeTo;              // else the from-date changes
        oledate::Date typed;
        oledate::Date fromAfter, toAfter;
    };
    // The setting holds both dates in one text, separated by a tab. Its last day ends at 23:59:59,
    // so that the whole day belongs to the range.
    const QString range = oledate::CStr(d1) + u'\t' + oledate::CStr(d20 + oledate::TimeSerial(23, 59, 59));
    // A refused to-date falls back in steps: the remembered date, then the setting's, then the
    // from-date. In the fifth row December 2 is remembered but lies before the from-date of
    // December 10, so it is passed over and the to-date becomes December 10.
    const Case cases[] = {
        {"equal dates are accepted", range, 0, d10, d20, true, d10, d10, d10},
        {"to before from takes the remembered to-date", range, d20, d1, d20, true, d1 - 5, d1, d20},
        {"no remembered to-date takes the setting's", range, 0, d10, d20, true, d1, d10, d20},
        {"no setting: the to-date becomes the from-date", QString(), 0, d10, d20, true, d1, d10, d10},
        {"a remembered to-date before the from-date is not kept", range, d1 + 1, d10, d20, true, d1, d10, d10},
        {"from after to: no setting, the from-date becomes the to-date", QString(), 0, d1, d10, false, d20, d10, d10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prog().SyncEintraegevonbis = c.setting;
        Einstellungen& d = dialog();
        d.von_date.setValue(c.from);
        d.bis_date.setValue(c.to);
        // The remembered dates are set after both fields, because an accepted change of a field
        // records its date and would overwrite the row's value.
        prog().LastValidToDate = c.rememberedTo;
        prog().LastValidFromDate = 0;
        (c.changeTo ? d.bis_date : d.von_date).setValue(c.typed);
        EXPECT_EQ(d.von_date.DateValue(), c.fromAfter);
        // The setting's to-date comes with its time of day.
        EXPECT_EQ(oledate::DatePart(d.bis_date.DateValue()), c.toAfter);
        EXPECT_LE(d.von_date.DateValue(), d.bis_date.DateValue());
        // What is remembered is the date the guard settled on, not the refused one, so a later
        // refusal can fall back on it. The time of day is cut off because it may have come from
        // the setting.
        EXPECT_EQ(oledate::DatePart(c.changeTo ? prog().LastValidToDate : prog().LastValidFromDate),
                  c.changeTo ? c.toAfter : c.fromAfter);
        d.Unload();
    }
}

// The sync range's first day typed by the keys, as a person types it: the
// text is never put back while typing, even where a part of it already
// reads as a date past the last day. Leaving the field, and OK, name a
// refused date and the reason, keep it in its field and keep the dialog
// open; Cancel leaves without a word. In the user's formats of two
// countries.
TEST_F(OptionsRules, ARangeDateIsCheckedWhenItsEntryIsCompleteAndARefusalSaysWhy)
{
    for (const char* profile : {"de-DE", "en-GB"}) {
        SCOPED_TRACE(profile);
        ASSERT_TRUE(locale::setProfile(QString::fromLatin1(profile)));
        // The formats are read again after the profile changes, because day() writes its dates
        // with the program's ShortDateFormat.
        Registry_funktions::RegDateTimeFormatGet();
        ProgramState& p = prog();
        const auto day = [&](int d, int m) { return oledate::Format(oledate::DateSerial(2026, m, d), p.ShortDateFormat); };
        const auto range = [](int firstDay, int lastDay) {
            return oledate::CStr(oledate::DateSerial(2026, 12, firstDay)) + u'\t' +
                   oledate::CStr(oledate::DateSerial(2026, 12, lastDay) + oledate::TimeSerial(23, 59, 59));
        };
        p.SyncTyp = 2; // the PIM loads the phone: the range is in use
        p.SyncZeitraum = 3;
        p.SyncEintraegevonbis = range(15, 20);
        p.LastValidFromDate = p.LastValidToDate = 0;

        Einstellungen& d = dialog();
        d.Show();
        d.window()->activateWindow();
        // Key events need an active window with a focused field; without this wait the typing
        // could go nowhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
        d.SSTab1.setTab(4);
        ASSERT_TRUE(d.Einträge_von_bis_Option.Value());
        ASSERT_TRUE(d.von_date.Enabled() && d.bis_date.Enabled());
        const auto edit = [](forms::DateControl& field) {
            return field.widget()->findChild<QLineEdit*>(QStringLiteral("edit"));
        };
        // Typed over the field's text; then, with `leave`, a click into the
        // range's other field.
        const auto typeInto = [&](forms::DateControl& field, const QString& text, bool leave = true) {
            // Fetched at each call because the dialog is unloaded and loaded again between uses.
            // The address comparison below picks the range's other field.
            Einstellungen& shown = Einstellungen::instance();
            QLineEdit* e = edit(field);
            QTest::mouseClick(e, Qt::LeftButton);
            // Selecting the whole text makes the first key replace it; otherwise the new date
            // would be inserted into the old one.
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, text);
            EXPECT_EQ(e->text(), text) << "put back while typed";
            if (leave)
                QTest::mouseClick(edit(&field == &shown.von_date ? shown.bis_date : shown.von_date), Qt::LeftButton);
        };
        const QString later = day(24, 12);
        const QString refused = QStringLiteral("The first day of the range, %1, comes after its last day, %2.")
                                    .arg(later, day(20, 12));
        // The answer is registered before the typing, since the box opens while the click that
        // leaves the field is still being handled. A pending count of zero afterwards shows that
        // it appeared.
        expectBox(refused);
        typeInto(d.von_date, later);
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(d.von_date.Text(), later);
        ASSERT_FALSE(boxes.shown().empty());
        forms::drive::grabBox(boxes.shown().back(), QStringLiteral("options_range_refused_") + QString::fromLatin1(profile));
        // OK says it again and stays.
        expectBox(refused);
        QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
        EXPECT_EQ(boxes.pending(), 0u);
        ASSERT_TRUE(d.isLoaded() && d.Visible());
        // The refused OK must not have saved anything: the setting still runs from the 15th to the
        // 20th.
        EXPECT_EQ(p.SyncEintraegevonbis, range(15, 20));
        // A later last day makes the range whole; OK takes it.
        typeInto(d.bis_date, day(31, 12));
        QTest::mouseClick(d.cmdok.widget(), Qt::LeftButton);
        EXPECT_FALSE(d.isLoaded());
        EXPECT_EQ(p.SyncEintraegevonbis, range(24, 31));

        // What is no date is named; Cancel goes without a word.
        Einstellungen& again = dialog();
        again.Show();
        again.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(again.window()));
        again.SSTab1.setTab(4);
        // Replaces the two month digits: 24.12.2026 becomes 24.13.2026. This relies on a short
        // format with a two-digit day followed by a two-digit month, as both profiles are expected
        // to give.
        const QString noDate = later.left(3) + QStringLiteral("13") + later.mid(5);
        expectBox(QStringLiteral("\"%1\" is not a date. Enter a date such as").arg(noDate));
        typeInto(again.von_date, noDate);
        EXPECT_EQ(boxes.pending(), 0u);
        // Leaves a half-typed date such as 24.1 in the field, with the focus still there, so that
        // the Cancel click is what leaves it. No box is expected, and one that opened would show
        // up in the unexpected list.
        typeInto(again.von_date, noDate.left(4), false);
        QTest::mouseClick(again.cmdcancel.widget(), Qt::LeftButton);
        EXPECT_FALSE(again.isLoaded());
        EXPECT_EQ(p.SyncEintraegevonbis, range(24, 31));
        EXPECT_TRUE(boxes.unexpected().empty()) << boxes.unexpected().front().prompt.toStdString();
    }
}

TEST_F(OptionsRules, FirstFolderDropDownKeepsTheOkCheck)
{
    // Puts the folder list back to not yet read, so that the first drop-down has to walk the
    // folders.
    outlook.listed = false;
    Einstellungen& d = dialog();
    // The sync side needs a kind and has none: OK is disabled.
    d.autodel_check.setValue(0);
    for (forms::CheckBox* box : d.syncKindBoxes())
        box->setValue(0);
    ASSERT_FALSE(d.cmdok.Enabled());
    d.FolderComboBox.dropDown();
    EXPECT_EQ(outlook.walks, 1);
    EXPECT_EQ(d.FolderComboBox.ListCount(), 3);
    EXPECT_EQ(prog().FolderListText, "Personal Folders\\Contacts");
    EXPECT_TRUE(d.cmdcancel.Enabled());
    // The walk must restore OK by the dialog's rules. Simply enabling both buttons at its end
    // would pass for Cancel but wrongly allow OK without a kind.
    EXPECT_FALSE(d.cmdok.Enabled());
    EXPECT_EQ(d.MousePointer(), forms::vbDefault);
    // With a kind OK comes back; a second drop-down walks no more.
    d.notiz_check.setValue(1);
    EXPECT_TRUE(d.cmdok.Enabled());
    d.FolderComboBox.dropDown();
    EXPECT_EQ(outlook.walks, 1);
}

TEST_F(OptionsRules, FontListsMarkTheirChangeAndLoadKeepsThePhoneSwitch)
{
    prog().UseRLX = 0;
    Einstellungen& d = dialog();
    // Filling and preselecting the lists during the load must count neither as a choice of the
    // phone font nor as a font change.
    EXPECT_EQ(prog().UseRLX, 0);
    EXPECT_EQ(prog().FontChanged, 0);
    d.Font_auswahl.setListIndex(d.Font_auswahl.ListCount() - 1);
    EXPECT_EQ(prog().FontChanged, -1);
    // Font and size have separate change marks; choosing a font must leave the size's mark alone.
    EXPECT_EQ(prog().FontSizeChanged, 0);
    d.FontSize_Auswahl.setListIndex(1);
    EXPECT_EQ(prog().FontSizeChanged, -1);
    // The font list is sorted, "Default-Font" among the names.
    for (int i = 1; i < d.Font_auswahl.ListCount(); ++i)
        EXPECT_LE(QString::compare(d.Font_auswahl.List(i - 1), d.Font_auswahl.List(i), Qt::CaseInsensitive), 0);
}

TEST_F(OptionsRules, HiddenPortTab)
{
    Einstellungen& d = dialog();
    d.IrDaCheck.setValue(1);
    EXPECT_TRUE(d.IrDADelay.Enabled());
    EXPECT_EQ(d.IrDADelay.Text(), "0");
    d.IrDaCheck.setValue(0);
    EXPECT_FALSE(d.IrDADelay.Enabled());
    EXPECT_EQ(d.IrDADelay.Text(), "1");
    d.GlobalTimeOut.setText(QStringLiteral("12ab"));
    EXPECT_EQ(d.GlobalTimeOut.Text(), "12");
    d.GlobalTimeOut.setText(QStringLiteral("x"));
    EXPECT_EQ(d.GlobalTimeOut.Text(), "0");
    d.GlobalTimeOut.setText(QStringLiteral("9000"));
    // Taking the focus stores the current text as what Escape returns to. The text changes from
    // 9000 to 5 afterwards, and Escape brings 9000 back.
    d.GlobalTimeOut.GotFocus();
    d.GlobalTimeOut.setText(QStringLiteral("5"));
    int16_t escape = 27;
    d.GlobalTimeOut.KeyPress(escape);
    EXPECT_EQ(d.GlobalTimeOut.Text(), "9000");
    // KeyPress takes the key by reference, hence the variable. Setting it to 0 swallows Enter, so
    // the key goes no further.
    int16_t enter = 13;
    d.GlobalTimeOut.KeyPress(enter);
    EXPECT_EQ(enter, 0);
}

TEST_F(OptionsRules, CancelAndTheCloseBoxEndTheDialogWithoutSaving)
{
    Einstellungen& d = dialog();
    d.ueberschreibt_Option.setValue(true);
    d.cmdcancel_Click();
    EXPECT_FALSE(d.isLoaded());
    // The type chosen above stayed in the control; the program state keeps its earlier value.
    EXPECT_EQ(prog().SyncTyp, 3);
    EXPECT_EQ(prog().OptionsOpen, 0);
    EXPECT_EQ(main.calls, QStringList({QStringLiteral("CommandBusy=False"), QStringLiteral("OnOffActiveBar")}));

    main.calls.clear();
    // In a silent run, closing must still clear OptionsOpen but make no calls to the main window.
    // The recorded calls were emptied first so that those of the Cancel don't count here.
    prog().GlobalCommandSilent = -1;
    dialog().Unload(forms::vbFormControlMenu);
    EXPECT_TRUE(main.calls.isEmpty());
    EXPECT_EQ(prog().OptionsOpen, 0);
}

} // namespace
