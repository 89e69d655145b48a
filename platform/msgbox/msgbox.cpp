/*
 * Routes each call of MsgBox() to whoever answers it: the sink and the default button in a silent
 * run, otherwise the installed presenter or, without one, the console. What the setters install is
 * read afresh on every call, so a change counts from the next box on. ScriptedResponder is a
 * presenter that works through a queue of expected prompts and keeps a record of what it was
 * shown.
 */
#include "platform/msgbox/msgbox.h"

#include <atomic>
#include <cstdio>

namespace msgbox {
namespace {

class ConsolePresenter : public Presenter {
public:
    int present(const Request& r) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(r.title), qPrintable(r.prompt));
        return r.defaultAnswer();
    }
};

struct State {
    ConsolePresenter console;
    Presenter* presenter = nullptr;
    bool silent = false;
    std::function<void(const Request&)> sink;
    std::function<QString()> programTitle;
};

State& st()
{
    static State s;
    return s;
}

} // namespace

std::vector<int> Request::answers() const
{
    switch (buttons()) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

// The flag picks an index into answers(); an index past the last button falls back to the first.
// For example vbYesNo | vbDefaultButton2 is 260: its low bits give 4, the list is {vbYes, vbNo},
// and index 1 gives vbNo.
int Request::defaultAnswer() const
{
    const auto list = answers();
    std::size_t index = 0;
    if (style & vbDefaultButton3)
        index = 2;
    else if (style & vbDefaultButton2)
        index = 1;
    return index < list.size() ? list[index] : list.front();
}

namespace {
std::atomic<void (*)()> beforeWaiting{nullptr};
} // namespace

int MsgBox(const QString& prompt, int style, const QString& title)
{
    const Request request{prompt, style,
                          title.isEmpty() && st().programTitle ? st().programTitle() : title};
    if (st().silent) {
        if (st().sink)
            st().sink(request);
        return request.defaultAnswer();
    }
    // Loaded once into a local, so the pointer tested is the pointer called even if
    // setBeforeWaiting() runs meanwhile.
    if (void (*letGo)() = beforeWaiting.load(std::memory_order_acquire))
        letGo();
    Presenter* p = st().presenter ? st().presenter : &st().console;
    return p->present(request);
}

void setBeforeWaiting(void (*letGo)())
{
    beforeWaiting.store(letGo, std::memory_order_release);
}

void setProgramTitle(std::function<QString()> source)
{
    st().programTitle = std::move(source);
}

bool hasProgramTitle()
{
    return static_cast<bool>(st().programTitle);
}

// Only the pointer is kept, so the presenter must live until another one, or null, replaces it.
void setPresenter(Presenter* p)
{
    st().presenter = p;
}

Presenter* presenter()
{
    return st().presenter;
}

void setSilent(bool silent, std::function<void(const Request&)> sink)
{
    st().silent = silent;
    st().sink = std::move(sink);
}

bool isSilent()
{
    return st().silent;
}

void ScriptedResponder::expect(const QString& promptContains, int answer)
{
    m_script.push_back({promptContains, answer});
}

int ScriptedResponder::present(const Request& request)
{
    m_shown.push_back(request);
    if (!m_script.empty()) {
        // Copied because pop_front() destroys the entry. Only the front entry is tried, and a
        // mismatch leaves it there for a later box.
        const Expectation e = m_script.front();
        if (e.promptContains.isEmpty() || request.prompt.contains(e.promptContains)) {
            m_script.pop_front();
            return e.answer;
        }
    }
    m_unexpected.push_back(request);
    return request.defaultAnswer();
}

void ScriptedResponder::clear()
{
    m_script.clear();
    m_shown.clear();
    m_unexpected.clear();
}

} // namespace msgbox
