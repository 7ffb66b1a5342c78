import QtQuick
import Mirvale

// The side toolbar of tables: the shape bar's colours and width, without MVCopy and without a
// presentation variant. Its colour pop slides from above the bar to below it.
MVLShapeSideToolBar {
    isTable: true
}
