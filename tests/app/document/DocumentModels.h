#pragma once

#include <QString>

#include <initializer_list>
#include <map>

#include "MvModuleItem.h"

// The QML model types the app's registry declares for the item kinds, for building test
// registries (QmlRegistry, SceneFixture) over the real model classes.
class DocumentModels
{
public:
    // The real model type of each of `kinds`; the registry gives every other kind its stand-in.
    static std::map<int, QString> of(std::initializer_list<MvModuleItem::Type> kinds)
    {
        std::map<int, QString> models;
        for (const MvModuleItem::Type kind : kinds)
            models.emplace(kind, modelType(kind));
        return models;
    }

    // The QML model type of `kind`, or an empty text for a kind without a model of its own.
    static QString modelType(MvModuleItem::Type kind)
    {
        switch (kind) {
        case MvModuleItem::TypePolyline:
            return QStringLiteral("MVLPolylineModel");
        case MvModuleItem::TypeCalligraphy:
            return QStringLiteral("MVLCalligraphyModel");
        case MvModuleItem::TypePolygon:
            return QStringLiteral("MVLPolygonModel");
        case MvModuleItem::TypeLine:
            return QStringLiteral("MVLLineModel");
        case MvModuleItem::TypeRect:
            return QStringLiteral("MVLRectModel");
        case MvModuleItem::TypeOval:
            return QStringLiteral("MVLOvalModel");
        case MvModuleItem::TypeText:
            return QStringLiteral("MVLTextModel");
        case MvModuleItem::TypeVideo:
            return QStringLiteral("MVLVideoModel");
        case MvModuleItem::TypeImage:
            return QStringLiteral("MVLImageModel");
        case MvModuleItem::TypeVectorImage:
            return QStringLiteral("MVLVectorImageModel");
        case MvModuleItem::TypeMemo:
            return QStringLiteral("MVLMemoModel");
        case MvModuleItem::TypeAudio:
            return QStringLiteral("MVLAudioModel");
        case MvModuleItem::TypeBookmark:
            return QStringLiteral("MVLBookmarkModel");
        case MvModuleItem::TypeYoutube:
            return QStringLiteral("MVLYoutubeModel");
        case MvModuleItem::TypeSlides:
            return QStringLiteral("MVLImageSlidesModel");
        case MvModuleItem::TypeRevealer:
            return QStringLiteral("MVLRevealerModel");
        case MvModuleItem::TypeTable:
            return QStringLiteral("MVLTableModel");
        case MvModuleItem::TypeThreeD:
            return QStringLiteral("MVLThreeDModel");
        default:
            return {};
        }
    }
};
