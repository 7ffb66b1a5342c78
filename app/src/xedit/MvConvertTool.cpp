/*
 * Holds the source URL and target folder of a conversion and signals a change only when the stored
 * value really differs.
 */
#include "MvConvertTool.h"

#include <QDebug>

MvConvertTool::MvConvertTool(const QString &defaultTarget, QObject *parent)
    : QObject(parent)
    , m_targetFolder(defaultTarget)
{
}

void MvConvertTool::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
}

QUrl MvConvertTool::targetFolder() const
{
    return QUrl::fromLocalFile(m_targetFolder.absolutePath());
}

void MvConvertTool::setTargetFolder(const QUrl &folder)
{
    if (!folder.isLocalFile() || folder.toLocalFile().isEmpty()) {
        qWarning() << "[FAIL] can't set target folder to" << folder;
        return;
    }
    // Both sides are compared as absolute paths, so the current folder given with a trailing slash
    // emits no signal.
    const QString path = QDir(folder.toLocalFile()).absolutePath();
    if (path == m_targetFolder.absolutePath())
        return;
    m_targetFolder.setPath(path);
    emit targetFolderChanged();
}
