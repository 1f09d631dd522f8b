#pragma once

#include "models/file_item.h"
#include "ui/dialogs/target_dialog.h"
#include "ui/theme/qov_theme.h"
#include "utils/name_conflicts.h"

#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class QNetworkAccessManager;
class ThumbnailLoader;

/// What the home page does when the user acts on items: opening, previews, the context menu and
/// its dialogs, uploads, downloads, dragging out and drops. The page only calls these; the layout
/// never decides what an action means. The methods live in one file per concern
/// (home_actions_open, home_actions_menu, home_actions_transfers).
class HomeActions
{
    Q_DISABLE_COPY_MOVE(HomeActions)

public:
    static constexpr std::chrono::milliseconds kDragOutPoll{400};
    static constexpr std::chrono::minutes kDragOutDeadline{30};

    /// The system's pickers; tests put their own answers here.
    struct Pickers
    {
        std::function<QStringList()> files;
        /// A folder, the dialog opened in `start` (may be empty).
        std::function<std::optional<QString>(const QString &title, const QString &start)> directory;
    };

    explicit HomeActions(AppState &state);
    virtual ~HomeActions();

    /// The page that hosts dialogs and notices, and its look; set by the home page.
    void setPage(QWidget *page) { m_page = page; }
    QWidget *page() const { return m_page; }
    void setTheme(const QovTheme &theme) { m_theme = theme; }
    const QovTheme &theme() const { return m_theme; }
    void setPickers(Pickers pickers) { m_pickers = std::move(pickers); }
    /// The list's thumbnails, which the conflict question shows as well.
    void setThumbnails(ThumbnailLoader *thumbnails);
    ThumbnailLoader *thumbnails() const;

    // Opening (home_actions_open.cpp)
    /// A search result opens the folder that holds it, a folder opens, a file goes to openFile.
    virtual void onItemTap(const FileItem &item);
    /// Pictures in the viewer over the folder's pictures, video and audio in the player, text in
    /// the text preview, anything else in the dialog with its type and size.
    virtual void openFile(const FileItem &item);
    // The type pages hand their files here too; `name` of each is its full remote path.
    /// The image viewer paging through `items` (at least one), starting at `index`.
    virtual void openPictures(const QList<FileItem> &items, int index);
    virtual void openVideo(const FileItem &item);
    /// A document in the text preview.
    virtual void openDocument(const FileItem &item);

    // The context menu and its dialogs (home_actions_menu.cpp)
    /// The item's menu at the pointer; the selection stays as it is.
    virtual void showContextMenuAt(const FileItem &item, QPoint globalPos);
    /// The chosen menu entry's action for `item` ("download", "share", … "delete_forever").
    void handleMenu(const QString &value, const FileItem &item);
    virtual void newFolder();
    /// "离线下载": links the server downloads into the folder shown, with a tool it offers.
    virtual void offlineDownload();
    /// Asks for the password of `folder`, whose listing the server refused (`wrongBefore`: the
    /// one sent was wrong), and opens it with the answer.
    virtual void askFolderPassword(const QString &folder, bool wrongBefore);
    /// Moves the selection to the recycle bin (the batch bar's "删除").
    virtual void confirmDelete();
    /// Moves or copies the selection, else `clicked` alone, into a folder picked from the
    /// server's folder tree (the batch bar's and the menu's "移动到…" / "复制到…").
    virtual void pickTarget(bool copy, const std::optional<FileItem> &clicked = std::nullopt);
    /// What the target picker of a move or copy of `sources` (full paths) is given: the server's
    /// folders of this session, the quick folders and this account's recent targets.
    TargetDialog::Setup targetSetup(bool copy, const QStringList &sources) const;
    /// The key of the signed-in account's own memories ("" when nobody is signed in).
    QString account() const;
    /// Items dragged onto `folder`: moved there, or (`copy`) copied, names it holds asked about.
    virtual void dropOnto(const QList<FileItem> &items, const QString &folder, bool copy);
    /// A short notice over the page.
    void toast(const QString &text) const;
    /// Deletes the selection, else `clicked` alone, for good once the user agrees.
    virtual void confirmDeleteForever(const std::optional<FileItem> &clicked = std::nullopt);
    /// Downloads the selection, else `item` alone, into a folder the user picks.
    virtual void download(const std::optional<FileItem> &item = std::nullopt);
    /// Moves the targets to the recycle bin: the selection, else `clicked` alone.
    void confirmDeleteOf(const std::optional<FileItem> &clicked);
    void rename(const FileItem &item);

    // Copy, cut and paste (home_actions_clipboard.cpp)
    /// Puts the selection, else `alone`, on the clipboard, to be copied or (`cut`) moved by paste().
    void clip(bool cut, const std::optional<FileItem> &alone = std::nullopt);
    /// Into the folder shown: local files on the system's clipboard are uploaded; otherwise the
    /// program's copied or cut items are copied or moved.
    void paste();

    // Transfers (home_actions_transfers.cpp)
    virtual void dragOutToExplorer(const FileItem &item);
    virtual void pickAndUpload();
    virtual void pickFolderAndUpload();
    /// Files dropped on the window: uploaded into the current folder, or `into` the folder they
    /// were dropped on.
    virtual void onDropUpload(const QStringList &paths, const std::optional<QString> &into = std::nullopt);
    /// "2 个文件、1 个文件夹": files first, then folders, each part only when there are some.
    static QString dropSummary(const QStringList &paths);
    /// The settings' download folder when it exists, else the system's default.
    static QString saveDir();
    /// The conflict question of transfers, moves and copies started here, asked over the page,
    /// with the pictures of both sides where there are some.
    ConflictRun::Ask conflictQuestion() const;

protected:
    /// True while the page can show dialogs and notices.
    bool pageShown() const;
    /// True (and the user told why) when nothing new can be put in `folder` (the folder shown
    /// when none): a virtual level of the server.
    bool refuseNewItems(const std::optional<QString> &folder = std::nullopt) const;
    void snack(const QString &text, int milliseconds) const;
    /// The window that previews cover.
    QWidget *window() const;

    void showUnsupported(const FileItem &item);
    /// `content` in the full-size preview dialog until it closes.
    void showPreview(QWidget *content);

    void share(const FileItem &item);
    void showProps(const FileItem &item);

    /// The download folder without a question when the settings say so; else the system folder
    /// picker in it, then the "保存到" dialog; none means no download.
    std::optional<QString> pickSaveDir();

    AppState &m_state;
    QPointer<QWidget> m_page;
    QovTheme m_theme = QovTheme::light();
    Pickers m_pickers;
    QPointer<ThumbnailLoader> m_thumbnails;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
