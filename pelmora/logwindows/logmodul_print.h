#pragma once
// The log of a run as one document: the summary and the calendar, contact
// and error logs composed into the hidden rich-text box, printed or saved
// as logFile.rtf in the program folder.

#include <QString>

class QWidget;

namespace forms {
class Printer;
enum class PrintChoice;
}

namespace logModul {

// Composes the document into CheckForm's Printerausgabe; with `summary`
// the summary comes first.
void logGridZusammensetzung(bool summary);

// "all" prints the summary and the logs; any other mode the logs alone,
// or, when no log holds a row, tells the user there is nothing to print.
void logPrint(const QString& mode);

// Composes the document with the summary and saves it as HomeDir\logFile.rtf;
// false when it could not (the error handler has the reason).
bool logWriteFile();

// The program's current printer (made on first use).
forms::Printer& CurrentPrinter();

// The printer choice over the current printer, the desktop's print dialog
// (which also names the PDF file where there is no printer): before every
// print, and as the printer settings, which only choose where the next
// prints go. True when the user confirmed it.
bool ChoosePrinter(QWidget* over, forms::PrintChoice choice);

} // namespace logModul
