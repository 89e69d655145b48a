#include "platform/forms/printer.h"

#include "platform/forms/print_layout.h"
#include "platform/forms/screen.h"

#include <QAbstractTextDocumentLayout>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QTextDocument>

#include <limits>

namespace forms {

namespace {
constexpr double kMarginMm = 10;
}

Printer::Printer()
{
    ensureApplication();
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    m_printer = system.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                : std::make_unique<QPrinter>(system, QPrinter::HighResolution);
    // Only proposed: the printer choice shows it before every print. In the
    // user's documents, where the user looks for it; in the home folder
    // where the user has no documents folder (the choice refuses a folder
    // that is not there).
    if (system.isNull()) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
        setOutputFileName(QDir(folder).filePath(QStringLiteral("print.pdf")));
    }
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
        m_printer->setDocName(m_title);
        m_printer->setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_printer.get())) {
            m_painter.reset();
            return;
        }
        m_pageOpen = false;
    }
    const QRectF page = m_printer->pageRect(QPrinter::DevicePixel);
    // The head line: the title and the page's number, a rule under them.
    QFont headFont = bodyFont.toQFont();
    headFont.setBold(true);
    const QFontMetricsF head(headFont, m_printer.get());
    const double headLine = head.height();
    const double headBand = headLine * 2;
    const double height = page.height() - headBand;
    const auto newDocument = [&] {
        auto doc = std::make_unique<QTextDocument>();
        doc->documentLayout()->setPaintDevice(m_printer.get());
        doc->setDefaultFont(bodyFont.toQFont());
        doc->setDocumentMargin(0);
        doc->setTextWidth(page.width());
        return doc;
    };
    const double perTwip = m_printer->resolution() / 1440.0;
    const auto parts = layOutForPrint(document, newDocument, height, page.width() / perTwip);
    int total = 0;
    for (const auto& doc : parts) {
        // Content taller than a page (one very tall row) goes on over pages.
        doc->setPageSize(QSizeF(page.width(), height));
        total += doc->pageCount();
    }
    int number = 0;
    for (const auto& doc : parts) {
        const int pages = doc->pageCount();
        for (int i = 0; i < pages; ++i) {
            if (m_pageOpen)
                m_printer->newPage();
            m_pageOpen = true;
            ++number;
            m_painter->save();
            m_painter->setFont(headFont);
            const QRectF line(0, 0, page.width(), headLine);
            m_painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_title);
            m_painter->drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("%1 / %2").arg(number).arg(total));
            m_painter->setPen(QPen(Qt::black, m_printer->resolution() / 144.0));
            m_painter->drawLine(QPointF(0, headLine * 1.4), QPointF(page.width(), headLine * 1.4));
            m_painter->translate(0, headBand - i * height);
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

namespace {

// A PDF file that is not there yet, beside `path` and named after it: the
// file itself when it is free, else "name-2.pdf", "name-3.pdf", ...
QString freeFileBeside(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return path;
    const QString suffix = file.suffix().isEmpty() ? QString() : u'.' + file.suffix();
    // "name-2" goes on as "name-3", not "name-2-2".
    // Numbers are counted in 64 bits: a name may carry any number.
    QString stem = file.completeBaseName();
    qint64 first = 2;
    const qsizetype dash = stem.lastIndexOf(u'-');
    bool numbered = false;
    const qint64 number = dash > 0 ? stem.mid(dash + 1).toLongLong(&numbered) : 0;
    if (numbered && number >= 2 && number < std::numeric_limits<qint64>::max()) {
        stem.truncate(dash);
        first = number + 1;
    }
    for (qint64 n = first;; ++n) {
        const QString next = file.dir().filePath(stem + u'-' + QString::number(n) + suffix);
        if (!QFileInfo::exists(next))
            return next;
    }
}

} // namespace

bool Printer::ChoosePrinter(QWidget* parent, PrintChoice choice, const QString& title)
{
    EndDoc();
    // A print to a file is offered a file of its own: the last print stays
    // as it was unless the user names it again (and says to overwrite it).
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty())
        m_printer->setOutputFileName(freeFileBeside(m_printer->outputFileName()));
    QPrintDialog dialog(m_printer.get(), parent);
    if (choice == PrintChoice::SetUp) {
        if (!title.isEmpty())
            dialog.setWindowTitle(title);
        // Its button confirms the choice (the toolkit's own OK, in the
        // language of its other texts), and a PDF file named in it is only
        // written, and its overwriting asked, when something is printed.
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
            if (QPushButton* confirm = buttons->button(QDialogButtonBox::Ok)) {
                const QDialogButtonBox standard(QDialogButtonBox::Ok);
                confirm->setText(standard.button(QDialogButtonBox::Ok)->text());
                confirm->setIcon(QIcon());
                QObject::disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
                QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
            }
        }
    }
    return dialog.exec() == QDialog::Accepted;
}

int Printer::PrinterCount()
{
    ensureApplication();
    return int(QPrinterInfo::availablePrinters().size()) + 1;
}

} // namespace forms
