#include "svgpicture.h"

#include "pictureformats.h"

#include <QBuffer>
#include <QImageReader>
#include <QList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace orvanel {

namespace {

// What one entity may grow to, in characters. With the count of the document's ampersands it
// bounds what entities can add to it, so that a few kB of declarations cannot grow it to gigabytes.
constexpr int entityExpansion = 1024;
constexpr qint64 maxEntityGrowth = 8 * ImportLimits::MiB;
// Drawers walk the document recursively, on whatever stack the import runs on; real pictures nest
// a few dozen deep.
constexpr int maxDepth = 512;

const QString xinclude = QStringLiteral("http://www.w3.org/2001/XInclude");

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    return u >= u'0' && u <= u'9'   ? u - u'0'
           : u >= u'a' && u <= u'f' ? u - u'a' + 10
           : u >= u'A' && u <= u'F' ? u - u'A' + 10
                                    : -1;
}

// CSS text as a CSS reader sees it, its backslash escapes undone: "\75 rl(" is "url(".
QString unescapedCss(QStringView css)
{
    QString plain;
    plain.reserve(css.size());
    for (qsizetype i = 0; i < css.size(); ++i) {
        if (css[i] != u'\\' || i + 1 == css.size()) {
            plain += css[i];
            continue;
        }
        qsizetype next = i + 1;
        char32_t code = 0;
        int digits = 0;
        for (; next < css.size() && digits < 6; ++next, ++digits) {
            const int value = hexValue(css[next]);
            if (value < 0)
                break;
            code = code * 16 + char32_t(value);
        }
        if (digits == 0) {
            plain += css[next];
            i = next;
            continue;
        }
        if (next < css.size() && css[next].isSpace())
            ++next;
        const bool valid = code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        const char32_t character = valid ? code : char32_t(0xFFFD);
        plain += QString::fromUcs4(&character, 1);
        i = next - 1;
    }
    return plain;
}

// The first thing CSS text refers to outside the document (an @import, a url() not of a
// fragment of its own); empty when there is none.
QString cssReference(QStringView css)
{
    if (!css.contains(u"url", Qt::CaseInsensitive) && !css.contains(u"import", Qt::CaseInsensitive) &&
        !css.contains(u'\\'))
        return {};
    const QString plain = unescapedCss(css);
    if (const qsizetype at = plain.indexOf(u"@import", 0, Qt::CaseInsensitive); at >= 0)
        return plain.mid(at, 80).simplified();
    for (qsizetype at = plain.indexOf(u"url(", 0, Qt::CaseInsensitive); at >= 0;
         at = plain.indexOf(u"url(", at + 4, Qt::CaseInsensitive)) {
        QStringView target = QStringView(plain).mid(at + 4).trimmed();
        if (target.startsWith(u'"') || target.startsWith(u'\''))
            target = target.mid(1);
        if (!target.startsWith(u'#'))
            return plain.mid(at, 80).simplified();
    }
    return {};
}

// Why a picture embedded as a data: address is not to be drawn; empty when it may be. Only
// base64 is taken: what follows the one comma is then the picture for every reader alike.
QString embeddedRefusal(const QString &address, const ImportLimits &limits, qint64 &budget)
{
    const qsizetype comma = address.indexOf(u',');
    if (comma < 0 || !QStringView(address).left(comma).endsWith(u";base64", Qt::CaseInsensitive))
        return QStringLiteral("is not written in base64");
    const QStringView payload = QStringView(address).mid(comma + 1);
    const bool base64 = std::all_of(payload.begin(), payload.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
               c == u'+' || c == u'/' || c == u'=' || c.isSpace();
    });
    if (!base64)
        return QStringLiteral("is not written in base64");
    QByteArray bytes = QByteArray::fromBase64(payload.toLatin1());
    // It would be drawn by Qt Svg again, without the rewriting.
    if (isSvg(bytes))
        return QStringLiteral("is SVG too, which is not drawn inside another");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return pictureformats::refusal(reader, bytes, limits, 0, budget);
}

} // namespace

bool isSvg(const QByteArray &bytes)
{
    // Only the start is looked at: an XML declaration, a doctype and comments may come first.
    QXmlStreamReader reader(bytes.left(64 * 1024));
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            return reader.name() == QLatin1String("svg");
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return false;
}

