#pragma once
// A fontconfig set-up of its own for a test process, set before Qt starts (Qt reads fontconfig's
// set-up once).

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace testing_fontconfig {

// Writes a fontconfig file in `folder` that knows only the fonts in `fontFolder`, with its cache
// there too, and points FONTCONFIG_FILE at it. False when the file cannot be written.
inline bool UseOnlyFontsIn(const QString& folder, const QString& fontFolder) {
    const QDir dir(folder);
    QFile conf(dir.filePath(QStringLiteral("fonts.conf")));
    if (!conf.open(QIODevice::WriteOnly)) {
        return false;
    }
    conf.write(QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>%1</dir>
  <cachedir>%2</cachedir>
</fontconfig>
)")
                   .arg(fontFolder, dir.filePath(QStringLiteral("cache")))
                   .toUtf8());
    conf.close();
    qputenv("FONTCONFIG_FILE", conf.fileName().toLocal8Bit());
    return true;
}

} // namespace testing_fontconfig
