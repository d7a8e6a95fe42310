#include "toolkit/chart/render/tickoffsets.h"

#include "toolkit/chart/render/plainticker.h"

#include <QFontMetrics>

namespace toolkit {
namespace {

// `number` (digits and minus signs) raised, in a text that raises no part.
QString Raised(const QString& number) {
    static const QString kRaised = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    QString raised;
    for (const QChar c : number) {
        raised += c.isDigit() ? kRaised.at(c.digitValue()) : QChar(0x207B); // superscript minus
    }
    return raised;
}

// `label` as QCustomPlot draws tick labels: "2.5e-7" as 2.5·10⁻⁷.
QString AsDrawn(const QString& label) {
    const qsizetype e = label.indexOf(QLatin1Char('e'));
    return e < 0 ? label : label.left(e) + QStringLiteral("·10") + Raised(label.mid(e + 1));
}

} // namespace

TickOffsets::TickOffsets(QCustomPlot& plot)
    : m_plot(plot)
    , m_padding(plot.xAxis->padding())
    , m_margins(plot.axisRect()->margins()) {
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        auto* text = new QCPItemText(&plot);
        text->setClipToAxisRect(false);
        text->setSelectable(false);
        text->setFont(plot.xAxis->tickLabelFont());
        text->setColor(plot.xAxis->tickLabelColor());
        text->setPadding(QMargins());
        text->setPositionAlignment(Qt::AlignBottom | (i == 0 ? Qt::AlignRight : Qt::AlignLeft));
        text->position->setType(QCPItemPosition::ptAbsolute);
        text->setVisible(false);
        m_texts.at(i) = text;
    }
}

bool TickOffsets::Show(bool labelled) {
    const QFontMetrics metrics(m_plot.xAxis->tickLabelFont());
    std::array<int, 2> room{};
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        const QCPAxis& axis = i == 0 ? *m_plot.xAxis : *m_plot.yAxis;
        const auto& offset = static_cast<const PlainTicker&>(*axis.ticker()).LabelOffset();
        QString text = AsDrawn(offset.added);
        if (offset.power != 0) {
            text.prepend(QStringLiteral("×10") + Raised(QString::number(offset.power)) + u' ');
        }
        if (!labelled || !axis.tickLabels()) {
            text.clear();
        }
        m_texts.at(i)->setText(text);
        m_texts.at(i)->setVisible(!text.isEmpty());
        // The y axis' clears the top label, which may reach half a line above the plot area.
        const int height = metrics.boundingRect(QRect(), Qt::TextDontClip, text).height();
        room.at(i) = text.isEmpty() ? 0 : height + (i == 0 ? 0 : metrics.height() / 2);
    }
    // Only the top margin is the offsets' to set: the left and bottom ones follow the tick labels
    // (automatic margins), so they differ from one layout to the next.
    QMargins margins = m_plot.axisRect()->margins();
    const int top = m_margins.top() + room[1];
    const bool changed = m_plot.xAxis->padding() != m_padding + room[0] || margins.top() != top;
    m_plot.xAxis->setPadding(m_padding + room[0]);
    margins.setTop(top);
    m_plot.axisRect()->setMargins(margins);
    return changed;
}

void TickOffsets::Place() {
    const QRect inner = m_plot.axisRect()->rect();
    const QRect outer = m_plot.axisRect()->outerRect();
    // The x axis' ends at the frame line's right edge, one pixel right of the rect's last one.
    m_texts[0]->position->setCoords(inner.right() + 2, outer.bottom() + 1);
    const int halfLine = QFontMetrics(m_plot.yAxis->tickLabelFont()).height() / 2;
    m_texts[1]->position->setCoords(outer.left(), inner.top() - 1 - halfLine);
}

} // namespace toolkit
