#pragma once
// Catches the addresses the desktop is asked to open for one scheme while it
// lives, instead of starting a viewer.

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace forms::drive {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(QString scheme = QStringLiteral("file"));
    ~UrlCatcher() override;
    UrlCatcher(const UrlCatcher&) = delete;
    UrlCatcher& operator=(const UrlCatcher&) = delete;

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url);

private:
    QString m_scheme;
};

} // namespace forms::drive
