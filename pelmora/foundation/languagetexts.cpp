/*
 * Keeps the program's texts in an array indexed by string id and supplies the built-in English
 * ones. The English table is compiled in as source text and parsed once, at the first call of
 * english(); useEnglish() then copies it into a table, while installEnglishLibrary() writes the
 * same source text to disk.
 */
#include "pelmora/foundation/languagetexts.h"

#include "platform/resources/resources.h"
#include "platform/system/paths.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const char kEnglishTable[] =
#include "english_texts.inc"
    ;

constexpr int kNeverRead[] = {456, 460, 462, 465, 467, 468, 472, 473, 475, 476, 479, 548, 725, 745, 746, 747,
                              748, 749, 750, 751, 752, 755, 756, 757, 758, 760, 762, 763, 834, 835, 913, 951};

} // namespace

int LanguageTextTable::slot(int id)
{
    // Two pairs of ids share one slot: 959 is turned into 948, which gives 948 - 449 = 499. Other
    // ids outside 449..972 give -1, which reads as empty and is ignored on writing.
    if (id == 959)
        id = 948;
    else if (id == 957)
        id = 956;
    return id >= First && id <= Last ? id - First : -1;
}

const QString& LanguageTextTable::operator[](int id) const
{
    static const QString none;
    const int s = slot(id);
    return s < 0 ? none : m_texts[static_cast<size_t>(s)];
}

void LanguageTextTable::set(int id, const QString& text)
{
    const int s = slot(id);
    if (s >= 0)
        m_texts[static_cast<size_t>(s)] = text;
}

void LanguageTextTable::clear()
{
    m_texts.fill(QString());
}

namespace LanguageTexts {

const std::vector<int>& variableIds()
{
    static const std::vector<int> ids = [] {
        std::vector<int> out;
        for (int id = LanguageTextTable::First; id <= LanguageTextTable::Last; ++id) {
            const bool never =
                std::find(std::begin(kNeverRead), std::end(kNeverRead), id) != std::end(kNeverRead);
            // Of the 524 ids in the range, 32 are never read and these five are left out as well,
            // so 487 remain.
            if (!never && id != 948 && id != 959 && id != 956 && id != 957 && id != 966)
                out.push_back(id);
        }
        return out;
    }();
    return ids;
}

const QHash<uint32_t, QString>& english()
{
    static const QHash<uint32_t, QString> table = [] {
        QHash<uint32_t, QString> t;
        resources::parseStringTable(QByteArray(kEnglishTable), t);
        return t;
    }();
    return table;
}

void useEnglish(LanguageTextTable& table)
{
    const auto& texts = english();
    for (auto it = texts.begin(); it != texts.end(); ++it)
        table.set(static_cast<int>(it.key()), it.value());
}

bool installEnglishLibrary(const QString& homeDir)
{
    const QString path = platform::mapPath(homeDir + QStringLiteral("\\Lng\\PLMRES0809.dll"));
    // An existing file counts as success whatever it contains, and is not overwritten.
    if (QFileInfo::exists(path))
        return true;
    return platform::writeFileAtomically(path, QByteArray(kEnglishTable));
}

} // namespace LanguageTexts
