/*
 * Keeps one rich-text document and passes text, bold and tab stops on to it; saving turns it into
 * RTF bytes, and printing hands it to the printer. Both creating and releasing the window empty
 * the document, so no text outlives its window. The control's font is read at each save or print,
 * not stored with the text.
 */
#include "platform/forms/richtextbox.h"

#include "platform/errors/vberror.h"
#include "platform/forms/printer.h"
#include "platform/system/paths.h"

#include <QWidget>

namespace forms {

QWidget* RichTextBox::create(QWidget* parent)
{
    m_doc.clear();
    return new QWidget(parent);
}

void RichTextBox::release()
{
    m_doc.clear();
}

QString RichTextBox::Text()
{
    widget();
    return m_doc.plainText();
}

void RichTextBox::setText(const QString& text)
{
    widget();
    m_doc.clear();
    // The clear before this also drops bold and the tab stops, so the new text starts plain.
    m_doc.append(text);
}

void RichTextBox::setSelBold(bool on)
{
    widget();
    m_doc.setBold(on);
}

void RichTextBox::setSelTabs(std::vector<int> twips)
{
    widget();
    m_doc.setTabStops(std::move(twips));
}

double RichTextBox::SelFontSize()
{
    widget();
    return m_selFontSize;
}

void RichTextBox::setSelFontSize(double points)
{
    widget();
    // Only remembered: the RTF and the print take their size from Font().
    m_selFontSize = points;
}

void RichTextBox::setSelText(const QString& text)
{
    widget();
    m_doc.append(text);
}

const RichDocument& RichTextBox::document()
{
    widget();
    return m_doc;
}

QByteArray RichTextBox::TextRTF()
{
    const forms::Font f = Font();
    return m_doc.toRtf(f.Name, f.Size);
}

void RichTextBox::SaveFile(const QString& windowsPath)
{
    const forms::Font font = Font();
    const QString path = platform::mapPath(windowsPath);
    // Setting the same text again still raises the revision and so writes again; switching bold
    // alone does not.
    if (m_saved && !path.isEmpty() && m_saved->path == path && m_saved->revision == m_doc.revision() &&
        m_saved->fontName == font.Name && m_saved->fontSize == font.Size &&
        m_saved->file == platform::fileIdentity(path))
        return;
    // Forgotten before the write, so that after a failed save the next one tries again.
    m_saved.reset();
    const QByteArray rtf = m_doc.toRtf(font.Name, font.Size);
    QString error;
    if (path.isEmpty() || !platform::writeFileAtomically(path, rtf, &error))
        vb::Raise(vb::err::PathFileAccessError, Name(),
                  vb::standardDescription(vb::err::PathFileAccessError) + QStringLiteral(": ") + windowsPath +
                      (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
    // Only a plain file keeps what was written; a device or pipe takes each save.
    const platform::FileIdentity written = platform::fileIdentity(path);
    if (written.regular)
        m_saved = Saved{path, m_doc.revision(), font.Name, font.Size, written};
}

void RichTextBox::SelPrint(Printer& printer)
{
    printer.PrintDocument(document(), Font());
}

} // namespace forms
