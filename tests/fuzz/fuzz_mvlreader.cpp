// "main.xml" texts through the own-format reader: first the repair pass alone, then a whole read
// into a real document model, as a folder document with one medium of each kind beside it.
// Neither crashes nor hangs; the repair never grows a text beyond a small multiple of its size
// and what it gives back repairs again; a read ends in exactly one outcome, a scene within the
// page cap or a failure that carries its errors.
#include "ReaderFuzzHarness.h"

#include <QQmlExtensionPlugin>
#include <QXmlStreamReader>

#include "MvMvlReader.h"
#include "MvMvlRepair.h"
#include "XEnvironment.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

// Attribute escaping is the largest growth a repaired text may show ("\"" becomes "&quot;").
constexpr qsizetype GrowthFactor = 6;
constexpr qsizetype GrowthSlack = 4096;

ReaderFuzzHarness *makeHarness()
{
    auto *harness = new ReaderFuzzHarness(
        "fuzz_mvlreader",
        {{"TypePolyline", "MVLPolylineModel"},
         {"TypeCalligraphy", "MVLCalligraphyModel"},
         {"TypePolygon", "MVLPolygonModel"},
         {"TypeLine", "MVLLineModel"},
         {"TypeRect", "MVLRectModel"},
         {"TypeOval", "MVLOvalModel"},
         {"TypeText", "MVLTextModel"},
         {"TypeVideo", "MVLVideoModel"},
         {"TypeImage", "MVLImageModel"},
         {"TypeMemo", "MVLMemoModel"},
         {"TypeAudio", "MVLAudioModel"},
         {"TypeBookmark", "MVLBookmarkModel"},
         {"TypeYoutube", "MVLYoutubeModel"},
         {"TypeSlides", "MVLImageSlidesModel"},
         {"TypeRevealer", "MVLRevealerModel"},
         {"TypeTable", "MVLTableModel"},
         {"TypeThreeD", "MVLThreeDModel"}},
        [] {
            // Link cards, slide documents and online videos are read too.
            XEnvironment::setVar(QStringLiteral("using.ziduvarovo"), true);
        });
    harness->writeDocumentFile(QStringLiteral("audios/sound.mp3"), "audio");
    harness->writeDocumentFile(QStringLiteral("videos/clip.mp4"), "video");
    harness->writeDocumentFile(QStringLiteral("models/m1/cube.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    harness->writeDocumentFile(QStringLiteral("models/m1/cube.mtl"), "newmtl white\n");
    return harness;
}

bool parses(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

void checkRepair(const QByteArray &input)
{
    QByteArray merged = input;
    MvMvlRepair::mergeSplitCharacters(merged);
    FuzzInput::require(merged.size() <= input.size(), "merging never grows the text");

    const QByteArray repaired = MvMvlRepair::prepare(QByteArray(input));
    if (repaired.isEmpty())
        return;
    FuzzInput::require(repaired.size() <= GrowthFactor * input.size() + GrowthSlack,
                       "repair stays within a small multiple of the input");
    if (parses(repaired))
        FuzzInput::require(!MvMvlRepair::prepare(QByteArray(repaired)).isEmpty(), "a repaired text repairs again");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReaderFuzzHarness &harness = ReaderFuzzHarness::instance(makeHarness);
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkRepair(input);
    harness.writeDocumentFile(QStringLiteral("main.xml"), input);
    harness.read<MvMvlReader>();
    return 0;
}
