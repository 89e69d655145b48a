/*
 * Answers a message box without waiting for anyone and logs the exchange to standard output.
 */
#include "host/app/boxes.h"

#include <cstdio>

namespace hostapp {

int ScriptBoxes::present(const msgbox::Request& request)
{
    int answer = request.defaultAnswer();
    // With 6 and 7 queued, the third box gets its own default.
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    QString prompt = request.prompt;
    prompt.replace(u'\n', QStringLiteral("\\n"));
    std::printf("box: [%s] %s\nanswer: %d\n", qPrintable(request.title), qPrintable(prompt), answer);
    // Without the flush, a piped reader would see the box only once the buffer fills.
    std::fflush(stdout);
    return answer;
}

} // namespace hostapp
