/*
 * Stores images in one map per kind, keyed by upper-cased name, and turns them into pixmaps only
 * when they are loaded.
 */
#include "platform/forms/pictures.h"

#include "platform/errors/vberror.h"
#include "platform/forms/screen.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace forms::pictures {
namespace {

std::map<QString, QImage>& store(Kind kind)
{
    static std::map<QString, QImage> maps[3];
    // The kind's value is the index, so a new Kind needs a larger array.
    return maps[int(kind)];
}

} // namespace

void add(const QString& name, const QImage& image, Kind kind)
{
    store(kind)[name.toUpper()] = image;
}

int addFolder(const QString& folder)
{
    int added = 0;
    const QDir dir(folder);
    const auto files = dir.entryInfoList({"*.png", "*.bmp", "*.ico", "*.gif", "*.PNG", "*.BMP", "*.ICO", "*.GIF"},
                                         QDir::Files);
    for (const QFileInfo& f : files) {
        QImage image(f.absoluteFilePath());
        // Files that do not decode are skipped and not counted.
        if (image.isNull())
            continue;
        const bool icon = f.suffix().compare(QStringLiteral("ico"), Qt::CaseInsensitive) == 0;
        // Only the last suffix is dropped: "a.b.png" becomes "A.B". "x.png" and "x.bmp" share a
        // key, so the later replaces the earlier, yet both count.
        add(f.completeBaseName(), image, icon ? Kind::Icon : Kind::Bitmap);
        ++added;
    }
    return added;
}

bool has(const QString& name, Kind kind)
{
    return store(kind).count(name.toUpper()) != 0;
}

void clear()
{
    for (Kind k : {Kind::Bitmap, Kind::Icon, Kind::Cursor})
        store(k).clear();
}

QPixmap LoadResPicture(const QString& name, Kind kind)
{
    const auto& m = store(kind);
    const auto it = m.find(name.toUpper());
    if (it == m.end())
        vb::Raise(326, QStringLiteral("LoadResPicture"),
                  QStringLiteral("Resource with identifier '%1' not found").arg(name));
    // A QPixmap needs the GUI application to exist; a QImage does not, so pictures can be added
    // earlier.
    ensureApplication();
    return QPixmap::fromImage(it->second);
}

} // namespace forms::pictures
