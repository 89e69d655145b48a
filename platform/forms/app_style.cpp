#include "platform/forms/app_style.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>

#include <map>

namespace forms {

namespace {

// The toolkit's own pictures of the extension arrows, one file per size.
const char* const kPictureFolder = ":/qt-project.org/styles/commonstyle/images";

// The icon from the files `stem`<size>.png of the toolkit's pictures, each
// read by the built-in PNG reader alone; null when there are none (another
// toolkit version), and the toolkit's style draws it as before.
QIcon iconFromPictures(const QString& stem)
{
    // "toolbar-ext-h-16.png" but not "toolbar-ext-h-rtl-16.png" for
    // "toolbar-ext-h-"; the smallest first, as the toolkit adds them.
    const QDir folder(QString::fromLatin1(kPictureFolder));
    std::map<int, QString> bySize;
    for (const QString& name : folder.entryList({stem + QStringLiteral("*.png")}, QDir::Files)) {
        bool sized = false;
        const int size = name.mid(stem.size()).chopped(4).toInt(&sized);
        if (sized)
            bySize.emplace(size, name);
    }
    QIcon icon;
    for (const auto& [size, name] : bySize) {
        QImageReader reader(folder.filePath(name), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        if (!picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

// As the toolkit's style decides it: the option's direction, else the application's.
bool rightToLeft(const QStyleOption* option)
{
    return option ? option->direction == Qt::RightToLeft : QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

} // namespace

QIcon AppStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    QString stem;
    if (which == SP_ToolBarHorizontalExtensionButton)
        stem = rightToLeft(option) ? QStringLiteral("toolbar-ext-h-rtl-") : QStringLiteral("toolbar-ext-h-");
    else if (which == SP_ToolBarVerticalExtensionButton)
        stem = QStringLiteral("toolbar-ext-v-");
    if (stem.isEmpty())
        return QProxyStyle::standardIcon(which, option, widget);
    // Made once per picture: every bar asks for its arrow. Never destroyed:
    // pictures must not outlive the application's end.
    static auto* icons = new std::map<QString, QIcon>;
    auto found = icons->find(stem);
    if (found == icons->end())
        found = icons->emplace(stem, iconFromPictures(stem)).first;
    return found->second.isNull() ? QProxyStyle::standardIcon(which, option, widget) : found->second;
}

void useAppStyle()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (dynamic_cast<AppStyle*>(QApplication::style()))
        return;
    // Over the style the application chose (or was told to use).
    QApplication::setStyle(new AppStyle(QStyleFactory::create(QApplication::style()->name())));
}

} // namespace forms
