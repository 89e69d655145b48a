// vCard: whether two phone numbers stand for the same number.

#include "pelmora/tables/vcard_phone.h"

namespace vCard {

QString PhoneNumberDigits(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    return digits;
}

bool ComparePhoneNumbers(const QString& first, const QString& second)
{
    // The same text (the common case) is told at once.
    if (first == second || first.compare(second, Qt::CaseInsensitive) == 0)
        return true;
    const QString a = PhoneNumberDigits(first);
    const QString b = PhoneNumberDigits(second);
    if (first.isEmpty() || second.isEmpty())
        return a.size() == b.size();
    // Two different texts without a digit ("n/a", "Fax") are no common number.
    if (a.isEmpty())
        return false;
    return a == b;
}

} // namespace vCard
