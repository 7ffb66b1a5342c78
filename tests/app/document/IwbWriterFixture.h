#pragma once

#include <QtTest>

#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <memory> // for unique_ptr

#include "DocumentJobSpy.h"
#include "ModelFixture.h"
#include "MvIwbWriter.h"
#include "ZipFixture.h"

// A scene whose item kinds are the real model classes, and a save through the real IWB writer
// into a folder or a zip archive in a temporary folder.
class IwbWriterFixture
{
public:
    explicit IwbWriterFixture(const std::map<int, QString> &models = kinds())
        : scene(models)
    {
        scene.page->setObjectName(QStringLiteral("page-1"));
    }

    static std::map<int, QString> kinds()
    {
        return {{MvModuleItem::TypePolyline, QStringLiteral("MVLPolylineModel")},
                {MvModuleItem::TypeCalligraphy, QStringLiteral("MVLCalligraphyModel")},
                {MvModuleItem::TypePolygon, QStringLiteral("MVLPolygonModel")},
                {MvModuleItem::TypeLine, QStringLiteral("MVLLineModel")},
                {MvModuleItem::TypeRect, QStringLiteral("MVLRectModel")},
                {MvModuleItem::TypeOval, QStringLiteral("MVLOvalModel")},
                {MvModuleItem::TypeText, QStringLiteral("MVLTextModel")},
                {MvModuleItem::TypeVideo, QStringLiteral("MVLVideoModel")},
                {MvModuleItem::TypeImage, QStringLiteral("MVLImageModel")},
                {MvModuleItem::TypeVectorImage, QStringLiteral("MVLVectorImageModel")},
                {MvModuleItem::TypeMemo, QStringLiteral("MVLMemoModel")},
                {MvModuleItem::TypeAudio, QStringLiteral("MVLAudioModel")}};
    }

    // Puts a new model of class T on `page` (default: the first) as kind `type`.
    template <typename T>
    T *add(int type, const QString &name, MvPageModel *page = nullptr)
    {
        auto *item = new T;
        item->setType(MvModuleItem::Type(type));
        item->setObjectName(name);
        (page ? page : scene.page)->items()->append(item);
        return item;
    }

    QString newFolder()
    {
        const QString folder = root.filePath(QString::number(++serial));
        QDir().mkpath(folder);
        return folder;
    }

    // Saves the scene to `url` and waits for the job to end; false on a time-out.
    bool save(const QUrl &url)
    {
        writer = std::make_unique<MvIwbWriter>();
        spy = std::make_unique<DocumentJobSpy<MvDocumentWriter>>(writer.get());
        writer->start(&scene.scene, url);
        return QTest::qWaitFor([&] { return spy->stopped.count() > 0; }, 30000);
    }

    // Saves into a new folder and gives the text of its content.xml (empty when the save failed).
    QString saveToFolder()
    {
        folder = newFolder() + QLatin1Char('/');
        if (!save(QUrl::fromLocalFile(folder)))
            return {};
        return QString::fromUtf8(readAll(folder + QStringLiteral("content.xml")));
    }

    QStringList warnings() const
    {
        return spy->completed.isEmpty() ? QStringList() : spy->completed.first().at(2).toStringList();
    }

    QTemporaryDir root;
    int serial = 0;
    SceneFixture scene;
    QString folder;
    std::unique_ptr<MvIwbWriter> writer;
    std::unique_ptr<DocumentJobSpy<MvDocumentWriter>> spy;
};

// One element of a written document: its qualified name, namespace, attributes (by qualified
// name) and the text directly inside it.
struct XmlNode
{
    QString name;
    QString namespaceUri;
    QMap<QString, QString> attributes;
    QString text;
    QList<XmlNode> children;

    // Depth-first search for the element whose "id" is `id`.
    const XmlNode *findById(const QString &id) const
    {
        if (attributes.value(QStringLiteral("id")) == id)
            return this;
        for (const XmlNode &child : children) {
            if (const XmlNode *found = child.findById(id))
                return found;
        }
        return nullptr;
    }
    QList<const XmlNode *> childrenNamed(const QString &qualifiedName) const
    {
        QList<const XmlNode *> found;
        for (const XmlNode &child : children) {
            if (child.name == qualifiedName)
                found.append(&child);
        }
        return found;
    }
};

inline bool parseNode(QXmlStreamReader &reader, XmlNode *node)
{
    node->name = reader.qualifiedName().toString();
    node->namespaceUri = reader.namespaceUri().toString();
    for (const QXmlStreamAttribute &attribute : reader.attributes())
        node->attributes.insert(attribute.qualifiedName().toString(), attribute.value().toString());
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            node->children.append(XmlNode());
            if (!parseNode(reader, &node->children.last()))
                return false;
        } else if (reader.isCharacters()) {
            node->text += reader.text();
        } else if (reader.isEndElement()) {
            return true;
        }
    }
    return !reader.hasError();
}

// The root element of the document; an empty node when it is not well-formed XML.
inline XmlNode parseXml(const QString &text)
{
    QXmlStreamReader reader(text);
    XmlNode root;
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    if (!reader.isStartElement() || !parseNode(reader, &root) || reader.hasError())
        return {};
    return root;
}

// The generated ids (32 hex digits) replaced by "@id1", "@id2", ... in order of first use.
inline QString normalizeIds(const QString &text)
{
    static const QRegularExpression uuid(QStringLiteral("\\b[0-9a-f]{32}\\b"));
    QHash<QString, QString> names;
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : uuid.globalMatch(text)) {
        out += text.mid(last, match.capturedStart() - last);
        QString &name = names[match.captured()];
        if (name.isEmpty())
            name = QStringLiteral("@id%1").arg(names.size());
        out += name;
        last = match.capturedEnd();
    }
    return out + text.mid(last);
}

// Records named by generated ids come in the order of those ids, which differs from run to run:
// each run of consecutive lines beginning with `prefix` is put in text order.
inline QString sortLineRuns(const QString &text, const QString &prefix)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size();) {
        qsizetype end = i;
        while (end < lines.size() && lines.at(end).startsWith(prefix))
            ++end;
        std::sort(lines.begin() + i, lines.begin() + end);
        i = end > i ? end : i + 1;
    }
    return lines.join(QLatin1Char('\n'));
}
