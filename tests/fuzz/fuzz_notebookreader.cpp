// Notebook files read by the notebook reader into a real document model. The input is the text
// of the manifest and of up to three pages, separated by NUL bytes; the target zips them with
// the archive class as "imsmanifest.xml", "page1.svg", "page2.svg" and "page3.svg" beside a
// small picture "images/pic.png", so that the fuzzer works on the manifest and the pages rather
// than on the zip layer (fuzz_archive's). The read never crashes, never hangs, never leaves the
// data folder, and ends in exactly one outcome.
#include "ReaderFuzzHarness.h"

#include <QBuffer>
#include <QImage>
#include <QQmlExtensionPlugin>
#include <QSaveFile>

#include "MvArchive.h"
#include "MvNotebookReader.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

ReaderFuzzHarness *makeHarness()
{
    return new ReaderFuzzHarness("fuzz_notebookreader", {{"TypePolyline", "MVLPolylineModel"},
                                                         {"TypePolygon", "MVLPolygonModel"},
                                                         {"TypeLine", "MVLLineModel"},
                                                         {"TypeOval", "MVLOvalModel"},
                                                         {"TypeText", "MVLTextModel"},
                                                         {"TypeImage", "MVLImageModel"},
                                                         {"TypeVectorImage", "MVLVectorImageModel"}});
}

QByteArray picture()
{
    static const QByteArray bytes = [] {
        QImage image(8, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }();
    return bytes;
}

bool writeNotebook(const QString &path, const QList<QByteArray> &parts)
{
    static const char *const names[] = {"imsmanifest.xml", "page1.svg", "page2.svg", "page3.svg"};
    QSaveFile file(path);
    MvArchive archive;
    if (!archive.openForWriting(&file))
        return false;
    for (qsizetype i = 0; i < parts.size() && i < 4; ++i)
        archive.addData(QLatin1String(names[i]), parts.at(i));
    archive.addData(QStringLiteral("images/pic.png"), picture());
    return archive.commit();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReaderFuzzHarness &harness = ReaderFuzzHarness::instance(makeHarness);
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = harness.folder + QStringLiteral("/input.notebook");
    FuzzInput::require(writeNotebook(path, input.split('\0')), "the notebook is written");
    harness.read<MvNotebookReader>(path);
    return 0;
}
