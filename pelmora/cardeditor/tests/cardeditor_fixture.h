/*
 * Gives each contact editor test a reset program in which the main window and both sides of a
 * contact are replaced by recorders. SetUp builds the tables and registers the recorders. A test
 * then puts rows in the grid table, loads the editor with openCurrent or openNew, acts on its
 * controls, and compares the recorded calls and the dumped grid rows with what it expects. The
 * grid and working tables belong to the shared program state, so the helpers and the editor work
 * on the same rows.
 */
#pragma once
// Shared set-up of the contact editor tests: the tables, a small main window
// with the contact grid, the pictures the windows load, and the two sides of
// a contact recorded (each write answers as told, deletions act on the grid
// table by its flags as the program's deletion does).

#include "pelmora/cardeditor/contact_edit.h"
#include "pelmora/cardeditor/contact_editor_links.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/languagetexts.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/foundation/rowaccess.h"
#include "pelmora/foundation/testing/fresh_program.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/forms/pictures.h"
#include "platform/forms/testing/driver.h"
#include "platform/testsupport/testenv.h"

#include <QImage>
#include <QPainter>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace cardeditor_test {

using adodb::Recordset;
using vb::Variant;
using Values = std::vector<std::pair<const char*, Variant>>;

// A small picture: a framed tile with a letter, for the tools and frames.
inline QImage tile(QSize size, QColor colour, const QString& letter = {})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    if (!letter.isEmpty())
        p.drawText(image.rect(), Qt::AlignCenter, letter);
    p.setPen(Qt::darkBlue);
    // A one-pixel outline covers one pixel more than the width and height given, so a 16 by 16
    // tile passes 15 and 15 to keep its right and lower edges inside the image.
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return image;
}

// Counts the calls the editor makes to its main window instead of carrying them out. The grid row
// is a plain number starting at 1 and is not tied to the current row of the grid table.
class MainWindow : public forms::Form, public CardEditor::MainWindowLink {
public:
    MainWindow() : Form(QStringLiteral("Main_Form")) {}
    void design() override { Move(600, 600, 10500, 4500); }
    forms::Form& mainForm() override { return *this; }
    void rebindContactGrid() override { ++rebinds; }
    int contactGridRow() override { return row; }
    void setContactGridRow(int r) override { row = r; }
    void refreshStatus() override { ++statusRefreshes; }
    void showAbout(forms::Form&) override { ++abouts; }
    int rebinds = 0, statusRefreshes = 0, abouts = 0, row = 1;
};

// Records each call in order as one line of text, so a test can compare the whole sequence at
// once. Setting phoneOk or outlookOk to false makes that write answer as failed; the call is
// recorded all the same.
struct Sides : CardEditor::ContactSides {
    QStringList calls;
    bool phoneOk = true, outlookOk = true;
    bool phoneWrite(Recordset& row) override
    {
        calls << QStringLiteral("phone write %1").arg(rowaccess::text(row, "LastName"));
        return phoneOk;
    }
    bool outlookWrite(Recordset& row, bool isNew) override
    {
        calls << QStringLiteral("outlook write %1 %2").arg(isNew ? u"new" : u"update", rowaccess::text(row, "LastName"));
        return outlookOk;
    }
    void afterPhoneFailure() override { calls << QStringLiteral("phone clean-up"); }
    void afterOutlookFailure(Recordset&) override { calls << QStringLiteral("outlook re-read"); }
    void deleteEntry(Recordset& grid) override
    {
        using namespace rowaccess;
        // EntryType tells where the contact is now (1 Outlook, 2 phone, 3 both), and the two flags
        // tell where it shall remain. Type 3 with PIM set and Mobile clear loses the phone side,
        // keeps Outlook and becomes type 1; with both flags clear no side stays and the row is
        // deleted.
        const auto type = number(grid, "EntryType");
        const bool pim = flag(grid, "PIM");
        const bool mobile = flag(grid, "Mobile");
        calls << QStringLiteral("delete %1 type %2").arg(text(grid, "LastName")).arg(type);
        const bool outlookGoes = type != 2 && !pim;
        const bool phoneGoes = type != 1 && !mobile;
        // A side stays only if the contact was there before. For type 1 a set Mobile flag changes
        // nothing, because phoneGoes and phoneStays are both false.
        const bool outlookStays = type != 2 && !outlookGoes;
        const bool phoneStays = type != 1 && !phoneGoes;
        if (!outlookStays && !phoneStays)
            grid.Delete();
        else
            set(grid, "EntryType", Variant(int16_t(outlookStays && phoneStays ? 3 : (outlookStays ? 1 : 2))));
        grid.UpdateBatch();
    }
    void writeMobFile(Recordset&) override { calls << QStringLiteral("MobFile"); }
    bool initComm() override { return true; }
    void deinitComm() override {}
};

