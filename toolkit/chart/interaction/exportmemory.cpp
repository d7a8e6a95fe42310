#include "toolkit/chart/interaction/exportmemory.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariantHash>

#include <memory>

namespace toolkit {
namespace {

const QString kFolderKey = QStringLiteral("Export/Folder");
const QString kFormatKey = QStringLiteral("Export/PictureFormat");
const QString kTangentKey = QStringLiteral("View/TangentLine");
// A configuration file this program wrote holds a few lines; anything much larger is not one.
constexpr qint64 kLargestConfig = 64 * 1024;

// The settings in the configuration file, or nothing when it must not be touched: a FIFO or a
// device would block or flood the read, a folder cannot be read at all, and a file that cannot
// be read or parsed would be written over with what Qt made of it.
std::unique_ptr<QSettings> OpenSettings() {
    const QString path = ExportMemory::ConfigPath();
    if (path.isEmpty()) {
        return nullptr;
    }
    const QFileInfo file(path);
    if (file.exists() && (!file.isFile() || file.size() > kLargestConfig)) {
        return nullptr;
    }
    // Qt reads the file at the first access, and tells only the QSettings that read it that it
    // could not parse it; the next ones share what it made of it. So the file found so is
    // known by its size and time.
    static QString unparsed;
    const QString seen = file.exists() ? QStringLiteral("%1 %2 %3")
                                             .arg(path, QString::number(file.size()),
                                                  file.lastModified().toString(Qt::ISODateWithMs))
                                       : QString();
    if (!seen.isEmpty() && seen == unparsed) {
        return nullptr;
    }
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    static_cast<void>(settings->allKeys());
    if (settings->status() != QSettings::NoError) {
        unparsed = seen;
        return nullptr;
    }
    return settings;
}

// What is remembered where the file cannot be used, or could not be written: for this session
// only, and before what the file says.
QVariantHash& SessionValues() {
    static QVariantHash values;
    return values;
}

QVariant Value(const QString& key) {
    if (SessionValues().contains(key)) {
        return SessionValues().value(key);
    }
    const auto settings = OpenSettings();
    return settings ? settings->value(key) : QVariant();
}

void SetValues(const QVariantHash& values) {
    const auto settings = OpenSettings();
    if (settings) {
        for (auto it = values.begin(); it != values.end(); ++it) {
            settings->setValue(it.key(), it.value());
        }
        settings->sync();
    }
    const bool written = settings && settings->status() == QSettings::NoError;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (written) {
            SessionValues().remove(it.key());
        } else {
            SessionValues().insert(it.key(), it.value());
        }
    }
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
    const QString folder = Value(kFolderKey).toString();
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) {
        return std::nullopt;
    }
    return folder;
}

std::optional<ExportFormat> ExportMemory::PictureFormat() {
    const QString extension = Value(kFormatKey).toString();
    if (extension.isEmpty()) {
        return std::nullopt;
    }
    return ExportFormatOf(QStringLiteral("name.") + extension, ExportKinds::Pictures);
}

void ExportMemory::Remember(const QString& path, ExportFormat format) {
    QVariantHash values{{kFolderKey, QFileInfo(path).absolutePath()}};
    if (InfoOf(format).picture) {
        values.insert(kFormatKey, QString::fromLatin1(InfoOf(format).extension));
    }
    SetValues(values);
}

bool ExportMemory::TangentShown() {
    // Only what this program writes counts; anything else leaves the default.
    return Value(kTangentKey).toString() != QLatin1String("false");
}

void ExportMemory::RememberTangentShown(bool shown) {
    SetValues({{kTangentKey, shown}});
}

} // namespace toolkit
