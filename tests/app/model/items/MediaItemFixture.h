#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>

#include "MvAudioModel.h"
#include "MvBookmarkModel.h"
#include "MvCalligraphyModel.h"
#include "MvImageModel.h"
#include "MvImageSlidesModel.h"
#include "MvItemModel.h"
#include "MvLineModel.h"
#include "MvMemoModel.h"
#include "MvModelFactory.h"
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

// A registry stand-in that makes the media item classes by kind, as the real registry does
// from its components.
class MediaModule : public QObject, public MvModelFactory
{
public:
    MvPageModel *createPageModel(QObject *parent, const QVariantMap &) override
    {
        auto *page = new MvPageModel(parent);
        page->setModule(this);
        return page;
    }

    MvItemModel *createItemModel(int type, QObject *parent, const QVariantMap &) override
    {
        static const std::map<int, QString> classes = {
            {TypeNone, QStringLiteral("MvItemModel")},
            {TypeText, QStringLiteral("MvTextModel")},
            {TypeVideo, QStringLiteral("MvVideoModel")},
            {TypeImage, QStringLiteral("MvImageModel")},
            {TypeVectorImage, QStringLiteral("MvVectorImageModel")},
            {TypeMemo, QStringLiteral("MvMemoModel")},
            {TypeAudio, QStringLiteral("MvAudioModel")},
            {TypeBookmark, QStringLiteral("MvBookmarkModel")},
            {TypeYoutube, QStringLiteral("MvYoutubeModel")},
            {TypeSlides, QStringLiteral("MvImageSlidesModel")},
            {TypeThreeD, QStringLiteral("MvThreeDModel")},
        };
        const auto it = classes.find(type);
        if (it == classes.end())
            return nullptr;
        MvItemModel *item = makeItem(it->second);
        item->setParent(parent);
        item->setType(type);
        item->setModule(this);
        return item;
    }
};

// A scene with a command stack and one page whose items are made by MediaModule.
class MediaScene
{
public:
    MediaScene()
    {
        scene.setViewport(QSizeF(1920, 1080));
        scene.setCommandStack(&stack);
        scene.setModule(&module);
        page = scene.insertPage();
    }

    // Puts the item on the page (outside any transaction); the page owns it.
    template <typename T>
    T *add(T *item, int type = TypeNone)
    {
        if (type != TypeNone)
            item->setType(type);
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
