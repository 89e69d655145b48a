/*
 * Registers itself as Qt's handler for one scheme; Qt calls the slot by its name "open", so the
 * two must match.
 */
#include "platform/forms/testing/url_catcher.h"

#include <QDesktopServices>

namespace forms::drive {

UrlCatcher::UrlCatcher(QString scheme) : m_scheme(std::move(scheme))
{
    QDesktopServices::setUrlHandler(m_scheme, this, "open");
}

UrlCatcher::~UrlCatcher()
{
    QDesktopServices::unsetUrlHandler(m_scheme);
}

void UrlCatcher::open(const QUrl& url)
{
    urls.append(url);
}

} // namespace forms::drive
