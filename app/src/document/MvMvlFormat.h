#pragma once

#include <QLatin1StringView>
#include <QtGlobal>

#include <array> // for array

// The names and fixed values of the ".mirvale" document, shared by its reader and its writer so
// that both sides always agree on the spelling.
//
// A document is a zip archive holding "main.xml" at its root and the media it refers to in the
// folders "images", "videos", "audios" and "models". The XML reuses the SVG-style vocabulary of
// the IWB format (stroke, fill, points, text runs) and adds elements for our own item kinds.
// Element and attribute names are compared without namespace and case-sensitively. Readers skip
// elements they do not know, so new item kinds come as new elements.
//
// The names are stored in documents already written: never rename one.
class MvMvlFormat
{
public:
    MvMvlFormat() = delete;

    // ---- Container ----

    // The archive's file suffix (compared in any letter case when reading).
    static constexpr QLatin1StringView Suffix{"mirvale"};
    // The name the reader reports in "not valid %1 file".
    static constexpr QLatin1StringView FormatName{"mirvale"};
    // The XML document at the archive's root.
    static constexpr QLatin1StringView MainFile{"main.xml"};
    // Media folders inside the archive.
    static constexpr QLatin1StringView ImagesFolder{"images"};
    static constexpr QLatin1StringView VideosFolder{"videos"};
    static constexpr QLatin1StringView AudiosFolder{"audios"};
    // 3D models: each item's model file and its companion files in a folder of their own
    // ("models/<item id>/"), so that the names the model file refers to stay beside it.
    static constexpr QLatin1StringView ModelsFolder{"models"};

    // ---- Root ----

    static constexpr QLatin1StringView RootElement{"mvl"};
    // The default namespace the writer declares; the reader never checks it.
    static constexpr QLatin1StringView Namespace{"http://www.mirvale.org/MirvaleDocumentSchema"};
    static constexpr QLatin1StringView VersionAttribute{"version"};
    // The version written, and the newest one read. Compared in single precision, so a
    // document claiming 1.30000001 still reads.
    static constexpr float Version = 1.3f;
    // The version as written into documents.
    static constexpr QLatin1StringView VersionText{"1.3"};
    // The design size of a scene read from this format.
    static constexpr int ViewportWidth = 1920;
    static constexpr int ViewportHeight = 1080;

    // ---- meta ----

    static constexpr QLatin1StringView MetaElement{"meta"};
    static constexpr QLatin1StringView MetaEditor{"editor"};
    static constexpr QLatin1StringView MetaDevice{"device"};

    // ---- page ----

    static constexpr QLatin1StringView PageElement{"page"};
    static constexpr QLatin1StringView PageId{"id"};
    static constexpr QLatin1StringView PageFill{"fill"};
    static constexpr QLatin1StringView PageViewBox{"viewbox"};
    static constexpr QLatin1StringView PageBackgroundPattern{"background-pattern"};
    static constexpr QLatin1StringView PageBackgroundImage{"background-image"};
    // What a page fill of exactly transparent black reads as: opaque grey 217, the default page
    // colour, which is what writers of old meant by that value.
    static constexpr int TransparentFillGrey = 217;
    // The fill of a page that really is transparent black. Older readers take it for the
    // default grey as well; this reader keeps it transparent.
    static constexpr QLatin1StringView TransparentFill{"transparent"};

    // Background pattern names; MvPageModel::StyleNone and StyleVLine have none.
    static constexpr QLatin1StringView PatternGrid{"grid"};            // StyleGrid
    static constexpr QLatin1StringView PatternDot{"dot"};              // StyleSpot
    static constexpr QLatin1StringView PatternLine{"line"};            // StyleHLine
    static constexpr QLatin1StringView PatternDiagonalGrid{"diagonal_grid"}; // StyleTriangle
    static constexpr QLatin1StringView PatternWideRule{"wide_rule"};   // StyleWideRuled

    // ---- Item elements ----

