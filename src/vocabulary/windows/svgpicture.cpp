/*
 * Draws an SVG document into a QImage through Direct2D, with a WIC bitmap in memory as the canvas.
 * The size comes from the root element, read with Qt's XML reader before any COM call. drawSvg()
 * then builds a chain of objects in which each step needs the ones before it, lets Direct2D parse
 * and draw the document, and copies the pixels out. Any failure returns a null image with a
 * reason, worded differently for a system that cannot draw SVG and for a drawing that went wrong.
 */
#include "svgpicture.h"

#include <QRegularExpression>
#include <QSizeF>
#include <QXmlStreamReader>

#include <d2d1.h>
#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>

namespace orvanel {

namespace {

// Owns one COM reference.
template <typename T> class Com
{
public:
    // Not copyable: two holders of one pointer would release it twice.
    Com() = default;
    Com(const Com &) = delete;
    Com &operator=(const Com &) = delete;
    ~Com()
    {
        if (_p)
            _p->Release();
    }
    T *get() const { return _p; }
    T *operator->() const { return _p; }
    // Gives the address for a call to fill and does not release what is held, so use it only on an
    // empty holder.
    T **out() { return &_p; }
    void **outVoid() { return reinterpret_cast<void **>(&_p); }

private:
    T *_p = nullptr;
};

// Direct2D's SVG documents are reached through ID2D1DeviceContext5 (Windows 10, 1703 and later),
// which this toolchain's headers do not declare. Only two of its methods are called, by their
// places in the interface's method table, and only on an object that answered to its IID.
const IID deviceContext5Iid = {0x7836d248, 0x68cc, 0x4df6, {0xb9, 0xe8, 0xde, 0x99, 0x1b, 0xf6, 0x2e, 0xb7}};
// Places count from 0 and include inherited methods, so IUnknown's three take 0 to 2.
constexpr int createSvgDocumentSlot = 115;
constexpr int drawSvgDocumentSlot = 116;
using CreateSvgDocument = HRESULT(STDMETHODCALLTYPE *)(IUnknown *self, IStream *xml, D2D1_SIZE_F viewport,
                                                       IUnknown **document);
using DrawSvgDocument = void(STDMETHODCALLTYPE *)(IUnknown *self, IUnknown *document);

// A COM object starts with a pointer to its method table. The cast is unchecked: F must match the
// method at that place in arguments and calling convention, and the object is passed again as
// `self`.
template <typename F> F method(IUnknown *object, int slot)
{
    return reinterpret_cast<F>((*reinterpret_cast<void ***>(object))[slot]);
}

// The cast to unsigned prints a failure code as eight hex digits: E_OUTOFMEMORY gives
// "0x8007000e".
QString failed(const char *what, HRESULT result)
{
    return QStringLiteral("%1 failed: 0x%2")
        .arg(QLatin1String(what))
        .arg(static_cast<quint32>(result), 8, 16, QLatin1Char('0'));
}

// What this system lacks to draw any SVG at all, as opposed to a document it cannot read.
QString cannotDraw(const QString &reason)
{
    return QStringLiteral("is SVG, which this system cannot draw (%1)").arg(reason);
}

// For failures after SVG support has been found: another document may still draw.
QString failure(const char *what, HRESULT result)
{
    return QStringLiteral("cannot be drawn as SVG (%1)").arg(failed(what, result));
}

// A length of the root element in CSS pixels; 0 where it is missing, relative (%, em) or broken.
double pixels(QStringView text)
{
    // No sign is accepted, and units must be lower case. "15pt" gives 20 and "2in" gives 192,
    // while "50%", "1em" and "-5" do not match and give 0.
    static const QRegularExpression length(QStringLiteral("^\\s*([0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\\s*(px|pt|pc|mm|cm|in)?\\s*$"));
    const QRegularExpressionMatch match = length.match(text);
    if (!match.hasMatch())
        return 0;
    const double value = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    const double perUnit = unit == u"pt" ? 96.0 / 72 : unit == u"pc" ? 16.0 : unit == u"mm" ? 96.0 / 25.4
                         : unit == u"cm" ? 96.0 / 2.54 : unit == u"in" ? 96.0 : 1.0;
    const double result = value * perUnit;
    // The upper bound also turns an overflow to infinity into 0, so callers see either a usable
    // length or none.
    return result > 0 && result < 1e7 ? result : 0;
}

// The size the document asks for: its width and height, else its viewBox's; a square if neither.
QSizeF naturalSize(const QByteArray &svg)
{
    QXmlStreamReader reader(svg);
    // Stops at the first element, whatever its name. If there is none, no attributes are found and
    // the size falls back to the square.
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    double width = pixels(attributes.value(QLatin1String("width")));
    double height = pixels(attributes.value(QLatin1String("height")));
    const QStringList box = attributes.value(QLatin1String("viewBox"))
                                .toString()
                                .split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    // The third and fourth numbers are the width and height. They also supply a single missing
    // side in proportion: width 100 with viewBox "0 0 40 20" gives height 50.
    if (box.size() == 4) {
        const double boxWidth = box.at(2).toDouble();
        const double boxHeight = box.at(3).toDouble();
        if (boxWidth > 0 && boxHeight > 0 && boxWidth < 1e7 && boxHeight < 1e7) {
            if (width <= 0 && height <= 0) {
                width = boxWidth;
                height = boxHeight;
            } else if (width <= 0) {
                width = height * boxWidth / boxHeight;
            } else if (height <= 0) {
                height = width * boxHeight / boxWidth;
            }
        }
    }
    if (width <= 0 || height <= 0)
        return {100, 100};
    return {width, height};
}

// COM for the calling thread, for as long as this lives; a thread that already has it keeps it.
class ComThread
{
public:
    ComThread() : _result(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComThread()
    {
        // Each successful call needs its own CoUninitialize(), also when COM was already running
        // in the same mode. If the thread runs COM in another mode the call fails, and undoing it
        // would take away a reference that is not ours.
        if (SUCCEEDED(_result))
            ::CoUninitialize();
    }

private:
    HRESULT _result;
};

} // namespace

QImage drawSvg(const QByteArray &svg, int side, QString &why)
{
    const QSizeF natural = naturalSize(svg);
    // The longer side becomes `side`: 200 by 50 with side 400 gives 400 by 100. A very flat
    // picture, such as 1000 by 1, would round to a height of 0, which no bitmap can have, so each
    // side is at least 1.
    const QSize size = natural.scaled(side, side, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    // Declared before the COM holders, so it is destroyed after them: they must release their
    // objects while COM is still up.
    const ComThread com;

    Com<IWICImagingFactory> imaging;
    HRESULT result = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IWICImagingFactory, imaging.outVoid());
    if (FAILED(result)) {
        why = cannotDraw(failed("the imaging factory", result));
        return {};
    }
    Com<IWICBitmap> bitmap;
    // The same pixel layout as the render target and the QImage below, so the pixels are copied
    // without conversion. Change all three together.
    result = imaging->CreateBitmap(UINT(size.width()), UINT(size.height()), GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapCacheOnLoad, bitmap.out());
    if (FAILED(result)) {
        why = cannotDraw(failed("a bitmap", result));
        return {};
    }
    Com<ID2D1Factory> factory;
    result = ::D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, IID_ID2D1Factory, nullptr, factory.outVoid());
    if (FAILED(result)) {
        why = cannotDraw(failed("Direct2D", result));
        return {};
    }
    D2D1_RENDER_TARGET_PROPERTIES properties{};
    properties.type = D2D1_RENDER_TARGET_TYPE_DEFAULT;
    properties.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
    // At 96 dpi one Direct2D unit is one pixel, so the transform below works in pixels.
    properties.dpiX = 96;
    properties.dpiY = 96;
    Com<ID2D1RenderTarget> target;
    result = factory->CreateWicBitmapRenderTarget(bitmap.get(), &properties, target.out());
    if (FAILED(result)) {
        why = cannotDraw(failed("a render target", result));
        return {};
    }
    Com<IUnknown> context;
    // Another interface of the same target, so what is drawn through `context` falls between the
    // target's BeginDraw() and EndDraw(). Systems without SVG documents stop here.
    if (FAILED(target->QueryInterface(deviceContext5Iid, context.outVoid()))) {
        why = cannotDraw(QStringLiteral("Direct2D has no SVG documents here"));
        return {};
    }
    // SHCreateMemStream() copies the bytes and returns null on failure without a code, so one is
    // supplied for the message.
    Com<IStream> stream;
    *stream.out() = ::SHCreateMemStream(reinterpret_cast<const BYTE *>(svg.constData()), UINT(svg.size()));
    if (!stream.get()) {
        why = failure("a memory stream", E_OUTOFMEMORY);
        return {};
    }
    Com<IUnknown> document;
    // The document is laid out at its natural size, so relative lengths resolve against that and
    // not against the bitmap's; the transform does the scaling.
    const D2D1_SIZE_F viewport{float(natural.width()), float(natural.height())};
    result = method<CreateSvgDocument>(context.get(), createSvgDocumentSlot)(context.get(), stream.get(), viewport,
                                                                             document.out());
    if (FAILED(result) || !document.get()) {
        why = failure("reading the document", result);
        return {};
    }
    // Drawing calls return no errors of their own; the first one is reported by EndDraw().
    target->BeginDraw();
    target->Clear(D2D1_COLOR_F{0, 0, 0, 0});
    // One factor for both axes keeps the proportions: a document 200 wide on a bitmap 400 wide is
    // drawn at 2.
    const float scale = float(size.width() / natural.width());
    target->SetTransform(D2D1_MATRIX_3X2_F{scale, 0, 0, scale, 0, 0});
    method<DrawSvgDocument>(context.get(), drawSvgDocumentSlot)(context.get(), document.get());
    result = target->EndDraw();
    if (FAILED(result)) {
        why = failure("drawing", result);
        return {};
    }
    // Premultiplied BGRA in memory is Qt's premultiplied ARGB32 on this little-endian system.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // QImage reports failed memory by being null, and its bits must not be written to then.
    if (image.isNull()) {
        why = failure("an image", E_OUTOFMEMORY);
        return {};
    }
    // No rectangle means the whole bitmap. The row length is the QImage's own, so rows land where
    // Qt expects them.
    result = bitmap->CopyPixels(nullptr, UINT(image.bytesPerLine()), UINT(image.sizeInBytes()), image.bits());
    if (FAILED(result)) {
        why = failure("copying the picture", result);
        return {};
    }
    return image;
}

} // namespace orvanel
