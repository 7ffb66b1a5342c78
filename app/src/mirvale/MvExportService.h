#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>  // for std::function

class QPainter;

// Pages leaving the board: page images saved with an optional time stamp, a folder of page
// images joined into a PDF, the HTML list of shared image links, uploads and the log archive.
// Failures reach the caller as the message texts QML shows (through fail) and as "[FAIL]" logs;
// every operation runs on the main thread.
class MvExportService : public QObject
{
    Q_OBJECT

public:
    using Fail = std::function<void(const QString &message)>;
    using Done = std::function<void(bool ok)>;

    // The background an export counts as when none is given; it gets the dark time stamp.
    static inline const QColor DefaultBackground = QColor(0xd9, 0xd9, 0xd9);

    // tempFolder: the application's own temporary folder; saveAsPdf deletes its source folder
    // only when it lies inside it.
    explicit MvExportService(const QString &tempFolder, QObject *parent = nullptr);

    bool saveAsImage(const QUrl &output, const QImage &image, bool showTimestamp,
                     const QColor &background, const Fail &fail) const;
    bool saveAsPdf(const QUrl &output, const QUrl &sourceFolder, bool showTimestamp,
                   int resolutionFactor, const QList<QColor> &colors, const Fail &fail) const;
    QUrl generateImageListHtml(const QList<QUrl> &urls) const;
    void uploadFile(const QUrl &url, const QUrl &fileUrl, QObject *owner, const Done &done) const;
    void takeLog(const QUrl &zipUrl, QObject *owner, const Done &done) const;

    // "#595959" on a light background (red, green and blue all above 200), else "#ffffff".
    static QColor timestampColor(const QColor &background);
    // The stamp of the current local time, right and bottom aligned 32 pixels from the edges of
    // an image of the given size, at 48 pixels per 1080 of its height.
    static void paintTimestamp(QPainter *painter, const QSize &imageSize, const QColor &background);

private:
    bool writePdfPages(class QPdfWriter *writer, const QStringList &pages, const QString &folder,
                       bool showTimestamp, int factor, const QList<QColor> &colors,
                       const Fail &fail) const;
    void removeSourceFolder(const QString &folder) const;

    QString m_tempFolder;
};
