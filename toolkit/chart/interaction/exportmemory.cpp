#include "toolkit/chart/interaction/exportmemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace toolkit {
namespace {

const QString kFolderKey = QStringLiteral("Export/Folder");
const QString kFormatKey = QStringLiteral("Export/PictureFormat");
const QString kTangentKey = QStringLiteral("View/TangentLine");
// A configuration file this program wrote holds a few lines; anything much larger is not one.
constexpr qint64 kLargestConfig = 64 * 1024;

// The settings in the configuration file, or nothing when it must not be touched: a FIFO or a
// device would block or flood the read, and a folder cannot be read at all.
std::unique_ptr<QSettings> OpenSettings() {
    const QString path = ExportMemory::ConfigPath();
    if (path.isEmpty()) {
        return nullptr;
    }
    const QFileInfo file(path);
    if (file.exists() && (!file.isFile() || file.size() > kLargestConfig)) {
        return nullptr;
    }
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

} // namespace

QString ExportMemory::ConfigPath() {
    const QString name = QCoreApplication::applicationName();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (name.isEmpty() || config.isEmpty()) {
        return {};
    }
    return QDir(config).filePath(name + QLatin1Char('/') + name + QStringLiteral(".conf"));
}

std::optional<QString> ExportMemory::Folder() {
    const auto settings = OpenSettings();
    if (!settings) {
        return std::nullopt;
    }
    const QString folder = settings->value(kFolderKey).toString();
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) {
        return std::nullopt;
    }
    return folder;
}

std::optional<ExportFormat> ExportMemory::PictureFormat() {
    const auto settings = OpenSettings();
    if (!settings) {
        return std::nullopt;
    }
    const QString extension = settings->value(kFormatKey).toString();
    if (extension.isEmpty()) {
        return std::nullopt;
    }
    return ExportFormatOf(QStringLiteral("name.") + extension, ExportKinds::Pictures);
}

void ExportMemory::Remember(const QString& path, ExportFormat format) {
    const auto settings = OpenSettings();
    if (!settings) {
        return;
    }
    settings->setValue(kFolderKey, QFileInfo(path).absolutePath());
    if (InfoOf(format).picture) {
        settings->setValue(kFormatKey, QString::fromLatin1(InfoOf(format).extension));
    }
    // A file that cannot be written leaves the settings as they were; nothing to tell the user.
    settings->sync();
}

bool ExportMemory::TangentShown() {
    const auto settings = OpenSettings();
    if (!settings) {
        return true;
    }
    const QVariant shown = settings->value(kTangentKey);
    // Only what this program writes counts; anything else leaves the default.
    return shown.toString() != QLatin1String("false");
}

void ExportMemory::RememberTangentShown(bool shown) {
    const auto settings = OpenSettings();
    if (!settings) {
        return;
    }
    settings->setValue(kTangentKey, shown);
    settings->sync();
}

} // namespace toolkit
