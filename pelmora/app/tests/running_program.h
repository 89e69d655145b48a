#pragma once
// The program started in this process as its entry starts it, on the demo
// phone and store, driven as a user drives it: tool clicks of the bar, cell
// edits in the grids, and a look at the phone image and the PIM store.

#include "app_fixture.h"

#include "pelmora/foundation/rowaccess.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/testing/driver.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/testing/image_dump.h"

#include <QDateTime>

#include <gtest/gtest.h>

class RunningProgram : public AppTest {
protected:
    static Main_Form& main() { return Main_Form::instance(); }
    // The start as the program's entry runs it, finished by its timer.
    void start()
    {
        setNow(QDateTime::currentDateTime());
        ASSERT_EQ(Main_Modul::Main(), Main_Modul::Ok);
        advance(1500);
        ASSERT_TRUE(main().Visible());
    }
    // The command of a tool key, as the bar runs it.
    static void run(const char* key) { main().ActiveBar21_ToolClick(main().ActiveBar21.Tools(QString::fromLatin1(key))); }
    static QString panel(const char* key) { return main().MOSStatusBar.Panels(QString::fromLatin1(key)).Text(); }
    QString phoneDir() const { return QDir(home()).filePath(QStringLiteral("phone")); }
    QString storeFile() const { return QDir(home()).filePath(QStringLiteral("pim.sqlite")); }
    QString phoneDump() const { return rlx::testing::dumpText(rlx::PhoneImage(phoneDir())); }
    QString storeDump() const { return outlook::PimStore(storeFile()).dump(false); }
    static int rows(const std::shared_ptr<adodb::Recordset>& table) { return table ? table->RecordCount() : 0; }

    // The grid row (from 1) of the row whose `field` holds `value`; 0 when none.
    static int gridRow(adodb::Recordset& table, const char* field, const QString& value)
    {
        int row = 0;
        for (table.MoveFirst(); !table.isEOF(); table.MoveNext()) {
            ++row;
            if (rowaccess::text(table, field) == value)
                return row;
        }
        return 0;
    }
    static int calendarRow(const QString& text) { return gridRow(*prog().CalendarGridRecordset, "Description", text); }
    // The user clicks into the grid and types over a cell of the row;
    // `commitRow` false leaves the row open, as when the user stays on it.
    static void typeInto(forms::Grid& grid, int row, int col, const QString& text, bool commitRow = true)
    {
        ASSERT_GT(row, 0);
        forms::drive::mouseClick(grid);
        ASSERT_TRUE(forms::drive::editCell(grid, row, col, text, commitRow));
    }
};
