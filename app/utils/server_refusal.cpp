#include "utils/server_refusal.h"

#include <QRegularExpression>

namespace ServerRefusal {

namespace {

QString quoted(const QString &name)
{
    return QStringLiteral("“%1”").arg(name);
}

} // namespace

QString inWords(const QString &serverMessage, const QString &itemName)
{
    // "file [NAME] exists" names the item itself; the sentinel ends every wrap chain.
    static const QRegularExpression namedExists(QStringLiteral("file \\[(.*)\\] exists"));
    const QRegularExpressionMatch named = namedExists.match(serverMessage);
    const QString item = named.hasMatch() ? named.captured(1) : itemName;
    const QString subject = item.isEmpty() ? QStringLiteral("同名项目") : quoted(item);
    struct Case
    {
        const char *sentinel;
        QString words;
    };
    const Case cases[] = {
        {"exists", subject + QStringLiteral(" 已存在")},
        {"between two storages", QStringLiteral("不能在两个存储之间移动，请改用复制")},
        {"delete root folder is not allowed",
         QStringLiteral("%1 是存储的根目录，不能删除；请在服务器的存储管理中删除该存储").arg(subject)},
        {"password is incorrect", QStringLiteral("文件夹密码不正确，或没有访问权限")},
        {"permission denied", QStringLiteral("没有权限：服务器不允许这个账号进行此操作")},
        {"storage not found", QStringLiteral("这个位置不属于任何存储，不能在这里新建或放入文件")},
        {"object not found",
         (item.isEmpty() ? QStringLiteral("该项目") : quoted(item)) + QStringLiteral(" 已不存在，请刷新后重试")},
        {"upload not supported", QStringLiteral("这个存储不支持上传")},
        {"relative path is not allowed", QStringLiteral("名称无效：不能包含“..”")},
        {"invalid file name", QStringLiteral("名称无效：不能包含 / 或 \\ 等字符")},
        {"the destination folder is a subfolder of the source folder",
         QStringLiteral("不能把文件夹移动或复制到它自己的子文件夹中")},
    };
    for (const Case &refusal : cases) {
        if (serverMessage.contains(QLatin1String(refusal.sentinel)))
            return refusal.words;
    }
    return QStringLiteral("服务器拒绝：") + serverMessage;
}

} // namespace ServerRefusal
