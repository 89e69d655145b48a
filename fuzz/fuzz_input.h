#pragma once
// What every phone-text fuzz target needs first: boxes answered silently
// (once per process), and the input bytes as text.

#include "platform/msgbox/msgbox.h"

#include <QString>

#include <cstddef>
#include <cstdint>

inline QString fuzzInputText(const uint8_t* data, size_t size)
{
    static const bool silent = [] {
        msgbox::setSilent(true, [](const msgbox::Request&) {});
        return true;
    }();
    (void)silent;
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}
