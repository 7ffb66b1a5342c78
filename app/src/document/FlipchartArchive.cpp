/*
 * Looks up the entries of an opened container by name and gives each out as a read-only device.
 * Entries stored plain are read through a window on one shared file; compressed ones are inflated
 * whole into memory, within a budget that lives outside the archive. entry() finds the record,
 * openEntry() picks the way, and inflateEntry() charges the budget.
 */
#include "FlipchartArchive.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

#include "MvArchive.h"
#include "MvFileWindow.h"

namespace {

// The bytes of Qt's compressed form after its length field, inflated within the budget. The
// length field is a claim of the file and is not used: the output grows as it is inflated.
bool inflateEntry(const QByteArray &stored, FlipchartInflateBudget *budget, QByteArray *out,
                  QString *error)
{
    if (!budget) {
        *error = QStringLiteral("compressed entries are not read here");
        return false;
    }
    if (stored.size() < 4) {
        *error = QStringLiteral("compressed entry too short");
        return false;
    }
    // The smaller of the entry's cap and what the import has left: with the default caps and 900
    // MiB used, that is 124 MiB.
    const qint64 room = qMin(budget->perEntry, budget->perImport - budget->used);
    if (!MvArchive::zlibInflate(QByteArrayView(stored).sliced(4), qMax<qint64>(room, 0), out, error))
        return false;
    budget->used += out->size();
    return true;
}

} // namespace

QStringList FlipchartArchive::entries(const QString &pattern) const
{
    if (pattern.isEmpty())
        return entryMap.keys();
    // The whole name must match, and * stops at a slash: *.in finds a.in but not b/a.in.
    const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern));
    QStringList names;
    for (auto it = entryMap.cbegin(); it != entryMap.cend(); ++it) {
        if (expression.match(it.key()).hasMatch())
            names.append(it.key());
    }
    return names;
}

// The pointer leads into entryMap and holds only while the map is unchanged.
const FlipchartEntry *FlipchartArchive::entry(const QString &name) const
{
    const auto it = entryMap.constFind(name);
    return it != entryMap.cend() ? &it.value() : nullptr;
}

std::unique_ptr<QIODevice> FlipchartArchive::openEntry(const QString &name, QString *error) const
{
    QString reason;
    const FlipchartEntry *found = entry(name);
    if (!found)
        return nullptr;
    if (!found->compressed) {
        if (!m_file)
            m_file = std::make_shared<QFile>(path);
        auto window = std::make_unique<MvFileWindow>(m_file, found->offset, found->size);
        window->setObjectName(name);
        if (!window->open(QIODevice::ReadOnly))
            return nullptr;
        return window;
    }
    // A stream cannot shrink its data much: one stored this large would expand past the cap.
    if (budget && found->size > budget->perEntry + (qint64(1) << 20)) {
        // With the default cap of 256 MiB this refuses entries stored in more than 257 MiB, before
        // reading them from the file.
        if (error)
            *error = QStringLiteral("compressed entry of %1 bytes is past the cap").arg(found->size);
        return nullptr;
    }
    QByteArray stored = found->data;
    if (stored.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(found->offset))
            return nullptr;
        stored = file.read(found->size);
        if (stored.size() != found->size)
            return nullptr;
    }
    auto buffer = std::make_unique<QBuffer>();
    QByteArray inflated;
    if (!inflateEntry(stored, budget, &inflated, &reason)) {
        if (error)
            *error = reason;
        return nullptr;
    }
    // Set before open(), because QBuffer ignores setData() once it is open.
    buffer->setData(inflated);
    buffer->setObjectName(name);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}
