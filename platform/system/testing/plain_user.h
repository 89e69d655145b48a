#pragma once
// Tests of files a user may not read or folders a user may not write run as
// root in CI, where the file modes stop nothing. These take root's right to
// pass over the modes away, so that the modes count as for any user: for
// the calling thread while a guard lives, or for a child process.

#include <QProcess>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

namespace systemtesting {

namespace detail {

inline constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

inline bool capabilities(__user_cap_data_struct (&data)[2], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

} // namespace detail

// While it lives, the calling thread checks file modes as a plain user does.
class PlainUserThread {
public:
    PlainUserThread()
    {
        m_saved = detail::capabilities(m_data, false);
        if (!m_saved)
            return;
        __user_cap_data_struct without[2] = {m_data[0], m_data[1]};
        for (int cap : detail::kOverrides)
            without[cap / 32].effective &= ~(1u << (cap % 32));
        detail::capabilities(without, true);
    }
    ~PlainUserThread()
    {
        if (m_saved)
            detail::capabilities(m_data, true);
    }
    PlainUserThread(const PlainUserThread&) = delete;
    PlainUserThread& operator=(const PlainUserThread&) = delete;

private:
    __user_cap_data_struct m_data[2] = {};
    bool m_saved = false;
};

// The process started next checks file modes as a plain user does (its
// children too).
inline void startAsPlainUser(QProcess& process)
{
    process.setChildProcessModifier([] {
        for (int cap : detail::kOverrides)
            ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    });
}

} // namespace systemtesting
