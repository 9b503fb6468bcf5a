#include "printing/code128.h"

#include <QPainter>

#include <zint.h>

#include <memory>

namespace songtao {
namespace {

struct SymbolDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

// Scanners at a desk read printable ASCII reliably; Latin-1 through FNC4
// and anything else would print, and then not scan back as typed.
bool printableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

} // namespace

std::optional<Code128> Code128::encode(const QString &text)
{
    if (text.isEmpty() || !printableAscii(text))
        return std::nullopt;
    const std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return std::nullopt;
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0; // the number is drawn by the label, in its own font
    symbol->whitespace_width = kCode128QuietModules;
    symbol->whitespace_height = 0;
    symbol->border_width = 0;
    symbol->scale = 1;
    const QByteArray bytes = text.toLatin1();
    const int encoded = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()),
        0);
    if (encoded >= ZINT_ERROR || symbol->vector == nullptr)
        return std::nullopt;

    // Vector units are scale-dependent; the symbol's module count is not.
    const zint_vector *vector = symbol->vector;
    if (vector->width <= 0 || vector->height <= 0 || symbol->width <= 0)
        return std::nullopt;
    Code128 code;
    code.m_text = text;
    code.m_width = symbol->width + 2.0 * kCode128QuietModules;
    const double perModule = vector->width / code.m_width;
    for (const zint_vector_rect *rect = vector->rectangles; rect != nullptr; rect = rect->next) {
        if (rect->colour != -1)
            continue; // only foreground bars are ink
        code.m_bars.append(QRectF(rect->x / perModule, rect->y / vector->height,
                                  rect->width / perModule, rect->height / vector->height));
    }
    if (code.m_bars.isEmpty())
        return std::nullopt;
    return code;
}

void Code128::draw(QPainter &painter, const QRectF &target) const
{
    if (m_width <= 0)
        return;
    const double across = target.width() / m_width;
    for (const QRectF &bar : m_bars)
        painter.fillRect(QRectF(target.x() + bar.x() * across,
                                target.y() + bar.y() * target.height(), bar.width() * across,
                                bar.height() * target.height()),
                         Qt::black);
}

} // namespace songtao
