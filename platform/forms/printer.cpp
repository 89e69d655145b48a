#include "platform/forms/printer.h"

#include "platform/forms/print_layout.h"
#include "platform/forms/screen.h"
#include "platform/system/paths.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

namespace forms {

Printer::Printer()
{
    ensureApplication();
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    m_printer = system.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                : std::make_unique<QPrinter>(system, QPrinter::HighResolution);
    // Only proposed: the printer choice shows it before the first print.
    if (system.isNull())
        setOutputFileName(QDir(platform::stateHome()).filePath(QStringLiteral("print.pdf")));
    m_chosen = false;
}

Printer::~Printer()
{
    EndDoc();
}

QString Printer::DeviceName() const
{
    return m_printer->outputFormat() == QPrinter::PdfFormat ? QStringLiteral("PDF")
                                                            : m_printer->printerName();
}

void Printer::setOutputFileName(const QString& pdfPath)
{
    EndDoc();
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(pdfPath);
    m_chosen = true;
}

QString Printer::outputFileName() const
{
    return m_printer->outputFileName();
}

void Printer::PrintDocument(const RichDocument& document, const Font& bodyFont)
{
    if (!m_painter) {
        if (m_printer->outputFormat() == QPrinter::PdfFormat)
            QDir().mkpath(QFileInfo(m_printer->outputFileName()).absolutePath());
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_printer.get())) {
            m_painter.reset();
            return;
        }
        m_pageOpen = false;
    }
    const QRectF page = m_printer->pageRect(QPrinter::DevicePixel);
    const auto newDocument = [&] {
        auto doc = std::make_unique<QTextDocument>();
        doc->documentLayout()->setPaintDevice(m_printer.get());
        doc->setDefaultFont(bodyFont.toQFont());
        doc->setDocumentMargin(0);
        doc->setTextWidth(page.width());
        return doc;
    };
    const double perTwip = m_printer->resolution() / 1440.0;
    for (const auto& doc : layOutForPrint(document, newDocument, page.height(), page.width() / perTwip)) {
        // Content taller than a page (one very tall row) goes on over pages.
        doc->setPageSize(page.size());
        const int pages = doc->pageCount();
        const double height = page.height();
        for (int i = 0; i < pages; ++i) {
            if (m_pageOpen)
                m_printer->newPage();
            m_pageOpen = true;
            m_painter->save();
            m_painter->translate(0, -i * height);
            doc->drawContents(m_painter.get(), QRectF(0, i * height, page.width(), height));
            m_painter->restore();
            ++m_pages;
        }
    }
}

void Printer::EndDoc()
{
    if (!m_painter)
        return;
    m_painter->end();
    m_painter.reset();
    m_pageOpen = false;
    ++m_jobs;
}

bool Printer::ChoosePrinter(QWidget* parent)
{
    EndDoc();
    QPrintDialog dialog(m_printer.get(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_chosen = true;
    return true;
}

int Printer::PrinterCount()
{
    ensureApplication();
    return int(QPrinterInfo::availablePrinters().size()) + 1;
}

} // namespace forms
