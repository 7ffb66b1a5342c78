#pragma once

#include <QLatin1String>
#include <QRectF>
#include <QSet>
#include <QString>

// The names and fixed values of the IWB whiteboard exchange format (content.xml, zipped with
// its media as "*.iwb"), shared by the IWB reader and writer and by the own format, which is
// built on the same grammar. Every element, attribute and namespace name lives here once.
class MvIwbFormat
{
public:
    MvIwbFormat() = delete;

    // ---- Container ----
    static constexpr QLatin1String FileSuffix{"iwb"};
    static constexpr QLatin1String ContentFile{"content.xml"};
    static constexpr QLatin1String ImagesFolder{"images"};
    static constexpr QLatin1String VideosFolder{"videos"};
    static constexpr QLatin1String Version{"1.0"};
    // The reader's format name, the argument of "not valid %1 file".
    static constexpr QLatin1String FormatName{"iwb"};

    // ---- Namespaces ----
    // The current edition's namespace, written as the default namespace.
    static constexpr QLatin1String Namespace{"http://www.imsglobal.org/xsd/iwb_v1p0"};
    // The earlier edition's namespace; read, never written (its files use the prefix "iwb:").
    static constexpr QLatin1String EarlierNamespace{"http://www.becta.org.uk/iwb"};
    static constexpr QLatin1String SvgNamespace{"http://www.w3.org/2000/svg"};
    static constexpr QLatin1String XlinkNamespace{"http://www.w3.org/1999/xlink"};
    static constexpr QLatin1String SvgPrefix{"svg"};
    static constexpr QLatin1String XlinkPrefix{"xlink"};

    // ---- Limits ----
    // Pages a document may hold; later pages are dropped with a warning. The editor's page
    // limit is the same number.
    static constexpr int MaxPages = 999;
    // The page frame every page is written in, and the visible rectangle of a container whose
    // "viewbox" is missing or empty.
    static constexpr QRectF PageFrame{0, 0, 1920, 1080};
    // A corner radius at or below this counts as none.
    static constexpr double Epsilon = 1e-12;

    // ---- Elements: IWB namespace ----
    static constexpr QLatin1String RootElement{"iwb"};
    static constexpr QLatin1String MetaElement{"meta"};
    static constexpr QLatin1String ElementRecord{"element"};
    static constexpr QLatin1String TspanRecord{"tspan"};
    static constexpr QLatin1String LinkRecord{"link"};
    static constexpr QLatin1String GroupRecord{"group"};

    // ---- Elements: SVG namespace ----
    static constexpr QLatin1String SvgElement{"svg"};
    static constexpr QLatin1String PageSetElement{"pageset"};
    static constexpr QLatin1String PageElement{"page"};
    static constexpr QLatin1String PolylineElement{"polyline"};
    static constexpr QLatin1String PolygonElement{"polygon"};
    static constexpr QLatin1String LineElement{"line"};
    static constexpr QLatin1String RectElement{"rect"};
    static constexpr QLatin1String CircleElement{"circle"};
    static constexpr QLatin1String EllipseElement{"ellipse"};
    static constexpr QLatin1String TextElement{"text"};
    static constexpr QLatin1String TextAreaElement{"textarea"};
    static constexpr QLatin1String ImageElement{"image"};
    static constexpr QLatin1String VideoElement{"video"};
    static constexpr QLatin1String AudioElement{"audio"};
    static constexpr QLatin1String AnchorElement{"a"};
    static constexpr QLatin1String GroupElement{"g"};
    static constexpr QLatin1String SwitchElement{"switch"};
    static constexpr QLatin1String SpanElement{"tspan"};
    static constexpr QLatin1String BreakElement{"tbreak"};

