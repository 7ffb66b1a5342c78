/*
 * Builds the parts of a notebook in memory and zips them into one file. page(), png() and
 * manifest() return the bytes of a single entry; lesson() and writeNotebook() gather such entries
 * into a list with the manifest first, and write() adds them to the archive in list order. No
 * state is kept between calls. Names, attributes and page bodies are pasted into the XML as they
 * are, so callers pass text that is already escaped.
 */
#include "NotebookFixture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include "MvArchive.h"

QByteArray NotebookFixture::manifest(const QStringList &pages)
{
    QByteArray files;
    for (const QString &name : pages)
        files += "      <file href=\"" + name.toUtf8() + "\"/>\n";
    // The href of the "pages" resource is the first page; an empty list gives an empty href,
    // because first() may not be called on an empty list. The "attachments" resource is written
    // whether or not the archive holds an attachment.pdf.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<manifest identifier=\"lesson\" xmlns=\"http://www.imsglobal.org/xsd/imscp_v1p1\">\n"
           "  <organizations/>\n"
           "  <resources>\n"
           "    <resource identifier=\"attachments\" type=\"webcontent\">\n"
           "      <file href=\"attachment.pdf\"/>\n"
           "    </resource>\n"
           "    <resource identifier=\"pages\" href=\""
           + (pages.isEmpty() ? QByteArray() : pages.first().toUtf8())
           + "\" type=\"webcontent\">\n" + files
           + "    </resource>\n"
             "  </resources>\n"
             "</manifest>\n";
}

QByteArray NotebookFixture::page(const QString &body, const QString &svgAttributes)
{
    // The two-argument arg() fills %1 and %2 in one pass, so a "%2" inside the attributes is left
    // alone; two chained arg() calls would replace it with the body.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                          "xmlns:xlink=\"http://www.w3.org/1999/xlink\" %1>\n%2\n</svg>\n")
        .arg(svgAttributes, body)
        .toUtf8();
}

QByteArray NotebookFixture::png(const QSize &size, const QColor &color, const QColor &right)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    if (right.isValid()) {
        // The painter lives only in this block, so it has finished with the image before save()
        // reads it. An odd width gives the spare column to the right: 41 pixels split into 20 and
        // 21.
        QPainter painter(&image);
        painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), right);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool NotebookFixture::write(const QString &path, const QList<File> &files)
{
    // Declared before the archive, which gets a pointer to it, so that it is destroyed after the
    // archive. QSaveFile replaces the file at the path only when it is committed.
    QSaveFile file(path);
    MvArchive archive;
    if (!archive.openForWriting(&file))
        return false;
    for (const File &entry : files) {
        // The first entry that fails ends the work: the archive is discarded and later entries are
        // not tried.
        if (!archive.addData(entry.name, entry.data)) {
            archive.discard();
            return false;
        }
    }
    return archive.commit();
}

bool NotebookFixture::writeNotebook(const QString &path, const QList<QByteArray> &pages,
                                    const QList<File> &extra)
{
    QStringList names;
    QList<File> files;
    // Names and entries grow in step, so the manifest lists the very names the pages are stored
    // under: index 0 becomes "page1.svg".
    for (qsizetype i = 0; i < pages.size(); ++i) {
        names << QStringLiteral("page%1.svg").arg(i + 1);
        files.append({names.constLast(), pages.at(i)});
    }
    // The manifest needs the full list of names, so it is made last and put in front.
    files.prepend({QStringLiteral("imsmanifest.xml"), manifest(names)});
    return write(path, files + extra);
}

