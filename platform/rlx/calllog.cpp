// The server's call log: the newest calls of this process's objects.
//
// A sync makes a call for every file it reads, so the log holds thousands
// of calls for the whole run. They are kept compactly: the argument texts
// one after another in blocks that never move (one byte a character where
// the text is Latin-1, as a path nearly always is), each result name once,
// and a call as a small fixed record. A call then takes no heap block of its
// own and keeps none of its caller's alive.

#include "platform/rlx/rlx.h"
#include "platform/rlx/server_p.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace rlx {

namespace detail {

namespace {

// Argument texts, each where it was put until the blocks are let go.
class TextBlocks {
public:
    // Room for `size` bytes (none for none).
    char* take(size_t size)
    {
        if (size == 0)
            return nullptr;
        if (size > m_left) {
            const size_t block = std::max(size, kBlock);
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(block));
            m_free = m_blocks.back().get();
            m_left = block;
        }
        char* const at = m_free;
        m_free += size;
        m_left -= size;
        return at;
    }

private:
    // Small enough to come from the heap itself, not a mapping of its own.
    static constexpr size_t kBlock = 16 * 1024;

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    size_t m_left = 0;
};

enum : uint8_t { kQuoted = 1, kNumbered = 2, kWide = 4 };

struct LoggedCall {
    const char* method;
    const char* text; // in the log's text blocks: Latin-1, or UTF-16 where kWide
    qsizetype size;   // of the text, in characters
    int position;
    int32_t number;
    uint16_t result; // the log's result name
    uint8_t flags;
};

class CallLog {
public:
    void add(int position, const char* method, const LogArguments& arguments, const QString& resultName)
    {
        // Keeps the newest calls only, so a long run does not grow without end.
        constexpr size_t kKeep = 10000;
        if (m_calls.size() >= 2 * kKeep)
            keepNewest(kKeep);
        LoggedCall call{method, nullptr, 0, position, arguments.number.value_or(0), nameIndex(resultName),
                        uint8_t((arguments.quoted ? kQuoted : 0) | (arguments.number ? kNumbered : 0))};
        putText(&call, arguments.text);
        m_calls.push_back(call);
    }

    QStringList lines() const
    {
        QStringList out;
        out.reserve(static_cast<qsizetype>(m_calls.size()));
        for (const LoggedCall& call : m_calls) {
            LogArguments arguments(textOf(call));
            arguments.quoted = call.flags & kQuoted;
            if (call.flags & kNumbered)
                arguments.number = call.number;
            QString line = QString::number(call.position) + u' ' + QLatin1String(call.method);
            if (const QString words = arguments.words(); !words.isEmpty())
                line += u' ' + words;
            out << line + QStringLiteral(" -> ") + m_names[call.result];
        }
        return out;
    }

    void clear() { *this = CallLog(); }

private:
    uint16_t nameIndex(const QString& name)
    {
        // Nearly every call has the last call's result, whose name the
        // server hands out as the same shared text: known without a look-up.
        if (m_last < m_names.size() && name.constData() == m_names[m_last].constData()
            && name.size() == m_names[m_last].size())
            return m_last;
        const auto found = m_nameIndex.constFind(name);
        if (found != m_nameIndex.constEnd())
            return m_last = *found;
        // Fewer names than calls kept: the index fits.
        m_last = static_cast<uint16_t>(m_names.size());
        m_names << name;
        m_nameIndex.insert(name, m_last);
        return m_last;
    }

    void putText(LoggedCall* call, QStringView text)
    {
        // Taken as Latin-1 in one pass; a wider text (rare) is put again
        // whole, the narrow room left unused.
        const auto size = static_cast<size_t>(text.size());
        char* narrow = m_texts.take(size);
        char16_t seen = 0;
        for (size_t i = 0; i < size; ++i) {
            const char16_t c = text[static_cast<qsizetype>(i)].unicode();
            seen |= c;
            narrow[i] = static_cast<char>(c);
        }
        call->size = text.size();
        call->text = narrow;
        if (seen > 0xff) {
            call->flags |= kWide;
            char* const wide = m_texts.take(size * sizeof(char16_t));
            std::memcpy(wide, text.utf16(), size * sizeof(char16_t));
            call->text = wide;
        }
    }

    static QString textOf(const LoggedCall& call)
    {
        if (!(call.flags & kWide))
            return QString::fromLatin1(call.text, call.size);
        QString text(call.size, Qt::Uninitialized);
        std::memcpy(text.data(), call.text, static_cast<size_t>(call.size) * sizeof(char16_t));
        return text;
    }

    // Drops all but the newest `keep` calls, with the texts and names only
    // they held.
    void keepNewest(size_t keep)
    {
        CallLog kept;
        for (auto call = m_calls.end() - static_cast<std::ptrdiff_t>(keep); call != m_calls.end(); ++call) {
            LoggedCall copy = *call;
            copy.flags &= uint8_t(~kWide);
            copy.result = kept.nameIndex(m_names[call->result]);
            kept.putText(&copy, textOf(*call));
            kept.m_calls.push_back(copy);
        }
        *this = std::move(kept);
    }

    std::deque<LoggedCall> m_calls;
    TextBlocks m_texts;
    QStringList m_names;
    QHash<QString, uint16_t> m_nameIndex;
    uint16_t m_last = 0; // the name of the last call added
};

QMutex& logMutex()
{
    static QMutex mutex;
    return mutex;
}

CallLog& theLog()
{
    static CallLog log;
    return log;
}

} // namespace

QString LogArguments::words() const
{
    QString out = quoted ? detail::quoted(text) : text;
    if (number)
        out += u' ' + QString::number(*number);
    return out;
}

void logCall(int position, const char* method, LogArguments arguments, com::HRESULT result)
{
    const QString name = com::resultName(result);
    QMutexLocker guard(&logMutex());
    theLog().add(position, method, arguments, name);
}

} // namespace detail

QStringList callLog()
{
    QMutexLocker guard(&detail::logMutex());
    return detail::theLog().lines();
}

void clearCallLog()
{
    QMutexLocker guard(&detail::logMutex());
    detail::theLog().clear();
}

} // namespace rlx
