#pragma once
// Program-wide values of the log windows and the window helpers, and the
// links through which they reach the options window and the printer.
// ProgramState holds them, so prog().reset() clears every link as well.

#include <QString>

#include <functional>
#include <memory>

namespace forms {
class Printer;
enum class PrintChoice;
}

// A font object as the windows share it: face, size in points, bold and
// character set. An empty face means the system's default face.
struct FontObject {
    QString Name;
    double Size = 8.25;
    bool Bold = false;
    int Charset = 0;
};

// What the summary print asks of the options window: the texts of its
// font-name and font-size choices (reading them loads it without showing it).
class OptionsFontLink {
public:
    virtual ~OptionsFontLink() = default;
    virtual QString fontName() = 0;
    virtual QString fontSizeText() = 0;
};

struct LogWindowState {
    // The summary as text, composed each time the summary window loads;
    // it outlives the window (printing and the log file read it).
    QString SummaryPrintText;
    // The two shared fonts (Allgemein.getFont fills, Allgemein.SetFont applies).
    FontObject UserFont;
    FontObject UserSizeFont;
    // The application's help file (Allgemein.SetHelp).
    QString AppHelpFile;

    // The options window sets it when it exists.
    OptionsFontLink* OptionsFont = nullptr;
    // The program's current printer, made on first use.
    std::shared_ptr<forms::Printer> CurrentPrinter;
    // Replaces the system's printer choice dialog (tests), given what it
    // is for; true when a printer was chosen.
    std::function<bool(forms::Printer&, forms::PrintChoice)> PrinterChoice;
};
