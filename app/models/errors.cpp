/*
 * Converts caught exceptions to text: the client's own errors give their Qt string, others their
 * what() read as UTF-8, and non-standard ones a translated fallback.
 */
#include "models/errors.h"

#include <QCoreApplication>

QString errorText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const QovError *>(&error))
        return own->text();
    return QString::fromUtf8(error.what());
}

QString errorText(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QCoreApplication::translate("Errors", "未知错误");
    }
}
