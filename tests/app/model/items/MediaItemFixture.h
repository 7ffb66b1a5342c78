#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>

#include "MvAudioModel.h"
#include "MvBookmarkModel.h"
#include "MvCalligraphyModel.h"
#include "MvImageModel.h"
#include "MvImageSlidesModel.h"
#include "MvItemModel.h"
#include "MvLineModel.h"
#include "MvMemoModel.h"
#include "MvModule.h"
#include "MvOvalModel.h"
#include "MvPageModel.h"
#include "MvPolygonModel.h"
#include "MvPolylineModel.h"
#include "MvRectModel.h"
#include "MvRevealerModel.h"
#include "MvSceneModel.h"
#include "MvTableModel.h"
#include "MvTextModel.h"
#include "MvThreeDModel.h"
#include "MvVectorImageModel.h"
#include "MvVideoModel.h"
#include "MvYoutubeModel.h"
#include "XCommandStack.h"
#include "XTransaction.h"

// The item kinds of the registry, by their fixed values.
enum ItemType {
    TypeNone = 0,
    TypeText = 7,
    TypeVideo = 8,
    TypeImage = 9,
    TypeVectorImage = 10,
    TypeMemo = 11,
    TypeAudio = 12,
    TypeBookmark = 13,
    TypeYoutube = 14,
    TypeSlides = 15,
    TypeThreeD = 17,
};

// Makers of every concrete item class by class name (the media classes, the shapes and the
// calligraphy stroke); a new item class adds its maker here.
inline const std::map<QString, std::function<MvItemModel *()>> &itemMakers()
{
    static const std::map<QString, std::function<MvItemModel *()>> makers = {
        {QStringLiteral("MvItemModel"), [] { return new MvItemModel; }},
        {QStringLiteral("MvImageModel"), [] { return new MvImageModel; }},
        {QStringLiteral("MvImageSlidesModel"), [] { return new MvImageSlidesModel; }},
        {QStringLiteral("MvVectorImageModel"), [] { return new MvVectorImageModel; }},
        {QStringLiteral("MvTextModel"), [] { return new MvTextModel; }},
        {QStringLiteral("MvMemoModel"), [] { return new MvMemoModel; }},
        {QStringLiteral("MvAudioModel"), [] { return new MvAudioModel; }},
        {QStringLiteral("MvVideoModel"), [] { return new MvVideoModel; }},
        {QStringLiteral("MvYoutubeModel"), [] { return new MvYoutubeModel; }},
        {QStringLiteral("MvBookmarkModel"), [] { return new MvBookmarkModel; }},
        {QStringLiteral("MvThreeDModel"), [] { return new MvThreeDModel; }},
        {QStringLiteral("MvLineModel"), [] { return new MvLineModel; }},
        {QStringLiteral("MvRectModel"), [] { return new MvRectModel; }},
        {QStringLiteral("MvOvalModel"), [] { return new MvOvalModel; }},
        {QStringLiteral("MvRevealerModel"), [] { return new MvRevealerModel; }},
        {QStringLiteral("MvPolylineModel"), [] { return new MvPolylineModel; }},
        {QStringLiteral("MvPolygonModel"), [] { return new MvPolygonModel; }},
        {QStringLiteral("MvTableModel"), [] { return new MvTableModel; }},
        {QStringLiteral("MvCalligraphyModel"), [] { return new MvCalligraphyModel; }},
    };
    return makers;
}

inline MvItemModel *makeItem(const QString &className)
{
    const auto it = itemMakers().find(className);
    return it == itemMakers().end() ? nullptr : it->second();
}

// The real registry, declared with the media item classes as the components of their kinds
// (plain items as views), the way the application's registry file declares them.
class MediaModule
{
public:
    MediaModule()
    {
        static const std::map<int, const char *> classes = {
            {TypeText, "MVLTextModel"},       {TypeVideo, "MVLVideoModel"},
            {TypeImage, "MVLImageModel"},     {TypeVectorImage, "MVLVectorImageModel"},
            {TypeMemo, "MVLMemoModel"},       {TypeAudio, "MVLAudioModel"},
            {TypeBookmark, "MVLBookmarkModel"}, {TypeYoutube, "MVLYoutubeModel"},
            {TypeSlides, "MVLImageSlidesModel"}, {TypeThreeD, "MVLThreeDModel"},
        };
        QString entries;
        for (const auto &[type, name] : classes)
            entries += QStringLiteral("    MVLModuleItem { type: MVLModuleItem.%1; model: Component { %2 {} } "
                                      "view: Component { Item {} } }\n")
                           .arg(QLatin1String(QMetaEnum::fromType<MvModuleItem::Type>().valueToKey(type)),
                                QLatin1String(name));
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport Mirvale.Models\n"
                                         "MVLModule {\n"
                                         "    sceneModel: Component { MVLSceneModel {} }\n"
                                         "    pageModel: Component { MVLPageModel {} }\n"
                                         "    pageView: Component { Item {} }\n%1}\n")
                              .arg(entries)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/MediaRegistry.qml")));
        module.reset(qobject_cast<MvModule *>(component.create()));
        if (!module)
            qFatal("[FAIL] media registry: %s", qPrintable(component.errorString()));
    }

    MvItemModel *createItemModel(int type, QObject *parent, const QVariantMap &props)
    {
        return module->createItemModel(MvModuleItem::Type(type), parent, props);
    }

    QQmlEngine engine;
    std::unique_ptr<MvModule> module;
};

// A scene with a command stack and one page whose items are made by MediaModule.
class MediaScene
{
public:
    MediaScene()
    {
        scene.setViewport(QSizeF(1920, 1080));
        scene.setCommandStack(&stack);
        scene.setModule(module.module.get());
        page = scene.insertPage();
    }

    // Puts the item on the page (outside any transaction); the page owns it.
    template <typename T>
    T *add(T *item, int type = TypeNone)
    {
        if (type != TypeNone)
            item->setType(MvModuleItem::Type(type));
        page->items()->append(item);
        return item;
    }

    // Runs `edit` inside one committed transaction.
    template <typename F>
    void inTransaction(F edit, const QString &title = QStringLiteral("Edit"))
    {
        XTransaction *t = scene.createTransaction(title);
        edit();
        t->commit();
    }

    MediaModule module;
    XCommandStack stack;
    MvSceneModel scene;
    MvPageModel *page = nullptr;
};
