// Windows of the program on a real X server, as a user meets them: the
// toolkit's own boxes and dialogs that a window manager minimises come back,
// Options closes with Esc, a print to a file is proposed among the user's
// documents, the log tells a changed contact as changed, and the demo's
// first sync leaves no contact that looks doubled.

#include "program_processes.h"
#include "x_server_program.h"

#include "pelmora/foundation/errorscode.h"
#include "pelmora/logwindows/log_form.h"
#include "pelmora/logwindows/logsummaryform.h"
#include "pelmora/options/einstellungen.h"
#include "platform/forms/msgbox_presenter.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QPrintDialog>
#include <QPrinter>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Message boxes shown by the toolkit, as the program shows them outside
// the tests, for the test's time.
class RealBoxes {
public:
    explicit RealBoxes(msgbox::ScriptedResponder* scripted) : m_scripted(scripted) { msgbox::setPresenter(&m_shown); }
    ~RealBoxes() { msgbox::setPresenter(m_scripted); }

private:
    msgbox::ScriptedResponder* m_scripted;
    forms::QtMessageBoxPresenter m_shown;
};

class WindowsOnTheXServer : public UnderAWindowManager {
protected:
    // A click of the pointer on the middle of a control.
    static void clickOn(forms::Control& control)
    {
        QWidget* w = control.widget();
        const QPoint at = w->mapToGlobal(w->rect().center());
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
    }
    // Runs `step` with the toolkit's dialog of type T once it is shown
    // modally (looked at every 20 ms).
    template <class T> static std::unique_ptr<QTimer> whenDialogShown(std::function<void(T&)> step)
    {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(20);
        QTimer* t = timer.get();
        QObject::connect(t, &QTimer::timeout, [t, step] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            t->stop();
            step(*dialog);
        });
        timer->start();
        return timer;
    }
    // Print all from the log summary's menu, as far as the print dialog,
    // which `step` then has.
    static void printFromTheSummary(const std::function<void(QPrintDialog&)>& step)
    {
        const auto dialog = whenDialogShown<QPrintDialog>(step);
        const auto summary = forms::drive::whenShownModally([]() -> forms::Form& { return logSummaryForm::instance(); }, [&] {
            logSummaryForm& form = logSummaryForm::instance();
            QMenu* menu = forms::drive::openMenu(form.ActiveBarlog, QStringLiteral("logmenu"), QStringLiteral("Print"),
                                                 forms::drive::By::Mouse);
            ASSERT_NE(menu, nullptr);
            const QString caption = form.ActiveBarlog.Bands(QStringLiteral("Band2")).Tools(QStringLiteral("Printall")).Caption();
            EXPECT_TRUE(forms::drive::chooseItem(menu, caption, forms::drive::By::Mouse)) << caption.toStdString();
            forms::drive::mouseClick(form.OKButton);
        });
        run("PLMLog");
    }
};

// The toolkit's message box and print dialog, minimised by the window
// manager's button while the program waits for them, come back at once; the
// user answers them as before.
TEST_F(WindowsOnTheXServer, TheToolkitsBoxesAndDialogsComeBackWhenMinimised)
{
    UserHome user(home() + QStringLiteral("/user"));
    start();
    run("PLMReadMobileCal");
    typeInto(main().GridEXCal, calendarRow(QStringLiteral("Buy train tickets")), 7, QStringLiteral("Buy ferry tickets"));
    activate();
    RealBoxes real(&boxes);
    bool boxBack = false;
    bool boxAnswered = false;
    {
        const auto box = whenDialogShown<QMessageBox>([&](QMessageBox& shown) {
            waitForKeys(&shown);
            bool minimised = false;
            minimiseAndLookBack(&shown, QStringLiteral("x_server_box_back_after_minimise"), minimised, boxBack);
            EXPECT_TRUE(minimised) << "the window manager did not minimise the box";
            waitForKeys(&shown);
            key("Return");
            boxAnswered = true;
        });
        run("PLMHelp");
    }
    EXPECT_TRUE(boxAnswered);
    EXPECT_TRUE(boxBack) << "the box stayed minimised";

    bool dialogBack = false;
    printFromTheSummary([&](QPrintDialog& shown) {
        waitForKeys(&shown);
        bool minimised = false;
        minimiseAndLookBack(&shown, QStringLiteral("x_server_print_dialog_back_after_minimise"), minimised, dialogBack);
        EXPECT_TRUE(minimised) << "the window manager did not minimise the print dialog";
        shown.reject();
    });
    EXPECT_TRUE(dialogBack) << "the print dialog stayed minimised";
    EXPECT_TRUE(main().window()->isVisible());
}

