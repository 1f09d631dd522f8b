#include "utils/failure_advice.h"

#include "models/errors.h"

#include <QCoreApplication>

namespace {

QString cut(const QString &text, qsizetype length)
{
    return text.size() > length ? text.left(length) + u'…' : text;
}

// AList and OpenList report a missing file or folder as code 500 with a message that ends in
// this sentinel ("failed get objs: failed get dir: object not found"); the storages' own
// "storage not found" for a path no storage is mounted at.
bool namesMissing(const QString &serverText)
{
    return serverText.endsWith(QLatin1String("object not found"))
        || serverText.contains(QLatin1String("storage not found"));
}

} // namespace

Failure Failure::of(const std::exception &error, QString shown)
{
    if (dynamic_cast<const TransportError *>(&error))
        return Failure{Kind::Connection, 0, std::move(shown)};
    if (const auto *refusal = dynamic_cast<const AlistApiException *>(&error); refusal && refusal->code() != 0)
        return Failure{Kind::Refused, refusal->code(), std::move(shown)};
    return described(std::move(shown));
}

QString adviceFor(const Failure &failure)
{
    switch (failure.kind) {
    case Failure::Kind::Connection:
        //: %1: the start of the error text
        return QCoreApplication::translate("FailureAdvice", "无法连接到服务器，请检查网络或确认 NAS 是否开机（%1）")
            .arg(cut(failure.text, 40));
    case Failure::Kind::Refused:
        if (failure.code == 401)
            return QCoreApplication::translate("FailureAdvice", "登录已失效，请退出后重新登录");
        if (failure.code == 403)
            return QCoreApplication::translate("FailureAdvice", "没有访问该目录的权限，请换一个位置试试");
        if (failure.code == 404 || (failure.code == 500 && namesMissing(failure.text)))
            return QCoreApplication::translate("FailureAdvice", "目标不存在或已被移动，请刷新后重试");
        break;
    case Failure::Kind::Other:
        break;
    }
    return cut(failure.text, 70);
}
