#pragma once
// Token helpers of the module Allgemein for structured vCard and vCalendar
// values.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <utility>

namespace Allgemein {

// Splits a structured value at its ";" separators; "\;" stays inside its
// field as ";". The empty text gives no element.
QStringList SplitESCStrings(const QString& text);

// The elements SplitESCStrings gives, found without copying the text; an
// element is made only when it is asked for. The text must outlive it.
class ESCElements {
public:
    explicit ESCElements(QStringView text);
    // The same on a text whose one element is then that text itself, shared.
    explicit ESCElements(const QString& text);
    qsizetype size() const { return m_bounds.size(); }
    // Element `index`; past the end, the empty text.
    QString at(qsizetype index) const;

private:
    QStringView m_text;
    const QString* m_whole = nullptr;
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 8> m_bounds; // begin, end
};

// Escapes every ";" as "\;" (also one already behind a "\"). A text with
// 32766 or more separators overflows (error 6, reported) and stays as it was.
void CheckSemicolonInToken(QString& text);

} // namespace Allgemein
