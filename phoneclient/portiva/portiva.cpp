#include "phoneclient/portiva/portiva.h"

#include "platform/com/object.h"
#include "platform/rlx/rlx.h"
#include "platform/system/cp1252.h"
#include "platform/system/paths.h"

#include <QRegularExpression>

#include <cstring>
#include <optional>

namespace {

// The program of a registration text (a program path, maybe quoted,
// maybe followed by arguments) and its arguments.
QStringList commandOf(const QString& registration)
{
    const QString text = registration.trimmed();
    if (text.startsWith(u'"')) {
        const qsizetype end = text.indexOf(u'"', 1);
        if (end > 0)
            return QStringList{text.mid(1, end - 1)} + text.mid(end + 1).split(u' ', Qt::SkipEmptyParts);
    }
    static const QRegularExpression program(QStringLiteral("^(.*?\\.exe)(\\s.*)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = program.match(text);
    if (m.hasMatch())
        return QStringList{m.captured(1)} + m.captured(2).split(u' ', Qt::SkipEmptyParts);
    return {text};
}

// The folder of the registered program: up to its last separator.
QString folderOf(const QString& registration)
{
    const QString program = commandOf(registration).value(0);
    const qsizetype separator = std::max(program.lastIndexOf(u'/'), program.lastIndexOf(u'\\'));
    return separator < 0 ? QString() : program.left(separator);
}

// The server program in a folder, as a path of this system.
QString programIn(const QString& folder)
{
    return platform::mapPath(folder + QStringLiteral("\\RLXServer.exe"));
}

// The port list of the server registered now; none when there is none.
std::optional<std::pair<int32_t, QString>> query(int32_t flags)
{
    com::CoInitialize(); // left initialised, as the caller's thread was
    com::ComPtr<com::IUnknown> unknown;
    if (com::Failed(com::CoCreateInstance(rlx::CLSID_RLXPorts, nullptr, com::CLSCTX_ALL, &unknown)) ||
        com::Failed(com::OleRun(unknown)))
        return std::nullopt;
    com::ComPtr<rlx::IRLXPorts> ports;
    if (com::Failed(com::QueryInterface(unknown, &ports)))
        return std::nullopt;
    unknown.reset();
    com::BSTR list;
    int32_t count = 0;
    if (com::Failed(ports->GetPortList(&list, flags, &count)))
        return std::nullopt;
    return std::make_pair(count, list);
}

// The answer for the caller: the list and its count, or "COM1" and 1.
std::pair<int32_t, QByteArray> commPorts(const QString& input, int32_t flags)
{
    const QList<com::CLSID> server{rlx::CLSID_ATCPhone, rlx::CLSID_RLXPorts, rlx::CLSID_RLXFileStore};
    const com::ClassTableSnapshot before = com::SnapshotClassTable({server.begin(), server.end()});
    QString previous = rlx::registeredProgram().value_or(QString());
    if (previous.size() > 260)
        previous.clear();

    QString folder;
    if (input == u"+")
        folder = previous.isEmpty() ? QString() : folderOf(previous);
    else
        folder = input;
    const auto fallback = std::make_pair(int32_t(1), QByteArray("COM1"));
    if (!folder.isEmpty() && rlx::runServerProgram({programIn(folder), QStringLiteral("-RegServer")}) <= 32)
        return fallback;

    const auto answer = query(flags);
    if (flags < 0 && !previous.isEmpty())
        rlx::runServerProgram(commandOf(previous) << QStringLiteral("-RegServer"));
    else if (!folder.isEmpty())
        rlx::runServerProgram({programIn(folder), QStringLiteral("-UnregServer")});
    // Whatever the commands did, the registration is the one found.
    com::RestoreClassTable(before);

    if (!answer || answer->first == 0)
        return fallback;
    return {answer->first, platform::toCp1252(answer->second)};
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t GetCommPorts(char* buffer, int32_t flags)
{
    if (!buffer)
        return 1;
    const auto [count, text] = commPorts(platform::fromCp1252(QByteArray(buffer)), flags);
    std::memcpy(buffer, text.constData(), static_cast<size_t>(text.size()) + 1);
    return count;
}

extern "C" __attribute__((visibility("default"))) int32_t GetCommPortsEx(char* buffer, int32_t size,
                                                                         int32_t flags)
{
    QByteArray input;
    if (buffer && size > 0)
        input = QByteArray(buffer, static_cast<qsizetype>(strnlen(buffer, static_cast<size_t>(size))));
    auto [count, text] = commPorts(platform::fromCp1252(input), flags);
    const int64_t needed = text.size() + 1;
    if (buffer && needed > size) {
        // The ports that fit whole, counted.
        const qsizetype cut = size > 0 ? text.lastIndexOf(';', size - 1) : -1;
        if (cut > 0) {
            text.truncate(cut);
            count = static_cast<int32_t>(text.count(';') + 1);
        }
    }
    if (!buffer || text.size() + 1 > size)
        return static_cast<int32_t>(-needed);
    std::memcpy(buffer, text.constData(), static_cast<size_t>(text.size()) + 1);
    return count;
}
