#pragma once

#include <QString>

// Room sequence numbers: decimal texts of any length. SNS FIFO numbers have up to 128 bits, so
// they are compared as unbounded decimals, never as 64-bit integers (a number above 2^64 would
// otherwise read as 0 and every later message would look old). A text that holds anything but
// digits counts as 0.
class MvSequenceNumber
{
public:
    MvSequenceNumber() = delete;

    // The number's canonical text: leading zeros dropped, "0" for zero and for non-numbers.
    static QString normalized(const QString &text);
    // -1, 0 or 1 as a is below, equal to or above b.
    static int compare(const QString &a, const QString &b);
    static bool isGreater(const QString &a, const QString &b);
    // Whether the text is a number above zero.
    static bool isPositive(const QString &text);
};
