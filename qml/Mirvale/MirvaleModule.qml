import QtQuick
import Mirvale.Models
import Mirvale.Views

// The item-type registry of the program: the components of which scenes, pages, page views and
// the models and views of every item kind are made, with the badges placed in the views. Kinds
// whose views do not exist yet get an empty view: documents holding them open, and the items are
// kept and saved back, but not drawn. Views that bring in multimedia or 3D are named by their
// files: they are compiled when the first item of their kind is shown, not with the registry.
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
        // The stroke makes its link and clone badges itself, only when its item has a link or
        // is an infinite clone: a page shows thousands of strokes.
        view: Component { MVLPolylineView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypePolygon
        model: Component { MVLPolygonModel {} }
        view: Component {
            MVLPolygonView {
                id: _view
                MVLLinkUrl { modelView: _view }
                MVLInfiniteClone { modelView: _view }
            }
        }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeCalligraphy
        model: Component { MVLCalligraphyModel {} }
        view: Component {
            MVLCalligraphyView {
                id: _view
                MVLLinkUrl { modelView: _view }
                MVLInfiniteClone { modelView: _view }
            }
        }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeLine
        model: Component { MVLLineModel {} }
        view: Component {
            MVLLineView {
                id: _view
                MVLLinkUrl {
                    modelView: _view
                    x: _view.width - width / 2
                    y: MVLStyle.selectionCornerSize
                    buttonSize: MVLStyle.selectionRotateCornerSize
                }
                MVLInfiniteClone {
                    modelView: _view
                    x: _view.width - width / 2
                    y: MVLStyle.selectionCornerSize + (hasLink ? 3 * buttonSize : 0)
                    buttonSize: MVLStyle.selectionRotateCornerSize
                }
            }
        }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeRect
        model: Component { MVLRectModel {} }
        view: Component {
            MVLRectView {
                id: _view
                MVLLinkUrl { modelView: _view }
                MVLInfiniteClone { modelView: _view }
            }
        }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeOval
        model: Component { MVLOvalModel {} }
        view: Component {
            MVLOvalView {
                id: _view
                MVLLinkUrl { modelView: _view }
                MVLInfiniteClone { modelView: _view }
            }
        }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeText
        model: Component { MVLTextModel {} }
        view: Component {
            MVLTextView {
                id: _view
                MVLLinkUrl { modelView: _view }
                MVLInfiniteClone { modelView: _view }
            }
        }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeVideo
        model: Component { MVLVideoModel {} }
        viewSource: "Views/MVLVideoView.qml"
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeImage
        model: Component { MVLImageModel {} }
        view: Component {
            MVLImageView {
                id: _view
                MVLLinkUrl { modelView: _view }
                MVLInfiniteClone { modelView: _view }
                MVLAIFunction { modelView: _view }
            }
        }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeVectorImage
        model: Component { MVLVectorImageModel {} }
        view: Component {
            MVLVectorImageView {
                id: _view
                MVLLinkUrl { modelView: _view }
                MVLInfiniteClone { modelView: _view }
            }
        }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeMemo
        model: Component { MVLMemoModel { width: MVLStyle.memoSize; height: MVLStyle.memoSize } }
        view: Component {
            MVLMemoView {
                id: _view
                width: MVLStyle.memoSize
                height: MVLStyle.memoSize
                MVLLinkUrl { modelView: _view }
                MVLInfiniteClone { modelView: _view }
            }
        }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeAudio
        model: Component { MVLAudioModel {} }
        viewSource: "Views/MVLAudioView.qml"
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeBookmark
        model: Component { MVLBookmarkModel {} }
        view: Component { MVLBookmarkView {} }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeYoutube
        model: Component { MVLYoutubeModel {} }
        viewSource: "Views/MVLYoutubeView.qml"
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeSlides
        model: Component { MVLImageSlidesModel {} }
        view: Component {
            MVLImageSlidesView {
                id: _view
                MVLLinkUrl { modelView: _view }
                MVLInfiniteClone { modelView: _view }
            }
        }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeRevealer
        model: Component { MVLRevealerModel {} }
        view: Component {
            MVLRevealerView {
                id: _view
                MVLRevealerMoreBtn { modelView: _view }
            }
        }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeTable
        model: Component { MVLTableModel {} }
        view: Component {
            MVLTableView {
                id: _view
                MVLLinkUrl { modelView: _view }
                MVLInfiniteClone { modelView: _view }
            }
        }
    }
    MVLModuleItem {
        type: MVLModuleItem.TypeThreeD
        model: Component { MVLThreeDModel {} }
        viewSource: "Views/MVLThreeDView.qml"
    }
}
