#pragma once

#include <QByteArray>
#include <QString>

// Mends the damage that older writers left in "main.xml" so that the document parses, and
// gives the bytes to parse:
//  - a character outside the Basic Multilingual Plane written as two decimal references, one
//    per UTF-16 half ("&#55357;&#56832;"), becomes the character itself; a pair whose halves
//    do not form a surrogate pair stays as written (and then fails to parse);
//  - a "page" opened inside another element closes that element first, so a page written
//    inside another page becomes its sibling;
//  - "audio" is always written empty: whatever sits inside one moves behind it.
// Everything else is copied token by token. A document with declarations (a DTD subset) is
// refused: ours never have one, and entities or default attributes would let a small file grow
// without bound; so is a copy that grows far beyond what escaping explains. The work is one linear scan and one
// re-serialisation, on private buffers, so it may run on any thread.
class MvMvlRepair
{
public:
    MvMvlRepair() = delete;

    // The repaired bytes of the file at path, or empty bytes when the file is empty, cannot be
    // read, is larger than maxSize, or is not well-formed XML.
    static QByteArray prepareFile(const QString &path, qint64 maxSize);
    // The repaired bytes of a document held in memory (UTF-8), or empty bytes when it is empty
    // or not well-formed. Consumes the input to keep the peak memory low.
    static QByteArray prepare(QByteArray &&data);

    // Only the surrogate merge, in place on UTF-8 bytes.
    static void mergeSplitCharacters(QByteArray &data);
};
