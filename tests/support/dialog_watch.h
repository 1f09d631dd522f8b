#pragma once

#include "ui/dialogs/qov_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace qovtest {

/// Parent of the dialog watchers, so that one left over never answers the next test's dialogs:
/// delete its children between tests.
inline QObject *watchers()
{
    static QObject *parent = new QObject;
    return parent;
}

/// Calls `act` with the next modal dialog of ours once it is open (the actions wait in exec()).
inline void onNextDialog(std::function<void(QovDialog *)> act)
{
    auto *poll = new QTimer(watchers());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto *dialog = qobject_cast<QovDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start();
}

/// Clicks the dialog's button with this text.
inline void click(QovDialog *dialog, const QString &button)
{
    QPushButton *target = dialog->button(button);
    QVERIFY2(target, qPrintable(button));
    QTest::mouseClick(target, Qt::LeftButton);
}

} // namespace qovtest
