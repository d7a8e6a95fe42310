#pragma once
// The marker drawn at each point of a series. Kept as settings: the line series draws no
// markers.

#include <QObject>

namespace toolkit {

class TSeriesPointer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(TSeriesPointerStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(bool InflateMargins READ InflateMargins WRITE SetInflateMargins)

public:
    enum TSeriesPointerStyle {
        psRectangle,
        psCircle,
        psTriangle,
        psDownTriangle,
        psCross,
        psDiagCross,
        psStar,
        psDiamond,
        psSmallDot,
    };
    Q_ENUM(TSeriesPointerStyle)

    explicit TSeriesPointer(QObject* owner = nullptr);

    // getters:
    bool Visible() const { return m_visible; }
    TSeriesPointerStyle Style() const { return m_style; }
    // Whether the axes leave room for the marker's size around the data.
    bool InflateMargins() const { return m_inflateMargins; }

    // setters:
    void SetVisible(bool visible);
    void SetStyle(TSeriesPointerStyle style);
    void SetInflateMargins(bool inflate);

signals:
    void Changed();

private:
    bool m_visible = false;
    TSeriesPointerStyle m_style = psRectangle;
    bool m_inflateMargins = true;
};

} // namespace toolkit
