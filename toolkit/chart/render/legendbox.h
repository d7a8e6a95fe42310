#pragma once
// A chart legend drawn as a framed box with a solid drop shadow below and to the right.

#include <qcustomplot.h>

namespace toolkit {

class LegendBox : public QCPLegend {
    Q_OBJECT

public:
    // `shadowSize`: how far, in pixels, the shadow reaches past the frame's right and bottom.
    explicit LegendBox(int shadowSize);

    // getters:
    int ShadowSize() const { return m_shadowSize; }

protected:
    // reimplemented virtual methods:
    void draw(QCPPainter* painter) override;

private:
    int m_shadowSize;
};

} // namespace toolkit
