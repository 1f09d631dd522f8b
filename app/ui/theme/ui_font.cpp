#include "ui_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace UiFont {

void apply()
{
    // Windows, macOS, then the common Linux families.
    static constexpr const char *preferred[] = {"Microsoft YaHei UI", "PingFang SC", "Noto Sans CJK SC",
                                                "Source Han Sans SC", "WenQuanYi Micro Hei"};
    const QStringList families = QFontDatabase::families();
    for (const char *family : preferred) {
        const QString name = QString::fromLatin1(family);
        if (!families.contains(name))
            continue;
        QFont font = QApplication::font();
        if (font.families() != QStringList{name}) {
            font.setFamilies({name});
            QApplication::setFont(font);
        }
        return;
    }
}

} // namespace UiFont
