#pragma once
// An ordered list of text lines that tells when it changes: a chart title, a memo's lines.

#include <QObject>
#include <QString>
#include <QStringList>

namespace toolkit {

class TStrings : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList Strings READ Strings WRITE SetStrings)

public:
    Q_INVOKABLE explicit TStrings(QObject* owner = nullptr);

    // getters:
    QStringList Strings() const { return m_lines; }
    int Count() const { return static_cast<int>(m_lines.size()); }
    // The lines joined with '\n'.
    QString Text() const { return m_lines.join(QLatin1Char('\n')); }

    // actions (each emits Changed() once when the list differs afterwards):
    void SetStrings(const QStringList& lines);
    void Clear();
    // Appends a line and returns its index.
    int Add(const QString& line);

signals:
    void Changed();

private:
    QStringList m_lines;
};

} // namespace toolkit
