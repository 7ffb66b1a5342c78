/*
 * Holds a 3D item's file references and orientation. The URL and the orientation each have a
 * setter that registers the change and an apply function that writes the member, emits the signal
 * and bumps the revision. Applying a URL can also clear the file name, which ties those two
 * properties together and matters for the order in which a copy is made.
 */
#include "MvThreeDModel.h"

#include <cmath> // for isfinite

#include <QtDebug>

#include "MvMediaSuffix.h"
#include "MvUndoable.h"

namespace {

// Compares components, not orientations: (1, 0, 0, 0) and (-1, 0, 0, 0) describe the same turn but
// count as different. A NaN equals nothing, itself included, so it is left for the finite check to
// reject.
bool exactlyEqual(const QQuaternion &a, const QQuaternion &b)
{
    return a.scalar() == b.scalar() && a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
}

bool isFinite(const QQuaternion &q)
{
    return std::isfinite(q.scalar()) && std::isfinite(q.x()) && std::isfinite(q.y())
        && std::isfinite(q.z());
}

} // namespace

MvThreeDModel::MvThreeDModel(QObject *parent) : MvItemModel(parent)
{
    setIsFixedAspectRatio(true);
}

void MvThreeDModel::setUrl(const QUrl &url)
{
    MvUndoable::set(this, QStringLiteral("url"), m_url, url,
                    [this](const QUrl &u) { applyUrl(u); });
}

void MvThreeDModel::applyUrl(const QUrl &url)
{
    // The member is written before the signal, so listeners already read the new URL. A file name
    // that no longer fits is cleared through its own setter and so becomes a recorded change of
    // its own.
    m_url = url;
    Q_EMIT urlChanged();
    bumpRevision();
    if (!MvMediaSuffix::keepsFileName(url, m_fileName))
        setFileName(QString());
}

void MvThreeDModel::setSourceUrl(const QUrl &url)
{
    // assignUnrecorded reports whether the value changed; writing the same URL again leaves the
    // revision alone.
    if (MvUndoable::assignUnrecorded(this, &MvThreeDModel::m_sourceUrl, url,
                                     &MvThreeDModel::sourceUrlChanged))
        bumpRevision();
}

void MvThreeDModel::setFileName(const QString &fileName)
{
    MvUndoable::assign(this, QStringLiteral("fileName"), &MvThreeDModel::m_fileName, fileName,
                       &MvThreeDModel::fileNameChanged, MvUndoable::Bump);
}

void MvThreeDModel::setAssets(const QList<QUrl> &assets)
{
    MvUndoable::assignUnrecorded(this, &MvThreeDModel::m_assets, assets,
                                 &MvThreeDModel::assetsChanged);
}

void MvThreeDModel::setRotations(const QQuaternion &rotations)
{
    // QQuaternion's own equality is fuzzy; the orientation compares exactly, so it goes to the
    // stub directly rather than through MvUndoable's type-driven comparison.
    if (exactlyEqual(m_rotations, rotations))
        return;
    if (!isFinite(rotations)) {
        qWarning().noquote() << "[FAIL] non-finite value ignored for rotations";
        return;
    }
    // Copied by value, because the member already holds the new orientation by the time an undo
    // runs. The member itself is written only in applyRotations.
    const QQuaternion old = m_rotations;
    trackChange(
        QStringLiteral("rotations"), [this, old] { applyRotations(old); },
        [this, rotations] { applyRotations(rotations); });
}

void MvThreeDModel::applyRotations(const QQuaternion &rotations)
{
    m_rotations = rotations;
    Q_EMIT rotationsChanged();
    bumpRevision();
}

bool MvThreeDModel::applyToModel(MvItemModel *model)
{
    if (!MvItemModel::applyToModel(model))
        return false;
    auto *target = qobject_cast<MvThreeDModel *>(model);
    if (!target)
        return false;
    // Assets come before the URL, so the list is in place when urlChanged makes a view look for
    // the file in it. The file name also precedes the URL, so the target's suffix check judges the
    // copied name and not its old one.
    target->setAssets(m_assets);
    target->setFileName(m_fileName);
    target->setUrl(m_url);
    target->setSourceUrl(m_sourceUrl);
    target->setRotations(m_rotations);
    return true;
}
