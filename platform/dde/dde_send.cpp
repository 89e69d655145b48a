// Sends one execute command to a source: dde_send <title|topic> <command>.
// Exit status 0 accepted, 1 refused, 2 no link.

#include "platform/dde/dde.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    switch (dde::execute(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]))) {
    case dde::ExecuteResult::Accepted: return 0;
    case dde::ExecuteResult::Refused: return 1;
    case dde::ExecuteResult::NoLink: break;
    }
    return 2;
}
