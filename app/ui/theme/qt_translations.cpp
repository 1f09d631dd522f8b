/*
 * Installs or removes one QTranslator holding Qt's own Chinese texts. The translator is found
 * again by its object name among the application's direct children, so loading and unloading share
 * no variable. Loading tries the folder beside the program first, then Qt's installed
 * translations, and keeps the first that loads.
 */
#include "ui/theme/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

constexpr char kName[] = "qtChineseTexts";

} // namespace

bool loadQtTranslations()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // A translator with this name already installed means a repeated call returns true without
    // loading a second copy.
    if (app->findChild<QTranslator *>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        return true;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QStringList folders{QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString &folder : folders) {
        // Parented to the application so it lives as long as the application. It is deleted at
        // once when loading fails, so no unnamed translator stays behind.
        auto *translator = new QTranslator(app);
        // With a locale, QTranslator looks in `folder` for names such as qtbase_zh_CN.qm, then the
        // shorter qtbase_zh.qm.
        if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            translator->setObjectName(QLatin1String(kName));
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

void unloadQtTranslations()
{
    // With no application or no translator of that name, nothing happens, since deleting a null
    // pointer does nothing.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // Removing sends LanguageChange; deleting afterwards is safe.
        delete app->findChild<QTranslator *>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
    }
}