    static constexpr QLatin1StringView PolylineElement{"polyline"};    // TypePolyline
    static constexpr QLatin1StringView BrushElement{"brush"};          // TypeCalligraphy
    static constexpr QLatin1StringView PolygonElement{"polygon"};      // TypePolygon
    static constexpr QLatin1StringView LineElement{"line"};            // TypeLine
    static constexpr QLatin1StringView RectElement{"rect"};            // TypeRect
    static constexpr QLatin1StringView RevealerElement{"revealer"};    // TypeRevealer
    static constexpr QLatin1StringView CircleElement{"circle"};        // TypeOval, read only
    static constexpr QLatin1StringView EllipseElement{"ellipse"};      // TypeOval
    static constexpr QLatin1StringView TextAreaElement{"textarea"};    // TypeText
    static constexpr QLatin1StringView TextSpanElement{"tspan"};       // a run of a text
    static constexpr QLatin1StringView ImageElement{"image"};          // TypeImage, TypeVectorImage
    static constexpr QLatin1StringView Polygon3dElement{"polygon3d"};  // TypeVectorImage
    static constexpr QLatin1StringView MemoElement{"memo"};            // TypeMemo
    static constexpr QLatin1StringView LinkCardElement{"linkcard"};    // TypeBookmark
    static constexpr QLatin1StringView DocumentElement{"document"};    // TypeSlides
    static constexpr QLatin1StringView YoutubeElement{"youtube"};      // TypeYoutube
    static constexpr QLatin1StringView VideoElement{"video"};          // TypeVideo
    static constexpr QLatin1StringView AudioElement{"audio"};          // TypeAudio
    static constexpr QLatin1StringView TableElement{"table"};          // TypeTable
    static constexpr QLatin1StringView Model3dElement{"model3d"};      // TypeThreeD

    // ---- Attributes every item element may carry ----

    static constexpr QLatin1StringView IdAttribute{"id"};
    static constexpr QLatin1StringView XAttribute{"x"};
    static constexpr QLatin1StringView YAttribute{"y"};
    static constexpr QLatin1StringView WidthAttribute{"width"};
    static constexpr QLatin1StringView HeightAttribute{"height"};
    // "angle,centreX,centreY" in degrees and page coordinates.
    static constexpr QLatin1StringView RotateAttribute{"rotate"};
    static constexpr QLatin1StringView TransformAttribute{"transform"};
    static constexpr QLatin1StringView OpacityAttribute{"opacity"};
    static constexpr QLatin1StringView InfiniteCloneAttribute{"infinite-clone"};
    static constexpr QLatin1StringView LockedAttribute{"locked"};
    static constexpr QLatin1StringView ReplicateAttribute{"replicate"};
    static constexpr QLatin1StringView GroupIdAttribute{"groupid"};
    static constexpr QLatin1StringView LinkAttribute{"link"};
    // The link of link cards and online videos.
    static constexpr QLatin1StringView UrlAttribute{"url"};
    // Item flags that also appear in IWB records: an image's mirroring, a text's highlight
    // colour and whether a text may be edited.
    static constexpr QLatin1StringView FlipAttribute{"flip"};
    static constexpr QLatin1StringView HighlightFillAttribute{"highlight-fill"};
    static constexpr QLatin1StringView EditableAttribute{"editable"};

    // ---- Stroke and fill (the SVG names) ----

    static constexpr QLatin1StringView StrokeAttribute{"stroke"};
    static constexpr QLatin1StringView StrokeWidthAttribute{"stroke-width"};
    static constexpr QLatin1StringView StrokeOpacityAttribute{"stroke-opacity"};
    static constexpr QLatin1StringView FillAttribute{"fill"};
    static constexpr QLatin1StringView FillOpacityAttribute{"fill-opacity"};
    static constexpr QLatin1StringView PointsAttribute{"points"};
    static constexpr QLatin1StringView StrokeLineCapAttribute{"stroke-linecap"};
    static constexpr QLatin1StringView StrokeLineJoinAttribute{"stroke-linejoin"};
    // Dash lengths in page units (the pattern times the line width), joined by ",".
    static constexpr QLatin1StringView StrokeDashArrayAttribute{"stroke-dasharray"};
    // A rectangle's corner radius.
    static constexpr QLatin1StringView CornerRadiusAttribute{"rx"};
    static constexpr QLatin1StringView TextAlignAttribute{"text-align"};

    // ---- Media references ----

    // Where a medium's reference is looked for, in this order.
    static constexpr QLatin1StringView XlinkNamespace{"http://www.w3.org/1999/xlink"};
    static constexpr QLatin1StringView HrefAttribute{"href"};
    static constexpr QLatin1StringView SrcAttribute{"src"};
    static constexpr QLatin1StringView ThumbnailAttribute{"thumbnail"};
    static constexpr QLatin1StringView RequiredExtensionAttribute{"requiredExtension"};
    // Images whose reference path ends so become vector images (compared case-sensitively).
    static constexpr QLatin1StringView VectorImageSuffix{".svg"};

    // ---- brush ----

    static constexpr QLatin1StringView RadiiAttribute{"radii"};

    // ---- line ----

    static constexpr QLatin1StringView X1Attribute{"x1"};
    static constexpr QLatin1StringView Y1Attribute{"y1"};
    static constexpr QLatin1StringView X2Attribute{"x2"};
    static constexpr QLatin1StringView Y2Attribute{"y2"};
    static constexpr QLatin1StringView LineShapeStartAttribute{"stroke-lineshape-start"};
    static constexpr QLatin1StringView LineShapeEndAttribute{"stroke-lineshape-end"};

