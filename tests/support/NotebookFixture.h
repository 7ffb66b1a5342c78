#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// Writes ".notebook" files for tests: the manifest "imsmanifest.xml" listing the page files,
// SVG pages as the notebook program writes them (plain tag names, the qualified attribute
// names "xlink:href" and "xml:id" written out) and PNG pictures, zipped with the program's own
// archive class.
class NotebookFixture
{
public:
    struct File
    {
        QString name;
        QByteArray data;
    };

    // The manifest with one resource "pages" that lists `pages` in order.
    static QByteArray manifest(const QStringList &pages);
    // One page: an svg element with `svgAttributes` around `body`.
    static QByteArray page(const QString &body,
                           const QString &svgAttributes = QStringLiteral(
                               "width=\"1000\" height=\"750\" xml:id=\"page1\""));
    // A PNG of `size` in one colour, with its right half in `right` when that is valid.
    static QByteArray png(const QSize &size, const QColor &color, const QColor &right = QColor());

    // Zips `files` into a new archive at `path`; false on failure.
    static bool write(const QString &path, const QList<File> &files);
    // A notebook of the pages "page1.svg", "page2.svg", ... listed in the manifest in that order,
    // with `extra` files beside them.
    static bool writeNotebook(const QString &path, const QList<QByteArray> &pages,
                              const QList<File> &extra = {});

    // A lesson of three pages with every kind of content the reader makes items of: page 1
    // lines, a closed path, an ellipse, a centred text, a picture, a vector picture, a group
    // and a texture background; page 2 a masked picture and a linked, locked shape; page 3
    // a background colour only, and no size of its own.
    static QList<File> lesson();
    static bool writeLesson(const QString &path);
};
