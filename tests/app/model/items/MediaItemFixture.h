#pragma once

#include <QObject>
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

#include "../ModelFixture.h"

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

// A scene with a command stack and one page over the real registry, declared with the media
// item classes as the models of their kinds (plain items as views), the way the application's
// registry file declares them; the other kinds are not registered.
class MediaScene : public SceneFixture
{
public:
    MediaScene()
        : SceneFixture(
              {
                  {TypeText, QStringLiteral("MVLTextModel")},
                  {TypeVideo, QStringLiteral("MVLVideoModel")},
                  {TypeImage, QStringLiteral("MVLImageModel")},
                  {TypeVectorImage, QStringLiteral("MVLVectorImageModel")},
                  {TypeMemo, QStringLiteral("MVLMemoModel")},
                  {TypeAudio, QStringLiteral("MVLAudioModel")},
                  {TypeBookmark, QStringLiteral("MVLBookmarkModel")},
                  {TypeYoutube, QStringLiteral("MVLYoutubeModel")},
                  {TypeSlides, QStringLiteral("MVLImageSlidesModel")},
                  {TypeThreeD, QStringLiteral("MVLThreeDModel")},
              },
              QString())
    {
    }
};
