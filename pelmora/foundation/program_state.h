#pragma once
// Program-wide variables of Pelmora, grouped by the module that owns them.
// Every module reaches them through prog(); tests call prog().reset().

#include <QString>

#include <cstdint>

struct ProgramState {
    // Locale formats (Registry_funktions), set once at start.
    QString ShortDateFormat = QStringLiteral("dd.mm.yy");
    QString TimeFormatNoSec = QStringLiteral("hh:mm");
    QString LocaleTimeFormat = QStringLiteral("hh:mm:ss");
    QString DateTimeFormat = QStringLiteral("dd.mm.yy hh:mm");
    QString TimeSeparator = QStringLiteral(":");
    QString DateSeparator = QStringLiteral(".");
    QString AMDesignator;
    QString PMDesignator;
    QString AmPmFormatPart;
    int16_t Clock24Flag = 1;
    int16_t TimeMarkPosition = 0;
    QString TimeFormatName;
    int16_t UnicodeAPIFlag = 0;
    QString UserLocaleID;

    // Program identity.
    QString AppTitle = QStringLiteral("Pelmora");

    void reset() { *this = ProgramState(); }
};

ProgramState& prog();