// Esc closes Options as its close box does, wherever the keys are: as the
// dialog opened, and in a text box typed into. In the time-out box, whose
// Esc takes the typing back, a second Esc closes it.
TEST_F(WindowsOnTheXServer, EscapeClosesOptions)
{
    start();
    activate();
    struct Case {
        const char* name;
        std::function<forms::TextBox*(Einstellungen&)> box; // typed into; none: as opened
        int escapes;
    };
    const Case cases[] = {
        {"as opened", [](Einstellungen&) -> forms::TextBox* { return nullptr; }, 1},
        {"a text box", [](Einstellungen& d) { d.SSTab1.setTab(0); return &d.Puffer_Anzahl; }, 1},
        {"the time-out box", [](Einstellungen& d) { d.SSTab1.setTab(2); return &d.GlobalTimeOut; }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool closed = false;
        const auto options = forms::drive::whenShownModally([]() -> forms::Form& { return Einstellungen::instance(); }, [&] {
            Einstellungen& dialog = Einstellungen::instance();
            waitForKeys(dialog.window());
            forms::TextBox* box = c.box(dialog);
            QString before;
            const bool typed = box && box->Visible();
            if (typed) {
                EXPECT_TRUE(box->Enabled());
                before = box->Text();
                clickOn(*box);
                ASSERT_TRUE(testsupport::waitUntil([&] { return box->widget()->hasFocus(); })) << "the box has no keys";
                key("End");
                type(QStringLiteral("7"));
                EXPECT_NE(box->Text(), before);
                forms::drive::grabWindow(dialog, QStringLiteral("x_server_options_typed_before_escape"));
            }
            for (int i = 1; typed && i < c.escapes; ++i) {
                key("Escape");
                EXPECT_TRUE(dialog.isLoaded()) << "the first Esc takes the typing back";
                EXPECT_EQ(box->Text(), before);
            }
            key("Escape");
            closed = testsupport::waitUntil([&] { return !dialog.isLoaded(); });
            if (!closed)
                forms::drive::mouseClick(dialog.cmdcancel);
        });
        run("PLMComSettings");
        EXPECT_TRUE(closed) << "Esc left Options open";
        EXPECT_FALSE(Einstellungen::instance().isLoaded());
    }
    EXPECT_TRUE(boxes.unexpected().empty());
}

// Without a printer the print dialog proposes a PDF file in the user's
// documents folder, where the user finds it, not in the program's hidden
// state folder; for a user without a documents folder, in the home folder.
TEST_F(WindowsOnTheXServer, APrintToAFileIsProposedInTheUsersDocuments)
{
    start();
    run("PLMReadMobileCal");
    // A change written to the phone: the log has a row to print.
    typeInto(main().GridEXCal, calendarRow(QStringLiteral("Buy train tickets")), 7, QStringLiteral("Buy ferry tickets"));
    activate();
    struct Case {
        const char* name;
        bool documents; // the user has a documents folder
        const char* proposedIn;
    } const cases[] = {{"documents", true, "/documents/Documents"}, {"home", false, "/home"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString userHome = home() + u'/' + QString::fromLatin1(c.name);
        UserHome user(userHome);
        if (c.documents) {
            ASSERT_TRUE(QDir().mkpath(userHome + QStringLiteral("/Documents")));
        }
        prog().CurrentPrinter.reset(); // the printer of a new start
        QString proposed;
        printFromTheSummary([&](QPrintDialog& shown) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown, testsupport::kLongWaitMs));
            screenPicture(QStringLiteral("x_server_print_proposed_in_") + QString::fromLatin1(c.name));
            proposed = shown.printer()->outputFileName();
            shown.reject();
        });
        EXPECT_EQ(QFileInfo(proposed).absolutePath(), QDir::cleanPath(home() + QString::fromLatin1(c.proposedIn)))
            << proposed.toStdString();
        EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("print.pdf"));
    }
}

