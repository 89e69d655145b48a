#pragma once
// The message-box service, with its style and answer codes (vbOKOnly,
// vbYes, ...).
//
// Every box of the program goes through MsgBox(). Who answers depends on the
// run: in a silent run the box is handed to the silent sink (the error log)
// and answered with its default button, so nothing ever blocks; otherwise a
// presenter answers it: a person through a real window (installed by the
// forms layer), or a test through the scripted responder.

#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace msgbox {

// Buttons (low bits of the style), icons and default-button flags.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;

// Answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

struct Request {
    QString prompt;
    int style = 0;
    QString title;

    int buttons() const { return style & 7; }
    int icon() const { return style & 0x70; }
    // The answer of the default button.
    int defaultAnswer() const;
    // The answers this box offers, in button order.
    std::vector<int> answers() const;
};

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual int present(const Request& request) = 0;
};

// Show a box and return the answer. A box given no title carries the
// program's title.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = {});

// Run on a box's thread before the box waits for its answer (not for a box
// of a silent run, which never waits): a layer above that holds something
// other programs wait for while the thread goes on (the phone image's lock
// a walk holds between its calls) lets it go here. Set once, by that layer.
void setBeforeWaiting(void (*letGo)());

// Where the program's title comes from (the program installs it at start-up;
// null: boxes without a title stay untitled).
void setProgramTitle(std::function<QString()> source);
bool hasProgramTitle();

// The presenter for interactive runs; null restores the console presenter
// (prints the box to stderr and answers with the default button).
void setPresenter(Presenter* presenter);
Presenter* presenter();

// Silent runs: boxes go to the sink and get their default answer.
void setSilent(bool silent, std::function<void(const Request&)> sink = {});
bool isSilent();

// Answers boxes from a script, in order. A box that the script does not
// expect is recorded as unexpected and answered with its default, so a test
// can fail on it.
class ScriptedResponder : public Presenter {
public:
    struct Expectation {
        QString promptContains; // empty: any prompt
        int answer = vbOK;
    };

    void expect(const QString& promptContains, int answer = vbOK);
    int present(const Request& request) override;

    const std::vector<Request>& shown() const { return m_shown; }
    const std::vector<Request>& unexpected() const { return m_unexpected; }
    std::size_t pending() const { return m_script.size(); }
    void clear();

private:
    std::deque<Expectation> m_script;
    std::vector<Request> m_shown;
    std::vector<Request> m_unexpected;
};

} // namespace msgbox
