#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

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
// without bound; so is a copy that grows far beyond what escaping explains. The work is one
// linear scan and one re-serialisation, on private buffers, so it may run on any thread.
class MvMvlRepair
{
public:
    MvMvlRepair() = delete;

    // Repairs the file at path into output (open for writing); false when the file is empty,
    // cannot be read, is larger than maxSize, or is not well-formed XML, or output failed.
    // The file is read a chunk at a time as the copy is made, never held whole.
    static bool prepareFile(const QString &path, qint64 maxSize, QIODevice *output);
    // The repaired bytes of the file at path, or empty bytes when prepareFile() fails.
    static QByteArray prepareFile(const QString &path, qint64 maxSize);
    // Repairs a document held in memory (UTF-8) into output; false when it is empty or not
    // well-formed. Consumes the input to keep the peak memory low.
    static bool prepare(QByteArray &&data, QIODevice *output);
    // The repaired bytes of a document held in memory, or empty bytes when prepare() fails.
    static QByteArray prepare(QByteArray &&data);
    // Repairs the `size` bytes that `input` gives (a file, an archive entry unpacked as it is
    // read) into output as they arrive, so that the start of a large document reaches output
    // before the rest is read; false as for prepare(), and when input fails (then output never
    // holds the rest of the document).
    static bool prepare(QIODevice *input, qint64 size, QIODevice *output);

    // Only the surrogate merge, in place on UTF-8 bytes.
    static void mergeSplitCharacters(QByteArray &data);
    // The same over data[0, size) for a text that arrives in chunks: unless `atEnd`, the merge
    // stops where a pair could continue past `size`. Returns the length of the merged text and
    // sets *consumed to the bytes it took; data[*consumed, size), left as it was, goes before
    // the next chunk.
    static qsizetype mergeSplitCharacters(char *data, qsizetype size, bool atEnd, qsizetype *consumed);

private:
    // The repair itself, over text that is UTF-8 with its split references merged; `size` is
    // what the document's bytes numbered, to which the copy's growth is held.
    static bool repairText(QIODevice *text, qint64 size, QIODevice *output);
};
