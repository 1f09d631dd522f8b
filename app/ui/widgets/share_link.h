#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

/// Shows a notice for the given number of milliseconds (the page's snack bar).
using NoticeFn = std::function<void(const QString &text, int milliseconds)>;

/// Fetches an item's share link and puts it on the clipboard ("分享链接已复制到剪贴板" for 4 s),
/// or tells "获取链接失败：" and the error. Nothing is shown once `page` is gone.
/// Callers keep `fetch` in a named variable (g++ 12 destroys a lambda converted in the call twice).
QCoro::Task<> copyShareLink(std::function<QCoro::Task<QString>()> fetch, QPointer<QWidget> page, NoticeFn notice);
