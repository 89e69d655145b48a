// The main window as the automatic sync sees it: the date-range pickers and
// the view's grids; the cursor and the grid clearing are the phone reads'.

#include "pelmora/mainwindow/main_form.h"
#include "pelmora/mainwindow/main_operations.h"
#include "pelmora/windowlinks/window_adapters.h"

namespace WindowLinks {

namespace {

oledate::Date dateOf(forms::DateControl& picker)
{
    return picker.ValueIsDate() ? picker.DateValue() : oledate::Date(0);
}

forms::Grid& gridOf(Main_Form& main, int16_t view)
{
    return view == 0 ? main.GridEXCal : main.GridEXCard;
}

} // namespace

oledate::Date MainWindowAdapters::startPicker()
{
    return dateOf(m_main.StartDatePicker);
}

oledate::Date MainWindowAdapters::endPicker()
{
    return dateOf(m_main.EndDatePicker);
}

void MainWindowAdapters::setPickers(oledate::Date start, oledate::Date end)
{
    m_main.StartDatePicker.setValue(start);
    m_main.EndDatePicker.setValue(end);
}

oledate::Date MainWindowAdapters::setStartPickerText(const QString& text)
{
    m_main.StartDatePicker.setValue(text);
    return dateOf(m_main.StartDatePicker);
}

void MainWindowAdapters::refreshGrid(int16_t view)
{
    forms::Grid& grid = gridOf(m_main, view);
    grid.ReBind(true);
    grid.Update();
    grid.Refresh();
}

void MainWindowAdapters::commitGrid(int16_t view)
{
    gridOf(m_main, view).Update();
}

void MainWindowAdapters::showSummary()
{
    showSyncSummary();
}

void MainWindowAdapters::EntryBackround()
{
    mainOperations().EntryBackround();
}

} // namespace WindowLinks
