// The file store: "\telecom\..." paths on the phone image's telecom folder.

#include "platform/rlx/rlx.h"
#include "platform/rlx/server_p.h"
#include "platform/system/nocase.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace rlx::detail {

namespace {

const QString kRoot = QStringLiteral("\\telecom\\");
const QString kNewCard = QStringLiteral("new.vcf");
const com::HRESULT kPathNotFound = com::HResultFromWin32(3);

struct StorePath {
    QString folder; // relative to the image, lower case: "telecom/pb"
    QString name;   // the last component as given (a file name or a mask)
};

// What a name holds, as nameKinds finds it: characters refused anywhere
// (separators, drive colons, control characters, ".."), wildcards, and a
// backslash (the name is a path).
enum : unsigned char { kRefused = 1, kWildcard = 2, kBackslash = 4 };

constexpr std::array<unsigned char, 128> asciiKinds()
{
    std::array<unsigned char, 128> kinds{};
    // ASCII's control characters are those below the blank and DEL.
    for (int u = 0; u < 0x20; ++u)
        kinds[u] = kRefused;
    kinds[0x7f] = kRefused;
    kinds['/'] = kRefused;
    kinds[':'] = kRefused;
    kinds['*'] = kWildcard;
    kinds['?'] = kWildcard;
    kinds['\\'] = kBackslash;
    return kinds;
}

// One pass without a branch per ASCII character: every file a walk opens
// is looked at here.
unsigned nameKinds(QStringView c)
{
    static constexpr std::array<unsigned char, 128> kinds = asciiKinds();
    unsigned found = 0;
    unsigned dots = 0;
    char16_t before = 0;
    for (const QChar ch : c) {
        const char16_t u = ch.unicode();
        dots |= unsigned(u == u'.') & unsigned(before == u'.');
        before = u;
        if (u < 0x80)
            found |= kinds[u];
        else if (ch.category() == QChar::Other_Control)
            found |= kRefused;
    }
    return dots ? found | kRefused : found;
}

// A name never leaves its folder: no "..", separators, drive colons or
// control characters. Wildcards only where a mask is expected. A name ending
// in a dot or a blank is refused: the phone's file system drops them, so
// "info.log." would reach info.log and "1.vcf " the card 1.vcf. `kinds`:
// nameKinds(c), where the caller has it.
bool validComponent(QStringView c, bool allowWildcards, std::optional<unsigned> kinds = std::nullopt)
{
    if (c.isEmpty() || c == u"." || c.endsWith(u'.') || c.endsWith(u' '))
        return false;
    const unsigned refused = allowWildcards ? kRefused : kRefused | kWildcard;
    return ((kinds ? *kinds : nameKinds(c)) & refused) == 0;
}

std::optional<StorePath> parsePath(const QString& path, bool mask)
{
    if (!platform::startsWithNoCase(path, kRoot))
        return std::nullopt;
    const QStringView rest = QStringView(path).sliced(kRoot.size());
    const qsizetype last = rest.lastIndexOf(u'\\');
    StorePath out;
    out.folder = QStringLiteral("telecom");
    out.folder.reserve(out.folder.size() + std::max<qsizetype>(last, 0) + 1);
    for (qsizetype from = 0; from <= last;) {
        const qsizetype end = rest.indexOf(u'\\', from);
        const QStringView part = rest.sliced(from, end - from);
        if (!validComponent(part, false))
            return std::nullopt;
        out.folder += u'/';
        // Lower case in place where the part is ASCII, as nearly every one is.
        bool ascii = true;
        for (const QChar c : part)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            for (const QChar c : part)
                out.folder += c.unicode() >= u'A' && c.unicode() <= u'Z' ? QChar(c.unicode() + 32) : c;
        } else {
            out.folder += part.toString().toLower();
        }
        from = end + 1;
    }
    const QStringView name = rest.sliced(last + 1);
    if (!validComponent(name, mask))
        return std::nullopt;
    out.name = name.toString();
    return out;
}

// The folder part of the last path parsed, as given ("\\telecom\\pb\\")
// and as parsed: a walk names one folder in every call.
struct ParsedFolder {
    QString given;
    QString folder;
};

// parsePath's folder of `path`, with the folder part taken from `last`
// where the path begins with it and only a name follows; null where the
// path is refused. `name` gets the path's last component, a view into it:
// a walk opens thousands of files without a copy of each name.
const QString* parseFolderAfter(const QString& path, bool mask, ParsedFolder* last, QStringView* name)
{
    if (!last->given.isEmpty() && path.size() > last->given.size()
        && QStringView(path).first(last->given.size()) == last->given) {
        // A name without a backslash follows: the folder is the last one.
        const QStringView rest = QStringView(path).sliced(last->given.size());
        if (const unsigned kinds = nameKinds(rest); !(kinds & kBackslash)) {
            *name = rest;
            return validComponent(rest, mask, kinds) ? &last->folder : nullptr;
        }
    }
    const std::optional<StorePath> parsed = parsePath(path, mask);
    if (!parsed)
        return nullptr;
    last->given = path.left(path.lastIndexOf(u'\\') + 1);
    last->folder = parsed->folder;
    // The part after the last backslash, as parsePath took it.
    *name = QStringView(path).sliced(last->given.size());
    return &last->folder;
}

