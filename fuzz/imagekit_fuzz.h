#pragma once
// What the image kit's fuzz targets share.

#include "platform/imagekit/bmpencoder.h"
#include "platform/imagekit/decoder.h"
#include "platform/imagekit/winbmp.h"

#include <cstddef>
#include <cstdint>

inline QByteArray fuzzInputBytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Pictures of up to 1 M pixels go further; larger ones would slow the run.
inline bool smallEnoughToGoOn(const imagekit::CWinBmp& picture)
{
    return qint64(picture.GetWidth()) * picture.GetHeight() <= 1024 * 1024;
}

// The picture written as a BMP file and read again; it must read, at its
// size.
inline imagekit::CWinBmp writtenAndReadBack(const imagekit::CWinBmp& picture)
{
    imagekit::CWinBmp back;
    try {
        imagekit::decodeBytes(imagekit::encodeBmp(picture), back, 32, "bmp");
    } catch (const imagekit::CTextException&) {
        __builtin_trap();
    }
    if (back.GetWidth() != picture.GetWidth() || back.GetHeight() != picture.GetHeight())
        __builtin_trap();
    return back;
}
