/*
 * Turns pen strokes into text with zinnia, one character at a time. recognize() loads the model
 * through open(), has the strokes cut into clusters from left to right, and appends what
 * readCharacter() returns for each. Clusters hold indexes into the caller's stroke list, not
 * points, so both steps must get the same list. readCharacter() uses the loaded recogniser without
 * checking it, so open() has to succeed first.
 */
#include "MvZinniaRecognizer.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtDebug>

#include <zinnia.h>

namespace {

// Grown from one-pixel rectangles, so a single dot still has width and height 1. A stroke without
// points gives a null rectangle, by which characterClusters() knows to skip it.
QRect strokeBounds(const MvInkRecognizer::Stroke &stroke)
{
    QRect bounds;
    for (const QPoint &p : stroke.points)
        bounds |= QRect(p, QSize(1, 1));
    return bounds;
}

QRect clusterBounds(const QList<MvInkRecognizer::Stroke> &strokes, const QList<int> &cluster)
{
    QRect bounds;
    for (int index : cluster)
        bounds |= strokeBounds(strokes.at(index));
    return bounds;
}

} // namespace

QString MvZinniaRecognizer::defaultModelFolder()
{
    return QStringLiteral("/usr/share/tegaki/models/zinnia");
}

std::vector<std::unique_ptr<MvInkRecognizer>> MvZinniaRecognizer::installed(const QString &folder)
{
    std::vector<std::unique_ptr<MvInkRecognizer>> found;
    const QDir dir(folder);
    for (const QFileInfo &model : dir.entryInfoList({QStringLiteral("*.model")}, QDir::Files, QDir::Name)) {
        // The meta file names the language: "name = Japanese", "language = ja".
        const QSettings meta(dir.filePath(model.completeBaseName() + QStringLiteral(".meta")), QSettings::IniFormat);
        // A missing meta file reads as empty values, so its model is skipped below.
        const QString language = meta.value(QStringLiteral("language")).toString();
        const QString name = meta.value(QStringLiteral("name")).toString();
        if (language.isEmpty() || name.isEmpty())
            continue;
        found.push_back(std::make_unique<MvZinniaRecognizer>(model.absoluteFilePath(),
                                                             name + QStringLiteral(" (handwriting)"), language));
    }
    return found;
}

MvZinniaRecognizer::MvZinniaRecognizer(const QString &modelPath, const QString &name, const QString &language)
    : m_modelPath(modelPath), m_name(name), m_language(language)
{
}

MvZinniaRecognizer::~MvZinniaRecognizer() = default;

// A failed load is remembered in m_failed, so the warning is logged once and later calls return
// false without trying the file again.
bool MvZinniaRecognizer::open()
{
    if (m_recognizer)
        return true;
    if (m_failed)
        return false;
    std::unique_ptr<zinnia::Recognizer> recognizer(zinnia::Recognizer::create());
    if (!recognizer || !recognizer->open(QFile::encodeName(m_modelPath).constData())) {
        qWarning() << "[FAIL] handwriting model cannot be read:" << m_modelPath
                   << (recognizer ? recognizer->what() : "");
        m_failed = true;
        return false;
    }
    m_recognizer = std::move(recognizer);
    return true;
}

QString MvZinniaRecognizer::recognize(const QList<Stroke> &strokes)
{
    if (strokes.isEmpty() || !open())
        return {};
    QString text;
    for (const QList<int> &cluster : characterClusters(strokes))
        text += readCharacter(strokes, cluster);
    return text;
}

QList<QList<int>> MvZinniaRecognizer::characterClusters(const QList<Stroke> &strokes)
{
    struct Cluster
    {
        QList<int> strokes;
        QRect bounds;
    };
    QList<int> order;
    int lineTop = INT_MAX, lineBottom = INT_MIN;
    for (int i = 0; i < strokes.size(); ++i) {
        const QRect bounds = strokeBounds(strokes.at(i));
        if (bounds.isNull())
            continue;
        order.append(i);
        lineTop = std::min(lineTop, bounds.top());
        lineBottom = std::max(lineBottom, bounds.bottom());
    }
    // The loop below compares a stroke only with the last cluster. That is enough because strokes
    // come by left edge, so none can reach back over an earlier cluster. Equal edges keep writing
    // order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return strokeBounds(strokes.at(a)).left() < strokeBounds(strokes.at(b)).left();
    });
    // Strokes whose horizontal extents overlap belong to one character; neighbours that
    // together stay narrower than the line is high (a character of separate parts, like 川 or
    // 好) are joined as well.
    const int lineHeight = order.isEmpty() ? 0 : lineBottom - lineTop + 1;
    QList<Cluster> clusters;
    for (int index : order) {
        const QRect bounds = strokeBounds(strokes.at(index));
        if (!clusters.isEmpty()) {
            Cluster &last = clusters.last();
            const QRect joined = last.bounds | bounds;
            if (bounds.left() <= last.bounds.right() || joined.width() <= lineHeight * 11 / 10) {
                last.strokes.append(index);
                last.bounds = joined;
                continue;
            }
        }
        clusters.append({{index}, bounds});
    }
    QList<QList<int>> result;
    for (Cluster &cluster : clusters) {
        // The sort by left edge has mixed the indexes; ascending order is writing order again, in
        // which readCharacter() numbers the strokes.
        std::sort(cluster.strokes.begin(), cluster.strokes.end());
        result.append(cluster.strokes);
    }
    return result;
}

QString MvZinniaRecognizer::readCharacter(const QList<Stroke> &strokes, const QList<int> &cluster) const
{
    // The models are drawn in a square box: the character sits centred in a square a little
    // larger than its longer side.
    const QRect bounds = clusterBounds(strokes, cluster);
    // A 100 x 60 character gets a side of 122, and its points land at 12 to 111 across and 32 to
    // 91 down. The added 2 gives a lone dot a box of 3 with the dot in the middle.
    const int side = std::max(bounds.width(), bounds.height()) * 6 / 5 + 2;
    const QPoint origin = bounds.center() - QPoint(side / 2, side / 2);
    std::unique_ptr<zinnia::Character> character(zinnia::Character::create());
    character->set_width(size_t(side));
    character->set_height(size_t(side));
    size_t id = 0;
    for (int index : cluster) {
        for (const QPoint &p : strokes.at(index).points) {
            const QPoint local = p - origin;
            character->add(id, std::clamp(local.x(), 0, side), std::clamp(local.y(), 0, side));
        }
        // Ids count from 0 within the character, whatever the strokes' indexes in the list.
        ++id;
    }
    std::unique_ptr<zinnia::Result> result(m_recognizer->classify(*character, 1));
    if (!result || result->size() == 0)
        return {};
    return QString::fromUtf8(result->value(0));
}