// A phone-book entry: counted in info.log's TOTAL-RECORDS.
bool isCard(const StorePath& p)
{
    return p.folder == kBookFolder && wildcardMatch(QStringLiteral("*.vcf"), p.name);
}

// A parsed path's folder in the image, which must exist and be no link.
HRESULT openFolderOf(ImageSession& s, const StorePath& p, Fd* folder)
{
    FsStatus status = FsStatus::Failed;
    *folder = s.folder(p.folder, &status);
    return resultOf(status, kPathNotFound);
}

// A path's folder in the image, which must exist and be no link.
HRESULT locate(ImageSession& s, const QString& path, bool mask, StorePath* p, Fd* folder)
{
    const auto parsed = parsePath(path, mask);
    if (!parsed)
        return com::E_INVALIDARG;
    *p = *parsed;
    return openFolderOf(s, *p, folder);
}

class FileStore final : public IRLXFileStore, private ServerObject {
public:
    FileStore(const Served& served, std::optional<int32_t> generation) : ServerObject(served, generation) {}

    HRESULT DeleteFile(const BSTR& path) override
    {
        return call(12, "DeleteFile", LogArguments::quotedPath(path), fault(path), [&](ImageSession& s) {
            StorePath p;
            Fd folder;
            if (const HRESULT r = locate(s, path, false, &p, &folder); r != com::S_OK)
                return r;
            if (p.name.compare(kInfoName, Qt::CaseInsensitive) == 0)
                return com::E_ACCESSDENIED;
            const QString name = matchNameAt(folder.get(), p.name);
            if (const FsStatus there = checkFileAt(folder.get(), name); there != FsStatus::Ok)
                return resultOf(there, com::HRESULT_FILE_NOT_FOUND);
            const auto remove = [&] {
                return removeAt(folder.get(), name) == FsStatus::Ok ? com::S_OK : com::E_ACCESSDENIED;
            };
            if (!isCard(p))
                return remove();
            BookInfo info;
            if (const FsStatus read = s.readBookInfo(&info); read != FsStatus::Ok)
                return resultOf(read, code::PHONEFAILURE);
            info.total = std::max(0, info.total - 1);
            return s.changeBook(folder.get(), info, remove, [] {});
        });
    }

    HRESULT ListFiles(const BSTR& folderAndMask, int32_t flags, com::VARIANT* list) override
    {
        return call(15, "ListFiles", LogArguments::quotedPath(folderAndMask, flags),
                    fault(folderAndMask), [&](ImageSession& s) {
                        if (!list)
                            return com::E_POINTER;
                        StorePath p;
                        Fd folder;
                        if (const HRESULT r = locate(s, folderAndMask, true, &p, &folder); r != com::S_OK)
                            return r;
                        QStringList names;
                        if (!p.name.contains(u'*') && !p.name.contains(u'?')) {
                            // One name asked for: looked up, not listed, so
                            // that a check after each write stays cheap in a
                            // full phone book.
                            QString name = p.name;
                            FsStatus there = checkFileAt(folder.get(), name);
                            if (there == FsStatus::Missing) {
                                name = matchNameAt(folder.get(), p.name);
                                there = checkFileAt(folder.get(), name);
                            }
                            if (!name.startsWith(u'.') && there == FsStatus::Ok)
                                names << name;
                        } else {
                            // A link, a folder or a pipe is listed as the
                            // phone holds it, so that a reader can name what
                            // it cannot open. Names only: nothing is asked of
                            // each file.
                            for (const QString& name : filesAt(folder.get(), true, true))
                                if (wildcardMatch(p.name, name))
                                    names << name;
                        }
                        return fillList(names, list);
                    });
    }

