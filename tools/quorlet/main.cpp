// quorlet FILE: rewrites the version label "Version 1.0" (16-bit text) of
// FILE as "Update 1.1 ". The words after the program's name, joined by
// blanks, are the file's name exactly (quotes stay part of it). It shows
// nothing and always ends with 0.

#include "tools/quorlet/quorlet.h"

#include <QStringList>

int main(int argc, char* argv[])
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    return quorlet::run(words.join(u' '));
}
