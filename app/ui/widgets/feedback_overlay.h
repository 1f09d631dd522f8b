#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <functional>

class QLabel;
class QPushButton;

/// Short notices at the bottom of a window, one at a time: a new one replaces the one shown.
/// Every page uses it through the functions below; the overlay is made on first use.
class FeedbackOverlay final : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kToastMs = 3000;

    struct SnackOptions
    {
        int durationMs = 4000;
        QColor background; ///< none: the dark default
        QString actionLabel; ///< none: no action button
        std::function<void()> action;
    };

    /// The overlay of `from`'s window, made when there is none yet.
    static FeedbackOverlay *of(QWidget *from);
    /// A 3-second notice; nothing when `from` is not shown.
    static void toast(QWidget *from, const QString &message);
    /// A notice with its own duration, colour and optional action; nothing when `from` is not shown.
    static void snackBar(QWidget *from, const QString &message, const SnackOptions &options);

    void show(const QString &message, const SnackOptions &options);
    QString message() const;
    QPushButton *actionButton() const { return m_action; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FeedbackOverlay(QWidget *window);
    void place();

    QLabel *m_text = nullptr;
    QPushButton *m_action = nullptr;
    std::function<void()> m_onAction;
    QTimer m_timer;
};
