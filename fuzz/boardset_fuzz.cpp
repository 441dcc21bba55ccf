// Feeds arbitrary bytes as a board file to the board-set mapping, beside a second board that links
// back to it, and reads every embedded picture the mapping names as the importer would.
#include "boardfiles.h"
#include "boardsetmapping.h"
#include "boundedjson.h"
#include "datauri.h"

#include <cstddef>
#include <cstdint>

namespace {

// A board set held in memory. Only b.obf varies with the input; c.obf is fixed and links back to
// it, so an input that links to c.obf closes a circle the mapping has to get out of.
class Files final : public orvanel::BoardFiles
{
public:
    explicit Files(QByteArray board) : _board(std::move(board)) {}
    [[nodiscard]] QStringList names() const override
    {
        return {QStringLiteral("b.obf"), QStringLiteral("c.obf"), QStringLiteral("p.png")};
    }
    [[nodiscard]] std::optional<QByteArray> read(const QString &name, qint64 limit, QString &error) override
    {
        // A name outside the three reads as an empty file, not as an error.
        QByteArray bytes;
        if (name == QLatin1String("b.obf"))
            bytes = _board;
        else if (name == QLatin1String("c.obf"))
            bytes = R"({"id":"c","name":"C","buttons":[{"id":1,"label":"back","load_board":{"path":"b.obf"}},)"
                    R"({"id":2,"label":"word","image_id":"1"}],"images":[{"id":"1","path":"p.png"}]})";
        else if (name == QLatin1String("p.png"))
            bytes = "not a picture";
        // Bytes of exactly the limit still pass; one more gives an error and no bytes.
        if (bytes.size() > limit) {
            error = QStringLiteral("too large");
            return std::nullopt;
        }
        return bytes;
    }

private:
    QByteArray _board;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace orvanel;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The fields not set here keep their defaults, maxTextChars among them, which the checks below
    // rely on.
    ImportLimits limits;
    limits.maxJsonBytes = 1024 * 1024;
    limits.maxButtons = 5000;
    limits.maxBoards = 10;
    // The order of a manifest's members, read from text the parser accepted.
    if (BoundedJson::parse(bytes, limits.maxJsonBytes, limits.maxJsonDepth).ok())
        (void)BoundedJson::keysInOrder(bytes, {QStringLiteral("paths"), QStringLiteral("boards")});
    // The mapping gets the bytes even when the parser above refused them, so it meets broken JSON
    // too.
    Files files(bytes);
    ImportReport report;
    const MappedVocabulary mapped = mapBoardSet(files, {}, limits, report);
    EmbeddedPictures embedded(files, limits);
    for (const MappedCategory &category : mapped.categories) {
        if (category.name.size() > limits.maxTextChars)
            __builtin_trap();
        for (const MappedSymbol &symbol : category.symbols) {
            // Every symbol that comes out must have words, and no more than maxTextChars of them
            // in UTF-16 units.
            if (symbol.words.isEmpty() || symbol.words.size() > limits.maxTextChars)
                __builtin_trap();
            if (symbol.picture.kind != PictureSource::Kind::Data)
                continue;
            QString why;
            // Being refused, here or by the 64 KiB limit of the decoder, is a valid outcome; only
            // a crash or a trap counts.
            if (const auto uri = embedded.uri(symbol.picture, why))
                (void)datauri::bytes(*uri, 64 * 1024, why);
        }
    }
    (void)report.toText();
    return 0;
}
