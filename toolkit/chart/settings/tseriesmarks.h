#pragma once
// The value labels ("marks") of a series. Kept as settings: the line series draws no marks.

#include <QObject>

namespace toolkit {

class TSeriesMarks : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(int ArrowLength READ ArrowLength WRITE SetArrowLength)

public:
    explicit TSeriesMarks(QObject* owner = nullptr);

    // getters:
    bool Visible() const { return m_visible; }
    // Distance in pixels from a point to its label.
    int ArrowLength() const { return m_arrowLength; }

    // setters:
    void SetVisible(bool visible);
    void SetArrowLength(int pixels);

signals:
    void Changed();

private:
    bool m_visible = false;
    int m_arrowLength = 8;
};

} // namespace toolkit
