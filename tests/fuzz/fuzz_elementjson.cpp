// Room messages from peers through the element codec: the bytes are parsed as JSON and every
// object inside, at any depth, is decoded both as an element and as a page. Decoding never
// crashes; what it gives holds only finite reals, media names inside the media folder, figure
// names that are plain names, and lists and texts within their caps.
#include "FuzzInput.h"
#include "OffscreenFuzzApp.h"

#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPolygonF>
#include <QRectF>
#include <QRegularExpression>
#include <QVariantMap>

#include <cmath>

#include "MvElementJson.h"
#include "MvSafePath.h"
#include "MvSvgValues.h"

namespace {

// Objects nested deeper than this are not looked into (QJsonDocument allows deep nesting).
constexpr int MaxDepth = 64;

// False for NaN as well as for both infinities, so one call covers each way a real can fail to be
// a number.
bool finite(double value)
{
    return std::isfinite(value);
}

// Judges a value by the type it was stored with. The key matters only for "text" and
// "dashPattern", and a value of a type not named here passes unchecked.
void checkValue(const QString &key, const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
        FuzzInput::require(finite(value.toDouble()), "reals are finite");
        return;
    case QMetaType::QPointF:
        FuzzInput::require(finite(value.toPointF().x()) && finite(value.toPointF().y()), "points are finite");
        return;
    case QMetaType::QRectF: {
        const QRectF r = value.toRectF();
        FuzzInput::require(finite(r.x()) && finite(r.y()) && finite(r.width()) && finite(r.height()),
                           "rectangles are finite");
        return;
    }
    case QMetaType::QPolygonF: {
        const QPolygonF points = value.value<QPolygonF>();
        // One entry above MaxListEntries is still accepted, here and for the number lists below.
        FuzzInput::require(points.size() <= MvSvgValues::MaxListEntries + 1, "point lists are capped");
        for (const QPointF &p : points)
            FuzzInput::require(finite(p.x()) && finite(p.y()), "polygon points are finite");
        return;
    }
    case QMetaType::QFont: {
        const int size = value.value<QFont>().pixelSize();
        // QFont reports a pixel size of -1 when its size was set in points or left at the default,
        // so -1 means no pixel size was given and is exempt from the range.
        FuzzInput::require(size == -1 || (size >= MvElementJson::MinFontPixelSize
                                          && size <= MvElementJson::MaxFontPixelSize),
                           "font sizes are clamped");
        return;
    }
    case QMetaType::QString:
        if (key == QLatin1String("text"))
            FuzzInput::require(value.toString().size() <= MvElementJson::MaxTextLength, "texts are capped");
        return;
    default:
        break;
    }
    // The list type gets its meta-type id at run time, so it cannot be a case label. Only values
    // that reach the default case get this far.
    if (value.metaType() == QMetaType::fromType<QList<qreal>>()) {
        const QList<qreal> reals = value.value<QList<qreal>>();
        FuzzInput::require(reals.size() <= MvSvgValues::MaxListEntries + 1, "number lists are capped");
        if (key == QLatin1String("dashPattern"))
            FuzzInput::require(reals.size() <= MvSvgValues::MaxDashEntries, "dash patterns are capped");
        for (const qreal r : reals)
            FuzzInput::require(finite(r), "number lists are finite");
    }
}

// A map without a file name passes. A missing type reads as 0 and so falls under the media rule.
void checkFileName(const QVariantMap &map)
{
    if (!map.contains(QStringLiteral("fileName")))
        return;
    const QString name = map.value(QStringLiteral("fileName")).toString();
    const int type = map.value(QStringLiteral("type")).toInt();
    // For this type the name has no folder part: "grid-2.svg" passes, while "Grid.svg" and
    // "images/grid.svg" abort the run.
    if (type == 10) {
        static const QRegularExpression figure(QStringLiteral("^[a-z0-9-]{1,32}\\.svg$"));
        FuzzInput::require(figure.match(name).hasMatch(), "figure names are plain names");
        return;
    }
    // Exactly one slash means directly in the folder: "images/a.png" passes, "images/x/a.png" does
    // not.
    FuzzInput::require(name.startsWith(QLatin1String("images/")) && name.count(u'/') == 1,
                       "media names lie in the media folder");
    // "images/.." would meet the prefix and slash tests, so the name must also come back from
    // cleanName unchanged.
    FuzzInput::require(MvSafePath::cleanName(name) == name, "media names are clean");
}

void checkMap(const QVariantMap &map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        checkValue(it.key(), it.value());
    checkFileName(map);
    // Compared only when both lists are present; either one alone is accepted.
    if (map.contains(QStringLiteral("radiuses")) && map.contains(QStringLiteral("polygonData")))
        FuzzInput::require(map.value(QStringLiteral("radiuses")).value<QList<qreal>>().size()
                               == map.value(QStringLiteral("polygonData")).value<QPolygonF>().size(),
                           "one radius per point");
}

// Arrays and objects each add a level: in {"a":[{}]} the outer object is at 0, the array at 1 and
// the inner object at 2. Depth 64 is still decoded, 65 is not, which bounds the recursion.
void decodeAll(const QJsonValue &value, int depth)
{
    if (depth > MaxDepth)
        return;
    if (value.isArray()) {
        for (const QJsonValue &entry : value.toArray())
            decodeAll(entry, depth + 1);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    // Both decoders get the same object whatever its type member says, so each also meets input
    // meant for the other.
    checkMap(applyElementJson(object));
    checkMap(applyPageJson(object));
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        decodeAll(it.value(), depth + 1);
}

} // namespace

// libFuzzer calls this once before the first input, so the application exists before decoding
// creates any font.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    OffscreenFuzzApp::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Bytes that do not parse give a null document, which is neither object nor array, so the
    // input ends without decoding.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject())
        decodeAll(document.object(), 0);
    else if (document.isArray())
        decodeAll(document.array(), 0);
    return 0;
}
