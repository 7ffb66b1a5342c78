#pragma once

#include <QColor>
#include <QLatin1String>
#include <QMap>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTransform>
#include <QUrl>
#include <QXmlStreamAttributes>

#include "MvIwbReader.h"

class MvImageModel;
class MvItemModel;
class MvPageModel;
class MvShapeModel;
class MvSolidShapeModel;
class MvTextModel;

// Reads a ".notebook" file into a new scene: a zip archive holding the manifest
// "imsmanifest.xml", which lists one SVG file per page.
//
// Built on the IWB reader: its element readers (line, polyline, polygon, ellipse, text runs),
// attribute inheritance, value parsers and after-read pass are used as they are, and the
// attribute steps where notebook pages differ are replaced. Elements are matched by their
// plain tag names and attributes by the names written in the file, qualified names included
// ("xlink:href", "xml:id").
//
// Input is untrusted: page files and pictures are taken only from regular files inside the
// data folder the archive was unpacked into, nesting is capped, and every loop polls
// shouldStop().
class MvNotebookReader : public MvIwbReader
{
    Q_OBJECT

public:
    static constexpr QLatin1String FormatName{"notebook"};
    static constexpr QLatin1String ManifestFile{"imsmanifest.xml"};
    // The background of pages whose svg element has no "style".
    static constexpr QRgb DefaultPageColor = 0xFFD9D9D9;

    explicit MvNotebookReader(QObject *parent = nullptr);
    ~MvNotebookReader() override;

protected:
    void onStart() override;
    void onReset() override;

    bool readCommonAttributes(const QXmlStreamAttributes &attributes, MvItemModel *item) override;
    bool readItemAttributes(const QXmlStreamAttributes &attributes, MvItemModel *item,
                            bool withGeometry) override;
    bool readFillAttributes(const QXmlStreamAttributes &attributes, MvSolidShapeModel *item,
                            bool withGeometry) override;
    // "points" of a polyline, path data "d" of a path.
    QPolygonF readPoints(const QXmlStreamAttributes &attributes) override;
    // Paths come as "d" path data, which only this reader's parser reads.
    bool parsesPointsInParallel() const override { return false; }
    // Path data made of "M" and "L" steps of one "x y" pair each, closed by "z".
    QPolygonF parsePoints(QStringView text) override;
    QTransform parseTransform(QStringView text) override;
    QTextBlockFormat parseBlockFormat(const QXmlStreamAttributes &attributes) override;

private:
    void readPages();
    QStringList readManifest();
    // The page file of a manifest reference: a regular file inside the data folder, or an empty
    // text with a warning.
    QString pageFilePath(const QString &reference);
    bool readNotebookPage(MvPageModel *page);
    bool readNotebookElement(MvPageModel *page);
    bool readChildren(MvPageModel *page);
    bool readDefs(MvPageModel *page);
    bool readBackgroundRect(MvPageModel *page);
    bool readGroup(MvPageModel *page);
    bool readImage(MvPageModel *page);
    bool readImageElement(MvImageModel *item, const QString &reference, const QUrl &file);
    bool readTextElement(MvTextModel *item);
    // Crops the image to the mask's rectangle when it covers part of it.
    void applyMask(MvImageModel *item, const QRectF &mask);
    // The image cut to `fractions` of its size, saved as a new PNG of the data folder; the image
    // itself when nothing is cut or the cut fails.
    QUrl cropImage(const QUrl &image, const QRectF &fractions);

    // Textures of a page's defs, waiting for the rect that shows them. They belong to no page
    // until then; those never shown go with the read's unused items.
    QMap<QString, MvImageModel *> patterns;
    // Set by an image that the transform flips: its own transform, parsed next, drops its
    // translation.
    bool skipNextTranslate = false;
    QString m_pageName;
    int m_depth = 0;
    int m_cropCount = 0;
};
