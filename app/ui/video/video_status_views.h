#pragma once

#include "ui/theme/qov_theme.h"

#include <QWidget>

class QLabel;

/// The bar above the picture: the video's name and size, and 关闭. Hidden in fullscreen.
class VideoTopBar final : public QWidget
{
    Q_OBJECT

public:
    VideoTopBar(const QString &title, const QovTheme &theme, QWidget *parent = nullptr);

signals:
    void closeClicked();
};

/// What the screen shows while the link is fetched and the video loads: a spinner and the step.
class VideoLoadingView final : public QWidget
{
    Q_OBJECT

public:
    VideoLoadingView(const QovTheme &theme, QWidget *parent = nullptr);
    void setStatus(const QString &text);

private:
    QLabel *m_status = nullptr;
};

/// What the screen shows when the video cannot play: why, and the two ways on.
class VideoErrorView final : public QWidget
{
    Q_OBJECT

public:
    explicit VideoErrorView(QWidget *parent = nullptr);
    void setMessage(const QString &text);

signals:
    /// "重新获取播放地址"
    void restartClicked();
    /// "用系统播放器打开"
    void systemPlayerClicked();

private:
    QLabel *m_message = nullptr;
};
