#include "pelmora/foundation/errorscode.h"

namespace ErrorsCode {
namespace {

struct State {
    Sink sink;
    std::vector<Report> reports;
};

State& st()
{
    static State s;
    return s;
}

} // namespace

void ErrorHandler(const vb::Error& error, const QString& modul, const QString& proc, const QString& extra)
{
    Report r{error, modul, proc, extra};
    st().reports.push_back(r);
    if (st().sink)
        st().sink(r);
}

void setSink(Sink sink)
{
    st().sink = std::move(sink);
}

const std::vector<Report>& reports()
{
    return st().reports;
}

void clearReports()
{
    st().reports.clear();
}

} // namespace ErrorsCode
