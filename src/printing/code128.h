#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace songtao {

// The bars of a Code 128 symbol as shapes, so they can be drawn at any size
// on any paint device (a PDF stays sharp at every zoom, a printer gets
// edges on its own dots rather than a scaled picture).
class Code128
{
public:
    // The symbol of `text`, with the quiet zone a scanner needs on both
    // sides; nothing when Code 128 cannot carry the text (empty, a
    // character outside printable ASCII, or too long).
    static std::optional<Code128> encode(const QString &text);

    const QString &text() const { return m_text; }
    // Width of the whole symbol, quiet zones included, in modules (the
    // narrowest bar): the scale at which a printed module stays readable.
    double modules() const { return m_width; }
    // Each bar in modules across and in [0, 1] down.
    const QList<QRectF> &bars() const { return m_bars; }

    // Fills `target` with the symbol in black: bars stretched across its
    // width (quiet zones included) and down its whole height.
    void draw(QPainter &painter, const QRectF &target) const;

private:
    QString m_text;
    double m_width = 0;
    QList<QRectF> m_bars;
};

// The quiet zone on each side, in modules: ten, as the symbology asks.
inline constexpr int kCode128QuietModules = 10;

} // namespace songtao
