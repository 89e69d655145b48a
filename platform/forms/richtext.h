#pragma once
// A rich-text document as the rich-text box holds it: paragraphs of bold or
// plain runs, each paragraph with its own left tab stops (twips from the left
// margin), written at the end only, and its Rich Text Format (RTF 1) form.
//
// We decide the RTF bytes beyond the content: ANSI header with code page
// 1252, one font in the font table (the document font), \uc1 and every
// character outside printable ASCII as \uN? (N the signed 16-bit UTF-16
// unit); "\", "{" and "}" escaped; a tab character as \tab; each paragraph
// starts with \pard and its \txN stops and ends with \par.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace forms {

struct RichRun {
    QString text;
    bool bold = false;
};

struct RichParagraph {
    std::vector<int> tabStops; // twips, ascending as given
    std::vector<RichRun> runs;
    QString plainText() const;
};

class RichDocument {
public:
    RichDocument();

    // Empties the document; bold off, no tab stops.
    void clear();
    // Bold for the text appended from now on.
    void setBold(bool on) { m_bold = on; }
    bool bold() const { return m_bold; }
    // The tab stops of the current (last) paragraph; the paragraphs that
    // follow keep them.
    void setTabStops(std::vector<int> twips);
    // Appends text; CR LF (or a lone CR or LF) ends the paragraph.
    void append(const QString& text);

    // Paragraphs in order; the last one is the open one (possibly empty).
    const std::vector<RichParagraph>& paragraphs() const { return m_paragraphs; }
    // The text with CR LF between paragraphs.
    QString plainText() const;
    bool isEmpty() const;

    // The RTF form with the given document font (face, size in points), in
    // one pass over the text.
    QByteArray toRtf(const QString& fontName, double fontSize) const;

    // Grows with every change of the content (text, paragraphs, tab stops),
    // never goes back: equal revisions of one document mean the same content.
    uint64_t revision() const { return m_revision; }

private:
    void breakParagraph();
    std::vector<RichParagraph> m_paragraphs;
    bool m_bold = false;
    uint64_t m_revision = 0;
};

// One text as an RTF string: "\", "{", "}" escaped, TAB as \tab, CR and LF
// dropped, other characters outside 0x20..0x7E as \uN?.
QByteArray rtfEscaped(const QString& text);

} // namespace forms
