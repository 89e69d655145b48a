#pragma once
// Inside the automatic sync: the progress window's texts and the guard that
// gives back the removal setting and clears the running mark on every way
// out of a run.

#include "pelmora/foundation/program_state.h"
#include "platform/rlx/rlx.h"

#include <QString>

#include <optional>

namespace AutoSync {

void progressOpen();
void progressText(const QString& text);
// Text `text`, a line break and "Please wait.".
void progressLine(int text);
// "AutoSync" directly followed by "Start", a line break and "Please wait.".
void progressStart();
// "AutoSync is synchronise entry: " and the number, with the second line
// when `withLine`.
void progressEntry(int written, bool withLine);
// False when the user cancelled.
bool progressState();
void progressQuit();
void busyCursor(bool busy);
// Names in the run's log how many of the store's entries (`left` of `kind`)
// a walk left off the phone because its `place` is full, holding `holds`
// `held`: a notice, not a failure (`proc` names the step).
void noteLeftOffPhone(int32_t left, const char* kind, const char* place, int32_t holds, const char* held,
                      const char* proc);
// Holds the phone for this run while another program's sync of it ends (as
// long as the user does not cancel, up to that limit); false, told as the
// error of `proc`, when that sync went on past the wait.
bool holdPhoneForRun(std::optional<rlx::ImageSyncHold>& hold, const char* proc);
// Marks a run as running with the automatic removal switched off; the
// destructor restores both whatever way the run ends, so that the settings
// saved afterwards keep the user's choice.
class RunningMark {
public:
    RunningMark()
    {
        ProgramState& p = prog();
        m_autodel = p.Autodel;
        p.Autodel = 0;
        p.SyncRemoveDone = 0;
        p.AutoSyncRunning = -1;
    }
    ~RunningMark() { end(); }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
    void end()
    {
        if (m_done)
            return;
        m_done = true;
        ProgramState& p = prog();
        p.Autodel = m_autodel;
        p.AutoSyncRunning = 0;
    }

private:
    int16_t m_autodel = 0;
    bool m_done = false;
};

} // namespace AutoSync
