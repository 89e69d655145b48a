#include "pelmora/caleditor/install.h"

#include "pelmora/caleditor/mobileentry.h"
#include "pelmora/foundation/program_state.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/sync/verwaltung.h"
#include "pelmora/tables/plmadodb.h"
#include "platform/adodb/recordset.h"
#include "platform/forms/pictures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <QString>

#include <memory>

namespace {

void emptyTable(adodb::Recordset& table)
{
    while (table.RecordCount() > 0) {
        table.MoveFirst();
        table.Delete();
        table.Update();
    }
}

// The installed operations with the calendar's new and open commands
// opening the entry editor; the contact view and every other command keep
// what was installed before.
class EditorOperations : public MainOperations {
public:
    explicit EditorOperations(MainOperations& inner) : m_inner(inner) {}

    void NewEntry() override
    {
        if (prog().ContactsViewFlag != 0)
            return m_inner.NewEntry();
        auto& p = prog();
        adodb::Recordset& work = *p.CalendarWorkRecordset;
        emptyTable(work);
        p.NewEntryFlags[0] = -1;
        PLMADODB::vCalCreateNewRecord(work);
        int16_t index = -1;
        Verwaltung::GetFreeMobileEntryID(*p.CalendarGridRecordset, index);
        work.Fields("EntryID").setValue(QString::number(index));
        work.Fields("SubType").setValue(QString::number(index));
        work.Update();
        showEditor();
    }

    void OpenEntry() override
    {
        if (prog().ContactsViewFlag != 0)
            return m_inner.OpenEntry();
        auto& p = prog();
        adodb::Recordset& grid = *p.CalendarGridRecordset;
        if (grid.RecordCount() == 0 || grid.isEOF())
            return;
        adodb::Recordset& work = *p.CalendarWorkRecordset;
        emptyTable(work);
        p.NewEntryFlags[0] = 0;
        PLMADODB::vCalCreateNewRecord(work);
        PLMADODB::CopyFromRecordset(work, grid);
        showEditor();
    }

    void ReadOrganizer() override { m_inner.ReadOrganizer(); }
    void ReadOrganizerBoth() override { m_inner.ReadOrganizerBoth(); }
    void ReadOrganizerCal() override { m_inner.ReadOrganizerCal(); }
    void ReadOrganizerCard() override { m_inner.ReadOrganizerCard(); }
    void ReadMobile() override { m_inner.ReadMobile(); }
    void ReadMobileBoth() override { m_inner.ReadMobileBoth(); }
    void ReadMobileCal() override { m_inner.ReadMobileCal(); }
    void ReadMobileCard() override { m_inner.ReadMobileCard(); }
    void TransferBoth() override { m_inner.TransferBoth(); }
    void TransferCal() override { m_inner.TransferCal(); }
    void TransferCard() override { m_inner.TransferCard(); }
    void ClearGrid() override { m_inner.ClearGrid(); }
    void ClearGridBoth() override { m_inner.ClearGridBoth(); }
    void ClearGridCal() override { m_inner.ClearGridCal(); }
    void ClearGridCard() override { m_inner.ClearGridCard(); }
    void ClearMobile() override { m_inner.ClearMobile(); }
    void ClearMobileBoth() override { m_inner.ClearMobileBoth(); }
    void ClearMobileCal() override { m_inner.ClearMobileCal(); }
    void ClearMobileCard() override { m_inner.ClearMobileCard(); }
    void GridexFindInColStart() override { m_inner.GridexFindInColStart(); }
    void GridExFindStart(const QString& text) override { m_inner.GridExFindStart(text); }
    void SortGridEX() override { m_inner.SortGridEX(); }
    void CallHelp() override { m_inner.CallHelp(); }
    void ShowAbout() override { m_inner.ShowAbout(); }
    void ShowOptions() override { m_inner.ShowOptions(); }
    void DeleteEntry() override { m_inner.DeleteEntry(); }
    void ShowLog() override { m_inner.ShowLog(); }
    bool TransfertoMobile(adodb::Recordset& contactPending, adodb::Recordset& calendarPending) override { return m_inner.TransfertoMobile(contactPending, calendarPending); }
    void SyncMain() override { m_inner.SyncMain(); }
    void EndProgram() override { m_inner.EndProgram(); }
    bool TransfervCal(adodb::Recordset& pending) override { return m_inner.TransfervCal(pending); }
    bool TransfervCard(adodb::Recordset& pending) override { return m_inner.TransfervCard(pending); }
    void vCalReadMobile(int16_t quiet) override { m_inner.vCalReadMobile(quiet); }
    void vCardReadMobile(int16_t quiet) override { m_inner.vCardReadMobile(quiet); }
    void vCalReadOutlook() override { m_inner.vCalReadOutlook(); }
    DeleteAll vCalDeleteAllMobileEntries(adodb::Recordset& table) override { return m_inner.vCalDeleteAllMobileEntries(table); }
    DeleteAll vCardDeleteAllMobileEntries(adodb::Recordset& table) override { return m_inner.vCardDeleteAllMobileEntries(table); }
    void DeleteMobFile() override { m_inner.DeleteMobFile(); }
    bool RLXInfoAll() override { return m_inner.RLXInfoAll(); }
    void EntryBackround() override { m_inner.EntryBackround(); }
    void MobileEntriesPruefung() override { m_inner.MobileEntriesPruefung(); }
    void logWriteFile() override { m_inner.logWriteFile(); }
    void UnloadOtherForms() override { m_inner.UnloadOtherForms(); }

private:
    void showEditor()
    {
        auto& p = prog();
        adodb::Recordset& grid = *p.CalendarGridRecordset;
        MobileEntry::MobileEntryFormShow();
        emptyTable(*p.CalendarWorkRecordset);
        const int pos = p.EntryGridPosition;
        if (pos >= 1 && pos <= grid.RecordCount())
            grid.setAbsolutePosition(pos);
    }

    MainOperations& m_inner;
};

} // namespace

namespace MobileEntry_Install {

void installPictures()
{
    if (forms::pictures::has(QStringLiteral("serie")))
        return;
    // Two arrows chasing each other round: a repeating entry.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 96, 160), 1.6));
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
    p.setBrush(QColor(0, 96, 160));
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
