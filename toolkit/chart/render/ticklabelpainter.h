#pragma once
// An axis painter that lays each tick label's text out once. QCustomPlot's own painter measures a
// label twice before it draws it (for the axis' margin in the layout, then again to place it) and
// lays its text out a third time to draw it, each time through a full text layout: at the first
// drawing of new labels that is most of an axis' cost. This one keeps, for each label text, the
// measures and the text laid out, and draws that layout where QCustomPlot's drawText() would
// draw it, so the pixels and the layout are the same.
//
// Only plain labels take this path: digits with signs and separators, unrotated, in a font without
// decorations that comes out the same in the painter as in the axis' tick label font (the same
// font settings, and the same font engine at the device's resolution). Anything else (scientific
// labels, which QCustomPlot draws with a raised exponent, rotated labels, a painter whose font or
// direction differs) is measured and drawn by QCustomPlot's code as before. Vector painters (SVG,
// PDF) get the same text items as from QCustomPlot's path: text, never pictures of it.
//
// What is kept for a text is dropped when QCustomPlot's label parameters change (font, colour,
// rotation, side, exponent form, pixel ratio) and when the tick label font is another one; at
// most kKeptTexts texts are kept.

#include <qcustomplot.h>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <unordered_map>

namespace toolkit {

class TickLabelPainter : public QCPAxisPainterPrivate {
public:
    static constexpr std::size_t kKeptTexts = 128;

    explicit TickLabelPainter(QCustomPlot* plot);
    ~TickLabelPainter() override;

    // Makes `painter` draw `axis`, taking over the settings of the painter it replaces (which it
    // deletes); the axis owns the new one.
    static void Install(QCPAxis& axis, std::unique_ptr<QCPAxisPainterPrivate> painter);
    // Install() with a TickLabelPainter for the axis' plot.
    static void Install(QCPAxis& axis);

    // queries:
    // The painter `axis` draws with, if it is one of these.
    static const TickLabelPainter* Of(const QCPAxis& axis);
    // How many label texts are kept laid out now, in which tick label font, and whether `text`
    // is one of them.
    std::size_t KeptTexts() const { return m_kept.size(); }
    const QFont& KeptFont() const { return m_font; }
    bool Keeps(const QString& text) const { return m_kept.contains(text); }

protected:
    // reimplemented virtual methods:
    QByteArray generateLabelParameterHash() const override;
    TickLabelData getTickLabelData(const QFont& font, const QString& text) const override;
    void drawTickLabel(QCPPainter* painter, double x, double y,
                       const TickLabelData& labelData) const override;

private:
    // What QCustomPlot's label parameter hash is made of.
    struct Parameters {
        double pixelRatio;
        double rotation;
        QCPAxis::LabelSide side;
        bool substituteExponent;
        bool multiplyCross;
        QColor colour;
        QFont font; // the same when a copy of it, not merely equal

        bool operator==(const Parameters& other) const;
    };
    struct Kept {
        TickLabelData data;
        std::unique_ptr<QTextLayout> layout; // the text in data.baseFont, laid out on one line
    };

    // Drops the kept texts if they were made for other label parameters or another font.
    void Refresh() const;
    // Whether `text` is a label this painter lays out itself, measured in `font`.
    bool Handles(const QFont& font, const QString& text) const;
    // Whether text measured in `font` comes out as in the tick label font.
    bool MeasuresAsKept(const QFont& font) const;
    // Whether text drawn in the font `painter` has now comes out as in the kept layouts.
    bool DrawsAsKept(const QPainter& painter) const;
    // The kept layout of `text`, made now if there is none.
    const Kept& KeptFor(const QString& text) const;
    // The kept layout that `labelData` was made from, or null.
    const Kept* MadeFrom(const TickLabelData& labelData) const;

    // The hash QCustomPlot makes of the label parameters, kept with what it was made of: making it
    // writes out the font's whole description, every time an axis is measured or drawn.
    mutable std::optional<Parameters> m_hashedParameters;
    mutable QByteArray m_hash;
    mutable QByteArray m_parameters; // QCustomPlot's label parameters the kept texts were made for
    mutable QFont m_font;            // the tick label font they were made in
    mutable QFont m_baseFont;        // the font their text is laid out in, as QCustomPlot's
    mutable std::unordered_map<QString, Kept> m_kept;
    // Fonts found to come out as m_font and as m_baseFont: a painter's copy of them made for its
    // device, with the resolution of that device.
    mutable std::optional<QFont> m_measuredIn;
    mutable std::optional<QFont> m_drawnIn;
    mutable int m_drawnDpi = 0;
};

} // namespace toolkit