// A contact changed on the phone and carried over a sync into the store's
// contact is logged as a change of the store's contact, as an edit is.
TEST_F(WindowsOnTheXServer, AContactChangedOnThePhoneIsLoggedAsChanged)
{
    start();
    run("vCardView");
    run("PLMAutoSync");
    // The phone's card of Anna Berger, whom the first sync carried from the
    // store to the phone.
    QString file;
    QDir book(phoneDir() + QStringLiteral("/telecom/pb"));
    for (const QString& name : book.entryList(QDir::Files)) {
        QFile card(book.filePath(name));
        if (card.open(QIODevice::ReadOnly) && card.readAll().contains("N:Berger;Anna"))
            file = book.filePath(name);
    }
    ASSERT_FALSE(file.isEmpty());
    {
        QFile card(file);
        ASSERT_TRUE(card.open(QIODevice::ReadOnly));
        QByteArray text = card.readAll();
        card.close();
        ASSERT_TRUE(text.contains("555 1000")) << text.toStdString();
        text.replace("555 1000", "555 1999");
        ASSERT_TRUE(card.open(QIODevice::WriteOnly | QIODevice::Truncate));
        card.write(text);
    }
    prog().SyncTyp = 4; // the side that changed wins
    const int logged = rows(prog().ContactLogRecordset);
    run("PLMAutoSync");
    ASSERT_TRUE(storeDump().contains(QStringLiteral("555 1999"))) << "the change did not reach the store";
    adodb::Recordset& log = *prog().ContactLogRecordset;
    QStringList berger;
    int row = 0;
    for (log.MoveFirst(); !log.isEOF(); log.MoveNext())
        if (++row > logged && rowaccess::text(log, "Name") == QLatin1String("Berger"))
            berger << rowaccess::text(log, "Transfer") + u' ' + rowaccess::text(log, "Action");
    EXPECT_EQ(berger, QStringList{QStringLiteral("PIM changed")});

    bool shown = false;
    const auto details = forms::drive::whenShownModally([]() -> forms::Form& { return log_Form::instance(); }, [&] {
        shown = true;
        log_Form& form = log_Form::instance();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.window(), testsupport::kLongWaitMs));
        // The last rows in sight: the second sync's.
        form.logContact.MakeRowVisible(form.logContact.RowCount());
        forms::drive::grabWindow(form, QStringLiteral("x_server_log_contact_changed_on_phone"));
        form.Unload();
    });
    const auto summary = forms::drive::whenShownModally([]() -> forms::Form& { return logSummaryForm::instance(); }, [] {
        forms::drive::mouseClick(logSummaryForm::instance().detailButton);
        logSummaryForm::instance().Unload();
    });
    run("PLMLog");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// The demo's first sync leaves no two contacts of one name on either side:
// nothing a new user could take for a contact the program doubled.
TEST_F(WindowsOnTheXServer, TheDemosFirstSyncDoublesNoName)
{
    start();
    run("vCardView");
    run("PLMAutoSync");
    run("PLMReadMobileCard");
    run("PLMReadOrganizerCard");
    adodb::Recordset& contacts = *prog().ContactGridRecordset;
    QSet<QString> names;
    QStringList twice;
    for (contacts.MoveFirst(); !contacts.isEOF(); contacts.MoveNext()) {
        const QString name = rowaccess::text(contacts, "FirstName") + u' ' + rowaccess::text(contacts, "LastName");
        if (names.contains(name))
            twice << name;
        names.insert(name);
    }
    EXPECT_EQ(twice, QStringList());
    EXPECT_GE(names.size(), 70);
    main().GridEXCard.MakeRowVisible(1);
    forms::drive::grabWindow(main(), QStringLiteral("x_server_demo_contacts_after_first_sync"));
    EXPECT_TRUE(ErrorsCode::reports().empty());
}

