// Which card numbers a phone book's names take: "<n>.vcf" in any letter
// case, looked up once per number where the book's other names are known.

#include "platform/rlx/image_p.h"

#include <QSet>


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
// listing, kept under the thread's view of the image (imagelock_p.h): a
// change by anyone else that takes the lock ends it, and so does this
// thread's own new name in another letter case. A name that a program which
// takes no lock puts there is seen by the next listing.
struct KnownBook {
    bool valid = false;
    ImageId image;
    uint64_t view = 0;
    QSet<int32_t> otherCase;
};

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

// Whether the names of the book open as `book` are known under `view`; with
// `learn`, the book is listed where they are not.
bool bookNamesKnown(int book, ImageId image, uint64_t view, bool learn)
{
    KnownBook& known = knownBook;
    if (known.valid && view != 0 && known.image == image && known.view == view)
        return true;
    known.valid = false;
    if (!learn || view == 0)
        return false;
    QList<QByteArray> names;
    if (!entryNamesAt(book, &names))
        return false;
    known.otherCase.clear();
    for (const QByteArray& name : names)
        if (const int32_t n = otherCaseNumber(name))
            known.otherCase.insert(n);
    known.image = image;
    known.view = view;
    known.valid = true;
    return true;
}

} // namespace

void otherCaseCardNameMade()
{
    knownBook.valid = false;
}

bool ImageSession::cardNumberInUse(int book, int32_t n)
{
    if (!bookNamesKnown(book, m_lock.id(), m_lock.view(), true))
        return inAnyCase(book, n);
    if (checkFileAt(book, QString::number(n) + QStringLiteral(".vcf")) != FsStatus::Missing)
        return true;
    // A name in another case may have gone since the book was listed.
    return knownBook.otherCase.contains(n) && inAnyCase(book, n);
}

} // namespace rlx::detail
