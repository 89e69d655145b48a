// Which card numbers a phone book's names take: "<n>.vcf" in any letter
// case, looked up once per number where the book's other names are known.

#include "platform/rlx/image_p.h"
#include "platform/system/regular_file.h"

#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>

namespace rlx::detail {

namespace {

// The number n is taken when "<n>.vcf" exists in any letter case: the
// phone's file system ignores case.
bool inAnyCase(int book, int32_t n)
{
    const QString stem = QString::number(n) + u'.';
    for (int variant = 0; variant < 8; ++variant) {
        QString name = stem;
        name += variant & 1 ? u'V' : u'v';
        name += variant & 2 ? u'C' : u'c';
        name += variant & 4 ? u'F' : u'f';
        if (checkFileAt(book, name) != FsStatus::Missing)
            return true;
    }
    return false;
}

// What this thread knows of the names in one image's phone book: the card
// numbers taken by names that differ from "<n>.vcf" in letter case only
// ("5.VCF"). Looking a number up in each of its eight letter cases costs
// more than the rest of a card's write; so those numbers are learnt from one
// listing. Stale once anyone else adds or removes a name in the book: a
// session of this system, on any thread or in any process, raises the
// image's change count past the one kept; another program changes the book
// folder's identity (its times) from the one kept as this thread's last
// session ended. This thread's own new name in another letter case drops it
// too.
struct KnownBook {
    bool valid = false;
    ImageId image;
    Fd folder;
    platform::FileIdentity identity; // the book folder's
    uint64_t count = 0;
    QSet<int32_t> otherCase;
    // Numbers looked up in each case since the book was last listed.
    int64_t lookups = 0;
};

// About 32 bytes of a folder's size per name; a book is listed again after
// one number was looked up in each case per 8 of its names.
constexpr int64_t kFolderBytesPerLookup = 256;

thread_local KnownBook knownBook;

// n for a name "<n>.vcf" in another letter case, else 0.
int32_t otherCaseNumber(QByteArrayView name)
{
    if (name.size() < 5 || name.size() > 9 || name.last(4).compare(".vcf", Qt::CaseInsensitive) != 0
        || name.endsWith(".vcf") || name.front() == '0')
        return 0;
    int32_t n = 0;
    for (const char c : name.first(name.size() - 4)) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n <= kLastFileNumber ? n : 0;
}

} // namespace

bool ImageSession::bookNamesKnown(int book, bool learn)
{
    if (m_bookNamesChecked)
        return true;
    KnownBook& known = knownBook;
    struct stat st {};
    if (::fstat(book, &st) != 0)
        return false;
    const platform::FileIdentity identity = platform::fileIdentity(st);
    if (known.valid && known.image == m_handles.id() && identity == known.identity && countNow() == known.count) {
        m_bookNamesChecked = true;
        return true;
    }
    known.valid = false;
    if (!learn)
        return false;
    // A listing costs far less than one look-up in each case per 8 names:
    // the book is listed again only after that many numbers were looked up
    // so, and a book another program keeps changing costs little more than
    // the look-ups (a folder's size grows with its names).
    if (known.lookups < st.st_size / kFolderBytesPerLookup) {
        ++known.lookups;
        return false;
    }
    known.lookups = 0;
    // The times are taken before the listing: a change while it runs makes
    // the next session list the book again.
    QList<QByteArray> names;
    if (!entryNamesAt(book, &names))
        return false;
    known.otherCase.clear();
    for (const QByteArray& name : names)
        if (const int32_t n = otherCaseNumber(name))
            known.otherCase.insert(n);
    known.folder = Fd(::fcntl(book, F_DUPFD_CLOEXEC, 0));
    if (!known.folder.valid())
        return false;
    known.image = m_handles.id();
    known.identity = identity;
    known.count = countNow();
    known.valid = true;
    m_bookNamesChecked = true;
    return true;
}

void ImageSession::keepBookNames(uint64_t countAfter)
{
    KnownBook& known = knownBook;
    if (!known.valid)
        return;
    // The session's own changes keep what is known unless it made a name in
    // another case; a session that did not check the book may only have
    // left it as it was.
    struct stat st {};
    const bool kept = countAfter != 0 && otherCaseCardNamesOnThisThread() == m_otherCaseNamesAtStart
                      && known.image == m_handles.id() && ::fstat(known.folder.get(), &st) == 0
                      && (m_bookNamesChecked || (platform::fileIdentity(st) == known.identity && countAfter - 1 == known.count));
    if (!kept) {
        known.valid = false;
        return;
    }
    known.identity = platform::fileIdentity(st);
    known.count = countAfter;
}

bool ImageSession::cardNumberInUse(int book, int32_t n)
{
    if (!bookNamesKnown(book, true))
        return inAnyCase(book, n);
    if (checkFileAt(book, QString::number(n) + QStringLiteral(".vcf")) != FsStatus::Missing)
        return true;
    // A name in another case may have gone since the book was listed.
    return knownBook.otherCase.contains(n) && inAnyCase(book, n);
}

} // namespace rlx::detail
