#pragma once

#include <QDir>      // for the target folder
#include <QList>
#include <QObject>
#include <QUrl>

// What the Office and PDF tools share: the file to convert, the folder its pages go to, and the
// signals of a run. A subclass converts; exactly one of convertCompleted / convertFailed follows
// each conversion it accepts.
class MvConvertTool : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QUrl targetFolder READ targetFolder WRITE setTargetFolder NOTIFY targetFolderChanged)
    // Whether the last conversion failed because the disk could not hold its pages; read when
    // convertFailed(ErrorOpenOutput) arrives.
    Q_PROPERTY(bool outOfSpace READ isOutOfSpace)
public:
    // `defaultTarget`: the folder the pages go to until another is set (made when missing).
    MvConvertTool(const QString &defaultTarget, QObject *parent);

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QUrl targetFolder() const;
    // Only a local folder is taken; anything else is refused with a "[FAIL]" log.
    void setTargetFolder(const QUrl &folder);
    bool isOutOfSpace() const { return m_outOfSpace; }

signals:
    void sourceChanged();
    void targetFolderChanged();
    // File URLs of the pages, in page order.
    void convertCompleted(const QList<QUrl> &images);
    // An error code of MvConvertError.
    void convertFailed(int error);
    // Pages rendered so far: index from 0, total pages.
    void convertProgress(int index, int total);

protected:
    QDir m_targetFolder;
    QUrl m_source;
    bool m_outOfSpace = false;
};
