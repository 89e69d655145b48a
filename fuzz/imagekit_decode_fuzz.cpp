// Any bytes as a picture file the user opens: decoded by the image kit, and
// what decodes goes the editor's way (grey copy, reduction, the phone's
// copies) and is written as a BMP that must read back at its size.

#include "fuzz/imagekit_fuzz.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    imagekit::CWinBmp picture;
    try {
        imagekit::decodeBytes(fuzzInputBytes(data, size), picture);
    } catch (const imagekit::CTextException&) {
        return 0;
    }
    if (picture.GetBitsPerPixel() != 32 || picture.GetWidth() < 1 || picture.GetHeight() < 1)
        __builtin_trap();
    if (!smallEnoughToGoOn(picture))
        return 0;
    imagekit::CWinBmp cut;
    cut.CreateCopy(picture);
    cut.ResizeBilinear(std::min(picture.GetWidth(), 101), std::min(picture.GetHeight(), 80));
    imagekit::CWinBmp grey;
    grey.CreateGrayscaleCopy(cut);
    for (const int bits : {1, 8, 32}) {
        imagekit::CWinBmp copy;
        copy.CreateCopy(bits == 32 ? picture : grey, bits);
        writtenAndReadBack(copy);
    }
    return 0;
}
