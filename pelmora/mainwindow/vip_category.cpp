#include "pelmora/mainwindow/vip_category.h"

#include <QStringList>

namespace {

const QString kVip = QStringLiteral("VIP");

// The categories of the list, each without outer blanks.
QStringList split(const QString& categories)
{
    QStringList out;
    for (const QString& c : categories.split(QLatin1Char(';')))
        out << c.trimmed();
    return out;
}

} // namespace

namespace VipCategory {

QString add(const QString& categories)
{
    if (split(categories).contains(kVip))
        return categories;
    if (categories.trimmed().isEmpty())
        return kVip;
    return categories + QStringLiteral("; ") + kVip;
}

QString remove(const QString& categories)
{
    const QStringList parts = split(categories);
    const qsizetype at = parts.indexOf(kVip);
    if (at < 0)
        return categories;
    // Keep the text around the category as it stood.
    const QStringList raw = categories.split(QLatin1Char(';'));
    QStringList kept;
    for (qsizetype i = 0; i < raw.size(); ++i)
        if (i != at)
            kept << raw[i];
    QString out = kept.join(QLatin1Char(';'));
    return at == 0 ? out.trimmed() : out;
}

} // namespace VipCategory
