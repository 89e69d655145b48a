// Another program changes the store while a sync runs: at every moment of
// the run (each check of its progress window, between two entries of a read
// or a walk), the run ends as if the same change had been made before it,
// by that run or the next, and no entry ever stands twice. The store is
// changed through SQLite alone, as a program that knows nothing of ours
// would. Silent runs and the main window's run, contacts and calendar, the
// complete sync and the store filling the phone.
//
// PLM_EDIT_EVERY=<n> tries every n-th moment (the normal suite every third,
// the slow-labelled run every one).

#include "autosync_fixture.h"

#include "pelmora/foundation/allgemein_mobfile.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <functional>
#include <map>

namespace autosynctest::editsduringrun {
namespace {

constexpr int kEntries = 16;

QString nameOf(int i)
{
    return QStringLiteral("Name%1").arg(i, 2, 10, QLatin1Char('0'));
}
QString numberOf(int i)
{
    return QStringLiteral("0171 %1").arg(100000 + i);
}
// Meeting i on one of the next days of the sync window, at its own hour.
QString subjectOf(int i)
{
    return QStringLiteral("Meeting %1").arg(i, 2, 10, QLatin1Char('0'));
}
int dayOf(int i)
{
    return 3 + i % 6;
}
int hourOf(int i)
{
    return 8 + i / 6;
}
QString phoneMeeting(int i)
{
    const auto time = [](int hour) { return QStringLiteral("%1").arg(hour * 10000, 6, 10, QLatin1Char('0')); };
    return phonetesting::meeting(QStringLiteral("202603%1").arg(dayOf(i), 2, 10, QLatin1Char('0')), subjectOf(i),
                                 time(hourOf(i)), time(hourOf(i) + 1));
}

// The progress window; from its `at`-th check on, each check tries `edit`
// until it is done (the run may hold the store's write lock meanwhile, as it
// does while it writes a batch: the other program then has its turn later).
struct EditingProgress : Progress {
    int checks = 0;
    int at = -1;
    int doneAt = 0;
    std::function<bool()> edit;
    bool GetState() override
    {
        if (++checks >= at && !doneAt && edit && edit())
            doneAt = checks;
        return Progress::GetState();
    }
};

// The progress window as the store's reads reach it.
struct StoreProgress : MOSOutlook::OutlookWindowLink {
    Progress* window = nullptr;
    void progressStart(const QString&, int16_t) override {}
    void progressSetText(const QString&) override {}
    bool progressGetState() override { return window->GetState(); }
    void progressQuit() override {}
    void gridToFirstRow(int16_t, bool) override {}
    void setEndDatePicker(double) override {}
};

// One statement on the store through SQLite alone, not waiting for the
// store; false while another connection holds it.
bool otherProgram(const QString& store, const QString& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(store.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << store.toStdString();
        sqlite3_close(db);
        return true;
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_TRUE(rc == SQLITE_OK || rc == SQLITE_BUSY) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return rc != SQLITE_BUSY;
}

// What another program does to the store.
struct Edit {
    const char* name;
    const char* sql;
};

const Edit kContactEdits[] = {
    {"a number changed", "UPDATE items SET home_phone = '0160 7777777' WHERE last_name = 'Name11'"},
    {"a contact added",
     "INSERT INTO items(folder, class, created, entry_id, first_name, last_name, file_as, first_name_key, "
     "last_name_key, file_as_key, home_phone) SELECT folder, class, created, 'E' || upper(hex(randomblob(20))), "
     "'Given', 'Name90', '', 'given', 'name90', '', '0160 9090909' FROM items WHERE last_name = 'Name00'"},
    // From the first place of the silent run's order to the last, with a
    // new number.
    {"a contact moved and changed",
     "UPDATE items SET file_as = 'Zz', file_as_key = 'zz', home_phone = '0160 1111111' WHERE last_name = 'Name00'"},
    // The first of each order the runs read the store in.
    {"two contacts deleted", "DELETE FROM items WHERE last_name IN ('Name00', 'Name15')"},
};

const Edit kCalendarEdits[] = {
    {"an end moved", "UPDATE items SET end_time = end_time + 1.0 / 24 WHERE subject = 'Meeting 11'"},
    {"an appointment added",
     "INSERT INTO items(folder, class, created, entry_id, subject, categories, start, end_time, meeting_status, "
     "all_day, reminder_set, reminder_minutes, reminder_override) SELECT folder, class, created, "
     "'E' || upper(hex(randomblob(20))), 'Meeting 90', categories, start + 0.25 / 24, end_time + 0.25 / 24, "
     "meeting_status, all_day, reminder_set, reminder_minutes, reminder_override FROM items "
     "WHERE subject = 'Meeting 00'"},
    // The first and the last the runs read.
    {"two appointments deleted", "DELETE FROM items WHERE subject IN ('Meeting 00', 'Meeting 15')"},
};

struct Case {
    const char* name;
    int syncTyp;
    bool phoneFirst;
    bool inWindow;
};
const Case kCases[] = {{"complete sync", 4, true, false},
                       {"the store fills the phone", 2, false, false},
                       {"complete sync in the main window", 4, true, true}};

class EditsDuringRun : public AutoSyncTest {
protected:
    rlx::PhoneDescription description() const override { return phoneWithRoom(40, 200); }

    QString storePath() const { return home() + u'/' + m_name + QStringLiteral("/pim.sqlite"); }

    // A synced home of kEntries contacts or appointments: on the phone first
    // (the complete sync brings them into the store) or in the store first
    // (the store fills the phone), then synced once more.
    void syncedHome(const QString& name, const Case& c)
    {
        m_name = name;
        m_case = c;
        fresh(name);
        Allgemein::DeleteMobFile();
        for (int i = 0; i < kEntries; ++i) {
            if (m_contacts && c.phoneFirst)
                ASSERT_EQ(image->addCard(card(nameOf(i), QStringLiteral("Given"), numberOf(i))), com::S_OK);
            else if (m_contacts)
                addContact(nameOf(i), QStringLiteral("Given"), numberOf(i));
            else if (c.phoneFirst)
                ASSERT_EQ(image->addCalendarEntry(i + 1, phoneMeeting(i)), com::S_OK);
            else
                addMeeting(i);
        }
        run(nullptr);
        run(nullptr);
        ASSERT_EQ(errorRows(), 0) << errorText().toStdString();
    }

    void addMeeting(int i)
    {
        auto items = ns()->GetDefaultFolder(outlook::olFolderCalendar)->Items();
        auto item = std::dynamic_pointer_cast<outlook::AppointmentItem>(items->Add());
        item->setSubject(subjectOf(i));
        item->setStart(at(2026, 3, dayOf(i), hourOf(i)));
        item->setEnd(at(2026, 3, dayOf(i), hourOf(i) + 1));
        item->setCategories(prog().LanguageTexts[525]);
        item->Save();
    }

    // One run, silent or the main window's in the view of its kind;
    // `progressWindow` when given.
    void run(Progress* progressWindow)
    {
        reopen();
        auto& p = prog();
        p.SyncTyp = m_case.syncTyp;
        p.Autodel = 0;
        p.SyncZeitraum = 3;
        p.SyncEintraegevonbis = QStringLiteral("02.03.2026\t09.03.2026");
        if (progressWindow)
            Mobile::setProgressWindow(progressWindow);
        // The store's reads ask the same progress window between entries.
        m_storeProgress.window = progressWindow ? progressWindow : &progress;
        MOSOutlook::setWindowLink(&m_storeProgress);
        if (m_case.inWindow) {
            p.GlobalCommandSilent = 0;
            p.ContactsViewFlag = m_contacts ? 1 : 0;
            AutoSync::setRunWindow(&window);
            window.setPickers(p.SyncWindowStart, p.SyncWindowEnd);
            ASSERT_TRUE(RLX::RLXInfoAll(p.RLXFileStore, p.MobilePaths));
            AutoSync::SyncMain();
        } else if (m_contacts) {
            AutoSync::SilentAutoSyncvCard();
        } else {
            AutoSync::SilentAutoSyncvCal();
        }
    }

    // Each entry's values on both sides: a contact's numbers, an
    // appointment's times.
    using Values = std::map<QString, QStringList>;
    using Sides = std::pair<Values, Values>;

    // Per entry of a dump (an "item in" or a "[file]" block), its key and
    // the values of its lines that `valueLine` matches.
    static Values valuesIn(const QString& dump, const QString& keyLine, const QString& valueLine)
    {
        Values out;
        QString key;
        QStringList values;
        const auto flush = [&] {
            if (!key.isEmpty())
                out[key] << values;
            key.clear();
            values.clear();
        };
        const QRegularExpression keyRe(keyLine), valueRe(valueLine);
        for (const QString& line : dump.split(u'\n')) {
            const QString l = line.trimmed();
            if (line.startsWith(QLatin1String("item in ")) || line.startsWith(u'['))
                flush();
            if (const auto m = keyRe.match(l); m.hasMatch())
                key = m.captured(1);
            else if (const auto n = valueRe.match(l); n.hasMatch())
                values << n.captured(1).trimmed();
        }
        flush();
        return out;
    }
    Sides held() const
    {
        if (m_contacts)
            return {valuesIn(storeDump(), QStringLiteral("^LastName: (Name\\d+)$"),
                             QStringLiteral("^(?:HomeTelephoneNumber|MobileTelephoneNumber): (.+)$")),
                    valuesIn(phoneDump(), QStringLiteral("^N:(Name\\d+);"), QStringLiteral("^TEL[^:]*:(.+)$"))};
        return {valuesIn(storeDump(), QStringLiteral("^Subject: (Meeting \\d+)$"), QStringLiteral("^(?:Start|End): (.+)$")),
                valuesIn(phoneDump(), QStringLiteral("^DESCRIPTION:(Meeting \\d+)$"), QStringLiteral("^DT(?:START|END):(.+)$"))};
    }
    // The edit made before a run, and then at every n-th moment of one.
    // The reference: a home `prepared`, `edit` made before a run, two runs.
    // Then at every n-th moment of a run of a home `prepared` anew: `edit`
    // made then (at the run's end where another program holds it out till
    // then), `afterRun` on what the run left; by the next run both sides
    // are as the reference, and the run after carries nothing. False once a
    // check failed (the rest is left out unless PLM_EDIT_ALL_FAILURES).
    bool atEachMoment(const std::function<void()>& prepared, const std::function<bool()>& edit,
                      const std::function<void(const Sides&)>& onReference, const std::function<void()>& afterRun)
    {
        const int every = qEnvironmentVariableIsSet("PLM_EDIT_EVERY") ? qEnvironmentVariableIntValue("PLM_EDIT_EVERY") : 3;
        prepared();
        EXPECT_TRUE(edit());
        run(nullptr);
        run(nullptr);
        const Sides reference = held();
        expectOnce(reference);
        onReference(reference);
        if (HasFatalFailure())
            return false;
        EditingProgress counting;
        run(&counting);
        EXPECT_EQ(logRows(), 0);
        EXPECT_EQ(held(), reference);
        for (int at = 1; at <= counting.checks; at += every) {
            SCOPED_TRACE(at);
            prepared();
            EditingProgress editing;
            editing.at = at;
            editing.edit = edit;
            run(&editing);
            // Held out to the run's end: its turn comes then.
            if (!editing.doneAt) {
                EXPECT_TRUE(edit());
            }
            afterRun();
            // The change has reached the other side by the next run.
            run(nullptr);
            EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
            EXPECT_EQ(held(), reference) << sides().toStdString();
            run(nullptr);
            EXPECT_EQ(logRows(), 0);
            EXPECT_EQ(held(), reference);
            if (HasFailure() && !qEnvironmentVariableIsSet("PLM_EDIT_ALL_FAILURES"))
                return false;
        }
        return true;
    }

    void atEveryMoment(const Edit* edits, size_t count)
    {
        int home = 0;
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.name);
            for (const Edit* e = edits; e != edits + count; ++e) {
                SCOPED_TRACE(e->name);
                const bool on = atEachMoment(
                    [&] { syncedHome(QString::number(++home), c); },
                    [&] { return otherProgram(storePath(), QString::fromLatin1(e->sql)); },
                    [&](const Sides& reference) {
                        ASSERT_GE(reference.first.size(), size_t(kEntries - 2)) << sides().toStdString();
                        ASSERT_GE(reference.second.size(), size_t(kEntries - 2)) << sides().toStdString();
                    },
                    [&] { EXPECT_EQ(errorRows(), 0) << errorText().toStdString(); });
                if (!on)
                    return;
            }
        }
    }

