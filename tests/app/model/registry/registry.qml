import QtQuick
import Mirvale.Models
import RegistryTest

// A small registry with stand-in components. Entries are declared out of kind order and one
// kind twice, as the tests expect.
MVLModule {
    id: _self

    property string marker: "from the registry file"

    sceneModel: Component { MVLSceneModel { property bool isWatermarkVisible: false } }
    pageModel: Component { MVLPageModel { property bool isWatermarkVisible: true } }
    pageView: Component { Item { property string marker: _self.marker } }

    MVLModuleItem {
        objectName: "text, declared first"
        type: MVLModuleItem.TypeText
        model: Component { MVLItemModel {} }
        view: Component { Item {} }
    }
    MVLModuleItem {
        objectName: "polyline"
        type: MVLModuleItem.TypePolyline
        model: Component { StretchProbe { width: 10; height: 10 } }
        view: Component { Item { property string marker: _self.marker } }
    }
    MVLModuleItem {
        objectName: "text"
        type: MVLModuleItem.TypeText
        model: Component { MVLItemModel { objectName: "" } }
        view: Component { Item {} }
    }
    MVLModuleItem {
        objectName: "rect"
        type: MVLModuleItem.TypeRect
        model: Component { MVLItemModel {} }
        view: Component { Item {} }
    }
}
