#include "platform/forms/richtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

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
    ++m_revision;
}

void RichDocument::setTabStops(std::vector<int> twips)
{
    m_paragraphs.back().tabStops = std::move(twips);
    ++m_revision;
}

void RichDocument::breakParagraph()
{
    RichParagraph next;
    next.tabStops = m_paragraphs.back().tabStops;
    m_paragraphs.push_back(std::move(next));
}

void RichDocument::append(const QString& text)
{
    if (text.isEmpty())
        return;
    ++m_revision;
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

namespace {

// The longest form of one UTF-16 unit: "\u-32768?".
constexpr qsizetype kMaxEscapedUnit = 9;

// Writes the units [from, to) as rtfEscaped does at `out`, which has room for
// kMaxEscapedUnit bytes per unit; returns the end of what it wrote.
char* writeEscaped(char* out, const QChar* from, const QChar* to)
{
    for (; from != to; ++from) {
        const char16_t u = from->unicode();
        if (u >= 0x20 && u < 0x7F) {
            if (u == u'\\' || u == u'{' || u == u'}')
                *out++ = '\\';
            *out++ = char(u);
        } else if (u == u'\t') {
            std::memcpy(out, "\\tab ", 5);
            out += 5;
        } else if (u != u'\r' && u != u'\n') {
            *out++ = '\\';
            *out++ = 'u';
            out = std::to_chars(out, out + 6, int(int16_t(u))).ptr;
            *out++ = '?';
        }
    }
    return out;
}

// The RTF bytes as they are written: room is made for each piece before it
// is written in place, so that no piece is copied twice.
class RtfBytes {
public:
    char* room(qsizetype n)
    {
        if (m_size + n > m_bytes.size())
            m_bytes.resize(std::max(m_bytes.size() * 2, m_size + n));
        return m_bytes.data() + m_size;
    }
    void wrote(char* end) { m_size = end - m_bytes.data(); }
    void add(const char* bytes, qsizetype n)
    {
        char* at = room(n);
        std::memcpy(at, bytes, size_t(n));
        wrote(at + n);
    }
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    template <std::size_t N> void add(const char (&literal)[N]) { add(literal, qsizetype(N - 1)); }
    void addEscaped(const QString& text)
    {
        wrote(writeEscaped(room(text.size() * kMaxEscapedUnit), text.constData(), text.constData() + text.size()));
    }
    QByteArray take()
    {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qsizetype m_size = 0;
};

} // namespace

QByteArray rtfEscaped(const QString& text)
{
    RtfBytes out;
    out.addEscaped(text);
    return out.take();
}

QByteArray RichDocument::toRtf(const QString& fontName, double fontSize) const
{
    const int halfPoints = int(std::lround(fontSize * 2));
    RtfBytes out;
    out.add("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 ");
    out.addEscaped(fontName);
    out.add(";}}\r\n\\viewkind4\\uc1");
    // A paragraph's opening: its stops and the font; the same for a run of
    // paragraphs with the same stops, so made once for them.
    QByteArray opening;
    const std::vector<int>* openingStops = nullptr;
    // The open last paragraph has no paragraph end; when empty it adds nothing.
    for (std::size_t i = 0; i < m_paragraphs.size(); ++i) {
        const RichParagraph& p = m_paragraphs[i];
        const bool last = i + 1 == m_paragraphs.size();
        if (last && p.runs.empty())
            break;
        if (!openingStops || *openingStops != p.tabStops) {
            opening = "\\pard";
            for (int stop : p.tabStops)
                opening += "\\tx" + QByteArray::number(stop);
            opening += "\\f0\\fs" + QByteArray::number(halfPoints) + ' ';
            openingStops = &p.tabStops;
        }
        out.add(opening);
        for (const RichRun& r : p.runs) {
            if (r.bold)
                out.add("\\b ");
            out.addEscaped(r.text);
            if (r.bold)
                out.add("\\b0 ");
        }
        if (!last)
            out.add("\\par\r\n");
    }
    out.add("}\r\n");
    return out.take();
}

} // namespace forms
