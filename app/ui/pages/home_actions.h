#pragma once

#include "models/file_item.h"

#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class AppState;

/// What the home page does when the user acts on items: opening, the context menu, uploads,
/// new folders, deleting, dragging out and drops. The page only calls these; the layout never
/// decides what an action means. Opening folders and search results works here already; the
/// rest are stand-ins that a fuller implementation overrides.
class HomeActions
{
    Q_DISABLE_COPY_MOVE(HomeActions)

public:
    explicit HomeActions(AppState &state);
    virtual ~HomeActions();

    /// The page that hosts dialogs and notices; set by the home page.
    void setPage(QWidget *page) { m_page = page; }
    QWidget *page() const { return m_page; }

    /// A search result opens the folder that holds it, a folder opens, a file goes to openFile.
    virtual void onItemTap(const FileItem &item);
    virtual void openFile(const FileItem &item);
    virtual void showContextMenuAt(const FileItem &item, QPoint globalPos);
    virtual void dragOutToExplorer(const FileItem &item);
    virtual void pickAndUpload();
    virtual void pickFolderAndUpload();
    virtual void newFolder();
    virtual void confirmDelete();
    /// Files dropped on the window: uploaded into the current folder.
    virtual void onDropUpload(const QStringList &paths);

    // The type pages hand a chosen file here; `name` of each item is its full remote path.
    /// The picture viewer over every picture found, starting at `index`.
    virtual void openPictures(const QList<FileItem> &items, int index);
    /// The video player in the full preview dialog.
    virtual void openVideo(const FileItem &item);
    /// The text preview in the full preview dialog.
    virtual void openDocument(const FileItem &item);

protected:
    AppState &m_state;
    QPointer<QWidget> m_page;
};
