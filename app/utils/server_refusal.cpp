#include "utils/server_refusal.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace ServerRefusal {

namespace {

QString quoted(const QString &name)
{
    //: Quotes around a file's name inside a sentence
    return QCoreApplication::translate("ServerRefusal", "“%1”").arg(name);
}

} // namespace

QString inWords(const QString &serverMessage, const QString &itemName)
{
    // "file [NAME] exists" names the item itself; the sentinel ends every wrap chain.
    static const QRegularExpression namedExists(QStringLiteral("file \\[(.*)\\] exists"));
    const QRegularExpressionMatch named = namedExists.match(serverMessage);
    const QString item = named.hasMatch() ? named.captured(1) : itemName;
    //: Stands for the item's name when none is known: "the item"
    const QString missing = item.isEmpty() ? QCoreApplication::translate("ServerRefusal", "该项目") : quoted(item);
    //: Stands for the item's name when the server did not say which item is meant
    const QString subject = item.isEmpty() ? QCoreApplication::translate("ServerRefusal", "同名项目") : quoted(item);
    struct Case
    {
        const char *sentinel;
        QString words;
    };
    const Case cases[] = {
        //: %1: the item's name in quotes
        {"exists", QCoreApplication::translate("ServerRefusal", "%1 已存在").arg(subject)},
        {"between two storages", QCoreApplication::translate("ServerRefusal", "不能在两个存储之间移动，请改用复制")},
        {"delete root folder is not allowed",
         QCoreApplication::translate("ServerRefusal", "%1 是存储的根目录，不能删除；请在服务器的存储管理中删除该存储")
             .arg(subject)},
        {"password is incorrect", QCoreApplication::translate("ServerRefusal", "文件夹密码不正确，或没有访问权限")},
        {"permission denied", QCoreApplication::translate("ServerRefusal", "没有权限：服务器不允许这个账号进行此操作")},
        {"storage not found",
         QCoreApplication::translate("ServerRefusal", "这个位置不属于任何存储，不能在这里新建或放入文件")},
        {"object not found",
         //: %1: the item's name in quotes, or "该项目" (the item)
         QCoreApplication::translate("ServerRefusal", "%1 已不存在，请刷新后重试").arg(missing)},
        {"upload not supported", QCoreApplication::translate("ServerRefusal", "这个存储不支持上传")},
        {"relative path is not allowed", QCoreApplication::translate("ServerRefusal", "名称无效：不能包含“..”")},
        {"invalid file name", QCoreApplication::translate("ServerRefusal", "名称无效：不能包含 / 或 \\ 等字符")},
        {"the destination folder is a subfolder of the source folder",
         QCoreApplication::translate("ServerRefusal", "不能把文件夹移动或复制到它自己的子文件夹中")},
    };
    for (const Case &refusal : cases) {
        if (serverMessage.contains(QLatin1String(refusal.sentinel)))
            return refusal.words;
    }
    //: %1: the server's own words (usually English)
    return QCoreApplication::translate("ServerRefusal", "服务器拒绝：%1").arg(serverMessage);
}

} // namespace ServerRefusal