    // Each entry once on each side: a contact with one number, an
    // appointment with one start and one end.
    void expectOnce(const Sides& sides) const
    {
        const qsizetype values = m_contacts ? 1 : 2;
        for (const Values* side : {&sides.first, &sides.second})
            for (const auto& [name, held] : *side)
                EXPECT_EQ(held.size(), values) << name.toStdString() << ": " << held.join(u',').toStdString();
    }

    // The phone file that holds `text`, by its path.
    QString phoneFileWith(const QString& text) const
    {
        const QDir folder(image->dir() + (m_contacts ? QStringLiteral("/telecom/pb") : QStringLiteral("/telecom/cal")));
        for (const QString& name : folder.entryList({m_contacts ? QStringLiteral("*.vcf") : QStringLiteral("*.vcs")},
                                                    QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
                return folder.filePath(name);
        }
        ADD_FAILURE() << "no phone file holds " << text.toStdString();
        return {};
    }
    // A new entry on the side `onPhone`: Name2x or Meeting 2x.
    void addNew(int i, bool onPhone)
    {
        if (m_contacts && onPhone)
            ASSERT_EQ(image->addCard(card(nameOf(i), QStringLiteral("Given"), numberOf(i))), com::S_OK);
        else if (m_contacts)
            addContact(nameOf(i), QStringLiteral("Given"), numberOf(i));
        else if (onPhone)
            ASSERT_EQ(image->addCalendarEntry(30 + i % 10, phoneMeeting(i)), com::S_OK);
        else
            addMeeting(i);
    }

    // Another program removes a phone entry, or renames it (to a free
    // calendar place), at every n-th moment of a silent run of each sync
    // type: the run carries every other entry (a new one on each side that
    // the sync type carries) and names the entry it no longer found; by the
    // next run both sides are as if the change had been made before the
    // run, each entry once.
    void phoneChangedAtEveryMoment()
    {
        const Case cases[] = {{"complete sync", 4, true, false},
                              {"the store fills the phone", 2, false, false},
                              {"the store over the phone", 1, false, false}};
        struct PhoneEdit {
            const char* name;
            bool rename;
        };
        const QString kept = m_contacts ? nameOf(5) : subjectOf(5);
        const QString toPhone = m_contacts ? nameOf(20) : subjectOf(20);
        const QString toStore = m_contacts ? nameOf(21) : subjectOf(21);
        int home = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            for (const PhoneEdit e : {PhoneEdit{"removed", false}, PhoneEdit{"renamed", true}}) {
                SCOPED_TRACE(e.name);
                // Whether the change fell inside the phone's read at some moment.
                bool named = false;
                const bool on = atEachMoment(
                    [&] {
                        syncedHome(QString::number(++home), c);
                        addNew(20, false);
                        if (c.syncTyp == 4)
                            addNew(21, true);
                    },
                    [&] {
                        const QString file = phoneFileWith(kept);
                        const QString moved = QFileInfo(file).dir().filePath(
                            m_contacts ? QStringLiteral("777.vcf") : QStringLiteral("39.vcs"));
                        return e.rename ? QFile::rename(file, moved) : QFile::remove(file);
                    },
                    [&](const Sides& reference) {
                        ASSERT_TRUE(reference.second.count(toPhone)) << sides().toStdString();
                    },
                    [&] {
                        // Every other entry went its way in this run.
                        const Sides now = held();
                        EXPECT_TRUE(now.second.count(toPhone)) << sides().toStdString();
                        if (c.syncTyp == 4) {
                            EXPECT_TRUE(now.first.count(toStore)) << sides().toStdString();
                        }
                        expectOnce(now);
                        // The entry the read no longer found is named, or the
                        // change fell outside the read.
                        EXPECT_LE(errorRows(), 1) << errorText().toStdString();
                        named = named || errorRows() > 0;
                        if (errorRows() > 0) {
                            EXPECT_TRUE(errorText().contains(
                                QStringLiteral("removed or renamed it while the phone was read")))
                                << errorText().toStdString();
                        }
                    });
                if (!on)
                    return;
                EXPECT_TRUE(named);
            }
        }
    }

