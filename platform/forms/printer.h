#pragma once
// The program's printer: a Qt printer that takes whole documents as pages of
// one job until EndDoc ends the job. Its font name and size are the values a
// caller gives for plain printing; a rich-text document keeps its own fonts.
// Each page keeps a margin of 10 mm and carries a line at its top: the job's
// title and the page's number.
//
// We decide: Qt can always print to a PDF file, so that counts as one of the
// printers (PrinterCount is never 0). Without a system printer, and in tests,
// the jobs go to a PDF file.

#include "platform/forms/fonts.h"

#include <QString>

#include <memory>

class QPainter;
class QPrinter;
class QWidget;

namespace forms {

class RichDocument;

// What a printer choice is for: to print now (its button prints), or to set
// up where the next prints go (its button confirms, the window bears the
// title given, and nothing is written yet).
enum class PrintChoice { ToPrint, SetUp };

class Printer {
public:
    // The system's default printer, or a PDF file in the state folder.
    Printer();
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    QString DeviceName() const;
    QString FontName = QStringLiteral("Arial");
    double FontSize = 8;

    // Send the jobs to this PDF file from now on.
    void setOutputFileName(const QString& pdfPath);
    QString outputFileName() const;

    // The title of the jobs that start from now on: the PDF file's title
    // and the line at the top of each page.
    void setJobTitle(const QString& title) { m_title = title; }
    QString jobTitle() const { return m_title; }

    // Adds the document, laid out in `bodyFont`, to the running job (one is
    // started when none runs); it begins on a page of its own.
    void PrintDocument(const RichDocument& document, const Font& bodyFont);
    // Ends the running job (nothing when none runs).
    void EndDoc();
    // Jobs ended and pages printed since this printer was made.
    int jobsEnded() const { return m_jobs; }
    int pagesPrinted() const { return m_pages; }

    // The system's printer choice over this printer; true when confirmed.
    bool ChoosePrinter(QWidget* parent, PrintChoice choice = PrintChoice::ToPrint, const QString& title = {});

    // System printers plus the PDF file printer.
    static int PrinterCount();
    // Whether there is a printer to print on. The PDF file printer always
    // is, so the system is not asked: asking loads the print system, which
    // a window that only enables its print commands should not wait for.
    static bool AnyPrinter() { return true; }

private:
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    bool m_pageOpen = false;
    QString m_title;
    int m_jobs = 0;
    int m_pages = 0;
};

} // namespace forms
