#pragma once
// A loaded main window with the service and window links installed, a small
// simulated phone and a PIM store in the test's home folder.

#include "pelmora/foundation/errorscode.h"
#include "pelmora/foundation/registry_funktions.h"
#include "pelmora/links/service_links.h"
#include "pelmora/mainwindow/tests/main_window_fixture.h"
#include "pelmora/options/einstellungen.h"
#include "pelmora/outlook/testing/new_store.h"
#include "pelmora/phone/rlx_link.h"
#include "pelmora/phone/testing/phone_texts.h"
#include "pelmora/phone/testing/simulated_phone.h"
#include "pelmora/windowlinks/window_links.h"
#include "platform/outlook/outlook.h"
#include "platform/outlook/store.h"
#include "platform/rlx/phoneimage.h"
#include "platform/rlx/rlx.h"

#include <QFile>

#include <memory>

inline QString meeting(int day)
{
    return phonetesting::meeting(QStringLiteral("202612%1").arg(day, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("M%1").arg(day));
}

class WindowLinksTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(phonetesting::setPort());
        ProgramState& p = prog();
        // The program's folder on the test's own drive: files kept there
        // (the contact snapshot among them) are never shared between tests.
        p.HomeDir = QStringLiteral("C:\\Pelmora");
        store = outlooktesting::useNewStore(home() + QStringLiteral("/pim.sqlite"));
        Links::installServiceLinks();
        WindowLinks::install(w());
    }
    void TearDown() override
    {
        if (Einstellungen::instance().isLoaded())
            Einstellungen::instance().Unload();
        rlx::unregisterServer();
        EXPECT_TRUE(ErrorsCode::reports().empty());
        MainWindowTest::TearDown();
    }

    // A phone of five calendar places holding `places`, and `cards`.
    void phoneWith(const std::vector<int>& places, const QStringList& cards = {})
    {
        const QString dir = home() + QStringLiteral("/phone");
        image = std::make_unique<rlx::PhoneImage>(rlx::PhoneImage::create(dir, phonetesting::calendarPlaces(1, 5)));
        for (int i : places)
            ASSERT_EQ(image->addCalendarEntry(i, meeting(i)), com::S_OK);
        for (const QString& last : cards)
            ASSERT_EQ(image->addCard(phonetesting::card(last, QStringLiteral("F"), QStringLiteral("0228 1"))),
                      com::S_OK);
        phonetesting::servePhone(dir);
    }

    // An appointment "O<day>" of December 2026 in the store, a daily series
    // when `daily`.
    void storeWith(int day, bool daily = false)
    {
        const QString file = home() + QStringLiteral("/cal.ics");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:o%1\r\n"
                                 "DTSTART:202612%2T090000\r\nDTEND:202612%2T093000\r\nSUMMARY:O%1\r\n%3"
                                 "END:VEVENT\r\nEND:VCALENDAR\r\n")
                      .arg(day)
                      .arg(day, 2, 10, QLatin1Char('0'))
                      .arg(daily ? QStringLiteral("RRULE:FREQ=DAILY;COUNT=3\r\n") : QString())
                      .toUtf8());
        out.close();
        QString error;
        ASSERT_EQ(store->importIcs(file, &error), 1) << error.toStdString();
    }

    // The command of a tool key, as the bar runs it.
    static void run(const char* key)
    {
        w().ActiveBar21_ToolClick(w().ActiveBar21.Tools(QString::fromLatin1(key)));
    }

    std::unique_ptr<outlook::PimStore> store;
    std::unique_ptr<rlx::PhoneImage> image;
};