    // Another Pelmora that syncs a phone of its own with this store adds the
    // same new entry as the phone holds (`sql`), as it adds one: in one
    // step, only while the store holds none of that name. At any moment of
    // this run, the entry ends once in the store and once on the phone.
    // (An appointment is looked for again right before its add.)
    void sameNewEntryAddedByAnotherRun(const QString& sql)
    {
        const QString added = m_contacts ? nameOf(30) : subjectOf(30);
        int home = 0;
        for (const Case& c : {kCases[0], kCases[2]}) {
            SCOPED_TRACE(c.name);
            const bool on = atEachMoment(
                [&] {
                    syncedHome(QString::number(++home), c);
                    addNew(30, true);
                },
                [&] { return otherProgram(storePath(), sql); },
                [&](const Sides& reference) {
                    ASSERT_EQ(reference.first.count(added), 1u) << sides().toStdString();
                },
                [&] {
                    EXPECT_EQ(errorRows(), 0) << errorText().toStdString();
                    expectOnce(held());
                });
            if (!on)
                return;
        }
    }

    bool m_contacts = true;
    QString m_name;
    Case m_case{};
    StoreProgress m_storeProgress;
};

TEST_F(EditsDuringRun, AStoreContactChangedAtAnyMomentEndsAsTheSameChangeMadeBefore)
{
    m_contacts = true;
    atEveryMoment(kContactEdits, std::size(kContactEdits));
}

TEST_F(EditsDuringRun, AStoreAppointmentChangedAtAnyMomentEndsAsTheSameChangeMadeBefore)
{
    m_contacts = false;
    atEveryMoment(kCalendarEdits, std::size(kCalendarEdits));
}

TEST_F(EditsDuringRun, TheSameNewContactAddedByAnotherRunAtAnyMomentEndsOnce)
{
    m_contacts = true;
    sameNewEntryAddedByAnotherRun(QStringLiteral(
        "INSERT INTO items(folder, class, created, entry_id, first_name, last_name, file_as, first_name_key, "
        "last_name_key, file_as_key, home_phone) SELECT folder, class, created, 'E' || upper(hex(randomblob(20))), "
        "'Given', 'Name30', '', 'given', 'name30', '', '%1' FROM items WHERE last_name = 'Name00' "
        "AND NOT EXISTS (SELECT 1 FROM items WHERE last_name = 'Name30')").arg(numberOf(30)));
}

TEST_F(EditsDuringRun, APhoneCardRemovedOrRenamedAtAnyMomentIsNamedAndCostsNoOtherContact)
{
    m_contacts = true;
    phoneChangedAtEveryMoment();
}

TEST_F(EditsDuringRun, APhoneAppointmentRemovedOrMovedAtAnyMomentIsNamedAndCostsNoOtherAppointment)
{
    m_contacts = false;
    phoneChangedAtEveryMoment();
}

} // namespace
} // namespace autosynctest::editsduringrun
