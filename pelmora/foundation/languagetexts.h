#pragma once
// LanguageTexts: every user-visible text of Pelmora, one variable per string
// id from 449 to 972, filled by SprachenStrings from the language library or
// with the built-in English texts.

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class LanguageTextTable {
public:
    static constexpr int First = 449;
    static constexpr int Last = 972;

    // The text of an id; empty before the first load and for ids that no
    // variable keeps. 959 names the variable of text 948/959 and 957 that of
    // text 956/957, like 948 and 956.
    const QString& operator[](int id) const;
    void set(int id, const QString& text);
    void clear();

private:
    static int slot(int id);
    std::array<QString, Last - First + 1> m_texts;
};

namespace LanguageTexts {

// The ids of the variables that a load fills from their own id: every id of
// 449..972 except the 32 that are never read, 948/959 and 956/957 (which
// are put together from two ids) and 966 (read and dropped).
const std::vector<int>& variableIds();
// The built-in English table, by id (all 492 ids a library must hold).
const QHash<uint32_t, QString>& english();
// Puts every built-in English text into `table`.
void useEnglish(LanguageTextTable& table);
// Writes the English table as the library `homeDir`\Lng\PLMRES0809.dll when
// that file is missing; false when it could not be written. The build also
// leaves a copy in <build>/Lng/PLMRES0809.dll.
bool installEnglishLibrary(const QString& homeDir);

} // namespace LanguageTexts