    HRESULT OpenFile(const BSTR& path, com::ComPtr<com::IStream>* file) override
    {
        return call(16, "OpenFile", LogArguments::quotedPath(path), fault(path), [&](ImageSession& s) {
            if (!file)
                return com::E_POINTER;
            QStringView name;
            const QString* where = parseFolderAfter(path, false, &m_lastFolder, &name);
            if (!where)
                return com::E_INVALIDARG;
            // info.log, once read, is kept while the lock stays taken.
            std::optional<QByteArray>& info = s.keptInfo();
            const bool isInfo = name == kInfoName && *where == kBookFolder;
            if (isInfo && info) {
                *file = com::streamFromBytes(*info);
                return com::S_OK;
            }
            // A walk reads many files of one folder: it is opened once.
            FsStatus there = FsStatus::Failed;
            const int folder = s.readingFolder(*where, &there);
            if (there != FsStatus::Ok)
                return resultOf(there, kPathNotFound);
            // The bytes go into the array of the last file read, which the
            // caller has let go of by now: a walk allocates none per file.
            QByteArray& bytes = m_read;
            FsStatus read = readAt(folder, name, &bytes);
            if (read == FsStatus::Ok && isInfo)
                info = bytes;
            // The name in another letter case only where the name itself is missing.
            if (read == FsStatus::Missing)
                read = readAt(folder, matchNameAt(folder, name.toString()), &bytes);
            // A folder or a pipe is there but is no file to open.
            if (read == FsStatus::NotAFile)
                return com::E_ACCESSDENIED;
            if (read != FsStatus::Ok)
                return resultOf(read, com::HRESULT_FILE_NOT_FOUND);
            *file = com::streamFromBytes(bytes);
            return com::S_OK;
        });
    }

    HRESULT WriteFile(const BSTR& path, const com::VARIANT& bytes, int32_t flags) override
    {
        const QString args = QStringLiteral("%1 %2 %3").arg(quoted(path), describe(bytes)).arg(flags);
        return call(21, "WriteFile", args, fault(path), [&](ImageSession& s) {
            StorePath p;
            Fd folder;
            if (const HRESULT r = locate(s, path, false, &p, &folder); r != com::S_OK)
                return r;
            QByteArray data;
            if (!com::bytesFromVariant(bytes, &data))
                return com::E_INVALIDARG;
            // The phone keeps info.log itself.
            if (p.name.compare(kInfoName, Qt::CaseInsensitive) == 0)
                return com::E_ACCESSDENIED;
            if (p.folder == kBookFolder && p.name.compare(kNewCard, Qt::CaseInsensitive) == 0)
                return s.storeNewCard(data, nullptr, folder.get());
            const QString name = matchNameAt(folder.get(), p.name);
            const FsStatus there = checkFileAt(folder.get(), name);
            if (there == FsStatus::Link || there == FsStatus::NotAFile)
                return com::E_ACCESSDENIED;
            const auto write = [&] {
                const FsStatus written = there == FsStatus::Missing && isCard(p)
                                             ? s.writeNewEntry(folder.get(), name, data)
                                             : s.writeAt(folder.get(), name, data, there == FsStatus::Missing);
                return written == FsStatus::Ok ? com::S_OK : com::E_ACCESSDENIED;
            };
            // A new card counts; replacing one needs no place.
            if (!isCard(p) || there == FsStatus::Ok)
                return write();
            BookInfo info;
            if (const FsStatus read = s.readBookInfo(&info); read != FsStatus::Ok)
                return resultOf(read, code::PHONEFAILURE);
            if (info.total >= info.maximum)
                return code::MEMORYFULL;
            info.total += 1;
            return s.changeBook(folder.get(), info, write, [&] { removeAt(folder.get(), name); });
        });
    }

private:
    static FaultCall fault(const QString& path) { return {std::nullopt, path}; }

    ParsedFolder m_lastFolder; // of the last file opened
    QByteArray m_read;         // the bytes of the last file opened

    // Rows in dimension 1, one column in dimension 2: the name.
    static HRESULT fillList(const QStringList& names, com::VARIANT* list)
    {
        const com::SAFEARRAYBOUND bounds[2] = {{static_cast<uint32_t>(names.size()), 0}, {1, 0}};
        com::SAFEARRAY* array = com::SafeArrayCreate(com::VT_VARIANT, 2, bounds);
        if (!array)
            return com::E_OUTOFMEMORY;
        for (int32_t row = 0; row < names.size(); ++row) {
            const com::VARIANT name = com::variantFromBstr(names[row]);
            const int32_t nameAt[2] = {row, 0};
            if (com::Failed(com::SafeArrayPutElement(array, nameAt, &name))) {
                com::SafeArrayDestroy(array);
                return com::E_FAIL;
            }
        }
        // An output that can't be cleared (an array in use) is left alone.
        if (const HRESULT r = com::VariantClear(list); com::Failed(r)) {
            com::SafeArrayDestroy(array);
            return r;
        }
        list->vt = com::VT_ARRAY | com::VT_VARIANT;
        list->parray = array;
        return com::S_OK;
    }
};

} // namespace

com::ComPtr<com::IUnknown> newFileStore(const Served& served, std::optional<int32_t> generation)
{
    return std::make_shared<FileStore>(served, generation);
}

} // namespace rlx::detail
