#include "toolkit/chart/interaction/chartshortcuts.h"

#include "toolkit/chart/export/chartexport.h"
#include "toolkit/chart/export/exportformat.h"
#include "toolkit/chart/interaction/chartinteraction.h"
#include "toolkit/chart/tchart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QShortcut>
#include <QStandardPaths>

#include <exception>

namespace toolkit {
namespace {

QString DialogFileName(QWidget* parent, const QString& suggested) {
    QStringList filters;
    QStringList suffixes;
    for (const ExportFormatInfo& format : ExportFormats()) {
        if (format.picture) {
            filters.append(QString::fromLatin1(format.filter));
            suffixes.append(QString::fromLatin1(format.extension));
        }
    }
    QFileDialog dialog(parent, QObject::tr("Save chart"), suggested, filters.join(";;"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffixes.constFirst());
    // A name typed without an extension takes the one of the chosen type.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, filters, suffixes](const QString& filter) {
                         const auto index = filters.indexOf(filter);
                         if (index >= 0) {
                             dialog.setDefaultSuffix(suffixes.at(index));
                         }
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

} // namespace

ChartShortcuts::ChartShortcuts(TChart& chart)
    : QObject(&chart)
    , m_chart(chart) {
    // Both belong to the chart and go with it.
    new QShortcut(
        QKeySequence::Copy, &chart, [this] { CopyToClipboard(); }, Qt::WindowShortcut);
    new QShortcut(
        QKeySequence::Save, &chart, [this] { SaveAs(); }, Qt::WindowShortcut);
}

QString ChartShortcuts::SuggestedPath() {
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) {
        name = QStringLiteral("chart");
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QDir folder(!pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath());
    return folder.filePath(name + QLatin1Char('.') +
                           QLatin1String(InfoOf(ExportFormat::Png).extension));
}

void ChartShortcuts::SetFileNameChooser(FileNameChooser chooser) {
    m_chooser = std::move(chooser);
}

void ChartShortcuts::SetErrorDisplay(ErrorDisplay display) {
    m_errorDisplay = std::move(display);
}

void ChartShortcuts::CopyToClipboard() {
    Export([this] { ChartExport(m_chart).CopyToClipboard(); });
}

void ChartShortcuts::SaveAs() {
    m_chart.Interaction()->CancelDrag();
    const QString suggested = SuggestedPath();
    const QString path = m_chooser ? m_chooser(m_chart.window(), suggested)
                                   : DialogFileName(m_chart.window(), suggested);
    if (!path.isEmpty()) {
        SaveTo(path);
    }
}

void ChartShortcuts::SaveTo(const QString& path) {
    Export([this, &path] { ChartExport(m_chart).Save(path); });
}

void ChartShortcuts::Export(const std::function<void()>& work) {
    QCPLayer* overlay = m_chart.layer(QStringLiteral("overlay"));
    overlay->setVisible(false);
    QString failure;
    try {
        work();
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    }
    overlay->setVisible(true);
    overlay->replot();
    if (!failure.isEmpty()) {
        ShowError(failure);
    }
}

void ChartShortcuts::ShowError(const QString& message) const {
    if (m_errorDisplay) {
        m_errorDisplay(message);
        return;
    }
    QMessageBox::critical(m_chart.window(), QGuiApplication::applicationDisplayName(), message);
}

} // namespace toolkit