class CardEditorTest : public testsupport::FreshProgram {
protected:
    void SetUp() override
    {
        FreshProgram::SetUp();
        auto& p = prog();
        LanguageTexts::useEnglish(p.LanguageTexts);
        addPictures();
        // A failed assertion leaves SetUp at once, so the links and counts below are set only when
        // the tables exist.
        ASSERT_TRUE(PLMADODB::CreateInitAndSetAllRS());
        CardEditor::setMainWindowLink(&main);
        CardEditor::setContactSides(&sides);
        // The starting state offers both targets: Outlook present with one folder, and a phone
        // book that has been read and holds 3 of 100 entries. Tests that need a full or unread
        // book change these values before loading the editor.
        p.OutlookAvailable = -1;
        p.ContactFolderCount = 1;
        p.MobileContactsRead = -1;
        p.MobileContactCount = 3;
        p.MobileContactCapacity = 100;
        p.SaveTyp = 1;
    }
    void TearDown() override
    {
        // The editor is a single instance shared by all tests, so one left loaded would carry its
        // contents into the next. It goes first, while the main window and the sides, which are
        // members of this fixture, still exist.
        if (ContactEdit::instance().isLoaded())
            ContactEdit::instance().Unload(forms::vbFormCode);
        main.Unload();
        FreshProgram::TearDown();
    }

    static void addPictures()
    {
        using forms::pictures::add;
        using forms::pictures::Kind;
        add(QStringLiteral("CVN62_16"), tile({16, 16}, QColor(0, 128, 128)), Kind::Icon);
        const std::pair<const char*, QColor> tools[] = {{"NEW", QColor(40, 120, 40)},
                                                         {"LOESCHEN", QColor(170, 30, 30)},
                                                         {"SAVE", QColor(30, 60, 150)},
                                                         {"HELP", QColor(90, 90, 160)},
                                                         {"UEBER", QColor(100, 100, 100)}};
        for (const auto& [name, colour] : tools)
            add(QString::fromLatin1(name), tile({16, 16}, colour, QString::fromLatin1(name).left(1)));
        const std::pair<const char*, const char*> frames[] = {{"ImageVIP", "V"},     {"ImageMobile", "M"},
                                                              {"ImagePIM", "P"},     {"GesichtImage", "N"},
                                                              {"HausImage", "A"},    {"PhoneImage", "T"},
                                                              {"WebImage", "@"}};
        for (const auto& [name, letter] : frames)
            add(QString::fromLatin1(name), tile(name[0] == 'I' ? QSize(16, 16) : QSize(24, 24), QColor(128, 0, 0),
                                                QString::fromLatin1(letter)));
    }

    Recordset& grid() { return *prog().ContactGridRecordset; }
    Recordset& work() { return *prog().ContactWorkRecordset; }
    ContactEdit& editor() { return ContactEdit::instance(); }

    // A contact row in the grid table, on the sides its EntryType names.
    void addContact(const QString& last, int16_t entryType, Values more = {})
    {
        PLMADODB::vCardCreateNewRecord(grid());
        using rowaccess::set;
        set(grid(), "LastName", Variant(last));
        set(grid(), "FirstName", Variant(QStringLiteral("Ann")));
        set(grid(), "Phone", Variant(QStringLiteral("0301234")));
        set(grid(), "EntryType", Variant(entryType));
        set(grid(), "PIM", Variant(entryType != 2));
        set(grid(), "Mobile", Variant(entryType != 1));
        // Written last, so a value given by the test replaces the default of the same name.
        for (const auto& [name, value] : more)
            set(grid(), name, value);
        grid().UpdateBatch();
    }

    // The editor loaded (not shown) on the grid table's current row, as the
    // main window's Open command prepares it.
    void openCurrent()
    {
        // Set before Load, so that the editor comes up for an existing contact even when an
        // earlier step had begun a new one.
        prog().NewEntryFlags[1] = 0;
        PLMADODB::vCardCreateNewRecord(work());
        PLMADODB::CopyFromRecordset(work(), grid());
        editor().Load();
        // A failed load ends this helper before InitForm, but the calling test carries on with its
        // next line.
        ASSERT_EQ(prog().EditorLoadFailed, 0);
        editor().InitForm();
    }
    void openNew()
    {
        prog().NewEntryFlags[1] = -1;
        PLMADODB::vCardCreateNewRecord(work());
        work().Update();
        editor().Load();
        editor().InitForm();
    }

    // The grid table, one line a row: last name, type, PIM, Mobile, IsChanged.
    QStringList dump()
    {
        QStringList rows;
        Recordset& g = grid();
        if (g.RecordCount() == 0)
            return rows;
        // The walk below moves the current row, which the editor's commands also work on, so the
        // position is kept and put back afterwards.
        const int at = g.AbsolutePosition();
        for (g.MoveFirst(); !g.isEOF(); g.MoveNext())
            rows << QStringLiteral("%1 %2 %3%4%5")
                        .arg(rowaccess::text(g, "LastName"))
                        .arg(rowaccess::number(g, "EntryType"))
                        .arg(QChar(rowaccess::flag(g, "PIM") ? u'P' : u'-'))
                        .arg(QChar(rowaccess::flag(g, "Mobile") ? u'M' : u'-'))
                        .arg(QChar(rowaccess::flag(g, "IsChanged") ? u'*' : u' '))
                        .trimmed();
        // ADO gives negative positions before the first and after the last row, and those cannot
        // be set again.
        if (at > 0)
            g.setAbsolutePosition(at);
        return rows;
    }

    // Places are kept in whole pixels of 15 twips.
    static constexpr int OnePixel = 15;

    MainWindow main;
    Sides sides;
};

} // namespace cardeditor_test
