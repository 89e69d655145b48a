/*
 * Puts the calendar's new and open commands in front of the operations installed before and draws
 * the picture for a repeating entry. Both commands hand the entry to the editor through the shared
 * working table, which is emptied, given one new record, shown and emptied again. NewEntryFlags[0]
 * is -1 for a new entry and 0 for an opened one.
 */
#include "pelmora/caleditor/install.h"

#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/pictures.h"
#include "platform/msgbox/msgbox.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <QString>

#include <memory>

namespace {

// The working table emptied as the contact editor's commands empty theirs.
void emptyTable(adodb::Recordset& table)
{
    // An empty table has no first row to move to; the clearing runs either way.
    if (table.RecordCount() > 0)
        table.MoveFirst();
    PLMADODB::ClearRecordSet(table);
}

// A table the commands need; a table never made is error 91.
adodb::Recordset& table(const std::shared_ptr<adodb::Recordset>& t)
{
    return PLMADODB::existing(t);
}

// The installed operations with the calendar's new and open commands
// opening the entry editor; the contact view and every other command keep
// what was installed before.
class EditorOperations : public ForwardingOperations {
public:
    explicit EditorOperations(MainOperations& inner) : ForwardingOperations(inner) {}

    void NewEntry() override
    {
        if (prog().ContactsViewFlag != 0)
            return next().NewEntry();
        trappedVoid("Main_Form", "vCalNewEntry", [this] {
            auto& p = prog();
            adodb::Recordset& work = table(p.CalendarWorkRecordset);
            adodb::Recordset& grid = table(p.CalendarGridRecordset);
            emptyTable(work);
            p.NewEntryFlags[0] = -1;
            // The search answers through this variable, so it starts at the value that means no
            // free place.
            int16_t index = -1;
            Verwaltung::GetFreeMobileEntryID(grid, index);
            // A phone without a free place takes no new entry: the editor
            // stays closed.
            if (index < 0) {
                msgbox::MsgBox(p.LanguageTexts[721], msgbox::vbOKOnly | msgbox::vbExclamation, p.AppTitle);
                return;
            }
            PLMADODB::vCalCreateNewRecord(work);
            // The free place goes into both fields as text: place 12 is stored as "12" twice.
            work.Fields("EntryID").setValue(QString::number(index));
            work.Fields("SubType").setValue(QString::number(index));
            work.Update();
            showEditor();
        });
    }

    void OpenEntry() override
    {
        if (prog().ContactsViewFlag != 0)
            return next().OpenEntry();
        trappedVoid("Main_Form", "vCalEintragOpen", [this] {
            auto& p = prog();
            adodb::Recordset& grid = table(p.CalendarGridRecordset);
            // Without a current grid row there is nothing to copy, so the command ends before the
            // working table is touched.
            if (grid.RecordCount() == 0 || grid.isEOF())
                return;
            adodb::Recordset& work = table(p.CalendarWorkRecordset);
            emptyTable(work);
            p.NewEntryFlags[0] = 0;
            PLMADODB::vCalCreateNewRecord(work);
            PLMADODB::CopyFromRecordset(work, grid);
            showEditor();
        });
    }

private:
    void showEditor()
    {
        auto& p = prog();
        adodb::Recordset& grid = *p.CalendarGridRecordset;
        MobileEntry::MobileEntryFormShow();
        // Runs once the form call has returned, so that call must last until the editor is done
        // with the working table.
        emptyTable(*p.CalendarWorkRecordset);
        const int pos = p.EntryGridPosition;
        // Positions count from 1. With 5 rows, 0 or 6 is ignored and the grid stays on its current
        // row.
        if (pos >= 1 && pos <= grid.RecordCount())
            grid.setAbsolutePosition(pos);
    }
};

} // namespace

namespace MobileEntry_Install {

void installPictures()
{
    if (forms::pictures::has(QStringLiteral("serie")))
        return;
    // Two arrows chasing each other round: a repeating entry.
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage starts with undefined pixels, so it is cleared before anything is painted.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 96, 160), 1.6));
    // Qt takes angles in sixteenths of a degree, counter-clockwise from three o'clock: the arcs
    // run from 30 to 180 and from 210 to 360 degrees, leaving two gaps of 30.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
    p.setBrush(QColor(0, 96, 160));
    // The arrowheads sit where the arcs end, at 180 degrees pointing down and at 360 pointing up.
    p.drawPolygon(QPolygonF({QPointF(1, 7), QPointF(6, 7), QPointF(3.5, 10)}));
    p.drawPolygon(QPolygonF({QPointF(15, 9), QPointF(10, 9), QPointF(12.5, 6)}));
    p.end();
    forms::pictures::add(QStringLiteral("serie"), image);
}

void installCalendarEditor()
{
    installPictures();
    static std::unique_ptr<EditorOperations> installed;
    installed = std::make_unique<EditorOperations>(mainOperations());
    setMainOperations(installed.get());
}

} // namespace MobileEntry_Install
