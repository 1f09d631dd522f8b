/*
 * Chooses the application's font family. It walks a fixed, ordered list of Chinese UI families and
 * returns the first one the font database lists, so an earlier entry wins when several are
 * installed. That name can then be set as the application font.
 */
#include "ui_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace UiFont {

QString preferredFamily()
{
    // Windows, macOS, then the common Linux families.
    static constexpr const char *preferred[] = {"Microsoft YaHei UI", "PingFang SC", "Noto Sans CJK SC",
                                                "Source Han Sans SC", "WenQuanYi Micro Hei"};
    const QStringList families = QFontDatabase::families();
    for (const char *family : preferred) {
        const QString name = QString::fromLatin1(family);
        // QStringList::contains is exact and case-sensitive, so a family must be spelled just as
        // the database lists it.
        if (families.contains(name))
            return name;
    }
    return {};
}

void use(const QString &family)
{
    if (family.isEmpty())
        return;
    QFont font = QApplication::font();
    // Changes the font only when it differs, so a repeated call with the same family sends no font
    // change to the widgets.
    if (font.families() != QStringList{family}) {
        font.setFamilies({family});
        QApplication::setFont(font);
    }
}

} // namespace UiFont
