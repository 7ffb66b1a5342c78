#pragma once

#include <QFileInfo>
#include <QString>

#include <functional> // for function

class MvDocumentReader;
class MvDocumentWriter;
class QObject;

// The document formats the scene loader knows, how a file name maps to one, and the makers of
// their readers and writers. A format whose reader or writer is not built into the program has
// no maker, and the loader reports its files as unsupported.
//
// The makers are process-wide and used on the main thread; a test can put its own reader or
// writer in place of a format's with setReaderMaker()/setWriterMaker().
class MvDocumentFormats
{
public:
    MvDocumentFormats() = delete;

    enum Format {
        FormatNone,
        FormatIwb,       // ".iwb" archives and bare "content.xml" files
        FormatMvl,       // ".mirvale" archives and bare "main.xml" files (read only)
        FormatNotebook,  // ".notebook" archives
        FormatMsOffice,  // ".ppt" and ".pptx" presentations
        FormatFlipchart, // ".flipchart" archives
    };

    using ReaderMaker = std::function<MvDocumentReader *(QObject *parent)>;
    using WriterMaker = std::function<MvDocumentWriter *(QObject *parent)>;

    // Suffixes compare in lower case, file names exactly ("Content.xml" is no IWB document).
    static Format readerFormat(const QFileInfo &file);
    // Only archives and IWB's "content.xml" are written; a file named "main.xml" is not.
    static Format writerFormat(const QFileInfo &file);

    // A new reader or writer for the format, a child of `parent`; null when the program has
    // none for it.
    static MvDocumentReader *createReader(Format format, QObject *parent);
    static MvDocumentWriter *createWriter(Format format, QObject *parent);

    // Whether the program has a reader for the format (its files can be opened).
    static bool hasReader(Format format);

    // Replaces the maker of a format; an empty maker leaves the format without one.
    static void setReaderMaker(Format format, const ReaderMaker &maker);
    static void setWriterMaker(Format format, const WriterMaker &maker);
};