    // ---- polygon3d ----

    static constexpr QLatin1StringView ThreeDimenTypeAttribute{"threedimen-type"};
    // The built-in solid shape T shows "<prefix>T<suffix>" and is stored as "T.svg".
    static constexpr QLatin1StringView SolidShapeUrlPrefix{"qrc:/image/button/Geo_3D/"};
    static constexpr QLatin1StringView SolidShapeUrlSuffix{"_big_normal.svg"};
    static constexpr QLatin1StringView SolidShapeFileSuffix{".svg"};
    static constexpr std::array<QLatin1StringView, 6> SolidShapes{
        QLatin1StringView("cone"),     QLatin1StringView("cube"),      QLatin1StringView("cylinder"),
        QLatin1StringView("sphere"),   QLatin1StringView("tri-column"), QLatin1StringView("tri-cone"),
    };

    // ---- memo ----

    static constexpr QLatin1StringView BackgroundAttribute{"background"};
    // A background holding this marker names a sticky-note style by the digit that ends it,
    // counted from 1: "stickynote_03" is the third style.
    static constexpr QLatin1StringView StickyNoteMarker{"stickynote_0"};
    static constexpr std::array<QLatin1StringView, 8> MemoStyles{
        QLatin1StringView("cool_grey"),   QLatin1StringView("snow"),   QLatin1StringView("sky_blue"),
        QLatin1StringView("pale_green"),  QLatin1StringView("pale_yellow"), QLatin1StringView("orange"),
        QLatin1StringView("pink"),        QLatin1StringView("lilac"),
    };

    // ---- linkcard ----

    static constexpr QLatin1StringView TitleAttribute{"title"};
    static constexpr QLatin1StringView DescriptionAttribute{"description"};
    static constexpr QLatin1StringView FaviconAttribute{"favicon"};

    // ---- document (slides) ----

    static constexpr QLatin1StringView GoogleFileIdAttribute{"googleFileId"};
    static constexpr QLatin1StringView MimeTypeAttribute{"mimeType"};
    // Written: the slide file names joined by SlideSeparator; "pages", when present, wins.
    static constexpr QLatin1StringView DocumentPageAttribute{"document-page"};
    static constexpr QLatin1StringView PagesAttribute{"pages"};
    static constexpr QLatin1StringView SlideSeparator{","};

    // ---- audio ----

    static constexpr QLatin1StringView SizeAttribute{"size"};
    // MvAudioModel::AudioSize by name; an empty size reads as "M".
    static constexpr QLatin1StringView AudioSizeXS{"XS"};
    static constexpr QLatin1StringView AudioSizeS{"S"};
    static constexpr QLatin1StringView AudioSizeM{"M"};
    static constexpr QLatin1StringView AudioSizeL{"L"};
    static constexpr QLatin1StringView AudioSizeXL{"XL"};

    // ---- table ----

    // The lower boundary of each row and the right boundary of each column, in item
    // coordinates, increasing: their counts are the table's rows and columns.
    static constexpr QLatin1StringView RowNodesAttribute{"row-nodes"};
    static constexpr QLatin1StringView ColumnNodesAttribute{"column-nodes"};
    // The least height of each row and the least width of any column.
    static constexpr QLatin1StringView MinRowHeightsAttribute{"min-row-heights"};
    static constexpr QLatin1StringView MinCellWidthAttribute{"min-cell-width"};
    // One child per cell text, row by row, its content the text.
    static constexpr QLatin1StringView TableCellElement{"cell"};

    // ---- model3d ----

    // The model file is the element's "src"; each of the item's files (the model file among
    // them) is an "asset" child with its own "src", in the item's order.
    static constexpr QLatin1StringView AssetElement{"asset"};
    // The orientation the view turns its camera to: the quaternion's scalar, x, y and z.
    static constexpr QLatin1StringView RotationsAttribute{"rotations"};

    // ---- Limits ----

    // Longest main.xml read (bytes); the repair pass holds the text twice, so this bounds the
    // memory one document can take.
    static constexpr qint64 MaxMainFileSize = qint64(512) * 1024 * 1024;
    // Most files one 3D model item brings along (a model with its materials and textures).
    static constexpr qsizetype MaxModelAssets = 256;

    // ---- Messages ----

    static constexpr QLatin1StringView NotValidFile{"not valid file"};
    static constexpr QLatin1StringView NotValidFormatFile{"not valid %1 file"};
    static constexpr QLatin1StringView VersionTooNew{
        "not support file version (v%2), currently support up to (v%1), please update Mirvale."};
    static constexpr QLatin1StringView UnknownTopLevelTag{"unknown tag: %1"};
    static constexpr QLatin1StringView UnsupportedTag{"unsupported mvl tag %1"};
};
