import QtQuick
import Mirvale.Models
import Mirvale.Views

// The item-type registry of the program: the components of which scenes, pages, page views and
// the models and views of every item kind are made. Kinds whose views do not exist yet get an
// empty view: documents holding them open, and the items are kept and saved back, but not drawn.
MVLModule {
    id: _self

    sceneModel: Component {
        MVLSceneModel {
            property bool isWatermarkVisible: false
        }
    }
    pageModel: Component {
        MVLPageModel {
            property bool isWatermarkVisible: true
        }
    }
    pageView: Component {
        MVLPageView {}
    }

    MVLModuleItem {
        type: MVLModuleItem.TypePolyline
        model: Component { MVLPolylineModel {} }
        view: Component { MVLPolylineView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypePolygon
        model: Component { MVLPolygonModel {} }
        view: Component { MVLPolygonView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeCalligraphy
        model: Component { MVLCalligraphyModel {} }
        view: Component { MVLCalligraphyView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeLine
        model: Component { MVLLineModel {} }
        view: Component { MVLLineView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeRect
        model: Component { MVLRectModel {} }
        view: Component { MVLRectView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeOval
        model: Component { MVLOvalModel {} }
        view: Component { MVLOvalView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeText
        model: Component { MVLTextModel {} }
        view: Component { Item {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeVideo
        model: Component { MVLVideoModel {} }
        view: Component { MVLVideoView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeImage
        model: Component { MVLImageModel {} }
        view: Component { Item {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeVectorImage
        model: Component { MVLVectorImageModel {} }
        view: Component { Item {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeMemo
        model: Component { MVLMemoModel {} }
        view: Component { Item {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeAudio
        model: Component { MVLAudioModel {} }
        view: Component { MVLAudioView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeBookmark
        model: Component { MVLBookmarkModel {} }
        view: Component { Item {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeYoutube
        model: Component { MVLYoutubeModel {} }
        view: Component { MVLYoutubeView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeSlides
        model: Component { MVLImageSlidesModel {} }
        view: Component { Item {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeRevealer
        model: Component { MVLRevealerModel {} }
        view: Component { MVLRevealerView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeTable
        model: Component { MVLTableModel {} }
        view: Component { Item {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeThreeD
        model: Component { MVLThreeDModel {} }
        view: Component { MVLThreeDView {} }
    }
}
