/*
 * Awaits the fetched link and copies it to the clipboard with a four-second notice, or shows the
 * error text when the fetch throws.
 */
#include "ui/widgets/share_link.h"

#include "models/errors.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

QCoro::Task<> copyShareLink(std::function<QCoro::Task<QString>()> fetch, QPointer<QWidget> page, NoticeFn notice)
{
    QString link;
    try {
        link = co_await fetch();
    } catch (const std::exception &error) {
        if (page && notice)
            notice(QCoreApplication::translate("ShareLink", "获取链接失败：%1").arg(errorText(error)), 4000);
        co_return;
    }
    // The page may close during the await; then the clipboard is left untouched and no notice is
    // shown.
    if (!page)
        co_return;
    QGuiApplication::clipboard()->setText(link);
    if (notice)
        notice(QCoreApplication::translate("ShareLink", "分享链接已复制到剪贴板"), 4000);
}
