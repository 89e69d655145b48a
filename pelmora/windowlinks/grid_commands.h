#pragma once
// The main window's commands that empty or refill its grid tables and that
// carry out the queued changes: clearing the grids, reading Outlook or the
// phone, and the transfer commands.
//
// Before a clear or a read the queued changes of the sides concerned may be
// carried out ("Changes not yet transferred. Transfer now?"). Yes transfers
// them, and the command goes on only when the transfer succeeded. No keeps
// every queued change: a read goes on and leaves the queue (and the Save
// tool) as they were; a clear stops, since an emptied grid would no longer
// know which phone places are taken when the queue is carried out later.

#include <memory>

class Main_Form;
class MainOperations;
namespace forms {
class Tool;
}

namespace WindowLinks {

// What the commands call outside themselves: the transfers, the readers
// and the summary window.
class GridCommandServices {
public:
    virtual ~GridCommandServices() = default;
    // The Save of the view shown; false when it failed or was cancelled.
    virtual bool transferView() = 0;
    // One pending list; false when it failed or was cancelled.
    virtual bool transferCalendar() = 0;
    virtual bool transferContacts() = 0;
    virtual void readOutlookCalendar() = 0;
    virtual void readOutlookContacts() = 0;
    virtual void readPhoneCalendar() = 0;
    virtual void readPhoneContacts() = 0;
    // The sync summary, shown modally over the main window.
    virtual void showSummary() = 0;
    // The date-range highlight of the calendar grid.
    virtual void entryBackround() = 0;
};

// The services of the running program: the transfers, phone reads and
// Outlook calendar read of `operations`, the Outlook contact reader and the
// summary over the main window.
std::unique_ptr<GridCommandServices> liveGridServices(MainOperations& operations);

class GridCommands {
public:
    GridCommands(Main_Form& main, GridCommandServices& services) : m_main(main), m_services(services) {}

    // Clearing: the view shown, both, the calendar, the contacts.
    void clearGrid();
    void clearGridBoth();
    void clearGridCal();
    void clearGridCard();
    // Reading Outlook and the phone: the view shown, both, one side.
    void readOrganizer();
    void readOrganizerBoth();
    void readOrganizerCal();
    void readOrganizerCard();
    void readMobile();
    void readMobileBoth();
    void readMobileCal();
    void readMobileCard();
    // Carrying out both lists (calendar first), the calendar, the contacts.
    void transferBoth();
    void transferCal();
    void transferCard();

    // The sides a command works on.
    enum class Sides { Calendar, Contacts, Both };

private:
    // What came of the offer to carry out the queued changes first.
    enum class Offer { NotAsked, Transferred, Failed, Kept };

    Offer offerTransfer(bool ask, Sides sides, bool view);
    static bool clearGoesOn(Offer offer);
    void emptySide(Sides side);
    void readOutlook(bool ask, Sides sides, bool view);
    void readPhone(bool ask, Sides sides, bool view);
    void endTransfer();
    forms::Tool& saveTool() const;
    static bool queued(Sides sides);
    static bool covers(Sides sides, Sides side) { return sides == Sides::Both || sides == side; }
    static Sides viewSide();

    Main_Form& m_main;
    GridCommandServices& m_services;
};

} // namespace WindowLinks