    // ---- Attributes ----
    static constexpr QLatin1String VersionAttr{"version"};
    static constexpr QLatin1String IdAttr{"id"};
    static constexpr QLatin1String RefAttr{"ref"};
    static constexpr QLatin1String NameAttr{"name"};
    static constexpr QLatin1String ContentAttr{"content"};
    static constexpr QLatin1String FileAttr{"file"};
    static constexpr QLatin1String HrefAttr{"href"};
    static constexpr QLatin1String ViewBoxAttr{"viewbox"};
    static constexpr QLatin1String WidthAttr{"width"};
    static constexpr QLatin1String HeightAttr{"height"};
    static constexpr QLatin1String XAttr{"x"};
    static constexpr QLatin1String YAttr{"y"};
    static constexpr QLatin1String X1Attr{"x1"};
    static constexpr QLatin1String Y1Attr{"y1"};
    static constexpr QLatin1String X2Attr{"x2"};
    static constexpr QLatin1String Y2Attr{"y2"};
    static constexpr QLatin1String CxAttr{"cx"};
    static constexpr QLatin1String CyAttr{"cy"};
    static constexpr QLatin1String RAttr{"r"};
    static constexpr QLatin1String RxAttr{"rx"};
    static constexpr QLatin1String RyAttr{"ry"};
    static constexpr QLatin1String PointsAttr{"points"};
    static constexpr QLatin1String TransformAttr{"transform"};
    static constexpr QLatin1String TitleAttr{"title"};
    static constexpr QLatin1String RequiredExtensionAttr{"requiredExtension"};
    static constexpr QLatin1String StrokeAttr{"stroke"};
    static constexpr QLatin1String StrokeOpacityAttr{"stroke-opacity"};
    static constexpr QLatin1String StrokeWidthAttr{"stroke-width"};
    static constexpr QLatin1String StrokeLineCapAttr{"stroke-linecap"};
    static constexpr QLatin1String StrokeLineJoinAttr{"stroke-linejoin"};
    static constexpr QLatin1String StrokeDashArrayAttr{"stroke-dasharray"};
    static constexpr QLatin1String FillAttr{"fill"};
    static constexpr QLatin1String FillOpacityAttr{"fill-opacity"};
    static constexpr QLatin1String TextAlignAttr{"text-align"};
    static constexpr QLatin1String BackgroundFillAttr{"background-fill"};
    static constexpr QLatin1String FontFamilyAttr{"font-family"};
    static constexpr QLatin1String FontSizeAttr{"font-size"};
    static constexpr QLatin1String FontStretchAttr{"font-stretch"};
    static constexpr QLatin1String FontStyleAttr{"font-style"};
    static constexpr QLatin1String FontWeightAttr{"font-weight"};
    static constexpr QLatin1String TextDecorationAttr{"text-decoration"};
    static constexpr QLatin1String ListStyleTypeAttr{"list-style-type"};
    static constexpr QLatin1String ListStyleTypeFillAttr{"list-style-type-fill"};

    // ---- Record attributes ("element" and "tspan" records) ----
    static constexpr QLatin1String LockedAttr{"locked"};
    static constexpr QLatin1String ReplicateAttr{"replicate"};
    static constexpr QLatin1String FlipAttr{"flip"};
    static constexpr QLatin1String RevealerAttr{"revealer"};
    static constexpr QLatin1String BackgroundAttr{"background"};
    static constexpr QLatin1String LineShapeStartAttr{"stroke-lineshape-start"};
    static constexpr QLatin1String LineShapeEndAttr{"stroke-lineshape-end"};
    static constexpr QLatin1String FreehandAttr{"freehand"};
    static constexpr QLatin1String HighlightAttr{"highlight"};
    static constexpr QLatin1String HighlightFillAttr{"highlight-fill"};
    static constexpr QLatin1String EditableAttr{"editable"};
    static constexpr QLatin1String TypeAttr{"type"};

    // ---- Fixed values ----
    static constexpr QLatin1String ListType{"list"};
    static constexpr QLatin1String ExternalFile{"external"};
    static constexpr QLatin1String MetaCreator{"creator"};
    static constexpr QLatin1String MetaOwner{"owner"};
    static constexpr QLatin1String MetaDescription{"description"};
    // Image references under this folder name built-in vector figures, which are not read.
    static constexpr QLatin1String VectorShapesPrefix{"images/shapes"};
    static constexpr QLatin1String VectorImageSuffix{".svg"};
    // The marker opacity given to an opaque polyline marked as a highlighter.
    static constexpr double HighlightOpacity = 0.3;

    // ---- "requiredExtension" identifiers ----
    // The image type identifiers: jpg, bmp, gif and png of both editions, svg of the current.
    static const QSet<QString> &imageTypeIds();
    // The media type identifiers: mpg, mp4, mp3 and wav of both editions.
    static const QSet<QString> &mediaTypeIds();
    // The identifier of a type name ("png") in the family of one edition's namespace.
    static QString typeId(QLatin1String ns, QLatin1String kind, QLatin1String type);
};
