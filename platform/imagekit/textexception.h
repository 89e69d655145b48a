#pragma once
// The kit's one error: a picture it cannot decode or write, or a size or
// range it will not make. Carries a text for the user or the log.

#include <QByteArray>
#include <QString>

#include <exception>

namespace imagekit {

class CTextException : public std::exception {
public:
    explicit CTextException(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}

    const QString& GetText() const { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

} // namespace imagekit
