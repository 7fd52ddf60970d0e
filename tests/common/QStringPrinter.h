#pragma once

#include <QString>

#include <ostream>

// Readable failures: GoogleTest prints a QString as its text. Every file of one
// test program that compares QStrings includes this, so that all of them print
// the same way.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