std::optional<QByteArray> selfContainedSvg(const QByteArray &svg, const ImportLimits &limits, QString &why)
{
    const auto refuse = [&why](const QString &what) {
        why = QStringLiteral("is SVG that refers to something outside itself (%1)").arg(what.left(120));
        return std::nullopt;
    };
    QXmlStreamReader reader(svg);
    reader.setEntityExpansionLimit(entityExpansion);
    QByteArray document;
    QBuffer buffer(&document);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.writeStartDocument();
    // What the embedded pictures take to decode: Qt Svg decodes each at its full size.
    qint64 budget = qint64(limits.decodeAllocationMiB) * ImportLimits::MiB;
    int depth = 0;
    int leftOut = 0;    // depth inside an element left out with everything it holds
    QList<bool> styles; // for each element written and still open: whether it is a <style>
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            for (const QXmlStreamEntityDeclaration &entity : reader.entityDeclarations()) {
                if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                    return refuse(QStringLiteral("the entity %1, %2").arg(entity.name(), entity.systemId()));
            }
            // Every entity is used through an ampersand (a byte 0x26 in UTF-8 and UTF-16 alike).
            if (!reader.entityDeclarations().isEmpty() &&
                std::count(svg.cbegin(), svg.cend(), '&') * qint64(entityExpansion) > maxEntityGrowth) {
                why = QStringLiteral("is SVG whose entities could grow it beyond %1 MiB")
                          .arg(maxEntityGrowth / ImportLimits::MiB);
                return std::nullopt;
            }
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (reader.processingInstructionTarget() == u"xml-stylesheet")
                return refuse(QStringLiteral("a style sheet, ") +
                              reader.processingInstructionData().toString());
            break;
        case QXmlStreamReader::EntityReference:
            return refuse(QStringLiteral("the entity ") + reader.name().toString());
        case QXmlStreamReader::StartElement: {
            if (++depth > maxDepth) {
                why = QStringLiteral("is SVG nested more than %1 elements deep").arg(maxDepth);
                return std::nullopt;
            }
            if (leftOut > 0) {
                ++leftOut;
                break;
            }
            const QString name = reader.name().toString();
            if (reader.namespaceUri() == xinclude)
                return refuse(QStringLiteral("an XInclude of ") +
                              reader.attributes().value(QLatin1String("href")).toString());
            // Neither drawer runs scripts or shows other documents' content: left out, whatever they name.
            if (name == u"script" || name == u"foreignObject") {
                leftOut = 1;
                break;
            }
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration &space : reader.namespaceDeclarations()) {
                const QString prefix = space.prefix().toString();
                writer.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns")
                                                       : QStringLiteral("xmlns:") + prefix,
                                      space.namespaceUri().toString());
            }
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                const QString qualified = attribute.qualifiedName().toString();
                const QString value = attribute.value().toString();
                if (attribute.name() == u"href") {
                    const QString target = value.trimmed();
                    // A link is never followed while drawing, and nothing is drawn from it.
                    if (target.isEmpty() || name == u"a")
                        continue;
                    // Qt Svg reads an <image> of "#name" as a file of that name, so an <image>
                    // may only embed its picture.
                    if (target.startsWith(u'#') && name != u"image") {
                        writer.writeAttribute(qualified, target);
                        continue;
                    }
                    // Spelt as Qt Svg expects it: any other spelling is a file name to it.
                    if (target.startsWith(QLatin1String("data:")) &&
                        (name == u"image" || name == u"feImage")) {
                        if (const QString refused = embeddedRefusal(target, limits, budget);
                            !refused.isEmpty()) {
                            why = QStringLiteral("is SVG with an embedded picture that ") + refused;
                            return std::nullopt;
                        }
                        writer.writeAttribute(qualified, target);
                        continue;
                    }
                    return refuse(QStringLiteral("<%1> %2").arg(name, target));
                }
                // Addresses are never resolved, so nothing needs their base.
                if (qualified == u"xml:base")
                    continue;
                if (const QString reference = cssReference(value); !reference.isEmpty())
                    return refuse(reference);
                writer.writeAttribute(qualified, value);
            }
            styles.append(name == u"style");
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (leftOut > 0) {
                --leftOut;
                break;
            }
            writer.writeEndElement();
            styles.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (leftOut > 0)
                break;
            if (!styles.isEmpty() && styles.last()) {
                if (const QString reference = cssReference(reader.text()); !reference.isEmpty())
                    return refuse(reference);
            }
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        default:
            // The declaration, comments, the doctype's own text: nothing a drawer needs.
            break;
        }
    }
    if (reader.hasError()) {
        why = QStringLiteral("cannot be decoded (%1 at line %2)")
                  .arg(reader.errorString())
                  .arg(reader.lineNumber());
        return std::nullopt;
    }
    writer.writeEndDocument();
    return document;
}

} // namespace orvanel
