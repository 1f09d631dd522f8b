#pragma once

#include "server_core.h"

#include <optional>

// The endpoints, one function each; routing and logging live in alist_test_server.cpp.
namespace qovtest::detail {

// auth_handlers.cpp
void handleLogin(Exchange &ex, bool hashedPassword);
void handleLogout(Exchange &ex);
void handleMe(Exchange &ex);
void handlePublicSettings(Exchange &ex);
void handleStorageList(Exchange &ex);

// fs_read_handlers.cpp
void handleFsList(Exchange &ex);
void handleFsGet(Exchange &ex);
void handleFsLink(Exchange &ex);
/// /api/fs/search, behind the search_index setting.
void handleFsSearch(Exchange &ex);

// fs_manage_handlers.cpp
void handleFsMkdir(Exchange &ex);
void handleFsRename(Exchange &ex);
void handleFsMove(Exchange &ex);
void handleFsCopy(Exchange &ex);
void handleFsRemove(Exchange &ex);

// upload_handlers.cpp
void handleFsPut(Exchange &ex);
/// The upload target File-Path names, base path joined, once the user may write there (and, on
/// AList, knows the folder password); replies the error itself.
std::optional<QString> uploadTarget(Exchange &ex, const User &user);
struct StoreResult
{
    QString error;
    bool storageMissing = false;
};
/// Streams the request body into absPath: parents created, written beside the target under a
/// temporary name, renamed into place. mtimeMillis 0 keeps the time of writing.
StoreResult storeUpload(Exchange &ex, const QString &absPath, qint64 mtimeMillis);

// multipart_handlers.cpp (OpenList only)
void handleMultipartInit(Exchange &ex);
void handleMultipartChunk(Exchange &ex);
void handleMultipartComplete(Exchange &ex);
void handleMultipartStatus(Exchange &ex);
void handleMultipartAbort(Exchange &ex);

// task_handlers.cpp
/// /api/task/<kind>/<action>, kind and action from the route's two captures.
void handleTask(Exchange &ex);

// offline_download_handlers.cpp
void handleOfflineDownloadTools(Exchange &ex);
void handleAddOfflineDownload(Exchange &ex);

// download_handlers.cpp
/// GET|HEAD /d/... (proxyRoute false) and /p/... (true).
void handleDownload(Exchange &ex, bool proxyRoute);
/// The redirect listener: signed /d/... URLs handed out for redirecting storages.
void handleRedirected(Exchange &ex);
/// The bytes of a file on disk, with ranges, as the profile's download code sends them.
void serveEntry(Exchange &ex, const Entry &entry);

// webdav_handlers.cpp
/// GET, HEAD, OPTIONS, PUT and DELETE under /dav.
void handleDav(Exchange &ex);

} // namespace qovtest::detail
