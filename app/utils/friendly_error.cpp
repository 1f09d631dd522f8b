#include "utils/friendly_error.h"

#include <QRegularExpression>

namespace {

QString cut(const QString &text, qsizetype length)
{
    return text.size() > length ? text.left(length) + u'…' : text;
}

bool containsAny(const QString &text, std::initializer_list<const char *> needles)
{
    for (const char *needle : needles) {
        if (text.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

// The connection failures as Qt's network layer and this client's own time-outs word them,
// beside the server-independent ones: "Host x not found" must not read as a missing folder.
bool isConnectionFailure(const QString &lower)
{
    static const QRegularExpression hostNotFound(QStringLiteral("host \\S+ not found"));
    return containsAny(lower, {"failed host lookup", "socket", "connection refused",
                               "remote host closed", "network unreachable", "连接服务器超时",
                               "连接已关闭"})
        || hostNotFound.match(lower).hasMatch();
}

} // namespace

QString friendlyError(const QString &text)
{
    const QString lower = text.toLower();
    if (isConnectionFailure(lower))
        return QStringLiteral("无法连接到服务器，请检查网络或确认 NAS 是否开机（") + cut(text, 40)
            + QStringLiteral("）");
    if (containsAny(lower, {"401", "unauthorized", "token"}))
        return QStringLiteral("登录已失效，请退出后重新登录");
    if (containsAny(lower, {"403", "permission"}))
        return QStringLiteral("没有访问该目录的权限，请换一个位置试试");
    if (containsAny(lower, {"404", "not found"}))
        return QStringLiteral("目标不存在或已被移动，请刷新后重试");
    return cut(text, 70);
}
