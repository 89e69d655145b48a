#pragma once
// Pictures and icons of the program's resources, found by name without
// regard to case. A name that is not there raises error 326.

#include <QImage>
#include <QPixmap>
#include <QString>

namespace forms::pictures {

enum class Kind { Bitmap, Icon, Cursor };

void add(const QString& name, const QImage& image, Kind kind = Kind::Bitmap);
// Every PNG, BMP, ICO and GIF file of the folder, named by its base name;
// icons are the .ico files. The count of pictures added.
int addFolder(const QString& folder);
bool has(const QString& name, Kind kind = Kind::Bitmap);
void clear();

QPixmap LoadResPicture(const QString& name, Kind kind = Kind::Bitmap);

} // namespace forms::pictures
