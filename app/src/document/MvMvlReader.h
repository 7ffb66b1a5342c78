#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <memory> // for unique_ptr

#include "MvIwbReader.h"

class MvArchive;
class MvArchiveEntryStream;
class MvAudioModel;
class MvBookmarkModel;
class MvCalligraphyModel;
class MvImageSlidesModel;
class MvMemoModel;
class MvRevealerModel;
class MvStrokeShapeModel;
class MvTableModel;
class MvThreeDModel;
class MvVectorImageModel;
class MvYoutubeModel;

// Reads a ".mirvale" document (a zip archive, a folder holding "main.xml", or "main.xml"
// itself) into a new scene. The XML shares the IWB reader's SVG vocabulary, so this reader
// keeps its attribute parsers, text reading, item records and completion, and adds the own
// root, page and item elements on top.
//
// Before parsing, the document goes through MvMvlRepair, which mends what older writers broke
// (split emoji references, unclosed pages, audio elements with content).
//
// Input is untrusted: every media reference (images, video, audio, thumbnails, page
// backgrounds) must resolve inside the document's data folder; absolute local paths and names
// that climb out are refused with a warning, and audio and video are never fetched from a
// remote address. Thumbnails and favicons of web link cards may be web addresses.
//
// Link cards, slide documents and online videos are read only when the environment option
// "using.ziduvarovo" is on at construction; otherwise they are skipped with a warning.
class MvMvlReader : public MvIwbReader
{
    Q_OBJECT

public:
    explicit MvMvlReader(QObject *parent = nullptr);
    ~MvMvlReader() override;

    bool isClassworkEnabled() const { return m_classworkEnabled; }

    // The error a document of this "version" text is refused with, or an empty text when it
    // can be read. The version is compared in single precision, so "1.30000001" reads.
    static QString versionError(QStringView version);
    // The memo style a "background" value names: a sticky-note number picks from the style
    // list, any other text (an unknown number included) is the style itself.
    static QString memoStyleFor(QStringView background);

protected:
    void onStart() override;
    bool readItemAttributes(const QXmlStreamAttributes &attributes, MvItemModel *item,
                            bool withGeometry) override;
    // "href" (XLink), else "src", else "thumbnail"; a relative path comes back cleaned.
    QString readHref(const QXmlStreamAttributes &attributes) override;

private:
    // Which referenced media may be outside addresses.
    enum class Remote { Refused, WebOnly };

    // The path of "main.xml" to read, or an empty text after an error. For an archive, the
    // other entries are unpacked first and "main.xml" is opened in `archive` as *mainEntry, to
    // be read from there (its path is where the read copies it to).
    QString locateDocument(MvArchive *archive, std::unique_ptr<MvArchiveEntryStream> *mainEntry);
    void useOwnFolder(const QUrl &folder);
    void readMvlDocument();
    // Makes the page for the current page element and reads its items into it.
    bool readMvlPage();
    bool readMvlElement(MvPageModel *page);
    bool readMvlImage(MvPageModel *page);
    bool readMvlMedia(MvPageModel *page, bool isVideo);
    bool readMvlModel3d(MvPageModel *page);
    void readMvlAttributes(const QXmlStreamAttributes &attributes, MvItemModel *item);
    void readRecordFlags(const QXmlStreamAttributes &attributes, MvItemModel *item);

    bool readBrush(MvCalligraphyModel *item);
    bool readMvlLine(MvLineModel *item);
    bool readMvlPolyline(MvPolylineModel *item);
    void readTipAttributes(const QXmlStreamAttributes &attributes, MvStrokeShapeModel *item);
    bool readRevealer(MvRevealerModel *item);
    bool readPolygon3d(MvVectorImageModel *item);
    bool readMemo(MvMemoModel *item);
    bool readMemoContent(const QXmlStreamAttributes &attributes, MvMemoModel *item);
    bool readLinkCard(MvBookmarkModel *item);
    bool readSlides(MvImageSlidesModel *item);
    bool readYoutube(MvYoutubeModel *item);
    bool readMvlAudio(MvAudioModel *item);
    bool readTable(MvTableModel *item);
    // The model file has been looked up by the caller: `reference` as written, `file` found.
    bool readThreeDModel(MvThreeDModel *item, const QString &reference, const QUrl &file);
    // The files of the "asset" children of the current element, each inside the data folder.
    QList<QUrl> readModelAssets();

    // A document's media reference as a URL: a relative one resolved inside the data folder
    // (exact name first, then ignoring case; a missing file still gives its place in the
    // folder), an outside address only when `remote` allows it. An empty URL when refused,
    // with a warning.
    QUrl mediaUrl(const QString &reference, Remote remote);
    // Skips the rest of the current element.
    void skipElement();

    bool m_classworkEnabled = false;
    int m_pageCount = 0;
};
