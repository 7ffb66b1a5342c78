// content.xml texts read by the IWB reader into a real document model, as a folder document with
// one image beside it. The read never crashes, never hangs, and ends in exactly one outcome:
// a scene with at most the page cap, or a failure with at least one error.
#include "ReaderFuzzHarness.h"

#include <QQmlExtensionPlugin>

#include "MvIwbReader.h"

Q_IMPORT_QML_PLUGIN(Mirvale_ModelsPlugin)

namespace {

ReaderFuzzHarness *makeHarness()
{
    return new ReaderFuzzHarness("fuzz_iwbreader", {{"TypePolyline", "MVLPolylineModel"},
                                                    {"TypePolygon", "MVLPolygonModel"},
                                                    {"TypeLine", "MVLLineModel"},
                                                    {"TypeRect", "MVLRectModel"},
                                                    {"TypeOval", "MVLOvalModel"},
                                                    {"TypeText", "MVLTextModel"},
                                                    {"TypeVideo", "MVLVideoModel"},
                                                    {"TypeImage", "MVLImageModel"},
                                                    {"TypeAudio", "MVLAudioModel"}});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReaderFuzzHarness &harness = ReaderFuzzHarness::instance(makeHarness);
    harness.writeDocumentFile(QStringLiteral("content.xml"),
                              QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    harness.read<MvIwbReader>();
    return 0;
}