// With the phone's server gone, a change written to the phone fails; the
// status bar shows the phone offline already while the box says that the
// communication with the mobile failed: both say the same.
TEST_F(WindowsOnTheXServer, TheStatusBarShowsThePhoneOfflineWhileTheBoxSaysItIsGone)
{
    struct Case {
        const char* name;
        const char* entry;
        bool deleted; // else its text is changed in the grid
    } const cases[] = {{"a cell edit", "Buy train tickets", false}, {"a deletion", "Call mum", true}};
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew: the phone is there again.
        run("PLMReadMobileCal");
        run("PLMReadOrganizerCal");
        ASSERT_TRUE(panel("MobileStatus").contains(QStringLiteral("Connected")));
        activate();
        const programs::Ran planted = programs::phoneimage(
            {QStringLiteral("fault"), phoneDir(), QStringLiteral("add"), QStringLiteral("gone")}, home());
        ASSERT_EQ(planted.status, 0) << planted.err.toStdString();
        RealBoxes real(&boxes);
        QString statusAtTheBox;
        const auto answers = std::make_unique<QTimer>();
        answers->setInterval(20);
        QObject::connect(answers.get(), &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            if (box->text().contains(QStringLiteral("communication"))) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(box, testsupport::kLongWaitMs));
                main().window()->repaint();
                statusAtTheBox = panel("MobileStatus").trimmed() + u'|' + panel("Mobile").trimmed();
                screenPicture(QStringLiteral("x_server_phone_gone_box_") + QString::fromLatin1(c.deleted ? "delete" : "edit"));
            }
            QTimer::singleShot(0, box, [box] {
                if (QAbstractButton* b = box->defaultButton())
                    b->click();
                else
                    box->buttons().front()->click();
            });
        });
        answers->start();
        const int row = calendarRow(QString::fromLatin1(c.entry));
        ASSERT_GT(row, 0);
        if (c.deleted) {
            main().GridEXCal.setRow(row);
            run("PLMDeleteEntry");
        } else {
            typeInto(main().GridEXCal, row, 7, QStringLiteral("Buy ferry tickets"));
        }
        answers->stop();
        EXPECT_EQ(statusAtTheBox, QStringLiteral("Offline|No mobile")) << "while the box was up";
        EXPECT_EQ(panel("MobileStatus").trimmed(), QStringLiteral("Offline"));
        programs::phoneimage({QStringLiteral("fault"), phoneDir(), QStringLiteral("clear")}, home());
    }
}

// A phone book of the program's own vCard 1.0 cards and one card of vCard
// 2.1: its reads tell of the other version once, read after read, a failed
// read between them included; the program's own cards are no conflict.
TEST_F(WindowsOnTheXServer, APhoneBookOfTwoVersionsIsToldOfTheOtherOnce)
{
    start();
    programs::write(phoneDir() + QStringLiteral("/telecom/pb/21.vcf"),
                    "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Quist;Ada\r\nTEL;CELL:+49 170 9998887\r\nEND:VCARD\r\n");
    run("vCardView");
    activate();
    expectBox(QStringLiteral("Version conflict in vCard! Version: 2.1"));
    run("PLMReadMobileCard");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_FALSE(forms::drive::grabBox(boxes.shown().front(), QStringLiteral("x_server_vcard_version_told")).isEmpty());
    run("PLMReadMobileCard");
    // A read that fails part way, then one that goes through.
    const programs::Ran planted = programs::phoneimage(
        {QStringLiteral("fault"), phoneDir(), QStringLiteral("add"), QStringLiteral("gone after=5")}, home());
    ASSERT_EQ(planted.status, 0) << planted.err.toStdString();
    expectBox(QStringLiteral("Description:"));
    run("PLMReadMobileCard");
    run("PLMReadMobileCard");
    EXPECT_GT(gridRow(*prog().ContactGridRecordset, "LastName", QStringLiteral("Quist")), 0);
    QStringList told;
    for (const msgbox::Request& r : boxes.shown())
        told << r.prompt.section(QStringLiteral("\r\n"), 0, 0);
    EXPECT_EQ(told.filter(QStringLiteral("Version conflict")),
              QStringList{QStringLiteral("Version conflict in vCard! Version: 2.1 (phone entry \\telecom\\pb\\21.vcf)")});
    EXPECT_TRUE(boxes.unexpected().empty()) << told.join(u'|').toStdString();
}

} // namespace
