/*
 * Maps file names to formats and formats to the functions that make their readers and writers. The
 * makers sit in one process-wide pair of tables, filled with the built-in ones on first use and
 * guarded by a mutex. createReader() and createWriter() look a maker up and call it, while the
 * setters replace or remove one for later calls; objects already made are not affected.
 */
#include "MvDocumentFormats.h"

#include <QHash>
#include <QMutex>

#include "MvDocumentReader.h"
#include "MvDocumentWriter.h"
#include "MvFlipchartReader.h"
#include "MvIwbReader.h"
#include "MvIwbWriter.h"
#include "MvModule.h"
#include "MvMsOfficeReader.h"
#include "MvMvlReader.h"
#include "MvMvlWriter.h"
#include "MvNotebookReader.h"

namespace {

struct Makers
{
    QMutex mutex;
    QHash<int, MvDocumentFormats::ReaderMaker> readers;
    QHash<int, MvDocumentFormats::WriterMaker> writers;
};

// The readers and writers built into the program. The foreign readers still missing (notebook)
// register here once they exist; until then their files are reported as unsupported.
void registerBuiltInFormats(Makers &makers)
{
    makers.readers.insert(MvDocumentFormats::FormatIwb,
                          [](QObject *parent) -> MvDocumentReader * { return new MvIwbReader(parent); });
    makers.writers.insert(MvDocumentFormats::FormatIwb,
                          [](QObject *parent) -> MvDocumentWriter * { return new MvIwbWriter(parent); });
    makers.readers.insert(MvDocumentFormats::FormatMvl,
                          [](QObject *parent) -> MvDocumentReader * { return new MvMvlReader(parent); });
    makers.writers.insert(MvDocumentFormats::FormatMvl,
                          [](QObject *parent) -> MvDocumentWriter * { return new MvMvlWriter(parent); });
    // This format and the two below get a reader but no writer, so createWriter() gives null for
    // them unless setWriterMaker() adds one.
    makers.readers.insert(MvDocumentFormats::FormatNotebook,
                          [](QObject *parent) -> MvDocumentReader * { return new MvNotebookReader(parent); });
    makers.readers.insert(MvDocumentFormats::FormatFlipchart,
                          [](QObject *parent) -> MvDocumentReader * { return new MvFlipchartReader(parent); });
    makers.readers.insert(MvDocumentFormats::FormatMsOffice,
                          [](QObject *parent) -> MvDocumentReader * { return new MvMsOfficeReader(parent); });
}

Makers &makers()
{
    // Built once, on the first call, and filled before any caller can see it, so registering needs
    // no lock. It is never deleted, so it can still be used while other static objects are
    // destroyed at exit.
    static Makers *instance = [] {
        auto *m = new Makers;
        registerBuiltInFormats(*m);
        return m;
    }();
    return *instance;
}

} // namespace

MvDocumentFormats::Format MvDocumentFormats::readerFormat(const QFileInfo &file)
{
    // suffix() is what follows the last dot, so "lesson.v2.IWB" gives "iwb". The bare XML files
    // need the test by name, as their suffix is just "xml".
    const QString suffix = file.suffix().toLower();
    const QString name = file.fileName();
    if (suffix == QLatin1String("iwb") || name == QLatin1String("content.xml"))
        return FormatIwb;
    if (suffix == QLatin1String("mirvale") || name == QLatin1String("main.xml"))
        return FormatMvl;
    if (suffix == QLatin1String("notebook"))
        return FormatNotebook;
    if (suffix == QLatin1String("ppt") || suffix == QLatin1String("pptx"))
        return FormatMsOffice;
    if (suffix == QLatin1String("flipchart"))
        return FormatFlipchart;
    return FormatNone;
}

MvDocumentFormats::Format MvDocumentFormats::writerFormat(const QFileInfo &file)
{
    // Fewer names match than in readerFormat(): "lesson.pptx" gives FormatMsOffice there and
    // FormatNone here.
    const QString suffix = file.suffix().toLower();
    if (suffix == QLatin1String("iwb") || file.fileName() == QLatin1String("content.xml"))
        return FormatIwb;
    if (suffix == QLatin1String("mirvale"))
        return FormatMvl;
    return FormatNone;
}

MvDocumentReader *MvDocumentFormats::createReader(Format format, QObject *parent)
{
    Makers &m = makers();
    ReaderMaker maker;
    {
        QMutexLocker lock(&m.mutex);
        // value() gives an empty function for a format that is not in the table, and adds nothing
        // to it. The maker is copied out and called after the lock is released, because QMutex is
        // not recursive and a maker that came back to this class would deadlock.
        maker = m.readers.value(format);
    }
    return maker ? maker(parent) : nullptr;
}

MvDocumentWriter *MvDocumentFormats::createWriter(Format format, QObject *parent)
{
    Makers &m = makers();
    WriterMaker maker;
    {
        QMutexLocker lock(&m.mutex);
        maker = m.writers.value(format);
    }
    return maker ? maker(parent) : nullptr;
}

bool MvDocumentFormats::hasReader(Format format)
{
    Makers &m = makers();
    QMutexLocker lock(&m.mutex);
    // A missing maker comes back as an empty function, which converts to false.
    return static_cast<bool>(m.readers.value(format));
}

void MvDocumentFormats::setReaderMaker(Format format, const ReaderMaker &maker)
{
    Makers &m = makers();
    QMutexLocker lock(&m.mutex);
    // An empty maker is removed, not stored, so the table holds callable makers only.
    if (maker)
        m.readers.insert(format, maker);
    else
        m.readers.remove(format);
}

void MvDocumentFormats::setWriterMaker(Format format, const WriterMaker &maker)
{
    Makers &m = makers();
    QMutexLocker lock(&m.mutex);
    if (maker)
        m.writers.insert(format, maker);
    else
        m.writers.remove(format);
}
