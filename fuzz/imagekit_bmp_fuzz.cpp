// Any bytes as a BMP file (as the phone's picture arrives): decoded by the
// image kit, and whatever decodes is written again at 1, 8 and 32 bits and
// must read back pixel for pixel.

#include "fuzz/imagekit_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    imagekit::CWinBmp picture;
    try {
        imagekit::decodeBytes(fuzzInputBytes(data, size), picture, 32, "bmp");
    } catch (const imagekit::CTextException&) {
        return 0;
    }
    if (!smallEnoughToGoOn(picture))
        return 0;
    for (const int bits : {32, 8, 1}) {
        imagekit::CWinBmp copy;
        copy.CreateCopy(picture, bits);
        const imagekit::CWinBmp back = writtenAndReadBack(copy);
        for (int y = 0; y < copy.GetHeight(); ++y)
            for (int x = 0; x < copy.GetWidth(); ++x)
                if (back.GetPixelColor(x, y) != copy.GetPixelColor(x, y))
                    __builtin_trap();
    }
    return 0;
}
