// SVG bytes from documents and peers through the recolouring analysis and rewrite, with item
// sizes and line widths from anywhere. A rewrite that is refused gives the input back unchanged.
#include "FuzzInput.h"
#include "MvSvgRecolor.h"

#include <QColor>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const QSizeF itemSize(in.number<double>(), in.number<double>());
    MvSvgRecolor::Style style;
    style.fillColor = QColor::fromRgba(in.provider().ConsumeIntegral<QRgb>());
    style.lineColor = QColor::fromRgba(in.provider().ConsumeIntegral<QRgb>());
    style.lineWidth = in.number<double>();
    style.strokeWidth = in.number<double>();
    const std::string rest = in.provider().ConsumeRemainingBytesAsString();
    const QByteArray svg(rest.data(), qsizetype(rest.size()));

    (void)MvSvgRecolor::analyse(svg);
    const MvSvgRecolor::Result result = MvSvgRecolor::rewrite(svg, itemSize, style);
    if (!result.rewritten)
        FuzzInput::require(result.bytes == svg, "a refused rewrite changed the bytes");
    else
        FuzzInput::require(std::isfinite(result.strokeWidth), "rewritten stroke width not finite");
    return 0;
}
