#include "platform/forms/richtext.h"

#include <cmath>

namespace forms {

QString RichParagraph::plainText() const
{
    QString s;
    for (const RichRun& r : runs)
        s += r.text;
    return s;
}

RichDocument::RichDocument()
{
    clear();
}

void RichDocument::clear()
{
    m_paragraphs.assign(1, RichParagraph());
    m_bold = false;
}

void RichDocument::setTabStops(std::vector<int> twips)
{
    m_paragraphs.back().tabStops = std::move(twips);
}

void RichDocument::breakParagraph()
{
    RichParagraph next;
    next.tabStops = m_paragraphs.back().tabStops;
    m_paragraphs.push_back(std::move(next));
}

void RichDocument::append(const QString& text)
{
    qsizetype from = 0;
    auto addRun = [&](qsizetype to) {
        if (to <= from)
            return;
        auto& runs = m_paragraphs.back().runs;
        const QString piece = text.mid(from, to - from);
        if (!runs.empty() && runs.back().bold == m_bold)
            runs.back().text += piece;
        else
            runs.push_back({piece, m_bold});
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        addRun(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        breakParagraph();
        from = i + 1;
    }
    addRun(text.size());
}

QString RichDocument::plainText() const
{
    QString s;
    for (std::size_t i = 0; i < m_paragraphs.size(); ++i) {
        if (i > 0)
            s += QStringLiteral("\r\n");
        s += m_paragraphs[i].plainText();
    }
    return s;
}

bool RichDocument::isEmpty() const
{
    return m_paragraphs.size() == 1 && m_paragraphs.front().runs.empty();
}

QByteArray rtfEscaped(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u == u'\r' || u == u'\n') {
            continue;
        } else if (u >= 0x20 && u < 0x7F) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
        }
    }
    return out;
}

QByteArray RichDocument::toRtf(const QString& fontName, double fontSize) const
{
    const int halfPoints = int(std::lround(fontSize * 2));
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 " +
                     rtfEscaped(fontName) + ";}}\r\n\\viewkind4\\uc1";
    // The open last paragraph has no paragraph end; when empty it adds nothing.
    for (std::size_t i = 0; i < m_paragraphs.size(); ++i) {
        const RichParagraph& p = m_paragraphs[i];
        const bool last = i + 1 == m_paragraphs.size();
        if (last && p.runs.empty())
            break;
        out += "\\pard";
        for (int stop : p.tabStops)
            out += "\\tx" + QByteArray::number(stop);
        out += "\\f0\\fs" + QByteArray::number(halfPoints) + ' ';
        for (const RichRun& r : p.runs) {
            if (r.bold)
                out += "\\b ";
            out += rtfEscaped(r.text);
            if (r.bold)
                out += "\\b0 ";
        }
        if (!last)
            out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

} // namespace forms