QList<NotebookFixture::File> NotebookFixture::lesson()
{
    const QByteArray first = page(QStringLiteral(
        "<title>Shapes</title>\n"
        "<defs><pattern id=\"paper\" class=\"st_texture\" width=\"1000\" height=\"750\">"
        "<image xml:id=\"paperImage\" xlink:href=\"images/paper.png\" x=\"0\" y=\"0\" "
        "width=\"1000\" height=\"750\"/></pattern></defs>\n"
        "<rect x=\"0\" y=\"0\" width=\"1000\" height=\"750\" style=\"fill:url(#paper);\"/>\n"
        "<g class=\"foreground\" stroke=\"#0000ff\">\n"
        "  <line xml:id=\"rule\" x1=\"50\" y1=\"40\" x2=\"950\" y2=\"40\" stroke-width=\"6\"/>\n"
        "  <polyline xml:id=\"stroke\" points=\"100,600 200,650 300,600\" stroke=\"#ff0000\" "
        "stroke-width=\"8\"/>\n"
        "  <path xml:id=\"triangle\" d=\"M 600 500 L 800 500 L 700 650 z\" fill=\"#00aa00\" "
        "stroke-width=\"4\"/>\n"
        "  <ellipse xml:id=\"sun\" cx=\"850\" cy=\"150\" rx=\"80\" ry=\"60\" fill=\"#ffcc00\"/>\n"
        "  <text xml:id=\"title\" transform=\"translate(300,80)\" editwidth=\"400\" "
        "editheight=\"60\" justification=\"center\" font-size=\"40\" fill=\"#000000\">"
        "<tspan>Fractions</tspan></text>\n"
        "  <image xml:id=\"photo\" xlink:href=\"images/photo.png\" x=\"80\" y=\"150\" "
        "width=\"300\" height=\"200\"/>\n"
        "  <image xml:id=\"badge\" xlink:href=\"images/badge.svg\" x=\"450\" y=\"200\" "
        "width=\"100\" height=\"100\"/>\n"
        "  <g class=\"group\">\n"
        "    <ellipse xml:id=\"left\" cx=\"150\" cy=\"450\" rx=\"30\" ry=\"30\" fill=\"#ff00ff\"/>\n"
        "    <ellipse xml:id=\"right\" cx=\"250\" cy=\"450\" rx=\"30\" ry=\"30\" fill=\"#ff00ff\"/>\n"
        "  </g>\n"
        "</g>"),
        QStringLiteral("width=\"1000\" height=\"750\" xml:id=\"shapes\""));
    // halves.png is red on the left and blue on the right. Shown from x 100 to 500 its colours
    // meet at x 300, where the mask rectangle starts, so the mask covers exactly the blue half.
    const QByteArray second = page(QStringLiteral(
        "<rect width=\"1000\" height=\"750\" fill=\"#ffffff\"/>\n"
        "<image xml:id=\"half\" xlink:href=\"images/halves.png\" x=\"100\" y=\"100\" width=\"400\" "
        "height=\"200\"><mask><rect x=\"300\" y=\"100\" width=\"200\" height=\"200\"/></mask></image>\n"
        "<path xml:id=\"arrow\" d=\"M 600 300 L 800 300 L 700 400 z\" fill=\"#3366cc\" "
        "shortcut=\"https://example.org/lesson\" locked=\"true\"/>"),
        QStringLiteral("width=\"1000\" height=\"750\" xml:id=\"masks\""));
    // The attributes are passed explicitly because the default ones of page() would give this page
    // a width and height.
    const QByteArray third = page(QStringLiteral("<rect fill=\"#ffeedd\"/>"),
                                  QStringLiteral("xml:id=\"blank\""));
    const QByteArray badge = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                             "<circle cx=\"50\" cy=\"50\" r=\"40\" fill=\"#cc0000\"/></svg>";
    // The picture names must match the xlink:href values in the pages above; the manifest lists
    // only the pages. The PNGs are tiny but have the proportions of their boxes, such as 60x40 for
    // 300x200, so they scale evenly.
    return {{QStringLiteral("imsmanifest.xml"),
             manifest({QStringLiteral("page1.svg"), QStringLiteral("page2.svg"),
                       QStringLiteral("page3.svg")})},
            {QStringLiteral("page1.svg"), first},
            {QStringLiteral("page2.svg"), second},
            {QStringLiteral("page3.svg"), third},
            {QStringLiteral("images/paper.png"), png(QSize(40, 30), QColor(0xf4, 0xf0, 0xe0))},
            {QStringLiteral("images/photo.png"), png(QSize(60, 40), QColor(0x20, 0x80, 0xc0))},
            {QStringLiteral("images/halves.png"), png(QSize(40, 20), Qt::red, Qt::blue)},
            {QStringLiteral("images/badge.svg"), badge}};
}

bool NotebookFixture::writeLesson(const QString &path)
{
    return write(path, lesson());
}
