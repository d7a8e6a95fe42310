#include "toolkit/chart/render/ticklabelpainter.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <utility>

namespace toolkit {
namespace {

constexpr qreal kUnboundedLine = 0x01000000; // the line width Qt gives text it does not wrap

// The one way to reach the painter an axis draws with: QCPAxis holds it in a protected member.
struct AxisAccess : QCPAxis {
    using QCPAxis::mAxisPainter;
};

void CopySettings(const QCPAxisPainterPrivate& from, QCPAxisPainterPrivate& to) {
    to.type = from.type;
    to.basePen = from.basePen;
    to.lowerEnding = from.lowerEnding;
    to.upperEnding = from.upperEnding;
    to.labelPadding = from.labelPadding;
    to.labelFont = from.labelFont;
    to.labelColor = from.labelColor;
    to.label = from.label;
    to.tickLabelPadding = from.tickLabelPadding;
    to.tickLabelRotation = from.tickLabelRotation;
    to.tickLabelSide = from.tickLabelSide;
    to.substituteExponent = from.substituteExponent;
    to.numberMultiplyCross = from.numberMultiplyCross;
    to.tickLengthIn = from.tickLengthIn;
    to.tickLengthOut = from.tickLengthOut;
    to.subTickLengthIn = from.subTickLengthIn;
    to.subTickLengthOut = from.subTickLengthOut;
    to.tickPen = from.tickPen;
    to.subTickPen = from.subTickPen;
    to.tickLabelFont = from.tickLabelFont;
    to.tickLabelColor = from.tickLabelColor;
    to.axisRect = from.axisRect;
    to.viewportRect = from.viewportRect;
    to.offset = from.offset;
    to.abbreviateDecimalPowers = from.abbreviateDecimalPowers;
    to.reversedEndings = from.reversedEndings;
    to.subTickPositions = from.subTickPositions;
    to.tickPositions = from.tickPositions;
    to.tickLabels = from.tickLabels;
}

// Digits, signs and separators: characters no locale's exponent is written with, with no
// direction of their own, that Qt's text drawing neither replaces nor breaks a line at.
bool PlainCharacter(QChar c) {
    switch (c.unicode()) {
    case u'+':
    case u'-':
    case u'.':
    case u',':
    case u'\u2212': // minus sign
        return true;
    default:
        return c >= u'0' && c <= u'9';
    }
}

// Whether text in `font` is laid out as in `reference`: the same settings, and the same font
// engine, which also stands for the same pixel size at the resolution either was made for.
bool SameEngine(const QFont& font, const QFont& reference) {
    return font == reference && QRawFont::fromFont(font) == QRawFont::fromFont(reference);
}

} // namespace

TickLabelPainter::TickLabelPainter(QCustomPlot* plot)
    : QCPAxisPainterPrivate(plot) {}

TickLabelPainter::~TickLabelPainter() = default;

void TickLabelPainter::Install(QCPAxis& axis, std::unique_ptr<QCPAxisPainterPrivate> painter) {
    QCPAxisPainterPrivate*& slot = axis.*(&AxisAccess::mAxisPainter);
    CopySettings(*slot, *painter);
    delete slot;
    slot = painter.release();
}

const TickLabelPainter* TickLabelPainter::Of(const QCPAxis& axis) {
    return dynamic_cast<const TickLabelPainter*>(axis.*(&AxisAccess::mAxisPainter));
}

void TickLabelPainter::Install(QCPAxis& axis) {
    Install(axis, std::make_unique<TickLabelPainter>(axis.parentPlot()));
}

bool TickLabelPainter::Parameters::operator==(const Parameters& other) const {
    return pixelRatio == other.pixelRatio && rotation == other.rotation && side == other.side &&
           substituteExponent == other.substituteExponent && multiplyCross == other.multiplyCross &&
           colour == other.colour && font.isCopyOf(other.font);
}

QByteArray TickLabelPainter::generateLabelParameterHash() const {
    Parameters now{mParentPlot->bufferDevicePixelRatio(),
                   tickLabelRotation,
                   tickLabelSide,
                   substituteExponent,
                   numberMultiplyCross,
                   tickLabelColor,
                   tickLabelFont};
    if (!m_hashedParameters || !(*m_hashedParameters == now)) {
        m_hash = QCPAxisPainterPrivate::generateLabelParameterHash();
        m_hashedParameters = std::move(now);
    }
    return m_hash;
}

void TickLabelPainter::Refresh() const {
    // size() and draw() bring the parameters up to date before they measure a label.
    if (m_parameters == mLabelParameterHash && m_font.isCopyOf(tickLabelFont)) {
        return;
    }
    m_kept.clear();
    m_measuredIn.reset();
    m_drawnIn.reset();
    m_parameters = mLabelParameterHash;
    m_font = tickLabelFont;
    m_baseFont = tickLabelFont;
    // As QCustomPlot measures: a twentieth of a point larger, against rounding that makes the
    // bounds of exact point sizes oscillate.
    if (m_baseFont.pointSizeF() > 0) {
        m_baseFont.setPointSizeF(m_baseFont.pointSizeF() + 0.05);
    }
}

bool TickLabelPainter::Handles(const QFont& font, const QString& text) const {
    if (text.isEmpty() || !qFuzzyIsNull(tickLabelRotation) || font.underline() || font.overline() ||
        font.strikeOut() || !std::all_of(text.cbegin(), text.cend(), PlainCharacter)) {
        return false;
    }
    return MeasuresAsKept(font);
}

bool TickLabelPainter::MeasuresAsKept(const QFont& font) const {
    // The axis measures its margin in the tick label font itself, and places the labels in the
    // painter's font, which QPainter made from it for its device once for all labels.
    if (font.isCopyOf(m_font) || (m_measuredIn && font.isCopyOf(*m_measuredIn))) {
        return true;
    }
    if (!SameEngine(font, m_font)) {
        return false;
    }
    m_measuredIn = font;
    return true;
}

bool TickLabelPainter::DrawsAsKept(const QPainter& painter) const {
    // Each label's own painter makes its font anew, but from the same font for devices of the same
    // resolution: a font found the same once stays the same.
    const QFont& font = painter.font();
    const int dpi = painter.device()->logicalDpiY();
    if (font.isCopyOf(m_baseFont) || (m_drawnIn && dpi == m_drawnDpi && font == *m_drawnIn)) {
        return true;
    }
    if (!SameEngine(font, m_baseFont)) {
        return false;
    }
    m_drawnIn = font;
    m_drawnDpi = dpi;
    return true;
}

QCPAxisPainterPrivate::TickLabelData TickLabelPainter::getTickLabelData(const QFont& font,
                                                                        const QString& text) const {
    Refresh();
    if (!Handles(font, text)) {
        return QCPAxisPainterPrivate::getTickLabelData(font, text);
    }
    return KeptFor(text).data;
}

const TickLabelPainter::Kept& TickLabelPainter::KeptFor(const QString& text) const {
    if (const auto found = m_kept.find(text); found != m_kept.end()) {
        return found->second;
    }
    if (m_kept.size() >= kKeptTexts) {
        m_kept.clear(); // labels of ranges long gone, after much zooming and panning
    }
    Kept kept;
    kept.data.basePart = text;
    kept.data.baseFont = m_baseFont;
    // The layout QFontMetrics::boundingRect() makes for QCustomPlot's flags (not clipped,
    // centred): left to right, one line.
    kept.layout = std::make_unique<QTextLayout>(text, m_baseFont);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    kept.layout->setTextOption(option);
    kept.layout->setCacheEnabled(true); // keep the shaped glyphs for drawing
    kept.layout->beginLayout();
    QTextLine line = kept.layout->createLine();
    line.setLineWidth(kUnboundedLine);
    line.setPosition(QPointF(0, 0));
    kept.layout->endLayout();
    // Its bounds, centred on 0 and aligned outwards to whole pixels, then moved to the origin.
    const qreal width = line.naturalTextWidth();
    const qreal height = line.ascent() + line.descent();
    kept.data.totalBounds = QRectF(-width / 2, 0, width, height).toAlignedRect();
    kept.data.totalBounds.moveTopLeft(QPoint(0, 0));
    kept.data.rotatedTotalBounds = kept.data.totalBounds;
    return m_kept.emplace(text, std::move(kept)).first->second;
}

const TickLabelPainter::Kept* TickLabelPainter::MadeFrom(const TickLabelData& labelData) const {
    if (!labelData.expPart.isEmpty() || !qFuzzyIsNull(tickLabelRotation) ||
        !labelData.baseFont.isCopyOf(m_baseFont)) {
        return nullptr;
    }
    const auto found = m_kept.find(labelData.basePart);
    if (found == m_kept.end() || found->second.data.totalBounds != labelData.totalBounds) {
        return nullptr;
    }
    return &found->second;
}

void TickLabelPainter::drawTickLabel(QCPPainter* painter, double x, double y,
                                     const TickLabelData& labelData) const {
    const Kept* kept = MadeFrom(labelData);
    if (kept == nullptr || painter->layoutDirection() == Qt::RightToLeft) {
        QCPAxisPainterPrivate::drawTickLabel(painter, x, y, labelData);
        return;
    }
    const QFont oldFont = painter->font();
    painter->setFont(labelData.baseFont);
    // drawText() lays the text out in the font the painter makes for its device.
    if (!DrawsAsKept(*painter)) {
        painter->setFont(oldFont);
        QCPAxisPainterPrivate::drawTickLabel(painter, x, y, labelData);
        return;
    }
    const QTransform oldTransform = painter->transform();
    painter->translate(x, y);
    if (painter->pen().style() != Qt::NoPen) {
        // Where QCustomPlot's drawText(0, 0, w, h, Qt::TextDontClip | Qt::AlignHCenter, text)
        // draws its one line: centred in the bounds by its advance.
        const QTextLine line = kept->layout->lineAt(0);
        const qreal xOffset = (labelData.totalBounds.width() - line.horizontalAdvance()) / 2;
        line.draw(painter, QPointF(xOffset, 0));
    }
    painter->setTransform(oldTransform);
    painter->setFont(oldFont);
}

} // namespace toolkit
