/*
 * Switches the interface language at run time. English installs this program's own translator,
 * loaded from a translations folder and found again by its object name; any other language deletes
 * that translator and restores Qt's translations. The choice is stored as a property on the
 * application object, which current reads back.
 */
#include "ui/theme/app_language.h"

#include "ui/theme/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>
#include <QVariant>

namespace {

constexpr char kTranslatorName[] = "qovTranslation";
constexpr char kLanguageProperty[] = "qovLanguage";

QTranslator *ourTranslator(QCoreApplication *app)
{
    return app->findChild<QTranslator *>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly);
}

} // namespace

namespace AppLanguage {

QString folder()
{
    // A non-empty environment variable overrides the folder beside the executable.
    const QString named = qEnvironmentVariable("QOV_TRANSLATIONS");
    if (!named.isEmpty())
        return named;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
}

bool apply(UiLanguage language)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    if (language == UiLanguage::English) {
        // If the translator is already installed, nothing is loaded twice.
        if (!ourTranslator(app)) {
            auto *translator = new QTranslator(app);
            // On a failed load nothing changes and false is returned, so the previous language
            // stays.
            if (!translator->load(QStringLiteral("nuvra_en"), folder())) {
                delete translator;
                return false;
            }
            translator->setObjectName(QLatin1String(kTranslatorName));
            unloadQtTranslations();
            QCoreApplication::installTranslator(translator);
        }
    } else {
        // Deleting a null pointer does nothing, and a deleted QTranslator removes itself from the
        // application.
        delete ourTranslator(app);
        loadQtTranslations();
    }
    app->setProperty(kLanguageProperty, int(language));
    return true;
}

bool applySetting(const QString &setting)
{
    return apply(chooseLanguage(setting, QLocale::system().uiLanguages()));
}

UiLanguage current()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return UiLanguage::Chinese;
    // Before any apply, the property is unset and toInt yields 0, which is read as UiLanguage(0).
    return UiLanguage(app->property(kLanguageProperty).toInt());
}

} // namespace AppLanguage
