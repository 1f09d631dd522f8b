#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// The tree the walks are measured on: 40 folders of 49 folders each (2,000 folders), one picture
// "photo-<i>-<j>.jpg" in each of the inner ones.
namespace benchtree {

inline constexpr int kTop = 40;
inline constexpr int kPerTop = 49;
inline constexpr int kFolders = kTop + kTop * kPerTop;

/// Writes the tree into `dir`/`under`.
inline void write(const QDir &dir, const QString &under)
{
    for (int i = 0; i < kTop; ++i) {
        for (int j = 0; j < kPerTop; ++j) {
            const QString folder = QStringLiteral("%1/d%2/e%3").arg(under).arg(i).arg(j);
            dir.mkpath(folder);
            QFile file(dir.filePath(folder + QStringLiteral("/photo-%1-%2.jpg").arg(i).arg(j)));
            file.open(QIODevice::WriteOnly);
        }
    }
}

} // namespace benchtree
