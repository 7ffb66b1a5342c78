import QtQuick
import Mirvale.Models
import Mirvale.Views

// The item-type registry of the program: the components of which scenes, pages, page views and
// the models and views of every item kind are made. Kinds whose views do not exist yet have no
// entry; the registry refuses to make them with a warning.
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
}
