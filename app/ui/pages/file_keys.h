#pragma once

#include "ui/pages/application_key_filter.h"

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppState;
class FileBrowser;
class HomeActions;

/// What a key does in the file browser.
enum class FileCommand {
    Open, ///< the row the keys are on
    Up, ///< the folder that holds the one shown
    Trash, ///< to the recycle bin
    DeleteForever,
    Rename,
    SelectAll,
    ClearSelection,
    NewFolder,
    OfflineDownload, ///< links the server downloads into the folder shown
    Refresh,
    EditPath, ///< the path bar becomes a field
    Copy,
    Cut,
    Paste, ///< cut or copied items, or local files from the system's clipboard
    Help, ///< the sheet of keys
};

/// One key of the file browser, as the help sheet lists it.
struct FileKey
{
    QKeyCombination keys;
    FileCommand command;
    QString keyText;
    QString what;
};

namespace FileKeys {

/// Every command key, in the order the help sheet lists them.
QList<FileKey> bindings();
/// The keys of the views and the pointer that are not commands (arrows, Shift, Ctrl, typing),
/// as key text and what they do, for the help sheet.
QList<QPair<QString, QString>> viewKeys();
/// The command of a key (the keypad's Enter is Enter); none for other keys.
std::optional<FileCommand> commandFor(QKeyCombination keys);

} // namespace FileKeys

/// Carries out the command keys while the file browser is shown and no text field has the
/// focus and no dialog is open over it. Installed on the application, like the page's other keys.
class FileKeyHandler final : public ApplicationKeyFilter
{
    Q_OBJECT

public:
    FileKeyHandler(AppState &state, HomeActions &actions, FileBrowser *browser, std::function<void()> showHelp,
                   QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(FileCommand command);

    AppState &m_state;
    HomeActions &m_actions;
    QPointer<FileBrowser> m_browser;
    std::function<void()> m_showHelp;
};
