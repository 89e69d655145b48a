#include "platform/forms/app_style.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <qdrawutil.h>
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

// A frame with a caption: the caption's place, widened by a small gap on
// each side; empty without a caption.
QRect AppStyle::captionGap(const QStyleOptionComplex* option, const QWidget* widget) const
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (!box || box->text.isEmpty() || !(box->subControls & SC_GroupBoxLabel))
        return {};
    return QProxyStyle::subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget).adjusted(-2, 0, 2, 0);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const
{
    const auto* box = control == CC_GroupBox ? qstyleoption_cast<const QStyleOptionGroupBox*>(option) : nullptr;
    if (!box || !(box->subControls & SC_GroupBoxFrame) || (box->features & QStyleOptionFrame::Flat)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // An etched line from the caption's middle (from the top without a
    // caption), left out where the caption stands; then the caption.
    const QRect gap = captionGap(option, widget);
    QRect line = option->rect;
    if (!gap.isEmpty())
        line.setTop(gap.center().y());
    painter->save();
    painter->setClipRegion(QRegion(option->rect).subtracted(gap));
    qDrawShadeRect(painter, line, option->palette, true, kFrameLinePixels / 2);
    painter->restore();
    QStyleOptionGroupBox rest = *box;
    rest.subControls &= ~SC_GroupBoxFrame;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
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
