#pragma once
// What the tick labels of a chart's bottom and left axes leave out (PlainTicker::Offset), written
// once at each axis' end in the labels' face: below the x axis' labels at its right end, above
// the y axis at its top, "×10⁻¹¹ -0.0015926536" as QCustomPlot draws powers in tick labels. The
// axes make room for them only while they show.

#include <qcustomplot.h>

#include <array>

namespace toolkit {

class TickOffsets {
public:
    // The texts on `plot`, whose axes have PlainTickers; the room it gives its x axis' labels
    // and its axis rect's top are what they have now.
    explicit TickOffsets(QCustomPlot& plot);

    // Shows what the labels made last leave out, on the axes with labels (none unless
    // `labelled`), and makes room for it; returns whether the room changed.
    bool Show(bool labelled);
    // Puts the texts at the axes' ends, the plot laid out.
    void Place();

    // getters:
    // The x axis' text, then the y axis'; hidden when the labels leave nothing out.
    const std::array<QCPItemText*, 2>& Texts() const { return m_texts; }

private:
    QCustomPlot& m_plot;
    std::array<QCPItemText*, 2> m_texts{};
    int m_padding;      // the x axis' own
    QMargins m_margins; // the axis rect's own
};

} // namespace toolkit
